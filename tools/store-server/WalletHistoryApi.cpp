// The wallet's movements and the record of one expense. GET "/pay/history" lists, page by page
// and newest first, the top-ups credited to the requester's wallet (wallet_recharges) and the
// orders the requester paid from it (paid orders that cost something: the wallet is the only
// way this store takes money). GET "/orders/<id>" answers one of those expenses with its
// books, and only the requester's own: anybody else's, an unpaid or a free order is not found.
// The requester is the signed-in user, else the visitor's device ("device_id"). A test hook
// records a top-up as credited, so tests can make movements of any amount.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/Hundredths.h"
#include "tools/store-server/OrderGrants.h"
#include "tools/store-server/Sessions.h"
#include "tools/store-server/Store.h"
#include "tools/store-server/WalletRecharges.h"
#include "tools/store-server/Wallets.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

namespace storeserver {
namespace wallethistory {
namespace {

constexpr char kHistoryPath[] = "/pay/history";
constexpr char kOrdersPrefix[] = "/orders/";
constexpr char kCoverPath[] = "/catalogue/cover";
constexpr char kRechargeText[] = "充值";
constexpr char kPurchaseText[] = "购买";
constexpr char kCompleteText[] = "已完成";
constexpr char kNoSuchRecord[] = "订单不存在";
constexpr char kEpubMeaning[] = "epub";
constexpr qint64 kMaxPage = 100000;
constexpr qint64 kMaxCount = 100;
constexpr qint64 kDefaultCount = 20;
constexpr qint64 kMaxRuleId = 1'000'000'000;
constexpr qint64 kMaxSeconds = 4'102'444'800; // 2100-01-01
constexpr int kMaxText = 200;
constexpr double kBytesPerMegabyte = 1024.0 * 1024.0;

QString key(const char* name) {
    return QString::fromLatin1(name);
}

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

ApiReply serverError() {
    return ApiReply::failure(key(replycode::kServerError));
}

// The requester's orders: the signed-in user's pin, else the visitor's device (orders without
// a pin), as the wallet's owner is chosen.
struct Buyer {
    QString pin;
    QString deviceId;

    static Buyer of(const ApiRequest& request) {
        return request.user
                   ? Buyer{request.user->pin, {}}
                   : Buyer{{}, request.fields.value(QStringLiteral("device_id")).toString()};
    }
    QString condition() const {
        return pin.isEmpty() ? QStringLiteral("orders.user_pin IS NULL AND orders.device_id = ?")
                             : QStringLiteral("orders.user_pin = ?");
    }
    QString argument() const { return pin.isEmpty() ? deviceId : pin; }
};

// A paid order that cost something: an expense of the wallet.
const char kExpense[] = "orders.status = 1 AND orders.total > 0";

// The titles of an order's books in their order; nothing when the store fails.
std::optional<QStringList> titlesOf(Store& store, const QString& orderId) {
    const auto rows = store.query(QStringLiteral("SELECT title FROM order_lines WHERE order_id = ?"
                                                 " ORDER BY position"),
                                  {orderId});
    if (!rows) {
        return std::nullopt;
    }
    QStringList titles;
    for (const QVariantMap& row : *rows) {
        titles.append(row.value(QStringLiteral("title")).toString());
    }
    return titles;
}

// GET "/pay/history" with "page" (from 1) and "count" (1–100, default 20): "history", the
// requester's movements newest first. A top-up has "amount" (paid), "returned_amount" (the
// bonus), "desc" and "created_at_timestamp"; an expense has "order_id", "recharged_amount"
// (its total), "order_status", "desc" ("购买" and its titles joined by ",") and the time it
// was paid.
ApiReply history(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto page = fields.integer(key("page"), 1, kMaxPage, false);
    const auto count = fields.integer(key("count"), 1, kMaxCount, false);
    const Buyer buyer = Buyer::of(request);
    if (!fields.ok() || (buyer.pin.isEmpty() && buyer.deviceId.isEmpty())) {
        return ApiReply::parameterError();
    }
    Store& store = context.store;
    const qint64 size = count.value_or(kDefaultCount);
    const auto rows = store.query(
        QStringLiteral(
            "SELECT * FROM ("
            " SELECT 0 AS expense, wallet_recharges.transaction_id AS ref,"
            " wallet_recharges.amount AS amount, wallet_recharges.returned_amount AS returned,"
            " pay_rules.description AS description, wallet_recharges.created_at AS at"
            " FROM wallet_recharges LEFT JOIN pay_rules ON pay_rules.id = wallet_recharges.rule_id"
            " WHERE wallet_recharges.owner = ?"
            " UNION ALL"
            " SELECT 1, orders.id, orders.total, 0, NULL, COALESCE(orders.paid_at,"
            " orders.created_at) FROM orders WHERE ") +
            buyer.condition() + QStringLiteral(" AND ") + key(kExpense) +
            QStringLiteral(") ORDER BY at DESC, expense DESC, ref DESC LIMIT ? OFFSET ?"),
        {Wallets::owner(request), buyer.argument(), size, (page.value_or(1) - 1) * size});
    if (!rows) {
        return serverError();
    }
    QVariantList entries;
    for (const QVariantMap& row : *rows) {
        const qint64 at = row.value(QStringLiteral("at")).toLongLong();
        const qint64 amount = row.value(QStringLiteral("amount")).toLongLong();
        if (row.value(QStringLiteral("expense")).toInt() == 0) {
            entries.append(QVariantMap{
                {key("amount"), Hundredths::toAmount(amount)},
                {key("returned_amount"),
                 Hundredths::toAmount(row.value(QStringLiteral("returned")).toLongLong())},
                {key("desc"), QString(utf8(kRechargeText) +
                                      row.value(QStringLiteral("description")).toString())},
                {key("created_at_timestamp"), at},
            });
            continue;
        }
        const QString orderId = row.value(QStringLiteral("ref")).toString();
        const auto titles = titlesOf(store, orderId);
        if (!titles) {
            return serverError();
        }
        entries.append(QVariantMap{
            {key("order_id"), orderId.toLongLong()},
            {key("recharged_amount"), Hundredths::toAmount(amount)},
            {key("order_status"), utf8(kCompleteText)},
            {key("desc"), QString(utf8(kPurchaseText) + titles->join(QLatin1Char(',')))},
            {key("created_at_timestamp"), at},
        });
    }
    return ApiReply::ok({{key("history"), entries}});
}

// One book of a record in the older book form.
QVariantMap bookObject(const ApiRequest& request, ServerContext& context, const QVariantMap& line) {
    const qint64 id = line.value(QStringLiteral("book_id")).toLongLong();
    const bool listed = !line.value(QStringLiteral("listed")).isNull();
    const QString cover =
        listed ? request.origin() + key(kCoverPath) + QStringLiteral("?id=%1").arg(id) : QString();
    const QString epub = line.value(QStringLiteral("epub_file")).toString();
    const qint64 bytes =
        epub.isEmpty() ? 0 : QFile(QDir(context.folders.epubs()).filePath(epub)).size();
    const qint64 price = line.value(QStringLiteral("price")).toLongLong();
    return {
        {key("bookId"), id},
        {key("title"), line.value(QStringLiteral("title")).toString()},
        {key("author"), line.value(QStringLiteral("author")).toString()},
        {key("size"), bytes / kBytesPerMegabyte},
        {key("formatMeaning"), epub.isEmpty() ? QString() : key(kEpubMeaning)},
        {key("imgUrl"), cover},
        {key("largeSizeImgUrl"), cover},
        {key("isAlreadyBuy"), true},
        {key("isBorrow"), false},
        {key("isEBook"), true},
        {key("isFree"), price == 0},
        {key("price"), Hundredths::toAmount(price)},
        {key("star"), line.value(QStringLiteral("star")).toLongLong()},
    };
}

// GET "/orders/<id>": a JSON array (no envelope) of one record {"order_items": [{"book"}],
// "total", "created_at"} of the requester's own expense.
ApiReply record(const ApiRequest& request, ServerContext& context) {
    static const QRegularExpression idPattern(QStringLiteral("^[1-9][0-9]{0,17}$"));
    const QString id = request.path.mid(qsizetype(sizeof(kOrdersPrefix)) - 1);
    const Buyer buyer = Buyer::of(request);
    if (!idPattern.match(id).hasMatch() || (buyer.pin.isEmpty() && buyer.deviceId.isEmpty())) {
        return ApiReply::parameterError();
    }
    Store& store = context.store;
    const auto orders =
        store.query(QStringLiteral("SELECT total, COALESCE(paid_at, created_at) AS at FROM orders"
                                   " WHERE orders.id = ? AND ") +
                        buyer.condition() + QStringLiteral(" AND ") + key(kExpense),
                    {id, buyer.argument()});
    if (!orders) {
        return serverError();
    }
    if (orders->empty()) {
        return ApiReply::failure(key(replycode::kUnknown), utf8(kNoSuchRecord));
    }
    const auto lines = store.query(
        QStringLiteral("SELECT order_lines.book_id, order_lines.title, order_lines.price,"
                       " books.author, books.epub_file, books.id AS listed, 0 AS star"
                       " FROM order_lines LEFT JOIN books ON books.id = order_lines.book_id"
                       " WHERE order_lines.order_id = ? ORDER BY order_lines.position"),
        {id});
    if (!lines) {
        return serverError();
    }
    QVariantList items;
    for (const QVariantMap& line : *lines) {
        items.append(QVariantMap{{key("book"), bookObject(request, context, line)}});
    }
    const QVariantMap& order = orders->front();
    return ApiReply::jsonArray({QVariantMap{
        {key("order_items"), items},
        {key("total"), Hundredths::toAmount(order.value(QStringLiteral("total")).toLongLong())},
        {key("created_at"), order.value(QStringLiteral("at")).toLongLong()},
    }});
}

// POST /__test/wallet/recharge with "user_name" (an account, made when new) or "device_id",
// "transaction_id", "amount" and "returned" (decimal texts of at most two decimals), and
// optional "rule_id" (default 0), "product_id" and "at" (unix seconds, default now): a top-up
// recorded as credited to that wallet. The balance is left alone.
ApiReply addRecharge(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto userName = fields.text(key("user_name"), kMaxText, false);
    const auto deviceId = fields.text(key("device_id"), kMaxText, false);
    const auto transactionId = fields.text(key("transaction_id"), kMaxText);
    const auto ruleId = fields.integer(key("rule_id"), 0, kMaxRuleId, false);
    const auto productId = fields.text(key("product_id"), kMaxText, false);
    const auto at = fields.integer(key("at"), 0, kMaxSeconds, false);
    const auto amount = Hundredths::fromText(request.fields.value(key("amount")).toString());
    const auto returned = Hundredths::fromText(request.fields.value(key("returned")).toString());
    if (!fields.ok() || !amount || !returned || userName.has_value() == deviceId.has_value()) {
        return ApiReply::parameterError();
    }
    Store& store = context.store;
    const auto user = userName ? Sessions::findOrAddUser(store, *userName) : std::nullopt;
    if (userName && !user) {
        return serverError();
    }
    const QString owner = user ? Wallets::userOwner(user->id) : Wallets::deviceOwner(*deviceId);
    return WalletRecharges::record(store, owner, *transactionId, ruleId.value_or(0),
                                   productId.value_or(QString()), *amount, *returned,
                                   at.value_or(OrderGrants::now(store)))
               ? ApiReply::ok()
               : ApiReply::parameterError();
}

} // namespace
} // namespace wallethistory

void registerWalletHistoryApi(ApiRegistry& registry) {
    WalletRecharges::registerTables(registry);
    const QString get = QStringLiteral("GET");
    registry.addRoute(get, QString::fromLatin1(wallethistory::kHistoryPath), wallethistory::history,
                      {.repeatedKeys = true});
    registry.addRouteBelow(get, QString::fromLatin1(wallethistory::kOrdersPrefix),
                           wallethistory::record, {.repeatedKeys = true});
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/wallet/recharge"),
                         wallethistory::addRecharge);
}

} // namespace storeserver
