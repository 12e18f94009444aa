// `reader --sheet custom-colours`: the reading screen's custom colours sheet over the page. Each
// pick switches the page to the custom colours at once; a press outside closes the sheet.

#include "controller/bookshelf/read/ReadBookViewController.h"
#include "tools/reader/ReaderSheets.h"

namespace {

const readertool::SheetRegistrar
    registrar("custom-colours", "the background and text colour picker (custom colours)",
              [](ReadBookViewController* reader) { reader->ontapCustomColors(); });

} // namespace
