// The folder's answers to the reorderable layout: a long press outside edit mode starts edit
// mode with the pressed item selected, a drag reorders the folder with new order keys, and an
// item dragged out of the pane goes onto the shelf, after which the folder closes.

#include "src/controller/bookshelf/ShelfDirectoryVC.h"

#include "src/account/UserManager.h"
#include "src/controller/bookshelf/DirectoryFullscreenDelegate.h"
#include "src/controller/bookshelf/ShelfOrderKey.h"
#include "src/data/BookshelfDirItem.h"

#include "platform/core/DelayedCalls.h"
#include "platform/views/CollectionView.h"

#include <algorithm>

namespace {

// Names the pending close, so that cancelAll() in the destructor drops it; its lambda holds a bare
// `this` and must not run after that.
constexpr char kCloseAfterMoveOutCall[] = "closeAfterMoveOut";

bool isSelected(const platform::CollectionView& grid, const platform::IndexPath& path) {
    const auto selected = grid.indexPathsForSelectedItems();
    return std::find(selected.begin(), selected.end(), path) != selected.end();
}

} // namespace

// In edit mode every press may drag. Outside it the press itself turns edit mode on, and the
// pressed item is remembered so that didEndDraggingItemAtIndexPath() can select it once the drag
// is over.
bool ShelfDirectoryVC::canMoveItemAtIndexPath(platform::CollectionView* /*collectionView*/,
                                              const MaybeIndexPath& indexPath) {
    if (isEditing_) {
        return true;
    }
    // A press over no item has nothing to select; edit mode stays off.
    const Item pressed = indexPath ? itemAt(indexPath->row()) : nullptr;
    if (!pressed) {
        return false;
    }
    // The delegate hears of edit mode before the folder switches. If it calls setIsEditing(true)
    // on this folder in answer, the call below finds nothing left to change.
    if (DirectoryFullscreenDelegate* delegate = delegate_.get()) {
        delegate->onEditPressed();
    }
    setIsEditing(true);
    panSelectedItem_ = pressed;
    // setIsEditing() leaves the cells alone. The reload has cellForItem() hand them the new mode
    // and lets the footer grow for the batch bar.
    if (collectionView_) {
        collectionView_->reloadSections({0});
    }
    // isEditing_ is already true here, so the end of the rename leaves the clear button showing.
    if (nameTextField_ && nameTextField_->isFirstResponder()) {
        nameTextField_->resignFirstResponder();
    }
    return true;
}

bool ShelfDirectoryVC::canMoveItemOutFromCollectionAtIndexPath(
    platform::CollectionView* /*collectionView*/, const MaybeIndexPath& /*indexPath*/) {
    return true;
}

void ShelfDirectoryVC::willBeginDraggingItemAtIndexPath(platform::CollectionView* collectionView,
                                                        platform::CollectionViewLayout* /*layout*/,
                                                        const MaybeIndexPath& indexPath) {
    // Only a selected item needs work here: it is deselected first and reported after, because
    // reportSelection() reads the selection back from the grid.
    if (!indexPath || !isSelected(*collectionView, *indexPath)) {
        return;
    }
    collectionView->deselectItem(*indexPath, true);
    reportSelection();
}

void ShelfDirectoryVC::didEndDraggingItemAtIndexPath(platform::CollectionView* collectionView,
                                                     platform::CollectionViewLayout* /*layout*/,
                                                     const MaybeIndexPath& indexPath) {
    // The item is compared by pointer, not by row, since the drag may have changed its row. A drag
    // that did not start edit mode has no remembered item and ends here.
    if (!indexPath || !panSelectedItem_ || itemAt(indexPath->row()) != panSelectedItem_) {
        return;
    }
    collectionView->selectItem(*indexPath, true, platform::CollectionView::ScrollPositionNone);
    // Cleared once used, so a later drag of the same item does not select it again.
    panSelectedItem_.reset();
    reportSelection();
}

void ShelfDirectoryVC::itemAtIndexPathWillMoveToIndexPath(
    platform::CollectionView* /*collectionView*/, const IndexPath& from, const IndexPath& to) {
    if (!dirItem_ || !dirItem_->bookItems() || dirItem_->bookItems()->size() <= 1) {
        return;
    }
    // A reference, not a copy: the move has to change the list that numberOfItems() and
    // cellForItem() read.
    Items& all = *dirItem_->bookItems();
    // Both rows must lie within the list. With three items the rows 0 to 2 pass, and a drop at row
    // 3 leaves the order and the delegate untouched.
    if (from.row() < 0 || to.row() < 0 || std::size_t(from.row()) >= all.size() ||
        std::size_t(to.row()) >= all.size()) {
        return;
    }
    // The database's answer does not matter here: the folder shows the new order either way.
    ShelfOrderKey::moveItem(all, std::size_t(from.row()), std::size_t(to.row()),
                            UserManager::currentUserPin());
    if (DirectoryFullscreenDelegate* delegate = delegate_.get()) {
        delegate->didChangePositionInDir(this, dirItem_);
    }
}

void ShelfDirectoryVC::willMoveOutItemAtIndexPath(platform::CollectionView* /*collectionView*/,
                                                  const IndexPath& indexPath) {
    // Held by value, because the delegate may take the item out of the folder, after which the
    // same row stands for another item or none.
    const Item item = itemAt(indexPath.row());
    QPointer<ShelfDirectoryVC> self(this);
    platform::View::animate(kMoveOutFadeSeconds, [self] {
        if (self) {
            self->view()->setAlpha(0);
        }
    });
    if (DirectoryFullscreenDelegate* delegate = delegate_.get(); delegate && item) {
        delegate->willMoveOutDirDetailView(this, item);
    }
    // The delegate's answer may have ended this screen, so `self` is tested before any member is
    // read. The reload then shows the folder without the item if the delegate removed it.
    if (self && collectionView_) {
        collectionView_->reloadData();
    }
}

void ShelfDirectoryVC::didMoveOutItemAtCurrentView(platform::CollectionView* /*collectionView*/,
                                                   platform::View* currentView) {
    reportSelection();
    if (DirectoryFullscreenDelegate* delegate = delegate_.get()) {
        delegate->didMoveOutDirDetailView(this, currentView);
    }
    // folder_ is read when the delay is over, not captured now, so a folder that has gone by then
    // is not closed again.
    platform::DelayedCalls::perform(this, QString::fromLatin1(kCloseAfterMoveOutCall),
                                    kCloseAfterMoveOutMs, [this] {
                                        if (folder_) {
                                            folder_->close(true);
                                        }
                                    });
}
