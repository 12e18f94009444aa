// `reader --sheet layout`: the layout options over the page, both sections as wide as the view.

#include "controller/bookshelf/read/ReadBookViewController.h"
#include "tools/reader/ReaderSheets.h"
#include "tools/reader/StyleSheets.h"

namespace {

void openLayout(ReadBookViewController* reader) {
    platform::View* view = reader->view();
    stylesheets::present(stylesheets::makeLayoutSheet(view->bounds().width()), view);
}

const readertool::SheetRegistrar
    registrar("layout",
              "The layout options: line height and paragraph margin steps, text block widths",
              openLayout);

} // namespace
