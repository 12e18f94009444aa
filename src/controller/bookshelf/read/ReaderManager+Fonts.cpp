// The reader font operations of the settings hub: registering font files with this process and
// selecting the stored font at start.

#include "controller/bookshelf/read/ReaderManager.h"

#include "app/ShellManagers.h"
#include "data/RXDBManager.h"
#include "epub/ReaderFontFamilyName.h"
#include "epub/layout/KXCoreTextFontDescriptor.h"
#include "platform/core/DelayedCalls.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/text/Font.h"
#include "platform/text/FontRegistry.h"
#include "ui/RXExtention.h"

namespace {

// The bit of `_regedFonts` for a built-in font that serves the family map, or -1: bit 0 for
// font -1, the id's own bit for fonts 1 and 2.
int regedFontBit(qint64 fontId) {
    if (fontId == -1) {
        return 0;
    }
    return fontId == 1 || fontId == 2 ? int(fontId) : -1;
}

// The built-in fonts that serve the family map while the system font is chosen, with the
// family each stands for when its row names none.
struct FamilyMapFont {
    qint64 id;
    const char* fixedFamily;
};
// Each id listed here needs a bit from regedFontBit(), because loadedFZFontNames() shifts by that
// bit without testing for -1.
constexpr FamilyMapFont kFamilyMapFonts[] = {
    {-1, "FZSS_GBK"},
    {1, "FZLTH--GB1-4"},
    {2, "FZKTK--GBK1-0"},
};

// A banner of a push that came while reading shows this long after the book closed.
constexpr qint64 kPushBannerDelayMs = 300;
constexpr double kPushBannerFadeSeconds = 0.3;
constexpr char kShowPushBannerCall[] = "showPushBanner";

// How long the download success message shows, in seconds.
constexpr double kDownloadedMessageSeconds = 1.5;

// Id 0 skips the database. An id without a row yields the same default font as id 0, so a caller
// that must tell the two apart compares sid() with the id it asked for, as loadFonts() does.
ReaderFont storedFont(qint64 fontId) {
    if (fontId == 0) {
        return {};
    }
    const std::shared_ptr<ReaderFont> font = RXDBManager::sharedInstance().fontWithFontID(fontId);
    return font ? *font : ReaderFont();
}

// An empty family becomes nullopt so that changedFontFamilyTo() falls back to the system font's
// family instead of storing an empty name.
std::optional<QString> familyOf(const ReaderFont& font) {
    if (font.familyName().isEmpty()) {
        return std::nullopt;
    }
    return font.familyName();
}

void postReadStyleChanged() {
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(ReaderManager::kReadStyleChangedNotification));
}

} // namespace

QString ReaderManager::fontFullPath(const ReaderFont& font) {
    return font.fullPath();
}

bool ReaderManager::fontHasDownloaded(const ReaderFont& font) {
    return font.hasDownloaded();
}

bool ReaderManager::fontHasRegistered(qint64 fontId) const {
    const std::lock_guard lock(fontMutex_);
    return loadedFontSids_.count(fontId) != 0;
}

// For font 2 this sets bit 2 (value 4); with fonts -1, 1 and 2 all marked the mask is 1 + 2 + 4 =
// 7. Other ids are recorded only in the set.
void ReaderManager::markFontRegistered(qint64 fontId) {
    {
        const std::lock_guard lock(fontMutex_);
        loadedFontSids_.insert(fontId);
    }
    if (const int bit = regedFontBit(fontId); bit >= 0) {
        regedFonts_ |= std::uint8_t(1u << bit);
    }
}

bool ReaderManager::loadFont(const ReaderFont& font) {
    if (font.sid() == 0) {
        return true;
    }
    if (fontHasRegistered(font.sid())) {
        // Marking again restores the bit in the mask: setFont() zeroes regedFonts_ when a font
        // other than the system one is chosen, while the ids stay in loadedFontSids_.
        markFontRegistered(font.sid());
        return true;
    }
    if (!fontHasDownloaded(font)) {
        return false;
    }
    const auto result = platform::FontRegistry::shared().registerFile(fontFullPath(font));
    if (!result.ok() && result.error != platform::FontRegistry::Error::AlreadyRegistered) {
        return false;
    }
    markFontRegistered(font.sid());
    return true;
}

void ReaderManager::unloadFont(const ReaderFont& font) {
    if (!fontHasRegistered(font.sid())) {
        return;
    }
    const auto error = platform::FontRegistry::shared().unregisterFile(fontFullPath(font));
    // A file the registry does not know counts as unloaded, so its record is dropped too. After
    // another error the record stays, and fontHasRegistered() keeps answering true.
    if (error != platform::FontRegistry::Error::None &&
        error != platform::FontRegistry::Error::NotRegistered) {
        return;
    }
    {
        const std::lock_guard lock(fontMutex_);
        loadedFontSids_.erase(font.sid());
    }
    if (const int bit = regedFontBit(font.sid()); bit >= 0) {
        // With mask 7, unloading font 1 clears bit 1 and leaves 5, fonts -1 and 2.
        regedFonts_ &= std::uint8_t(~(1u << bit));
    }
}

void ReaderManager::loadFZFonts() {
    for (const FamilyMapFont& builtIn : kFamilyMapFonts) {
        loadFont(storedFont(builtIn.id));
    }
}

// nullopt means a font other than the system one is chosen; an empty list means the system font is
// chosen but none of the built-in ones is registered. Mask 5 gives the names of fonts -1 and 2, in
// table order.
std::optional<QStringList> ReaderManager::loadedFZFontNames() const {
    if (fontId_ != 0) {
        return std::nullopt;
    }
    QStringList names;
    const std::uint8_t registered = regedFonts_;
    for (const FamilyMapFont& builtIn : kFamilyMapFonts) {
        if ((registered & (1u << regedFontBit(builtIn.id))) == 0) {
            continue;
        }
        const QString family = storedFont(builtIn.id).familyName();
        names.append(family.isEmpty() ? QString::fromLatin1(builtIn.fixedFamily) : family);
    }
    return names;
}

void ReaderManager::changedFontFamilyTo(const std::optional<QString>& family) {
    auto& defaults = platform::UserDefaults::standard();
    if (family) {
        defaults.setObject(*family, QLatin1String(kFontFamilyKey));
    } else {
        defaults.removeObjectForKey(QLatin1String(kFontFamilyKey));
    }
    defaults.synchronize();
    setReaderFontFamilyName(family ? *family : platform::Font::systemFont(12)->familyName());
}

void ReaderManager::setFont(const ReaderFont& font) {
    qint64 oldId = 0;
    std::optional<ReaderFont> previous;
    {
        const std::lock_guard lock(fontMutex_);
        // Fonts are compared by id alone. hasFont_ lets the very first call through even for id 0,
        // which would otherwise look unchanged.
        if (hasFont_ && font_.sid() == font.sid()) {
            return;
        }
        if (hasFont_) {
            oldId = font_.sid();
            previous = font_;
        }
        font_ = font;
        fontId_ = font.sid();
        hasFont_ = true;
    }
    // The copy is unloaded after the lock is released, since unloadFont() and loadFont() take
    // fontMutex_ themselves. On a switch to the system font the previous one stays registered.
    if (previous && font.sid() != 0) {
        unloadFont(*previous);
    }
    auto& defaults = platform::UserDefaults::standard();
    defaults.setInteger(font.sid(), QLatin1String(kReaderFontIdKey));
    defaults.synchronize();
    if (loadFont(font)) {
        changedFontFamilyTo(familyOf(font));
    }
    if (font.sid() != 0) {
        // Only the mask is emptied; the ids remain recorded, and loadFZFonts() brings the bits
        // back on the next switch to the system font.
        regedFonts_ = 0;
    } else {
        loadFZFonts();
    }
    KXCoreTextFontDescriptor::clearFontCache();
    // The map depends on the chosen font only through loadedFZFontNames(), which is nullopt for
    // every nonzero id. A change from font 1 to font 2 can therefore skip the reset; the first
    // choice and any change to or from the system font cannot.
    if (oldId == 0 || font.sid() == 0) {
        KXCoreTextFontDescriptor::resetFontNameMapWithNames(loadedFZFontNames());
    }
    postReadStyleChanged();
}

// These fonts affect the page only through the family map, so nothing happens unless the system
// font is chosen. loadFont() has to run before the map is rebuilt, or the new family would be left
// out.
void ReaderManager::applyFZFontsChanges(const ReaderFont& font) {
    if (fontId_ != 0 || regedFontBit(font.sid()) < 0) {
        return;
    }
    if (fontHasDownloaded(font)) {
        RXExtention::showSuccessWithStatusDuration(QString::fromUtf8(kFontDownloadedMessage),
                                                   kDownloadedMessageSeconds);
        loadFont(font);
    }
    KXCoreTextFontDescriptor::clearFontCache();
    KXCoreTextFontDescriptor::resetFontNameMapWithNames(loadedFZFontNames());
    postReadStyleChanged();
}

void ReaderManager::loadFonts() {
    std::call_once(loadFontsOnce_, [this] {
        const qint64 storedId =
            platform::UserDefaults::standard().integerForKey(QLatin1String(kReaderFontIdKey));
        setFont(storedFont(storedId));
        const ReaderFont current = font();
        // If id 5 is stored but its file is gone, font 5 is set first and then replaced by the
        // system font, which also overwrites the stored id with 0.
        if (!fontHasDownloaded(current) || current.sid() != storedId) {
            setFont(storedFont(0));
        }
    });
}

void ReaderManager::setIsReading(bool isReading) {
    // Only a change from true to false goes on; the exchange lets just one of several closing
    // calls schedule the banner.
    if (isReading_.exchange(isReading) == isReading || isReading) {
        return;
    }
    // A push that came while reading waits as a banner until the book closes.
    if (!ShellManagers::shared().hasWaitingPushBanner()) {
        return;
    }
    platform::DelayedCalls::perform(mainCallTarget(), QString::fromLatin1(kShowPushBannerCall),
                                    kPushBannerDelayMs, [] {
                                        ShellManagers& managers = ShellManagers::shared();
                                        // Asked again because the banner may have stopped waiting
                                        // during the 300 ms delay.
                                        if (managers.hasWaitingPushBanner()) {
                                            managers.showPushBannerWithTime(kPushBannerFadeSeconds);
                                        }
                                    });
}
