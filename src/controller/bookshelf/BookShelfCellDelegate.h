#pragma once
// What the two shelf cells report to the screen that shows them (the shelf, a folder view or
// the shelf search): a tap on the cell's state button, and a tap on its update button; and what
// they ask it: a placeholder cover it may have drawn ahead.

#include "platform/views/Image.h"

#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <memory>

class BookshelfItem;

class BookShelfCellDelegate {
public:
    virtual ~BookShelfCellDelegate() = default;
    virtual void didClickShelfCellWithItem(const std::shared_ptr<BookshelfItem>& item) = 0;
    virtual void
    didClickUpdateBtnInShelfCellWithItem(const std::shared_ptr<BookshelfItem>& /*item*/) {}
    // The placeholder cover of `title` at `size` when the screen has it drawn already; null
    // when the cell is to draw it.
    virtual platform::Image generatedCoverAhead(const QString& /*title*/, const QSizeF& /*size*/) {
        return {};
    }
};
