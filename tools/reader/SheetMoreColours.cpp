// `reader --sheet more-colours`: the reading screen's eighteen more themes over the page, and
// the custom colours button, which opens the colour picker.

#include "controller/bookshelf/read/ReadBookViewController.h"
#include "tools/reader/ReaderSheets.h"

namespace {

const readertool::SheetRegistrar
    registrar("more-colours", "More colours: eighteen more themes on two pages, and custom colours",
              [](ReadBookViewController* reader) { reader->onTapMoreColors(); });

} // namespace
