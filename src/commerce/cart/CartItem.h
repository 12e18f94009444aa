#pragma once
// One book in the cart: its store id and whether it is selected for checkout (1) or not (0).
// Two items are the same item when they hold the same book id. Archived under "CartItem" with
// the keys "bookID" and "bookState".

#include "platform/core/Codable.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtCore/QtGlobal>

#include <memory>

namespace platform {
class KeyedUnarchiver;
}

class CartItem : public platform::Codable {
public:
    static constexpr char kArchiveClassName[] = "CartItem";
    static constexpr char kBookIDKey[] = "bookID";
    static constexpr char kBookStateKey[] = "bookState";
    static constexpr uint kSelected = 1;
    static constexpr uint kNotSelected = 0;

    // A new item is selected.
    explicit CartItem(qint64 bookID = 0, uint bookState = kSelected);
    explicit CartItem(const platform::KeyedUnarchiver& coder);

    // Lets keyed archives bring items back; safe to call more than once.
    static void registerForArchiving();
    QString className() const override;
    void encode(platform::KeyedArchiver& archiver) const override;

    qint64 bookID() const { return bookID_; }
    void setBookID(qint64 bookID) { bookID_ = bookID; }
    uint bookState() const { return bookState_; }
    void setBookState(uint state) { bookState_ = state; }
    bool isSelected() const { return bookState_ != kNotSelected; }

    // Equal by book id.
    bool operator==(const CartItem& other) const { return bookID_ == other.bookID_; }

private:
    qint64 bookID_ = 0;
    uint bookState_ = kSelected;
};

using CartItems = QList<std::shared_ptr<CartItem>>;

namespace cartitems {
// The items as a value-tree list (for a reply's user info), and back.
QVariantList wrap(const CartItems& items);
CartItems unwrap(const QVariant& list);
// The index of the first item of `items` with the book id; -1 when there is none.
qsizetype indexOf(const CartItems& items, qint64 bookID);
// Copies of the items, so that changing one leaves the other list alone.
CartItems copies(const CartItems& items);
} // namespace cartitems
