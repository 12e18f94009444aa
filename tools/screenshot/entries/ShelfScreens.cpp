// Screenshot entries of the shelf tab: the grid under a strip of five with cells in every
// download state, the three source ribbons and a folder of seven; the list; a swiped list row;
// edit mode; the empty grid, the empty list and the empty strip. A sample account's shelf is
// put in the database; no server runs.

#include "src/controller/bookshelf/LocalBooksVC.h"
#include "src/controller/bookshelf/UserDefaults+BookShelfDisplayMode.h"
#include "src/ui/QPZSwipableCollectionViewCell.h"

#include "platform/views/CollectionView.h"
#include "platform/views/ScrollView.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/ShelfStage.h"

namespace shelfscreensentry {

namespace {

using shelfstage::kEmptyPin;
using shelfstage::kFullPin;
using shelfstage::shelfPage;

QImage grid() {
    return shelfPage(kFullPin, BookShelfDisplayMode::kCoverMode);
}
QImage list() {
    return shelfPage(kFullPin, BookShelfDisplayMode::kNameSortMode);
}
QImage swipedRow() {
    return shelfPage(kFullPin, BookShelfDisplayMode::kNameSortMode, [](LocalBooksVC& shelf) {
        shelf.collectionView()->layoutIfNeeded();
        auto* cell = qobject_cast<QPZSwipableCollectionViewCell*>(
            shelf.collectionView()->cellForItem(platform::IndexPath(1, 1)));
        if (cell && cell->qpz_scrollView()) {
            cell->qpz_scrollView()->setContentOffset(QPointF(cell->qpz_basementWidth(), 0));
        }
    });
}
QImage editing() {
    return shelfPage(kFullPin, BookShelfDisplayMode::kCoverMode,
                     [](LocalBooksVC& shelf) { shelf.onEditPressed(); });
}
QImage emptyGrid() {
    return shelfPage(kEmptyPin, BookShelfDisplayMode::kCoverMode);
}
QImage emptyList() {
    return shelfPage(kEmptyPin, BookShelfDisplayMode::kTimeSortMode);
}

const bool kRegistered = screenshot::addInBothEditions({
    {"shelf-grid",
     "The shelf grid under a strip of five: every download state, the gift, "
     "borrowed and trial ribbons, a folder of seven and the add-book tile",
     grid},
    {"shelf-list", "The shelf list sorted by name (buttons on a phone, two columns on a tablet)",
     list},
    {"shelf-swiped-row", "A list row swiped open to its delete button", swipedRow},
    {"shelf-edit", "Edit mode: the grid with the select-all item (and the phone's batch bar)",
     editing},
    {"shelf-empty-grid", "An empty shelf: the empty strip and only the add-book tile", emptyGrid},
    {"shelf-empty-list", "An empty shelf in the list: the empty strip and the store button",
     emptyList},
});

} // namespace

} // namespace shelfscreensentry
