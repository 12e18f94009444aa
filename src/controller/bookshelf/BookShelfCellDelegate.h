#pragma once
// What the two shelf cells report to the screen that shows them (the shelf, a folder view or
// the shelf search): a tap on the cell's state button, and a tap on its update button.

#include <memory>

class BookshelfItem;

class BookShelfCellDelegate {
public:
    virtual ~BookShelfCellDelegate() = default;
    virtual void didClickShelfCellWithItem(const std::shared_ptr<BookshelfItem>& item) = 0;
    virtual void
    didClickUpdateBtnInShelfCellWithItem(const std::shared_ptr<BookshelfItem>& /*item*/) {}
};
