#pragma once
// Where the move screen hands the user's choice: into a folder (a new one when its id is 0)
// or back onto the top level of the shelf. Both operations are optional. Main thread.

#include <memory>
#include <vector>

class BookshelfDirItem;
class BookshelfItem;

class MoveItemsToDirectoryDelegate {
public:
    using Items = std::vector<std::shared_ptr<BookshelfItem>>;

    virtual ~MoveItemsToDirectoryDelegate() = default;
    virtual void moveItemsToDirectory(const std::shared_ptr<BookshelfDirItem>& directory,
                                      const Items& bookItems) {}
    virtual void moveItemsToShelf(const Items& bookItems) {}
};
