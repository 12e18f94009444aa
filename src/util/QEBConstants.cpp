/*
 * Answers layout metrics from the current device profile, read again on each call, mostly by
 * choosing between a phone and a tablet value in byIdiom. The device type is the exception: it is
 * derived once from the native pixel size and held in an atomic until forgetDeviceType clears it.
 * A change of device therefore reaches slidePageWidth fully only after that reset. The theme
 * colour is kept nowhere here but follows the edition flag of the app state.
 */
#include "src/util/QEBConstants.h"

#include "src/util/AppStateProvider.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"

#include <atomic>

namespace {

constexpr char kEpub[] = "epub";
constexpr char kPdf[] = "pdf";
constexpr char kTrueType[] = "ttf";
constexpr char kOpenType[] = "otf";

const QColor& personalEditionColor() {
    static const QColor colour = QColor::fromRgb(217, 65, 78);
    return colour;
}

const QColor& enterpriseEditionColor() {
    // The fractions 0.0, 0.6 and 1.0 of 255 give 0, 153 and 255.
    static const QColor colour = QColor::fromRgbF(0.0f, 0.6f, 1.0f, 1.0f);
    return colour;
}

} // namespace

double QEBConstants::byIdiom(double phone, double tablet) {
    return platform::DeviceProfile::current().isPad() ? tablet : phone;
}

bool QEBConstants::isStandardPhoneScreen() {
    // Both sides must match exactly, so a profile reporting 1334 x 750 does not count.
    return platform::DeviceProfile::current().nativePixelSize() == QSize(750, 1334);
}

double QEBConstants::bookWidthInList() {
    return byIdiom(60, 90);
}
double QEBConstants::bookHeightInList() {
    return byIdiom(80, 120);
}
double QEBConstants::bookWidthInShelf() {
    // The screen test comes before the idiom, so a 750 x 1334 phone gets the tablet's 102 instead
    // of 80. bookHeightInShelf makes the same test; keep the two together, or the cover loses its
    // 3:4 shape (102 x 136).
    return isStandardPhoneScreen() ? 102 : byIdiom(80, 102);
}
double QEBConstants::bookHeightInShelf() {
    return isStandardPhoneScreen() ? 136 : byIdiom(108, 136);
}
double QEBConstants::cellMarginBookList() {
    return 16;
}
double QEBConstants::cellMargin() {
    return byIdiom(12, 20);
}
double QEBConstants::cellHorizontalMargin() {
    return byIdiom(10, 20);
}
double QEBConstants::singleCellHorizontalMargin() {
    return byIdiom(16, 24);
}
double QEBConstants::singleCellRHMargin() {
    return byIdiom(16, 24);
}
double QEBConstants::cellInterval() {
    return byIdiom(6, 8);
}
double QEBConstants::avatarWidthInList() {
    return byIdiom(36, 45);
}
double QEBConstants::avatarFontSize() {
    return byIdiom(14, 16);
}
double QEBConstants::avatarWidthInSingleTweet() {
    return byIdiom(36, 45);
}
double QEBConstants::avavarLeftMarginInTweet() {
    return cellMargin();
}
double QEBConstants::avavarRightMarginInTweet() {
    return cellMargin();
}
double QEBConstants::contentLeftMarginInTweet() {
    // Phone: 12 + 36 + 12 = 60. Tablet: 20 + 45 + 20 = 85.
    return avavarLeftMarginInTweet() + avatarWidthInList() + avavarRightMarginInTweet();
}
double QEBConstants::contentRightMarginInTweet() {
    return singleCellHorizontalMargin();
}
double QEBConstants::bottomToolbarHeightInTweet() {
    return 44;
}
double QEBConstants::timelineMinFontSize() {
    return 12;
}
double QEBConstants::labelFontSize() {
    return byIdiom(12, 14);
}
double QEBConstants::labelFontLineHeight() {
    return byIdiom(16, 18);
}
double QEBConstants::timelineFontSize() {
    return byIdiom(16, 18);
}
double QEBConstants::timelineFontLineHeight() {
    return byIdiom(24, 28);
}

double QEBConstants::slidePageWidth() {
    const platform::DeviceProfile device = platform::DeviceProfile::current();
    if (!device.isPad()) {
        return device.applicationFrame().width();
    }
    // Tablets of any type other than 6, including the catch-all 7, get 512.
    return deviceType() == 6 ? 680 : 512;
}

unsigned QEBConstants::numOfLineInTimeline() {
    return 4;
}
unsigned QEBConstants::pageCount() {
    return unsigned(byIdiom(21, 30));
}

namespace {
// The device type, worked out on first use (0: not yet).
std::atomic<qint32>& cachedDeviceType() {
    // Zero can mean "not yet" because deviceTypeForScreenMode answers only 1 to 7.
    static std::atomic<qint32> cached{0};
    return cached;
}
} // namespace

void QEBConstants::forgetDeviceType() {
    cachedDeviceType().store(0);
}

qint32 QEBConstants::deviceType() {
    std::atomic<qint32>& cached = cachedDeviceType();
    qint32 type = cached.load();
    // Two threads may both find 0 here and work the type out twice; for the same screen they store
    // the same value, so no lock is needed.
    if (type == 0) {
        type = deviceTypeForScreenMode(platform::DeviceProfile::current().nativePixelSize());
        cached.store(type);
    }
    return type;
}

// Width decides first, so the size must be given in portrait: 1536 x 2048 is type 4, but 2048 x
// 1536 would be type 6.
qint32 QEBConstants::deviceTypeForScreenMode(QSize pixels) {
    const int width = pixels.width();
    const int height = pixels.height();
    if (width == 2048) {
        return 6;
    }
    if (width == 768 || width == 1536) {
        return 4;
    }
    if (width == 320 || width == 640) {
        // These widths are shared by two phone types, so the height separates them: 640 x 960
        // gives 5, 640 x 1136 gives 1.
        return height == 480 || height == 960 ? 5 : 1;
    }
    if (width == 750) {
        return 2;
    }
    if (width == 1242) {
        return 3;
    }
    return 7;
}

bool QEBConstants::canHandletDocument(const QString& extension) {
    const QString lower = extension.toLower();
    // The whole text is compared, so ".pdf" with its dot does not match.
    return lower == QLatin1StringView(kEpub) || lower == QLatin1StringView(kPdf);
}

bool QEBConstants::canHandleFont(const QString& extension) {
    const QString lower = extension.toLower();
    return lower == QLatin1StringView(kTrueType) || lower == QLatin1StringView(kOpenType);
}

QColor QEBConstants::themeMainColor() {
    return AppStateProvider::current()->currentIsTeamVesion() ? enterpriseEditionColor()
                                                              : personalEditionColor();
}

void QEBConstants::reverseIsTeamVersion() {
    // Holding one pointer makes the read and the write of the flag reach the same object.
    const std::shared_ptr<AppStateProvider> app = AppStateProvider::current();
    app->setCurrentIsTeamVesion(!app->currentIsTeamVesion());
    // Posted after the flag is switched, so observers that ask themeMainColor get the new colour.
    platform::NotificationCenter::defaultCenter().postOnMainQueue(
        QString::fromLatin1(QEBAppThemeColorChangedNotification));
}
