/*
 * Writes orders into the store and hands their books to the buyer. The usual path copies title and
 * price from the catalogue into lines, writes them as a waiting order, then marks that order paid
 * and fills the ownership tables from the stored lines. Ownership goes to a user pin if the order
 * has one, else to its device; a guest order can be bound to a user before or after payment. No
 * state is kept here: everything passes through the Store, and each group of writes runs in a
 * savepoint so that it stays or goes as a whole.
 */
#include "tools/store-server/OrderGrants.h"

#include "tools/store-server/AccountClock.h"
#include "tools/store-server/Store.h"

#include <QtCore/QSet>
#include <QtCore/QVariantMap>

namespace storeserver {

namespace {

// Order ids are eleven decimal digits; the first one handed out.
constexpr qint64 kFirstOrderId = 20160000001;
// Keeps ids at eleven digits: createOrder refuses to go past this number.
constexpr qint64 kLastOrderId = 99999999999;
constexpr int kPaidStatus = 1;

QString column(const char* name) {
    return QString::fromLatin1(name);
}

// The order's buyer, total and state; nothing for an unknown order or a store failure.
std::optional<QVariantMap> orderRow(Store& store, const QString& orderId) {
    const auto rows = store.query(QStringLiteral("SELECT * FROM orders WHERE id = ?"), {orderId});
    if (!rows || rows->empty()) {
        return std::nullopt;
    }
    return rows->front();
}

// One "book_orders" row per book of the order and the books held as bought, for `userPin`;
// nothing again for an order already granted to that user.
bool grantBooksToUser(Store& store, const QString& orderId, const QString& userPin, qint64 paidAt) {
    // One row is enough to show that the whole order was granted, because the rows of an order are
    // written together inside the caller's savepoint. The pin is part of the check, so a grant to
    // another owner does not count.
    if (store.integer(QStringLiteral("SELECT COUNT(*) FROM book_orders"
                                     " WHERE order_id = ? AND user_pin = ?"),
                      {orderId, userPin}, -1) != 0) {
        return true;
    }
    // The name comes from the order line, so it stays as it was when ordered. The LEFT JOIN keeps
    // a book that has left the catalogue, with an empty author. In the second insert a holding
    // that already exists only gets bought = 1 and keeps its card columns.
    return store
               .run(QStringLiteral(
                        "INSERT INTO book_orders (user_pin, book_id, name, author, ordered_at,"
                        " order_id) SELECT ?, order_lines.book_id, order_lines.title,"
                        " COALESCE(books.author, ''), ?, order_lines.order_id"
                        " FROM order_lines LEFT JOIN books ON books.id = order_lines.book_id"
                        " WHERE order_lines.order_id = ? ORDER BY order_lines.position"),
                    {userPin, paidAt, orderId})
               .has_value() &&
           store
               .run(QStringLiteral(
                        "INSERT INTO book_holdings (user_pin, book_id, bought, card_reader,"
                        " card_added) SELECT ?, book_id, 1, 0, 0 FROM order_lines"
                        " WHERE order_id = ? ON CONFLICT (user_pin, book_id)"
                        " DO UPDATE SET bought = 1"),
                    {userPin, orderId})
               .has_value();
}

// The guest's counterpart of grantBooksToUser. An order has a single device, so the repeat check
// looks at the order id alone.
bool grantBooksToDevice(Store& store, const QString& orderId, const QString& deviceId) {
    if (store.integer(QStringLiteral("SELECT COUNT(*) FROM anonymous_purchases"
                                     " WHERE order_id = ?"),
                      {orderId}, -1) != 0) {
        return true;
    }
    return store
        .run(QStringLiteral("INSERT INTO anonymous_purchases (device_id, book_id, order_id)"
                            " SELECT ?, book_id, order_id FROM order_lines WHERE order_id = ?"
                            " ORDER BY position"),
             {deviceId, orderId})
        .has_value();
}

} // namespace

// Calls may nest: a caller can wrap createOrder and grantOrder in its own atomically. SQLite
// resolves a repeated savepoint name to the innermost one, so an inner call ends only its own
// savepoint, and a later failure outside still undoes what the inner call wrote.
bool OrderGrants::atomically(Store& store, const std::function<bool()>& steps) {
    if (!store.exec(QStringLiteral("SAVEPOINT order_grants"))) {
        return false;
    }
    if (steps()) {
        return store.exec(QStringLiteral("RELEASE order_grants"));
    }
    // ROLLBACK TO undoes the writes but leaves the savepoint open; the RELEASE after it closes it,
    // or later statements would still run inside it.
    store.exec(QStringLiteral("ROLLBACK TO order_grants"));
    store.exec(QStringLiteral("RELEASE order_grants"));
    return false;
}

std::optional<QList<OrderLine>> OrderGrants::catalogueLines(Store& store,
                                                            const QList<qint64>& ids) {
    QList<OrderLine> lines;
    QSet<qint64> taken;
    for (const qint64 id : ids) {
        // Ids 30, 7, 30 give two lines, 30 then 7.
        if (taken.contains(id)) {
            continue;
        }
        // A book without a price counts as 0, which makes it free.
        const auto rows = store.query(
            QStringLiteral("SELECT id, title, COALESCE(price, 0) AS price FROM books WHERE id = ?"),
            {id});
        // A failed query ends the whole call, while an unknown id below is only skipped, so an
        // empty list means that no id matched.
        if (!rows) {
            return std::nullopt;
        }
        if (rows->empty()) {
            continue;
        }
        taken.insert(id);
        const QVariantMap& row = rows->front();
        lines.append(OrderLine{id, row.value(column("title")).toString(),
                               row.value(column("price")).toLongLong(), QString()});
    }
    return lines;
}

std::optional<QString> OrderGrants::createOrder(Store& store, const OrderBuyer& buyer,
                                                const QList<OrderLine>& lines, qint64 createdAt,
                                                int orderMode) {
    qint64 total = 0;
    for (const OrderLine& line : lines) {
        total += line.price;
    }
    // Ids are stored as text, hence the cast before taking the maximum. A highest id of
    // 20160000041 gives 20160000042; the fallback of 20160000000 gives 20160000001.
    const qint64 next = store.integer(QStringLiteral("SELECT MAX(CAST(id AS INTEGER)) FROM orders"),
                                      {}, kFirstOrderId - 1) +
                        1;
    // Lifts the number to the first id when the table holds only smaller ones.
    const qint64 number = qMax(next, kFirstOrderId);
    if (number > kLastOrderId) {
        return std::nullopt;
    }
    const QString orderId = QString::number(number);
    const bool written = atomically(store, [&] {
        // A guest's user_pin is written as NULL, which grantToUser later reads as an order still
        // free to bind. The device id is stored for signed-in buyers too.
        if (!store.run(
                QStringLiteral("INSERT INTO orders (id, user_pin, device_id, total,"
                               " status, order_mode, created_at) VALUES (?, ?, ?, ?, 0, ?, ?)"),
                {orderId, buyer.isGuest() ? QVariant() : QVariant(buyer.userPin), buyer.deviceId,
                 total, orderMode, createdAt})) {
            return false;
        }
        // Positions count from 0 and form the key together with the order id, so the same book
        // order can be read back later.
        for (qsizetype position = 0; position < lines.size(); ++position) {
            const OrderLine& line = lines.at(position);
            if (!store.run(QStringLiteral("INSERT INTO order_lines (order_id, position, book_id,"
                                          " title, price, promotion) VALUES (?, ?, ?, ?, ?, ?)"),
                           {orderId, qint64(position), line.bookId, line.title, line.price,
                            line.promotion.isEmpty() ? QVariant() : QVariant(line.promotion)})) {
                return false;
            }
        }
        // Only a guest's order needs the extra row; for a signed-in buyer the work ends here with
        // success.
        return !buyer.isGuest() ||
               store
                   .run(QStringLiteral("INSERT OR IGNORE INTO guest_orders (order_id, device_id)"
                                       " VALUES (?, ?)"),
                        {orderId, buyer.deviceId})
                   .has_value();
    });
    if (!written) {
        return std::nullopt;
    }
    return orderId;
}

bool OrderGrants::grantOrder(Store& store, const QString& orderId, qint64 paidAt) {
    return atomically(store, [&] {
        // Read before the update below, so status and paid_at here are the values from before this
        // call.
        const auto order = orderRow(store, orderId);
        if (!order) {
            return false;
        }
        // An order that is already paid keeps its first payment time: paid at 1000 and granted
        // again with 2000, its books are still dated 1000.
        qint64 grantedAt = paidAt;
        if (order->value(column("status")).toInt() == kPaidStatus) {
            grantedAt = order->value(column("paid_at")).toLongLong();
        } else if (!store.run(QStringLiteral("UPDATE orders SET status = 1, paid_at = ?"
                                             " WHERE id = ?"),
                              {paidAt, orderId})) {
            return false;
        }
        // The stored pin decides who receives the books, so a guest order bound by grantToUser
        // before payment goes to the user, not the device.
        const QVariant pin = order->value(column("user_pin"));
        if (!pin.isNull() && !pin.toString().isEmpty()) {
            return grantBooksToUser(store, orderId, pin.toString(), grantedAt);
        }
        return grantBooksToDevice(store, orderId, order->value(column("device_id")).toString());
    });
}

bool OrderGrants::grantToUser(Store& store, const QString& orderId, const QString& userPin) {
    return atomically(store, [&] {
        const auto order = orderRow(store, orderId);
        if (!order || userPin.isEmpty()) {
            return false;
        }
        const QVariant owner = order->value(column("user_pin"));
        // An order without an owner can be bound, and binding it again to the same pin is
        // accepted; an order of another user is refused.
        if (!owner.isNull() && owner.toString() != userPin) {
            return false;
        }
        if (!store.run(QStringLiteral("UPDATE orders SET user_pin = ? WHERE id = ?"),
                       {userPin, orderId})) {
            return false;
        }
        // A waiting order is only bound; grantOrder hands out its books once it is paid.
        if (order->value(column("status")).toInt() != kPaidStatus) {
            return true;
        }
        // Uses the original payment time, not the time of the login. Rows already granted to the
        // device stay as they are.
        return grantBooksToUser(store, orderId, userPin,
                                order->value(column("paid_at")).toLongLong());
    });
}

// Whole seconds, the fraction dropped: 1999 ms gives 1.
qint64 OrderGrants::now(Store& store) {
    return AccountClock::nowMs(store) / 1000;
}

} // namespace storeserver
