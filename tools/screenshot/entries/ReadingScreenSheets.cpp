// The reading screen opening its own settings sheets over the first page of the generated
// English book: the settings sheet (from the bottom on a phone held upright, pointing at the
// settings button on a tablet), the layout, more colours and custom colours sheets it leads to,
// the same sheets in the night theme, and the banner offering a font the book asks for.

#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/entries/ReaderScreenStage.h"

#include "controller/bookshelf/read/FontDownloadPrompting.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "epub/layout/KXCoreTextFontDescriptor.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Button.h"
#include "ui/ZMActionSheet.h"

#include <functional>
#include <memory>

namespace readingscreensheetsentry {

namespace {

// The font the banner offers: the book's "kaiti" is the built-in 楷体 (2).
constexpr qint64 kKaiTiFont = 2;

using Open = std::function<void(ReadBookViewController* screen)>;

// Opens the book in `theme` with the bars shown, lets `open` act on the screen and draws it
// where everything has come to rest.
QImage overPage(qint64 theme, const Open& open) {
    screenshot::StillFrame still;
    readershots::ReaderScreenStage stage;
    ReaderManager::sharedManager().setReaderTheme(theme);
    ReadBookViewController* screen = stage.open(generatedbook::Options{});
    if (!screen) {
        return {};
    }
    screen->setBarsHidden(false, false);
    if (!screen->settingsBtn()) {
        // Before the bottom bar gives the screen its settings button, a plain one stands where
        // the bar keeps it, so that a tablet's sheet has a button to point at.
        auto* stand = new platform::Button();
        const QRectF bounds = screen->view()->bounds();
        stand->setFrame(QRectF(bounds.width() - 60, bounds.height() - 48, 44, 44));
        screen->view()->addSubview(stand);
        screen->setSettingsBtn(stand);
    }
    open(screen);
    stage.settlePages();
    return stage.snapshot();
}

void settings(ReadBookViewController* screen) {
    screen->onTapReadSettingsBtn();
}

void layout(ReadBookViewController* screen) {
    settings(screen);
    screen->onTapAdjustLayout();
}

void moreColours(ReadBookViewController* screen) {
    settings(screen);
    screen->onTapMoreColors();
}

void customColours(ReadBookViewController* screen) {
    moreColours(screen);
    screen->ontapCustomColors(screen->currentActionSheet());
}

// Proposes the built-in 楷体 for whatever family the book asks for.
class ProposingKaiTi : public FontDownloadPrompting {
public:
    std::optional<ReaderFont> needToDownloadFont(const QString&) override {
        ReaderFont font;
        font.setSid(kKaiTiFont);
        return font;
    }
};

void fontBanner(ReadBookViewController* screen) {
    FontDownloadPrompting::setShared(std::make_unique<ProposingKaiTi>());
    screen->observeFontFallback();
    QVariantMap info;
    info.insert(KXCoreTextFontDescriptor::kFallbackFontKey, QStringLiteral("kaiti"));
    platform::NotificationCenter::defaultCenter().post(
        KXCoreTextFontDescriptor::kFontFallbackNotification, {}, info);
}

constexpr qint64 kDayTheme = 1;

const screenshot::Entry kSettings("reading-sheets-settings",
                                  "The settings sheet the screen opens: from the bottom on a "
                                  "phone held upright (bars gone), pointing at the settings button "
                                  "on a tablet",
                                  [] { return overPage(kDayTheme, settings); });
const screenshot::Entry kSettingsNight("reading-sheets-settings-night",
                                       "The settings sheet in the night theme", [] {
                                           return overPage(ReaderManager::kNightTheme, settings);
                                       });
const screenshot::Entry kLayout("reading-sheets-layout",
                                "The layout sheet that replaces the settings sheet: line height, "
                                "paragraph margin and text block width",
                                [] { return overPage(kDayTheme, layout); });
const screenshot::Entry kLayoutNight("reading-sheets-layout-night",
                                     "The layout sheet in the night theme",
                                     [] { return overPage(ReaderManager::kNightTheme, layout); });
const screenshot::Entry kMoreColours("reading-sheets-more-colours",
                                     "The more colours sheet and its custom colours button",
                                     [] { return overPage(kDayTheme, moreColours); });
const screenshot::Entry kMoreColoursNight("reading-sheets-more-colours-night",
                                          "The more colours sheet in the night theme", [] {
                                              return overPage(ReaderManager::kNightTheme,
                                                              moreColours);
                                          });
const screenshot::Entry kCustomColours("reading-sheets-custom-colours",
                                       "The custom colours sheet the more colours sheet leads to",
                                       [] { return overPage(kDayTheme, customColours); });
const screenshot::Entry kFontBanner("reading-sheets-font-banner",
                                    "The banner across the bottom offering 楷体, which the book "
                                    "asks for and the device lacks",
                                    [] { return overPage(kDayTheme, fontBanner); });

} // namespace

} // namespace readingscreensheetsentry
