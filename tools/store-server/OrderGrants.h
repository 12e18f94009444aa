#pragma once
// Writing orders and granting their books, shared by every endpoint and hook that makes or
// pays an order: an order of catalogue books at catalogue prices, and the step that hands a
// paid (or free) order's books to its buyer where the bought lists and the shelf read them.
// Amounts are integer hundredths. Callers hold the handlers' lock (one request at a time).

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace storeserver {

class Store;

// One book of an order, as "order_lines" keeps it.
struct OrderLine {
    qint64 bookId = 0;
    QString title;
    qint64 price = 0; // hundredths
    QString promotion;
};

// Who asked: a signed-in user's pin, or a visitor's device id (the pin empty).
struct OrderBuyer {
    QString userPin;
    QString deviceId;
    bool isGuest() const { return userPin.isEmpty(); }
};

class OrderGrants {
public:
    // Runs `steps` inside one savepoint: every write stays, or none when a step answers false.
    static bool atomically(Store& store, const std::function<bool()>& steps);

    // The catalogue's lines for these ids, in the given order: ids that are no catalogue book
    // are left out, a repeated id is taken once. Nothing when the store fails.
    static std::optional<QList<OrderLine>> catalogueLines(Store& store, const QList<qint64>& ids);

    // A new waiting order (status 0) of `lines` for the buyer, created at `createdAt` (server
    // seconds), its total the sum of the lines; a guest's order is also recorded in
    // "guest_orders". Answers the new eleven-digit id, or nothing when the store fails.
    static std::optional<QString> createOrder(Store& store, const OrderBuyer& buyer,
                                              const QList<OrderLine>& lines, qint64 createdAt,
                                              int orderMode = 0);

    // Marks the order paid at `paidAt` (when it was not) and grants its books: for a signed-in
    // buyer one "book_orders" row per book (ordered at `paidAt`) and "book_holdings" bought;
    // for a guest "anonymous_purchases" of the device. Granting twice writes nothing more.
    // False when the order is unknown or the store fails.
    static bool grantOrder(Store& store, const QString& orderId, qint64 paidAt);

    // A guest order that a login bound to `userPin`: the order becomes the user's and, when it
    // is paid, its books are granted to the user as above. False as grantOrder.
    static bool grantToUser(Store& store, const QString& orderId, const QString& userPin);

    // The server's time in seconds (the account area's clock).
    static qint64 now(Store& store);
};

} // namespace storeserver
