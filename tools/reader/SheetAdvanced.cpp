// `reader --sheet advanced`: the advanced reading settings over the page, presented by the
// reading screen (a form sheet in the app's navigation controller). Fonts chosen there reach the
// page when the screen closes.

#include "controller/bookshelf/read/ReadBookViewController.h"
#include "tools/reader/ReaderSheets.h"

namespace {

const readertool::SheetRegistrar
    kAdvanced("advanced",
              "advanced reading settings: reader font, fonts to download, page-turn mode",
              [](ReadBookViewController* reader) { reader->showMoreSettings(); });

} // namespace
