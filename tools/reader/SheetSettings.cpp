// `reader --sheet settings`: the settings sheet over the page, as the reading screen's settings
// button opens it: brightness, font size and themes, and the advanced settings. Its layout and more
// colours buttons and its advanced settings button dismiss it and open their own sheets (when this
// tool has them).

#include "controller/bookshelf/read/ReadBookViewController.h"
#include "tools/reader/ReaderSheets.h"
#include "tools/reader/SheetFollowUp.h"
#include "tools/reader/StyleSheets.h"

namespace {

using readertool::openFollowUp;

void openSettings(ReadBookViewController* reader) {
    platform::View* view = reader->view();
    ReadStyleSection* style = nullptr;
    ZMActionSheet* sheet = stylesheets::makeSettingsSheet(reader, &style);
    style->adjustLayoutBtn()->addAction(
        [sheet, reader](platform::Control*, platform::Event*) {
            openFollowUp(sheet, reader, "layout");
        },
        platform::Control::TouchUpInside);
    style->moreColorBtn()->addAction(
        [sheet, reader](platform::Control*, platform::Event*) {
            openFollowUp(sheet, reader, "more-colours");
        },
        platform::Control::TouchUpInside);
    sheet->setButtonPressedBlock([reader](ZMActionSheet* shown, const platform::IndexPath&) {
        openFollowUp(shown, reader, "advanced");
    });
    stylesheets::present(sheet, view);
}

const readertool::SheetRegistrar
    registrar("settings",
              "The settings sheet: font size, simplified/traditional, themes, layout and more "
              "colours buttons, advanced settings",
              openSettings);

} // namespace
