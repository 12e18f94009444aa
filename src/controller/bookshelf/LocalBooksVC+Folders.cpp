// Dragging on the shelf grid, folders made, filled and emptied, and the open folder view.

#include "src/controller/bookshelf/LocalBooksVC.h"

#include "src/controller/bookshelf/BookAtShelfGridCell.h"
#include "src/controller/bookshelf/ShelfDirectoryVC.h"
#include "src/controller/bookshelf/ShelfOrderKey.h"
#include "src/data/BookshelfDirItem.h"
#include "src/data/BookshelfItem.h"
#include "src/data/RXDBManager.h"

#include "platform/core/Clock.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/AnimationOptions.h"
#include "platform/views/CollectionView.h"
#include "platform/views/CollectionViewCell.h"

#include <algorithm>

namespace {

// The section that shows shelfItems_. The drag code here refuses paths of other sections.
constexpr int kShelfSection = 1;
// Every entry of a folder.
constexpr qint64 kAllEntries = -1;
// How far the shelf slides up while a folder is open.
constexpr qreal kPhoneOpenFolderLift = -56;
// Negative because y grows downwards, so a translation by -88 moves the shelf up.
constexpr qreal kPadOpenFolderLift = -88;
constexpr double kOpenFolderSlideSeconds = 0.4;
// An item dragged out of a folder: where the shelf scrolls to take it, and its landing.
constexpr qreal kMoveOutOffset = 44;
constexpr double kMoveOutSeconds = 0.2;
constexpr qreal kMoveOutScale = 1.08;

RXDBManager& database() {
    return RXDBManager::sharedInstance();
}

bool isBookOrDocument(const BookshelfItem& item) {
    return item.itemType() == BookshelfItem::TypeBook ||
           item.itemType() == BookshelfItem::TypeDocument;
}

double nowSeconds() {
    return platform::Clock::current().timeIntervalSince1970();
}

// The reverse of rowIn, without its range check: the caller passes a row it has just found or
// inserted.
platform::IndexPath shelfPath(std::size_t row) {
    return platform::IndexPath::forItem(int(row), kShelfSection);
}

// The row of a path of the shelf section that is one of `items`.
std::optional<std::size_t> rowIn(const std::optional<platform::IndexPath>& path,
                                 const LocalBooksVC::Items& items) {
    // With 5 items, rows 0 to 4 pass. Row 5, where the add-book entry sits, gives nullopt, so
    // callers can index `items` with the result without another check.
    if (!path || path->section() != kShelfSection || path->row() < 0 ||
        std::size_t(path->row()) >= items.size()) {
        return std::nullopt;
    }
    return std::size_t(path->row());
}

// The index of the top-level entry of `item` (a document unless it is a store book).
qint64 topLevelIndex(const BookshelfItem& item, const LocalBooksVC::Items& shelfItems) {
    // Books and documents are looked up by separate id searches, so the type has to pick the
    // search. The result may be kNotFound and must be tested before it is cast to an index.
    return item.itemType() != BookshelfItem::TypeBook
               ? LocalBooksVC::idxOfDocumentWithID(item.itemID(), shelfItems)
               : LocalBooksVC::idxOfEbookWithID(item.itemID(), shelfItems);
}

} // namespace

ShelfDirectoryVC* LocalBooksVC::currentDirVC() const {
    return currentDirVC_;
}

// ---- The layout's questions ----

bool LocalBooksVC::canMoveItemAtIndexPath(platform::CollectionView* /*collectionView*/,
                                          const std::optional<platform::IndexPath>& indexPath) {
    // In edit mode every path of the shelf section may be dragged. Outside it a press on an item
    // is turned into a selection: panSelectedItem_ remembers the item and
    // didEndDraggingItemAtIndexPath selects it later.
    if (!indexPath || indexPath->section() != kShelfSection) {
        return false;
    }
    if (isEditing_) {
        return true;
    }
    if (gridModeSelected_) {
        if (const auto row = rowIn(indexPath, shelfItems_)) {
            // The press selects instead of dragging: the end of the press selects the item.
            panSelectedItem_ = shelfItems_[*row];
            onEditPressed();
        }
    }
    // Still false after onEditPressed, so this press does not become a drag.
    return false;
}

bool LocalBooksVC::itemAtIndexPathCanMoveToIndexPath(platform::CollectionView* /*collectionView*/,
                                                     const std::optional<platform::IndexPath>& from,
                                                     const std::optional<platform::IndexPath>& to) {
    // The target must be the row of a real item, so nothing can be moved past the last one onto
    // the add-book entry.
    return from && from->section() == kShelfSection && rowIn(to, shelfItems_).has_value();
}

bool LocalBooksVC::itemAtIndexPathCanFolderToIndexPath(
    platform::CollectionView* collectionView, const std::optional<platform::IndexPath>& from,
    const std::optional<platform::IndexPath>& to) {
    // canMoveToFolder_ describes the dragged item and is set in didBeginDraggingItemAtIndexPath,
    // so the answer holds for the drag that began last.
    return itemAtIndexPathCanMoveToIndexPath(collectionView, from, to) && canMoveToFolder_;
}

// ---- Drag begin and end ----

void LocalBooksVC::willBeginDraggingItemAtIndexPath(
    platform::CollectionView* collectionView, platform::CollectionViewLayout* /*layout*/,
    const std::optional<platform::IndexPath>& indexPath) {
    if (!indexPath || !collectionView) {
        return;
    }
    // A selected item loses its selection when its drag starts, and the batch delete view is
    // refreshed to match.
    const auto selected = collectionView->indexPathsForSelectedItems();
    if (std::find(selected.begin(), selected.end(), *indexPath) != selected.end()) {
        collectionView->deselectItem(*indexPath, true);
        refreshBatchDelView();
    }
}

void LocalBooksVC::didBeginDraggingItemAtIndexPath(
    platform::CollectionView* /*collectionView*/, platform::CollectionViewLayout* /*layout*/,
    const std::optional<platform::IndexPath>& indexPath) {
    if (!indexPath || indexPath->section() != kShelfSection || indexPath->row() < 0) {
        return;
    }
    // A row past the shown items stands for the add-book entry, so addBookActionItem_ takes its
    // part and the test below turns it down.
    const Items& shown = bookShelfItems();
    const Item& item = std::size_t(indexPath->row()) < shown.size()
                           ? shown[std::size_t(indexPath->row())]
                           : addBookActionItem_;
    // Just a top-level book or document may be dropped onto another item. Refusing folders here
    // keeps folders from being put inside folders.
    canMoveToFolder_ = item->itemType() != BookshelfItem::TypeDirectory &&
                       item->itemType() != BookshelfItem::TypeAddBook && item->dirID() == 0;
    // Marks that a move into a folder would come from a drop. moveItemsToDirectory reads and
    // clears the mark.
    isPanToFolder_ = true;
}

void LocalBooksVC::didEndDraggingItemAtIndexPath(
    platform::CollectionView* collectionView, platform::CollectionViewLayout* /*layout*/,
    const std::optional<platform::IndexPath>& indexPath) {
    // Completes the press that canMoveItemAtIndexPath turned into a selection. The row is compared
    // with the remembered item, since the list may have changed meanwhile; on a mismatch
    // panSelectedItem_ is kept and nothing is selected.
    if (usingGridStyle() && collectionView && panSelectedItem_) {
        if (const auto row = rowIn(indexPath, shelfItems_);
            row && shelfItems_[*row]->isEqual(*panSelectedItem_)) {
            collectionView->selectItem(*indexPath, true,
                                       platform::CollectionView::ScrollPositionNone);
            refreshBatchDelView();
            panSelectedItem_.reset();
        }
    }
    if (indexPath && indexPath->section() == kShelfSection) {
        isPanToFolder_ = false;
    }
}

// ---- Reordering ----

void LocalBooksVC::itemAtIndexPathWillMoveToIndexPath(platform::CollectionView* /*collectionView*/,
                                                      const platform::IndexPath& from,
                                                      const platform::IndexPath& to) {
    const auto source = rowIn(from, shelfItems_);
    const auto target = rowIn(to, shelfItems_);
    // Both ends must be items of the list, and a list of one has no other order.
    if (!source || !target || shelfItems_.size() <= 1) {
        return;
    }
    // A copy of the pointer: after the move, shelfItems_[*source] is a different item.
    const Item moved = shelfItems_[*source];
    // Asked before moveItem, because the two rows refer to the order before the move. An empty
    // answer means that no key fits at the new place.
    const bool keyFits = ShelfOrderKey::keyForMove(shelfItems_, *source, *target).has_value();
    // The screen shows the new order whatever the database answers.
    ShelfOrderKey::moveItem(shelfItems_, *source, *target, userPin_);
    // When a key fitted, just the moved item has a new one, so putting that item back into
    // allItems_ is enough. After a renumbering many keys differ and the whole list is sorted
    // again.
    if (keyFits) {
        replaceInAllItems(moved);
    } else {
        // The list was renumbered.
        sortAllItemsByKey();
    }
}

void LocalBooksVC::itemAtIndexPathDidMoveToIndexPath(platform::CollectionView* /*collectionView*/,
                                                     const platform::IndexPath& /*from*/,
                                                     const platform::IndexPath& /*to*/) {}

void LocalBooksVC::itemAtIndexPathWillFolderToIndexPath(
    platform::CollectionView* /*collectionView*/, const platform::IndexPath& /*from*/,
    const platform::IndexPath& /*to*/) {}

// ---- Dropping onto an item ----

void LocalBooksVC::itemAtIndexPathDidFolderToIndexPath(platform::CollectionView* /*collectionView*/,
                                                       const platform::IndexPath& from,
                                                       const platform::IndexPath& to) {
    const auto source = rowIn(from, shelfItems_);
    const auto target = rowIn(to, shelfItems_);
    if (source && target) {
        // Copies of the pointers, because the calls below insert into and erase from shelfItems_,
        // which would leave references dangling.
        const Item dragged = shelfItems_[*source];
        const Item onto = shelfItems_[*target];
        // The end of the drag was reported just before; this folder operation serves the drop.
        isPanToFolder_ = true;
        // A drop on a folder adds the dragged item to it. The folder object may not be loaded yet,
        // so loadItemObj comes before dirObj is used.
        if (onto->itemType() == BookshelfItem::TypeDirectory) {
            loadItemObj(onto);
            if (onto->dirObj()) {
                moveItemsToDirectory(onto->dirObj(), {dragged});
            }
        } else if (isBookOrDocument(*onto)) {
            // A drop on a book or document joins the two in a new folder. The order {dragged,
            // onto} matters: addNewDirectoryItem takes the second item as the place for the
            // folder.
            auto directory = std::make_shared<BookshelfDirItem>();
            directory->setDirName(QString::fromUtf8(kNewDirectoryName));
            moveItemsToDirectory(directory, {dragged, onto});
        }
        // Clears the mark also when neither branch called moveItemsToDirectory, so a later move
        // from elsewhere is not taken for a drop.
        isPanToFolder_ = false;
    }
    refreshBatchDelView();
}

// ---- Moving into a folder and back ----

void LocalBooksVC::moveItemsToDirectory(const Directory& directory, const Items& bookItems) {
    // Works in a fixed order: store a new folder if needed, note which rows and source folders are
    // affected, write to the database, then update the item objects and let finishMovingItems
    // change the lists and cells. Selections are dropped first, as they may name items that are
    // about to move.
    panSelectedItem_.reset();
    dirSelectedItems_.clear();
    refreshBatchDelView();
    // Read and cleared in one step, before the early returns, so the mark serves one move at most.
    const bool forDrop = std::exchange(isPanToFolder_, false);
    if (!directory) {
        return;
    }
    // A dbID of 0 means that the folder has not been stored yet. If storing fails there is no id
    // to move the items to, and the move ends here.
    if (directory->dbID() == 0 && !addNewDirectoryItem(directory, bookItems, forDrop)) {
        return;
    }
    // Read after addNewDirectoryItem, since a new folder has its id just from then on.
    const quint64 dirID = directory->dbID();

    // Row numbers are gathered after a new folder was inserted, so they already count its row. The
    // set keeps them sorted and drops duplicates, which the erasing in finishMovingItems relies
    // on.
    std::set<std::size_t> removed;
    std::set<quint64> sources;
    for (const Item& item : bookItems) {
        if (item->dirID() == dirID) {
            continue;
        }
        // A top-level item gives up its own shelf row. An item from another folder has no row, but
        // its old folder may end up empty and is noted as a source.
        if (item->dirID() == 0) {
            if (const qint64 index = topLevelIndex(*item, shelfItems_); index != kNotFound) {
                removed.insert(std::size_t(index));
            }
        } else if (idxOfDirectoryWithID(item->dirID(), shelfItems_) != kNotFound) {
            sources.insert(item->dirID());
        }
    }
    // Up to here the items still have their old dirID, so a refused write leaves them where they
    // were.
    if (!database().moveItemsToDir(dirID, bookItems, userPin_)) {
        return;
    }
    // The given object and the one in allItems_ may be two objects for the same item, so both get
    // the new dirID.
    for (const Item& item : bookItems) {
        item->setDirID(dirID);
        itemInAllItems(item)->setDirID(dirID);
    }
    finishMovingItems(dirID, sources, std::move(removed));
}

// Stores the folder, builds its shelf entry and works out its sort key and row. False means just
// that the folder could not be stored; a later failure to place it still returns true, so that the
// caller goes on to move the items.
bool LocalBooksVC::addNewDirectoryItem(const Directory& directory, const Items& items,
                                       bool forDrop) {
    // The stored key is the starting value for the sequence. Written as !(stored > 0), the test
    // also turns away NaN.
    const double stored = database().saveDirectoryToDB(*directory, userPin_);
    if (!(stored > 0)) {
        return false;
    }
    auto item = std::make_shared<BookshelfItem>();
    item->setItemType(BookshelfItem::TypeDirectory);
    item->setDirObj(directory);
    item->setItemID(qint64(directory->dbID()));
    item->setDisplayName(directory->dirName());
    item->setSequence(stored);
    if (items.empty()) {
        // Nothing to stand in for: the folder goes where its key, the time now, puts it.
        return true;
    }
    const Item& first = items.front();
    std::optional<std::size_t> shelfIndex;
    if (forDrop && items.size() > 1) {
        // The folder takes the target's place, keyed as if the dragged item moved onto it.
        const qint64 from = topLevelIndex(*first, shelfItems_);
        // Both items are still on the shelf at this point; finishMovingItems takes their rows out
        // later.
        const qint64 to = topLevelIndex(*items[1], shelfItems_);
        if (from != kNotFound && to != kNotFound) {
            std::optional<double> key =
                ShelfOrderKey::keyForMove(shelfItems_, std::size_t(from), std::size_t(to));
            // No key fits between the neighbours, so the shelf gets new keys, allItems_ is sorted
            // to match, and the same question is asked again. The rows `from` and `to` stay
            // usable, as the folder has not been inserted yet.
            if (!key && ShelfOrderKey::renumber(shelfItems_, userPin_)) {
                sortAllItemsByKey();
                key = ShelfOrderKey::keyForMove(shelfItems_, std::size_t(from), std::size_t(to));
            }
            if (key) {
                item->setSequence(*key);
            }
            // With A B C D and A dropped on C, `to` is 2 and the insert gives A B F C D. The rows
            // of A and C, 0 and 3, are removed afterwards, which leaves B F D with the folder
            // where C was.
            shelfIndex = std::size_t(to);
        }
    } else {
        // The folder takes the place of the first item, just above it.
        const auto inAll = std::find_if(allItems_.begin(), allItems_.end(),
                                        [&](const Item& each) { return each->isEqual(*first); });
        // Keys fall from the front of the list to its end, so the neighbour before the item has
        // the higher key. With keys 20 and 10 the folder gets 15. If the item is the first of
        // allItems_ there is no key above it, and the stored key stays.
        if (inAll != allItems_.end() && inAll != allItems_.begin()) {
            const double mean = ((*inAll)->sequence() + (*(inAll - 1))->sequence()) / 2;
            // When two keys are equal or neighbouring doubles, their mean rounds to one of them
            // and would not separate the folder from that neighbour. The stored key is kept then.
            if (mean != (*inAll)->sequence() && mean != (*(inAll - 1))->sequence()) {
                item->setSequence(mean);
            }
        }
    }
    // On failure no row is inserted. finishMovingItems then does not find the folder on the shelf
    // and skips its cell.
    if (!database().moveItem(*item, item->sequence(), userPin_)) {
        // The folder exists in the database; the next load shows it.
        return true;
    }
    // A drop has fixed the row already; otherwise the key decides it.
    const std::size_t row = shelfIndex.value_or(
        std::size_t(indexToInsertEbookToShelfInList(shelfItems_, item->sequence())));
    shelfItems_.insert(shelfItems_.begin() + std::ptrdiff_t(row), item);
    replaceInAllItems(item);
    // The list is changed before the view is told, because the view has to find the new row in it.
    if (collectionView_ && usingGridStyle()) {
        updateShelfCells(
            [&] { return collectionView_->insertItems({shelfPath(row)}).has_value(); });
    }
    return true;
}

// Each item taken from a folder gets its shelf row and cell first. The database write follows, and
// the source folders are looked at last.
void LocalBooksVC::moveItemsToShelf(const Items& bookItems) {
    panSelectedItem_.reset();
    dirSelectedItems_.clear();
    refreshBatchDelView();

    std::set<quint64> sources;
    Items moved;
    for (const Item& given : bookItems) {
        if (given->dirID() == 0) {
            continue;
        }
        // Work goes on with the object held by allItems_, so the shelf and allItems_ share one
        // object. The given one is kept in step below.
        const Item item = itemInAllItems(given);
        if (isMoveFromDirOpen_) {
            // Dragged out of the open folder: it goes first on the shelf.
            const double now = nowSeconds();
            // Both objects take the same new key, and the key is set before the row is looked up
            // from it.
            item->setSequence(now);
            given->setSequence(now);
            database().moveItem(*item, now, userPin_);
        }
        // The old folder has to be noted before dirID is set to 0 below.
        if (idxOfDirectoryWithID(item->dirID(), shelfItems_) != kNotFound) {
            sources.insert(item->dirID());
        }
        // Looked up anew for each item, since the items inserted before it have shifted the rows.
        const auto row =
            std::size_t(indexToInsertEbookToShelfInList(shelfItems_, item->sequence()));
        shelfItems_.insert(shelfItems_.begin() + std::ptrdiff_t(row), item);
        replaceInAllItems(item);
        item->setDirID(0);
        given->setDirID(0);
        moved.push_back(item);
        if (collectionView_ && usingGridStyle()) {
            updateShelfCells(
                [&] { return collectionView_->insertItems({shelfPath(row)}).has_value(); });
        }
    }
    // The source folders are counted again from the database, so this write has to come before
    // finishMovingItems; otherwise they would still seem to hold the moved items.
    if (!database().moveItemsToDir(0, bookItems, userPin_)) {
        return;
    }
    // A target of 0 stands for the shelf itself, and no rows are passed for removal because the
    // items came out of folders.
    finishMovingItems(0, sources, {});
}

void LocalBooksVC::finishMovingItems(quint64 target, const std::set<quint64>& sources,
                                     std::set<std::size_t> removed) {
    // Takes the leaving rows out of the shelf, deletes source folders that have become empty and
    // redraws the folders that changed. Indexes are collected first and erased after the loop, so
    // those found early still fit.
    std::set<std::size_t> removedFromAll;
    std::vector<Item> kept;
    for (const quint64 dirID : sources) {
        const qint64 index = idxOfDirectoryWithID(dirID, shelfItems_);
        if (index == kNotFound) {
            continue;
        }
        // This reference into shelfItems_ holds because nothing is erased inside the loop.
        const Item& dirItem = shelfItems_[std::size_t(index)];
        reloadDirectoryContents(dirItem);
        if (dirItem->dirObj() && dirItem->dirObj()->bookItemsCount() > 0) {
            kept.push_back(dirItem);
            continue;
        }
        // The folder is empty now. Its row joins those of the leaving items, so all of them are
        // erased in one pass.
        database().deleteDirectoryFromDBWithDirID(dirID);
        removed.insert(std::size_t(index));
        if (const qint64 inAll = idxOfDirectoryWithID(dirID, allItems_); inAll != kNotFound) {
            removedFromAll.insert(std::size_t(inAll));
        }
    }
    // From the last index down, so the earlier ones stay valid.
    for (auto at = removed.rbegin(); at != removed.rend(); ++at) {
        shelfItems_.erase(shelfItems_.begin() + std::ptrdiff_t(*at));
    }
    // allItems_ has its own numbering, hence the second set. Items that moved into a folder stay
    // in allItems_; just the emptied folders leave it.
    for (auto at = removedFromAll.rbegin(); at != removedFromAll.rend(); ++at) {
        allItems_.erase(allItems_.begin() + std::ptrdiff_t(*at));
    }
    const bool hasCells = collectionView_ && usingGridStyle();
    // The paths hold the rows as they were before erasing, and all go in one call, so no row needs
    // adjusting for another one removed.
    if (hasCells && !removed.empty()) {
        std::vector<platform::IndexPath> paths;
        for (const std::size_t row : removed) {
            paths.push_back(shelfPath(row));
        }
        updateShelfCells([&] { return collectionView_->deleteItems(paths).has_value(); });
    }

    // The target is looked up after the erasing, because its row may have moved up. Its contents
    // are read again so that its cell shows the new items.
    if (target != 0) {
        if (const qint64 index = idxOfDirectoryWithID(target, shelfItems_); index != kNotFound) {
            const Item& dirItem = shelfItems_[std::size_t(index)];
            reloadDirectoryContents(dirItem);
            kept.push_back(dirItem);
        }
    }
    if (hasCells) {
        std::vector<platform::IndexPath> paths;
        // Rows are searched again by folder id, since the ones found earlier may no longer fit.
        for (const Item& dirItem : kept) {
            if (const qint64 row = idxOfDirectoryWithID(quint64(dirItem->itemID()), shelfItems_);
                row != kNotFound) {
                paths.push_back(shelfPath(std::size_t(row)));
            }
        }
        if (!paths.empty()) {
            updateShelfCells([&] { return collectionView_->reloadItems(paths).has_value(); });
        }
    }
    // An open folder view is told last, when lists and cells are settled.
    if (currentDirVC_) {
        currentDirVC_->shelfBatchDelRefreshInDir();
    }
}

// Reads the folder's contents from the database instead of adjusting the old list, so it must run
// after the move has been written.
void LocalBooksVC::reloadDirectoryContents(const Item& dirItem) {
    loadItemObj(dirItem);
    const auto& directory = dirItem->dirObj();
    if (!directory) {
        return;
    }
    Items inside = database().bookshelfItemsUnderDir(directory->dbID(), kAllEntries, userPin_);
    // The count is taken before std::move empties `inside`.
    directory->setBookItemsCount(inside.size());
    directory->setBookItems(std::move(inside));
}

// ---- Keeping allItems in key order ----

LocalBooksVC::Item LocalBooksVC::itemInAllItems(const Item& item) const {
    // Falls back to the given item when allItems_ has no equal one, so callers can use the result
    // without a null check.
    const auto found = std::find_if(allItems_.begin(), allItems_.end(),
                                    [&](const Item& each) { return each->isEqual(*item); });
    return found == allItems_.end() ? item : *found;
}

// Erasing comes first, so the insert position is worked out on a list without the item. It also
// swaps an equal but different object for the given one.
void LocalBooksVC::replaceInAllItems(const Item& item) {
    std::erase_if(allItems_, [&](const Item& each) { return each->isEqual(*item); });
    const qint64 at = indexToInsertEbookToShelfInList(allItems_, item->sequence());
    allItems_.insert(allItems_.begin() + std::ptrdiff_t(at), item);
}

// Highest key first, the order that replaceInAllItems inserts into. Being stable, the sort leaves
// items with equal keys in their present order.
void LocalBooksVC::sortAllItemsByKey() {
    std::stable_sort(allItems_.begin(), allItems_.end(),
                     [](const Item& a, const Item& b) { return a->sequence() > b->sequence(); });
}

// `refused` carries out the cell update and returns true when the view turned it down. Callers
// must have changed the lists already, as reloadData draws from them, and must have checked that
// collectionView_ is set.
void LocalBooksVC::updateShelfCells(const std::function<bool()>& refused) {
    if (refused()) {
        // The view and the lists went apart: draw the shelf from the lists.
        collectionView_->reloadData();
    }
}

// ---- The open folder view ----

void LocalBooksVC::didSelectDirItem(const Item& item, const platform::IndexPath& /*indexPath*/) {
    if (!item || item->itemType() != BookshelfItem::TypeDirectory) {
        return;
    }
    // One folder view at a time: the old one goes without animation and is forgotten before the
    // next is made.
    if (currentDirVC_) {
        currentDirVC_->dismissAnimated(false);
        forgetDirectoryView();
    }
    loadItemObj(item);
    const Directory& directory = item->dirObj();
    if (!directory) {
        return;
    }
    // Read again at each opening, so the view starts from what the database holds.
    directory->setBookItems(
        database().bookshelfItemsUnderDir(directory->dbID(), kAllEntries, userPin_));
    // Items picked in this folder earlier are handed back to the new view, so closing and
    // reopening a folder keeps its selection.
    const auto selected = dirSelectedItems_.find(quint64(item->itemID()));
    auto* folder = new ShelfDirectoryVC(
        directory, selected == dirSelectedItems_.end() ? Items() : selected->second, this);
    folder->setIsEditing(isEditing_);
    folder->setDelegate(this);
    // Set before the view is shown, because didDismissDirView compares the sender with this
    // pointer.
    currentDirVC_ = folder;
    platform::ViewController* container = tabContainer();
    platform::View* host = container ? container->view() : view();
    host->addSubview(folder->view());
    folder->showInView(host);
}

// The pointer is not cleared here; that is left to didDismissDirView, which the folder view
// reports to.
void LocalBooksVC::dismissOpenedDirectoryAnimated(bool animated) {
    if (currentDirVC_) {
        currentDirVC_->dismissAnimated(animated);
    }
}

// Can be called twice without harm. The pointer is cleared first and the delegate cut, so the old
// view reports nothing more; deleteLater is used because this may run inside a callback of that
// same view.
void LocalBooksVC::forgetDirectoryView() {
    if (ShelfDirectoryVC* folder = currentDirVC_) {
        currentDirVC_ = nullptr;
        folder->setDelegate(nullptr);
        folder->deleteLater();
    }
    if (collectionView_) {
        collectionView_->setTransform(QTransform());
    }
}

void LocalBooksVC::willShowDirDetailView(ShelfDirectoryVC* /*directoryVC*/) {
    if (!collectionView_) {
        return;
    }
    const qreal lift =
        platform::DeviceProfile::current().isPad() ? kPadOpenFolderLift : kPhoneOpenFolderLift;
    // The animation block holds a QPointer, so it does nothing if the shelf view is gone when it
    // runs.
    QPointer<platform::CollectionView> shelf = collectionView_;
    platform::View::animate(kOpenFolderSlideSeconds, 0, platform::AnimationOptions::CurveEaseOut,
                            [shelf, lift] {
                                if (shelf) {
                                    shelf->setTransform(QTransform::fromTranslate(0, lift));
                                }
                            });
}

void LocalBooksVC::willDismissDirDetailView(ShelfDirectoryVC* /*directoryVC*/) {
    if (!collectionView_) {
        return;
    }
    // An empty transform puts the shelf back at its normal place, undoing the lift from
    // willShowDirDetailView.
    QPointer<platform::CollectionView> shelf = collectionView_;
    platform::View::animate(kOpenFolderSlideSeconds, 0, platform::AnimationOptions::CurveEaseOut,
                            [shelf] {
                                if (shelf) {
                                    shelf->setTransform(QTransform());
                                }
                            });
}

void LocalBooksVC::didDismissDirView(ShelfDirectoryVC* directoryVC) {
    // A null directoryVC passes this test and counts as the current folder view.
    if (directoryVC && directoryVC != currentDirVC_) {
        // A folder view already forgotten.
        directoryVC->setDelegate(nullptr);
        return;
    }
    forgetDirectoryView();
}

void LocalBooksVC::didDismissDirViewItemAction(ShelfDirectoryVC* directoryVC, const Item& /*item*/,
                                               int /*action*/) {
    didDismissDirView(directoryVC);
}

void LocalBooksVC::willOpenDirBookToRead(ShelfDirectoryVC* /*directoryVC*/,
                                         BookAtShelfGridCell* /*cell*/, const Item& item) {
    if (!item) {
        return;
    }
    loadItemObj(item);
    // FromDirectory makes _reallyStartToOpenBook leave the folder view open behind the book.
    fromType_ = FromDirectory;
    _openBookToRead(item->book());
}

void LocalBooksVC::didSelectItemsInDir(ShelfDirectoryVC* directoryVC, const Items& selectedItems) {
    if (!isEditing_ || !directoryVC || !directoryVC->dirItem()) {
        return;
    }
    const quint64 dirID = directoryVC->dirItem()->dbID();
    if (const qint64 row = idxOfDirectoryWithID(dirID, shelfItems_);
        row != kNotFound && collectionView_) {
        // cellForItem may give null for a row that is not on screen; the cast then gives null too
        // and the count is skipped.
        if (auto* cell = dynamic_cast<BookShelfCell*>(
                collectionView_->cellForItem(shelfPath(std::size_t(row))))) {
            cell->setDirSelectedItemsCount(selectedItems.size());
        }
    }
    // Kept whether or not a cell was found. didSelectDirItem reads it when the folder is opened
    // again.
    dirSelectedItems_[dirID] = selectedItems;
    refreshBatchDelView();
}

void LocalBooksVC::willMoveOutDirDetailView(ShelfDirectoryVC* /*directoryVC*/, const Item& item) {
    if (!item) {
        return;
    }
    // Set before moveItemsToShelf, which then gives the item the time now as its key. The code
    // below relies on finding the item in row 0.
    isMoveFromDirOpen_ = true;
    // Scrolls just when the content is more than 44 taller than the frame. With a frame of 600,
    // content of 650 scrolls, as 606 is above 600, while content of 640 stays put.
    if (collectionView_ && collectionView_->contentSize().height() - kMoveOutOffset >
                               collectionView_->frame().height()) {
        collectionView_->setContentOffset(QPointF(0, kMoveOutOffset));
    }
    moveItemsToShelf({item});
    if (!collectionView_) {
        return;
    }
    // Layout is forced so that the cell of the newly inserted row can exist when it is asked for.
    collectionView_->layoutIfNeeded();
    if (platform::CollectionViewCell* first = collectionView_->cellForItem(shelfPath(0))) {
        // The dragged picture takes its place until it lands.
        first->setHidden(true);
    }
    QPointer<platform::CollectionView> shelf = collectionView_;
    platform::View::animate(kMoveOutSeconds, 0, platform::AnimationOptions::CurveEaseOut, [shelf] {
        if (shelf) {
            shelf->setTransform(QTransform());
        }
    });
}

void LocalBooksVC::didMoveOutDirDetailView(ShelfDirectoryVC* /*directoryVC*/,
                                           platform::View* currentView) {
    // Cleared before the early return, so later moves to the shelf keep the items' own keys.
    isMoveFromDirOpen_ = false;
    if (!collectionView_) {
        return;
    }
    QPointer<platform::CollectionViewCell> first = collectionView_->cellForItem(shelfPath(0));
    if (currentView) {
        QPointer<platform::View> picture = currentView;
        if (platform::View* holder = currentView->superview()) {
            // The frame is converted while the picture still has its old superview. Set again
            // after addSubview, it keeps the picture at the same spot on the screen.
            const QRectF onShelf = holder->convertRectToView(currentView->frame(), collectionView_);
            collectionView_->addSubview(currentView);
            currentView->setFrame(onShelf);
        } else {
            collectionView_->addSubview(currentView);
        }
        currentView->setTransform(QTransform::fromScale(kMoveOutScale, kMoveOutScale));
        // Without a first cell there is nowhere to land, so the target is the picture's present
        // frame.
        const QRectF landing = first ? first->frame().translated(0, -collectionView_->frame().y())
                                     : currentView->frame();
        platform::View::animate(
            kMoveOutSeconds,
            [picture, landing] {
                if (picture) {
                    picture->setFrame(landing);
                }
            },
            [picture, first](bool) {
                // The hidden cell appears in the same step in which the picture goes, so one
                // replaces the other. Both are checked, as either may have gone during the
                // animation.
                if (first) {
                    first->setHidden(false);
                }
                if (picture) {
                    picture->setHidden(true);
                    discardView(picture);
                }
            });
    } else if (first) {
        // With no picture to land, the cell hidden by willMoveOutDirDetailView is shown at once.
        first->setHidden(false);
    }
    if (!shelfItems_.empty() && panSelectedItem_ &&
        shelfItems_.front()->isEqual(*panSelectedItem_)) {
        collectionView_->selectItem(shelfPath(0), true,
                                    platform::CollectionView::ScrollPositionNone);
        refreshBatchDelView();
    }
}

void LocalBooksVC::didChangePositionInDir(ShelfDirectoryVC* /*directoryVC*/,
                                          const Directory& directory) {
    if (!directory || !collectionView_ || !usingGridStyle()) {
        return;
    }
    // A new order inside the folder changes nothing on the shelf but the folder's own cell, so
    // just that one is redrawn.
    if (const qint64 row = idxOfDirectoryWithID(directory->dbID(), shelfItems_); row != kNotFound) {
        collectionView_->reloadItems({shelfPath(std::size_t(row))});
    }
}
