// The advanced reading settings over a reading screen, as the settings sheet presents them:
// the built-in font 1 downloading at 42 %, a font of the user's own (an installed font file
// received as "My Handwriting.ttf"), by day and at night; and the banner that offers the fonts
// a book asks for, across the bottom of the page.

#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/StillFrame.h"
#include "tools/screenshot/entries/ReaderScreenStage.h"

#include "app/NKNavigationController.h"
#include "controller/bookshelf/read/ReaderManager+FontDownload.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "data/RXDBManager.h"
#include "platform/core/DeviceProfile.h"
#include "platform/text/FontFace.h"
#include "platform/text/FontMatcher.h"
#include "reader-tools/FontDownloadPromptView.h"
#include "reader-tools/ReaderSettingsVC.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace readeradvancedsettingsentry {

namespace {

// Pictures the advanced settings over an open book, and the font banner at the foot of a page. For
// the settings, the theme and the user's font are put in place before the settings screen is
// built, and a download is then imitated by reporting progress straight to that screen. The theme
// belongs to a shared manager, so it is set back to day afterwards.
constexpr char kUserFontFile[] = "My Handwriting.ttf";
constexpr qint64 kDownloadingFont = 1;
constexpr double kDownloadingProgress = 42;
constexpr qint64 kNightTheme = 4;
constexpr qint64 kDayTheme = 1;

// Takes an installed font file in as the user's own font.
void addUserFont() {
    // The user's font is optional in the picture: with no installed face, no file behind it or a
    // failed copy, the function returns and no font is saved.
    const auto face = platform::FontMatcher::latinFace();
    if (!face || face->filePath().isEmpty()) {
        return;
    }
    ReaderFont font;
    // Only the file name is stored as the path; `fullPath` turns it into the place on disk, whose
    // folder may not exist yet.
    font.setPath(QString::fromUtf8(kUserFontFile));
    QDir().mkpath(QFileInfo(font.fullPath()).absolutePath());
    // `QFile::copy` does not overwrite. If the file is already there it returns false, and the
    // font is not saved again.
    if (!QFile::copy(face->filePath(), font.fullPath())) {
        return;
    }
    font.setFamilyName(face->familyName());
    // The downloadable fonts are set up before the user's own font is saved next to them.
    RXDBManager::sharedInstance().initialDownloadableFonts();
    RXDBManager::sharedInstance().saveFont(font);
}

QImage advancedSettings(qint64 theme) {
    screenshot::StillFrame still;
    ReaderManager::sharedManager().setReaderTheme(theme);
    readershots::ReaderScreenStage stage;
    ReadBookViewController* reader = stage.open({});
    if (!reader) {
        return {};
    }
    // Has to precede the settings screen, which can then find the font in the database when it
    // loads.
    addUserFont();
    auto* screen = new ReaderSettingsVC;
    auto* navigation = new NKNavigationController(screen);
    navigation->setModalPresentationStyle(
        platform::ViewController::ModalPresentationStyle::FormSheet);
    reader->presentViewController(navigation, false);
    readershots::settleUntil([screen] { return screen->isViewLoaded(); });
    // The condition is never true, so this simply lets the full 300 run out after the view has
    // loaded.
    readershots::settleUntil([] { return false; }, 300);
    // No download runs. The screen gets the progress call directly, with 42 as the percentage, and
    // only if the database knows font 1.
    if (const auto font = RXDBManager::sharedInstance().fontWithFontID(kDownloadingFont)) {
        screen->readerFont(*font, kDownloadingProgress);
    }
    const QImage image = stage.snapshot();
    // Must follow the snapshot, or the night picture would be taken in the day theme.
    ReaderManager::sharedManager().setReaderTheme(kDayTheme);
    return image;
}

QImage downloadPrompt() {
    screenshot::StillFrame still;
    readershots::ReaderScreenStage stage;
    ReadBookViewController* reader = stage.open({});
    if (!reader) {
        return {};
    }
    // The banner is 48 high on a tablet and 44 elsewhere, and is placed by subtracting that from
    // the page's height: on a page 800 high it starts at 756 on a phone.
    const qreal height = platform::DeviceProfile::current().isPad() ? 48 : 44;
    platform::View* page = reader->view();
    auto* banner = new FontDownloadPromptView(
        QRectF(0, page->bounds().height() - height, page->bounds().width(), height));
    // Two fonts known only by their ids stand for what a book asks for; the banner's title is made
    // from their combined size.
    ReaderFont hei;
    hei.setSid(1);
    ReaderFont kai;
    kai.setSid(2);
    banner->setTitle(
        FontDownloadPromptView::promptTitleWithSize(ReaderFont::fontsSize({hei, kai})));
    page->addSubview(banner);
    return stage.snapshot();
}

const screenshot::Entry kDay("reader-advanced-settings",
                             "advanced reading settings: font 1 at 42 %, a user font",
                             [] { return advancedSettings(kDayTheme); });
const screenshot::Entry kNight("reader-advanced-settings-night",
                               "advanced reading settings at night",
                               [] { return advancedSettings(kNightTheme); });
const screenshot::Entry kPrompt("reader-font-download-prompt",
                                "the banner offering the fonts a book asks for", downloadPrompt);

} // namespace

} // namespace readeradvancedsettingsentry
