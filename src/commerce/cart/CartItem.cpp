/*
 * Writes a cart entry to a keyed archive, reads it back, and supplies the list helpers for shared
 * cart items. Registration and className use the same name, and encoding and decoding the same two
 * keys, so each pair has to change together or stored items no longer load.
 */
#include "src/commerce/cart/CartItem.h"

#include "platform/core/CodableRegistry.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

CartItem::CartItem(qint64 bookID, uint bookState)
    : bookID_(bookID)
    , bookState_(bookState) {}

// The state is unsigned but is archived as a signed 32-bit integer; the cast here undoes the one
// in encode.
CartItem::CartItem(const platform::KeyedUnarchiver& coder)
    : bookID_(coder.decodeInt64(QString::fromLatin1(kBookIDKey)))
    , bookState_(uint(coder.decodeInt32(QString::fromLatin1(kBookStateKey)))) {}

void CartItem::registerForArchiving() {
    platform::CodableRegistry::registerClass<CartItem>(QString::fromLatin1(kArchiveClassName));
}

QString CartItem::className() const {
    return QString::fromLatin1(kArchiveClassName);
}

void CartItem::encode(platform::KeyedArchiver& archiver) const {
    archiver.encodeInt64(QString::fromLatin1(kBookIDKey), bookID_);
    archiver.encodeInt32(QString::fromLatin1(kBookStateKey), qint32(bookState_));
}

namespace cartitems {

QVariantList wrap(const CartItems& items) {
    return platform::Codable::wrapList(items);
}

CartItems unwrap(const QVariant& list) {
    CartItems items;
    for (auto& item : platform::Codable::unwrapList<CartItem>(list)) {
        items.append(std::move(item));
    }
    return items;
}

qsizetype indexOf(const CartItems& items, qint64 bookID) {
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Null entries are skipped, and with duplicates the lowest index wins.
        if (items.at(i) && items.at(i)->bookID() == bookID) {
            return i;
        }
    }
    return -1;
}

CartItems copies(const CartItems& items) {
    CartItems copied;
    copied.reserve(items.size());
    for (const auto& item : items) {
        // The list holds shared pointers, so copying the list alone would still share the items.
        // Each entry must be non-null here.
        copied.append(std::make_shared<CartItem>(item->bookID(), item->bookState()));
    }
    return copied;
}

} // namespace cartitems
