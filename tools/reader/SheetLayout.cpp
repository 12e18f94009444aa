// `reader --sheet layout`: the reading screen's layout options over the page.

#include "controller/bookshelf/read/ReadBookViewController.h"
#include "tools/reader/ReaderSheets.h"

namespace {

const readertool::SheetRegistrar
    registrar("layout",
              "The layout options: line height and paragraph margin steps, text block widths",
              [](ReadBookViewController* reader) { reader->onTapAdjustLayout(); });

} // namespace
