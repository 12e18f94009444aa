// The wallet and guest orders of the community: the balance with the top-up rules
// ("/pay/rules") and binding the orders a visitor made on this device to the account that
// logs in ("/orders/bind_thumb_orders"). Amounts are kept in hundredths (Wallets.h) and
// answered as decimal numbers of the currency.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/Hundredths.h"
#include "tools/store-server/Sessions.h"
#include "tools/store-server/Store.h"
#include "tools/store-server/Wallets.h"

namespace storeserver {

namespace {

constexpr int kMaxDeviceId = 128;

QString key(const char* name) {
    return QString::fromLatin1(name);
}

// GET "/pay/rules" with "rule_type": "balance" of the caller's wallet (0 when it has none) and
// the top-up "rules". The app sends the user field and the device parameters twice; a user
// name without a session is answered for the device.
ApiReply payRules(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    fields.integer(key("rule_type"), 0, 100, false);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    const auto balance = Wallets::balance(context.store, Wallets::owner(request));
    const auto rules = context.store.query(
        QStringLiteral("SELECT id, app_store_product_id, cost_amount, got_amount, description"
                       " FROM pay_rules ORDER BY id"));
    if (!balance || !rules) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    QVariantList ruleList;
    for (QVariantMap rule : *rules) {
        for (const char* amount : {"cost_amount", "got_amount"}) {
            rule.insert(key(amount), Hundredths::toAmount(rule.value(key(amount)).toLongLong()));
        }
        ruleList.append(rule);
    }
    return ApiReply::ok(
        {{key("balance"), Hundredths::toAmount(*balance)}, {key("rules"), ruleList}});
}

// POST "/orders/bind_thumb_orders" with "device_id" (this device's own id): the orders a
// visitor made on the device become the signed-in user's; "bound" says how many.
ApiReply bindThumbOrders(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto deviceId = fields.text(key("device_id"), kMaxDeviceId);
    if (!fields.ok() || *deviceId != request.device.value(key("uuid")).toString()) {
        return ApiReply::parameterError();
    }
    if (!request.user) {
        return ApiReply::needLogin();
    }
    const auto rows = context.store.query(
        QStringLiteral("UPDATE guest_orders SET user_id = ? WHERE user_id IS NULL"
                       " AND device_id = ? RETURNING order_id"),
        {request.user->id, *deviceId});
    if (!rows) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    return ApiReply::ok({{key("bound"), qint64(rows->size())}});
}

// POST /__test/account/balance with "user_name" or "device_id", and "balance" (a decimal
// text of at most two decimals, taken exactly).
ApiReply setBalance(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto userName = fields.text(key("user_name"), kMaxDeviceId, false);
    const auto deviceId = fields.text(key("device_id"), kMaxDeviceId, false);
    const auto balance = Hundredths::fromText(request.fields.value(key("balance")).toString());
    if (!fields.ok() || !balance || userName.has_value() == deviceId.has_value()) {
        return ApiReply::parameterError();
    }
    const auto user = userName ? Sessions::findOrAddUser(context.store, *userName) : std::nullopt;
    if (userName && !user) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    return Wallets::setBalance(
               context.store, user ? Wallets::userOwner(user->id) : Wallets::deviceOwner(*deviceId),
               *balance)
               ? ApiReply::ok()
               : ApiReply::failure(key(replycode::kServerError));
}

// POST /__test/account/guest-order with "device_id" and "order_id": an order a visitor made.
ApiReply addGuestOrder(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto deviceId = fields.text(key("device_id"), kMaxDeviceId);
    const auto orderId = fields.text(key("order_id"), kMaxDeviceId);
    if (!fields.ok() ||
        !context.store.run(QStringLiteral("INSERT INTO guest_orders (order_id, device_id)"
                                          " VALUES (?, ?)"),
                           {*orderId, *deviceId})) {
        return ApiReply::parameterError();
    }
    return ApiReply::ok();
}

// GET /__test/account/guest-orders?user_name=: "orders", the ids bound to the user.
ApiReply readBoundOrders(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto userName = fields.text(key("user_name"), kMaxDeviceId);
    const auto rows =
        userName ? context.store.query(QStringLiteral("SELECT order_id FROM guest_orders JOIN"
                                                      " users ON users.id = guest_orders.user_id"
                                                      " WHERE users.pin = ? ORDER BY order_id"),
                                       {*userName})
                 : std::nullopt;
    if (!fields.ok() || !rows) {
        return ApiReply::parameterError();
    }
    QStringList orders;
    for (const QVariantMap& row : *rows) {
        orders.append(row.value(QStringLiteral("order_id")).toString());
    }
    return ApiReply::ok({{key("orders"), orders}});
}

bool seedRules(ServerContext& context) {
    return context.store
        .run(QStringLiteral("INSERT OR IGNORE INTO pay_rules (id, app_store_product_id,"
                            " cost_amount, got_amount, description) VALUES"
                            " (1, 'kora_6', 600, 600, ?), (2, 'kora_30', 3000, 3200, ?),"
                            " (3, 'kora_98', 9800, 10800, ?)"),
             {QStringLiteral("6Kora币"), QStringLiteral("30元得32Kora币"),
              QStringLiteral("98元得108Kora币")})
        .has_value();
}

} // namespace

void registerAccountWalletApi(ApiRegistry& registry) {
    Wallets::registerTables(registry);
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS guest_orders ("
                                     " order_id TEXT PRIMARY KEY,"
                                     " device_id TEXT NOT NULL,"
                                     " user_id INTEGER REFERENCES users(id))"));
    registry.addSeed(seedRules);
    const RouteOptions twice{.repeatedKeys = true, .visitorByDevice = true};
    registry.addRoute(QStringLiteral("GET"), QStringLiteral("/pay/rules"), payRules, twice);
    registry.addRoute(QStringLiteral("POST"), QStringLiteral("/orders/bind_thumb_orders"),
                      bindThumbOrders, {.repeatedKeys = true});
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/account/balance"), setBalance);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/account/guest-order"),
                         addGuestOrder);
    registry.addTestHook(QStringLiteral("GET"), QStringLiteral("/account/guest-orders"),
                         readBoundOrders);
}

} // namespace storeserver
