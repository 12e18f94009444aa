// The reading screen's settings sheets over the first page of the generated English book: the
// settings sheet with the brightness and style sections (theme 2 chosen, and in the night theme),
// the more colours sheet on its second page with texture theme 25, and the layout options with the
// wide text block chosen.

#include "tools/reader/StyleSheets.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/entries/ReaderScreenStage.h"

#include "controller/bookshelf/read/ReaderManager.h"

#include <functional>

namespace readerstylesheetsentry {

namespace {

constexpr qint64 kEyeCareTheme = 2;
constexpr qint64 kTextureTheme = 25;
constexpr qint64 kWideTextBlock = 1;

using Settings = std::function<void(ReaderManager& hub)>;
using MakeSheet = std::function<ZMActionSheet*(ReadBookViewController* screen)>;

// Stores `settings` in the stage's scratch home, opens the book in them, shows the sheet `make`
// builds for the reading screen's view over it and draws the screen.
QImage sheetOverPage(const Settings& settings, const MakeSheet& make) {
    screenshot::StillFrame still;
    readershots::ReaderScreenStage stage;
    settings(ReaderManager::sharedManager());
    ReadBookViewController* screen = stage.open(generatedbook::Options{});
    if (!screen) {
        return {};
    }
    stylesheets::present(make(screen), screen->view(), false);
    stage.settlePages();
    return stage.snapshot();
}

ZMActionSheet* settingsSheet(ReadBookViewController* screen) {
    return stylesheets::makeSettingsSheet(screen, nullptr);
}

QImage styleSection(qint64 theme) {
    return sheetOverPage([theme](ReaderManager& hub) { hub.setReaderTheme(theme); }, settingsSheet);
}

QImage moreColours() {
    return sheetOverPage([](ReaderManager& hub) { hub.setReaderTheme(kTextureTheme); },
                         [](ReadBookViewController* screen) {
                             return stylesheets::makeMoreColoursSheet(
                                 stylesheets::sectionWidth(screen->view()));
                         });
}

QImage layoutOptions() {
    return sheetOverPage([](ReaderManager& hub) { hub.setTextBlockType(kWideTextBlock); },
                         [](ReadBookViewController* screen) {
                             return stylesheets::makeLayoutSheet(screen->view()->bounds().width());
                         });
}

const screenshot::Entry kStyle("reader-style-section",
                               "The settings sheet over the page: brightness, the style section "
                               "with theme 2 (护眼) chosen, and the advanced settings button",
                               [] { return styleSection(kEyeCareTheme); });
const screenshot::Entry kStyleNight("reader-style-section-night",
                                    "The settings sheet in the night theme: no theme button marked",
                                    [] { return styleSection(ReaderManager::kNightTheme); });
const screenshot::Entry kMoreColours("reader-more-colours",
                                     "The more colours sheet with texture theme 25 in force: open "
                                     "on its second page, the fourth texture marked",
                                     moreColours);
const screenshot::Entry kLayout("reader-layout-options",
                                "The layout options: line height and paragraph margin steps, the "
                                "wide text block (宽) chosen",
                                layoutOptions);

} // namespace

} // namespace readerstylesheetsentry
