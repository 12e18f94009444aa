// `reader --sheet settings`: the reading screen's settings sheet over the page, as its settings
// button opens it: brightness, font size and themes, and the advanced settings; its buttons open
// the layout, more colours and advanced settings as in the app.

#include "controller/bookshelf/read/ReadBookViewController.h"
#include "tools/reader/ReaderSheets.h"

namespace {

const readertool::SheetRegistrar
    registrar("settings",
              "The settings sheet: font size, simplified/traditional, themes, layout and more "
              "colours buttons, advanced settings",
              [](ReadBookViewController* reader) { reader->onTapReadSettingsBtn(); });

} // namespace
