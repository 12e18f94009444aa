// The real reading screen on the pagination benchmark's generated books, on the device in use:
// the first page with the bars hidden and shown, in the night, a texture and a custom theme,
// the Chinese book in traditional characters, a page background of the book's "rx-" page
// properties with the page number hidden, the error page, the cover page, and the tablet in
// landscape.

#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/entries/ReaderScreenStage.h"

#include "controller/bookshelf/read/ReaderManager.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/Application.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtGui/QPainter>

namespace readerscreenpagesentry {

namespace {

// Passed as it stands to the settings hub through inTheme; the night and custom themes use
// ReaderManager's own constants instead.
constexpr qint64 kTextureTheme = 25;

// Encodes in memory, so the pictures can go into the generated book without a file on disk. The
// format is named because a buffer has no file suffix to take it from, and QBuffer writes straight
// into `bytes`, so the array is complete once save returns.
QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A cover of the book's own: a dark field, a band and the title.
QByteArray coverPng() {
    QImage image(1200, 1800, QImage::Format_RGB32);
    image.fill(QColor(38, 52, 84));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(0, 1040, 1200, 240), QColor(214, 170, 84));
    painter.setPen(QColor(245, 240, 228));
    QFont font = painter.font();
    // Pixel sizes keep the lettering in proportion to the 1200 by 1800 picture whatever the
    // screen's resolution; point sizes would vary with it.
    font.setPixelSize(144);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRectF(0, 360, 1200, 400), Qt::AlignCenter, QStringLiteral("Generated"));
    font.setPixelSize(60);
    font.setBold(false);
    // The painter keeps its own copy of the font, so the smaller, lighter one has to be set again
    // before the second text.
    painter.setFont(font);
    // The same rectangle as the band, y 1040 to 1280, so the line sits centred on it; the title's
    // box ends above it at 760.
    painter.drawText(QRectF(0, 1040, 1200, 240), Qt::AlignCenter,
                     QStringLiteral("three hundred chapters"));
    // Painting ends before the image is encoded; left to its destructor, the painter would still
    // be active while png reads the image.
    painter.end();
    return png(image);
}

// A paper picture for the "rx-" page background: a warm field with a ruled frame.
QByteArray paperPng() {
    QImage image(375, 667, QImage::Format_RGB32);
    image.fill(QColor(236, 226, 200));
    QPainter painter(&image);
    painter.setPen(QPen(QColor(150, 110, 60), 3));
    // Both frames are centred: 12 + 351 leaves 12 of the 375 width and 12 + 643 leaves 12 of the
    // 667 height. The inner one keeps 20 on each side in the same way.
    painter.drawRect(QRectF(12, 12, 351, 643));
    painter.setPen(QPen(QColor(150, 110, 60), 1));
    painter.drawRect(QRectF(20, 20, 335, 627));
    painter.end();
    return png(image);
}

generatedbook::Options english() {
    return {};
}

// Opens the English book in the hub's current settings and draws it.
QImage firstPage(const generatedbook::Options& options = english()) {
    // Declared before the stage, so it is destroyed after it; the other entries keep this order.
    screenshot::StillFrame still;
    readershots::ReaderScreenStage stage;
    // On failure open has already written the reason to stderr, and the entry answers with a null
    // image.
    if (!stage.open(options)) {
        return {};
    }
    // No further wait is needed, as open settles the pages before it returns the screen.
    return stage.snapshot();
}

QImage inTheme(qint64 theme) {
    screenshot::StillFrame still;
    readershots::ReaderScreenStage stage;
    // Set once the stage has its scratch home and before the book opens, so the first page is
    // themed as it is filled and open's own wait covers it.
    ReaderManager::sharedManager().setReaderTheme(theme);
    if (!stage.open(english())) {
        return {};
    }
    return stage.snapshot();
}

QImage customTheme() {
    screenshot::StillFrame still;
    readershots::ReaderScreenStage stage;
    ReaderManager& hub = ReaderManager::sharedManager();
    // Both colours are in place before the theme that uses them is chosen, and all three settings
    // before the open, so no page is drawn from a half-set theme.
    hub.setCustomBGColor(QColor(206, 232, 214));
    hub.setCustomTextColor(QColor(24, 64, 44));
    hub.setReaderTheme(ReaderManager::kCustomTheme);
    if (!stage.open(english())) {
        return {};
    }
    return stage.snapshot();
}

QImage barsShown() {
    screenshot::StillFrame still;
    readershots::ReaderScreenStage stage;
    ReadBookViewController* screen = stage.open(english());
    if (!screen) {
        return {};
    }
    // A tap in the middle of the page, as a reader brings the bars.
    platform::EventInjector touches(&stage.window());
    touches.tap(stage.window().bounds().center());
    // The wait inside open came before the tap. This one ends by moving the manual clock 60 steps
    // of 16 ms, 960 ms in all, which lets the bars come to rest before the picture.
    stage.settlePages();
    return stage.snapshot();
}

QImage traditional() {
    screenshot::StillFrame still;
    readershots::ReaderScreenStage stage;
    // Chosen before the open, so the text is in traditional characters from its first layout.
    ReaderManager::sharedManager().setIsSimplifiedMode(false);
    generatedbook::Options chinese;
    chinese.chinese = true;
    if (!stage.open(chinese)) {
        return {};
    }
    return stage.snapshot();
}

QImage pageBackground() {
    generatedbook::Options options;
    // The file's path in the book has to match the url in the style below, or the page finds no
    // picture.
    options.extraFiles = {{QStringLiteral("images/paper.png"), paperPng()}};
    options.extraStyle =
        "body { rx-background-img: url(images/paper.png); rx-page-show-pageno: hidden; }\n";
    // firstPage builds the stage, so only the options are prepared here. The settling in open also
    // waits while a page view is still loading its background.
    return firstPage(options);
}

QImage errorPage() {
    screenshot::StillFrame still;
    readershots::ReaderScreenStage stage;
    ReadBookViewController* screen = stage.open(english());
    if (!screen) {
        return {};
    }
    // A jump to a chapter the book does not have.
    screen->scrollToPosition(100000, 0, true);
    // settlePages accepts a displayed error in place of ready content, so the wait can end on a
    // page that has no text to fill.
    stage.settlePages();
    return stage.snapshot();
}

QImage coverPage() {
    screenshot::StillFrame still;
    readershots::ReaderScreenStage stage;
    generatedbook::Options options;
    // The cover is written into the book through its options, so it has to be set before open
    // generates the file.
    options.coverPng = coverPng();
    ReadBookViewController* screen = stage.open(options);
    if (!screen) {
        return {};
    }
    // open waits for the first text page, so the cover takes a move of its own and a second
    // settling.
    screen->scrollToCoverPage();
    stage.settlePages();
    return stage.snapshot();
}

QImage tabletLandscape() {
    // Device and orientation are set before firstPage builds its stage: the stage's constructor
    // copies the current profile, changing only the battery level, and sizes the root view to the
    // window.
    platform::DeviceProfile::setCurrent(QStringLiteral("tablet"));
    platform::Application::shared().setStatusBarOrientation(
        platform::Application::Orientation::LandscapeLeft);
    return firstPage();
}

// Wrapped in a lambda because firstPage has a parameter, and its default value does not make it
// callable without arguments through a pointer. Functions with no parameters, such as barsShown,
// are passed directly.
const screenshot::Entry kBarsHidden("reader-screen-bars-hidden",
                                    "The reading screen on the generated English book: the first "
                                    "page, bars hidden (as it opens)",
                                    [] { return firstPage(); });
const screenshot::Entry kBarsShown("reader-screen-bars-shown",
                                   "The reading screen after a tap in the middle of the page: the "
                                   "bars shown",
                                   barsShown);
const screenshot::Entry kNight("reader-screen-night", "The first page in the night theme (4)",
                               [] { return inTheme(ReaderManager::kNightTheme); });
const screenshot::Entry kTexture("reader-screen-texture", "The first page in the texture theme 25",
                                 [] { return inTheme(kTextureTheme); });
const screenshot::Entry kCustom("reader-screen-custom-theme",
                                "The first page in the custom theme: pale green page, dark green "
                                "text",
                                customTheme);
const screenshot::Entry kTraditional("reader-screen-traditional",
                                     "The generated Chinese book in traditional characters",
                                     traditional);
const screenshot::Entry kPageBackground("reader-screen-page-background",
                                        "The first page on the book's \"rx-\" page background (a "
                                        "framed paper picture), page number hidden",
                                        pageBackground);
const screenshot::Entry kErrorPage("reader-screen-error-page",
                                   "The error page of a jump to a chapter the book lacks",
                                   errorPage);
const screenshot::Entry kCoverPage("reader-screen-cover-page",
                                   "The cover page of the generated book given a cover", coverPage);
const screenshot::Entry kTabletLandscape("reader-screen-tablet-landscape",
                                         "The first page on the tablet in landscape (whatever the "
                                         "device asked for)",
                                         tabletLandscape);

} // namespace

} // namespace readerscreenpagesentry
