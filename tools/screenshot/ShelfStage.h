#pragma once
// The sample shelf of the shelf's screenshot entries and the shelf tab drawn over it.

#include <QtGui/QImage>

#include <functional>

class LocalBooksVC;

namespace shelfstage {

// The sample account with the full shelf, and one with an empty shelf.
inline constexpr char kFullPin[] = "screenshot-shelf";
inline constexpr char kEmptyPin[] = "screenshot-shelf-empty";

// The shelf tab (BookShelfVC2 in its navigation controller, on a window) of the account,
// loaded, in `mode` (a display-mode title); `change` runs on the loaded shelf before the
// picture is taken (its parent is the tab root).
QImage shelfPage(const char* pin, const char* mode,
                 const std::function<void(LocalBooksVC&)>& change = {});

} // namespace shelfstage
