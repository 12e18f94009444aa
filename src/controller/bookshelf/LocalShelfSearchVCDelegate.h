#pragma once
// What the shelf search hands back to the shelf: the result the user chose, and the taps on
// the result rows' buttons (as the shelf cells report them).

#include "src/controller/bookshelf/BookShelfCellDelegate.h"

#include <memory>

class BookshelfItem;

class LocalShelfSearchVCDelegate : public BookShelfCellDelegate {
public:
    virtual void didClickSearchResultItem(const std::shared_ptr<BookshelfItem>& item) = 0;
};
