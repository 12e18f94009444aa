// `reader --sheet more-colours`: the eighteen more themes over the page, and the custom
// colours button, which dismisses it and opens the colour picker (when this tool has it).

#include "controller/bookshelf/read/ReadBookViewController.h"
#include "tools/reader/ReaderSheets.h"
#include "tools/reader/SheetFollowUp.h"
#include "tools/reader/StyleSheets.h"

namespace {

void openMoreColours(ReadBookViewController* reader) {
    platform::View* view = reader->view();
    ZMActionSheet* sheet = stylesheets::makeMoreColoursSheet(stylesheets::sectionWidth(view));
    sheet->setButtonPressedBlock([reader](ZMActionSheet* shown, const platform::IndexPath&) {
        readertool::openFollowUp(shown, reader, "custom-colours");
    });
    stylesheets::present(sheet, view);
}

const readertool::SheetRegistrar
    registrar("more-colours", "More colours: eighteen more themes on two pages, and custom colours",
              openMoreColours);

} // namespace
