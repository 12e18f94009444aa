#pragma once
// The small modal screen of the shelf's move action: back onto the top level of the shelf,
// into one of the user's folders, or into a new folder whose name the user types. It moves
// nothing itself: once it has closed it hands the choice to its delegate (the shelf) through
// MoveItemsToDirectoryDelegate. Main thread.

#include "platform/views/ViewController.h"

#include <QtCore/QPointer>

#include <memory>
#include <vector>

class BookshelfDirItem;
class BookshelfItem;
class MoveItemsToDirectoryDelegate;

class MoveItemsToDirVC : public platform::ViewController {
    Q_OBJECT

public:
    using DirItems = std::vector<std::shared_ptr<BookshelfDirItem>>;
    using Items = std::vector<std::shared_ptr<BookshelfItem>>;

    MoveItemsToDirVC(DirItems dirItems, Items toMoveBooks, QObject* parent = nullptr);
    ~MoveItemsToDirVC() override;

    MoveItemsToDirectoryDelegate* actionDelegate() const { return actionDelegate_; }
    // Weak: the delegate must outlive the screen or be cleared.
    void setActionDelegate(MoveItemsToDirectoryDelegate* delegate) { actionDelegate_ = delegate; }
    const DirItems& dirItems() const { return dirItems_; }
    void setDirItems(DirItems dirItems) { dirItems_ = std::move(dirItems); }
    const Items& toMoveBooks() const { return toMoveBooks_; }
    void setToMoveBooks(Items items) { toMoveBooks_ = std::move(items); }

private:
    DirItems dirItems_;
    Items toMoveBooks_;
    MoveItemsToDirectoryDelegate* actionDelegate_ = nullptr;
};
