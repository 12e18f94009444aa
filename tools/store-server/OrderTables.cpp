// The store's orders. An order is a row of "orders" (its buyer, total and state) with its
// books in "order_lines" in the order they were asked for. Amounts are integer hundredths of
// the wallet currency. When an order is paid (or costs nothing) its books are written into
// "book_orders" (one row per book, tagged with the order id), which the shelf's list of
// today's orders and the bought lists read, and into "book_holdings". A guest's order has no
// buyer pin; it is also recorded in "guest_orders" until a login binds it to the account.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/ServerContext.h"
#include "tools/store-server/Store.h"

namespace storeserver {

namespace {

// Data folders made before orders existed have "book_orders" without the order id.
bool addOrderIdColumn(ServerContext& context) {
    Store& store = context.store;
    const bool present =
        store.integer(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('book_orders')"
                                     " WHERE name = 'order_id'")) > 0;
    return present ||
           store.exec(QStringLiteral("ALTER TABLE book_orders ADD COLUMN order_id TEXT"));
}

} // namespace

void registerOrderTables(ApiRegistry& registry) {
    // status: 0 waiting for payment, 1 paid. order_mode 6 is a gift, whose sent_status
    // (0 to 3) and claimer_pin say how far the gift went.
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS orders ("
                                     " id TEXT PRIMARY KEY,"
                                     " user_pin TEXT,"
                                     " device_id TEXT NOT NULL,"
                                     " total INTEGER NOT NULL,"
                                     " status INTEGER NOT NULL DEFAULT 0,"
                                     " order_mode INTEGER NOT NULL DEFAULT 0,"
                                     " sent_status INTEGER NOT NULL DEFAULT 0,"
                                     " claimer_pin TEXT,"
                                     " created_at INTEGER NOT NULL,"
                                     " paid_at INTEGER)"));
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS order_lines ("
                                     " order_id TEXT NOT NULL REFERENCES orders(id),"
                                     " position INTEGER NOT NULL,"
                                     " book_id INTEGER NOT NULL,"
                                     " title TEXT NOT NULL,"
                                     " price INTEGER NOT NULL,"
                                     " promotion TEXT,"
                                     " PRIMARY KEY (order_id, position))"));
    registry.addStartTask(addOrderIdColumn);
}

} // namespace storeserver
