#pragma once
// What an open shelf folder tells the shelf: opening and closing, a book to open, the items
// selected inside it in edit mode, an item dragged out onto the shelf, and a reorder. The
// first two operations are required; the others are optional. Main thread.

#include <functional>
#include <memory>
#include <vector>

class BookAtShelfGridCell;
class BookModel;
class BookshelfDirItem;
class BookshelfItem;
class ShelfDirectoryVC;

namespace platform {
class View;
}

class DirectoryFullscreenDelegate {
public:
    using Item = std::shared_ptr<BookshelfItem>;
    using Items = std::vector<Item>;

    virtual ~DirectoryFullscreenDelegate() = default;

    // A tap on a readable book: runs `continueBlock` unless an earlier failed opening of the
    // book asks the user first.
    virtual void
    checkPreviousErrorsInOpenBookProcess(const std::shared_ptr<BookModel>& book,
                                         const std::function<void()>& continueBlock) = 0;
    // A long press started while the shelf was not in edit mode.
    virtual void onEditPressed() = 0;

    virtual void willShowDirDetailView(ShelfDirectoryVC* directoryVC) {}
    virtual void willDismissDirDetailView(ShelfDirectoryVC* directoryVC) {}
    virtual void didDismissDirView(ShelfDirectoryVC* directoryVC) {}
    virtual void didDismissDirViewItemAction(ShelfDirectoryVC* directoryVC, const Item& item,
                                             int action) {}
    virtual void willOpenDirBookToRead(ShelfDirectoryVC* directoryVC, BookAtShelfGridCell* cell,
                                       const Item& item) {}
    virtual void didSelectItemsInDir(ShelfDirectoryVC* directoryVC, const Items& selectedItems) {}
    virtual void willShareItemInDirDetailView(ShelfDirectoryVC* directoryVC,
                                              const Item& toShareItem) {}
    virtual void willShareItemBookPageInDirDetailView(ShelfDirectoryVC* directoryVC,
                                                      const Item& toShareItem) {}
    // An item is being dragged out of the folder.
    virtual void willMoveOutDirDetailView(ShelfDirectoryVC* directoryVC, const Item& item) {}
    // It was dropped outside; the shelf takes the dragged snapshot view over.
    virtual void didMoveOutDirDetailView(ShelfDirectoryVC* directoryVC,
                                         platform::View* currentView) {}
    virtual void didChangePositionInDir(ShelfDirectoryVC* directoryVC,
                                        const std::shared_ptr<BookshelfDirItem>& directory) {}
};
