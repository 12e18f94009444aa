// The reader's custom colours and brightness sections, each the only section of the reader's
// action sheet over the real reading screen: the colour picker on the background and on the
// text segment (the page already in the custom colours they show), and the brightness section
// following the system and with the reader's own brightness (the screen dimmed to it).

#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/entries/ReaderScreenStage.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/views/EventInjector.h"
#include "reader-tools/ReaderCustomColorPicker.h"
#include "ui/ZMActionSheet.h"
#include "ui/ZMActionSheetSection.h"

namespace {

// A warm, pale page with dark blue text.
const HSVColor kBackground{0.12, 0.18, 0.96};
const HSVColor kText{0.6, 0.7, 0.3};

// Shows `section` as the only section of a sheet over the screen's view.
void showSection(ReadBookViewController* screen, platform::View* section) {
    ZMActionSheet* sheet =
        ZMActionSheet::actionSheetWithSections({ZMActionSheetSection::withView(section)});
    sheet->showInView(screen->view(), false);
}

// The custom colours in force, the sheet open and, for the text, its segment tapped.
QImage customColours(bool text) {
    screenshot::StillFrame still;
    readershots::ReaderScreenStage stage;
    ReaderManager& hub = ReaderManager::sharedManager();
    hub.setCustomBGColor(kBackground.color());
    hub.setCustomTextColor(kText.color());
    hub.setReaderTheme(ReaderManager::kCustomTheme);
    ReadBookViewController* screen = stage.open({});
    if (!screen) {
        return {};
    }
    auto* picker = new ReaderCustomColorPicker(
        QRectF(0, 0, ReaderCustomColorPicker::widthInView(screen->view()), 0));
    showSection(screen, picker);
    stage.window().layoutIfNeeded();
    if (text) {
        platform::EventInjector(&stage.window()).tapView(picker->segment()->btnsArr().at(1));
    }
    stage.settlePages();
    return stage.snapshot();
}

const screenshot::Entry kBackgroundEntry(
    "reader-custom-colours-background",
    "The custom colours sheet on \"背景色\": the cross on the page's pale warm background colour",
    [] { return customColours(false); });
const screenshot::Entry kTextEntry(
    "reader-custom-colours-text",
    "The custom colours sheet on \"文字色\": the cross on the dark blue text colour, the thumb "
    "at its brightness",
    [] { return customColours(true); });

} // namespace
