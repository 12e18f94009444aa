// The requester's orders as the personal centre lists them: the orders of the last month
// ("foLianOneMonthOrderList") and the older ones ("foLianBeforeOneMonthOrderList"), page by
// page and newest first, and the books of one order ("foLianOrderDetailList"). The requester
// is the signed-in user, else the visitor's device; anybody else's order is not found. The
// customer-service chat page ("/chat/index.action") answers only on the HTTPS host, since its
// address carries the account's jump token. Test hooks place orders of given books, age them,
// and move a gift order along (sent, claimed by an account).

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/HtmlPage.h"
#include "tools/store-server/Hundredths.h"
#include "tools/store-server/OrderGrants.h"
#include "tools/store-server/Sessions.h"
#include "tools/store-server/Store.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>

namespace storeserver {

namespace {

constexpr char kOneMonthFunction[] = "foLianOneMonthOrderList";
constexpr char kBeforeOneMonthFunction[] = "foLianBeforeOneMonthOrderList";
constexpr char kDetailFunction[] = "foLianOrderDetailList";
constexpr char kChatPath[] = "/chat/index.action";
constexpr char kCoverPath[] = "/catalogue/cover";

constexpr qint64 kMaxPage = 100000;
constexpr qint64 kMaxPageSize = 100;
constexpr qint64 kMinOrderId = 1;
constexpr qint64 kMaxOrderId = 99999999999;
constexpr qint64 kMaxId = 9'000'000'000'000'000;
constexpr qint64 kSecondsPerDay = 24 * 60 * 60;
constexpr qint64 kMonthSeconds = 30 * kSecondsPerDay;
constexpr qint64 kMaxDays = 3650;
constexpr int kMaxText = 200;
constexpr int kMaxBooks = 50;
constexpr int kMaxSentStatus = 3;
constexpr int kMaxOrderMode = 9;
constexpr int kGiftMode = 6;
constexpr int kClaimedStatus = 2;
// The list's states: 16 complete (paid), 1 waiting for payment.
constexpr int kCompleteStatus = 16;
constexpr int kWaitingStatus = 1;
constexpr int kEpubFormat = 2;
constexpr double kBytesPerMegabyte = 1024.0 * 1024.0;

constexpr char kCompleteName[] = "已完成";
constexpr char kWaitingName[] = "未完成";
constexpr char kNoSuchOrder[] = "订单不存在";
constexpr char kChatTitle[] = "在线客服";
constexpr char kAboutOrder[] = "咨询订单：";
constexpr char kAboutBook[] = "咨询图书：";
constexpr char kAboutNothing[] = "请问有什么可以帮您？";
constexpr char kHttpsOnly[] = "请通过安全连接打开客服页面";

QString key(const char* name) {
    return QString::fromLatin1(name);
}

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

ApiReply serverError() {
    return ApiReply::failure(key(replycode::kServerError));
}

// Who asks: the signed-in user's pin, else the visitor's device (orders without a pin).
struct Requester {
    QString userPin;
    QString deviceId;

    static Requester of(const ApiRequest& request) {
        return request.user
                   ? Requester{request.user->pin, {}}
                   : Requester{{}, request.device.value(QStringLiteral("uuid")).toString()};
    }
    // The condition on "orders" that keeps the requester's own, and its argument.
    QString condition() const {
        return userPin.isEmpty()
                   ? QStringLiteral("orders.user_pin IS NULL AND orders.device_id = ?")
                   : QStringLiteral("orders.user_pin = ?");
    }
    QString argument() const { return userPin.isEmpty() ? deviceId : userPin; }
};

// The server's local time as the order lists show it.
QString listTime(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString coverUrl(const ApiRequest& request, qint64 bookId) {
    return request.origin() + key(kCoverPath) + QStringLiteral("?id=%1").arg(bookId);
}

bool isPaid(const QVariantMap& order) {
    return order.value(QStringLiteral("status")).toInt() == 1;
}

// A nick name for a pin: the profile's when it has one, else the pin itself.
QString nickName(ServerContext& context, const QVariant& pin) {
    if (pin.isNull()) {
        return {};
    }
    const auto rows = context.store.query(
        QStringLiteral("SELECT nick_name FROM users WHERE pin = ?"), {pin.toString()});
    const QString nick = rows && !rows->empty()
                             ? rows->front().value(QStringLiteral("nick_name")).toString()
                             : QString();
    return nick.isEmpty() ? pin.toString() : nick;
}

// One order as the lists give it; the cover is the first book's.
QVariantMap orderEntry(const ApiRequest& request, ServerContext& context,
                       const QVariantMap& order) {
    const QVariant firstBook = order.value(QStringLiteral("first_book"));
    return {
        {key("orderId"), order.value(QStringLiteral("id")).toString()},
        {key("orderTime"), listTime(order.value(QStringLiteral("created_at")).toLongLong())},
        {key("format"), kEpubFormat},
        {key("readcard"), QString()},
        {key("orderMode"), order.value(QStringLiteral("order_mode")).toLongLong()},
        {key("sentStatus"), order.value(QStringLiteral("sent_status")).toLongLong()},
        {key("sentNickName"), nickName(context, order.value(QStringLiteral("user_pin")))},
        {key("bookType"), kEpubFormat},
        {key("orderStatus"), isPaid(order) ? kCompleteStatus : kWaitingStatus},
        {key("price"), Hundredths::toAmount(order.value(QStringLiteral("total")).toLongLong())},
        {key("imgUrl"), firstBook.isNull() ? QString() : coverUrl(request, firstBook.toLongLong())},
    };
}

// One of the two lists ("currentPage" from 1, "pageSize" 1–100): the requester's orders
// made in the last 30 days (`recent`) or before, newest first.
Handler orderList(bool recent) {
    return [recent](const ApiRequest& request, ServerContext& context) {
        BodyFields fields(request.body);
        const auto page = fields.integer(key("currentPage"), 1, kMaxPage);
        const auto size = fields.integer(key("pageSize"), 1, kMaxPageSize);
        if (!fields.ok()) {
            return ApiReply::parameterError();
        }
        const Requester requester = Requester::of(request);
        const qint64 since = OrderGrants::now(context.store) - kMonthSeconds;
        const auto rows = context.store.query(
            QStringLiteral("SELECT orders.*, (SELECT book_id FROM order_lines WHERE order_id ="
                           " orders.id ORDER BY position LIMIT 1) AS first_book FROM orders"
                           " WHERE ") +
                requester.condition() +
                (recent ? QStringLiteral(" AND orders.created_at >= ?")
                        : QStringLiteral(" AND orders.created_at < ?")) +
                QStringLiteral(" ORDER BY orders.created_at DESC, CAST(orders.id AS INTEGER) DESC"
                               " LIMIT ? OFFSET ?"),
            {requester.argument(), since, *size, (*page - 1) * *size});
        if (!rows) {
            return serverError();
        }
        QVariantList orders;
        for (const QVariantMap& row : *rows) {
            orders.append(orderEntry(request, context, row));
        }
        return ApiReply::ok({{key("resultList"), orders}});
    };
}

// The time a gift was claimed, as the detail gives it; empty when it was not.
QString claimTime(ServerContext& context, const QString& orderId) {
    const auto rows = context.store.query(
        QStringLiteral("SELECT claimed_at FROM order_claims WHERE order_id = ?"), {orderId});
    if (!rows || rows->empty()) {
        return {};
    }
    return QDateTime::fromSecsSinceEpoch(
               rows->front().value(QStringLiteral("claimed_at")).toLongLong())
        .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
}

// "foLianOrderDetailList" ("orderId" an order number, "pageSize" the client's page, 1–100000):
// "resultList", one entry per book of the requester's order in the asked order. Anybody
// else's order answers as an unknown one.
ApiReply orderDetail(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.body);
    const auto orderId = fields.integer(key("orderId"), kMinOrderId, kMaxOrderId);
    fields.integer(key("pageSize"), 1, kMaxPage);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    const Requester requester = Requester::of(request);
    const QString id = QString::number(*orderId);
    const auto orders = context.store.query(
        QStringLiteral("SELECT * FROM orders WHERE orders.id = ? AND ") + requester.condition(),
        {id, requester.argument()});
    if (!orders) {
        return serverError();
    }
    if (orders->empty()) {
        return ApiReply::failure(key(replycode::kUnknown), text(kNoSuchOrder));
    }
    const QVariantMap& order = orders->front();
    const auto lines = context.store.query(
        QStringLiteral("SELECT order_lines.*, books.author, books.epub_file, books.id AS listed"
                       " FROM order_lines LEFT JOIN books ON books.id = order_lines.book_id"
                       " WHERE order_lines.order_id = ? ORDER BY order_lines.position"),
        {id});
    if (!lines) {
        return serverError();
    }
    const bool paid = isPaid(order);
    const QVariant claimer = order.value(QStringLiteral("claimer_pin"));
    const QString claimedAt = claimTime(context, id);
    QVariantList entries;
    for (const QVariantMap& line : *lines) {
        const qint64 bookId = line.value(QStringLiteral("book_id")).toLongLong();
        const QString cover =
            line.value(QStringLiteral("listed")).isNull() ? QString() : coverUrl(request, bookId);
        const QString epub = line.value(QStringLiteral("epub_file")).toString();
        const qint64 bytes =
            epub.isEmpty() ? 0 : QFile(QDir(context.folders.epubs()).filePath(epub)).size();
        QVariantMap entry{
            {key("orderId"), id},
            {key("orderStatus"), paid ? kCompleteStatus : kWaitingStatus},
            {key("orderStatusName"), text(paid ? kCompleteName : kWaitingName)},
            {key("orderTime"), listTime(order.value(QStringLiteral("created_at")).toLongLong())},
            {key("price"), Hundredths::toAmount(line.value(QStringLiteral("price")).toLongLong())},
            {key("orderMode"), order.value(QStringLiteral("order_mode")).toLongLong()},
            {key("sentStatus"), order.value(QStringLiteral("sent_status")).toLongLong()},
            {key("sentNickName"), nickName(context, order.value(QStringLiteral("user_pin")))},
            {key("name"), line.value(QStringLiteral("title"))},
            {key("author"), line.value(QStringLiteral("author")).toString()},
            {key("bookId"), bookId},
            {key("bookType"), kEpubFormat},
            {key("imgUrl"), cover},
            {key("largeSizeImgUrl"), cover},
            {key("size"), bytes / kBytesPerMegabyte},
        };
        if (!claimer.isNull()) {
            entry.insert(key("acceptNickName"), nickName(context, claimer));
            entry.insert(key("acceptTime"), claimedAt);
        }
        entries.append(entry);
    }
    return ApiReply::ok({{key("resultList"), entries}});
}

// GET "/chat/index.action" ("venderId", "entry", and "orderId" or "pid"): the chat page,
// saying what the question is about. Plain HTTP is refused.
ApiReply chatPage(const ApiRequest& request, ServerContext&) {
    if (request.scheme != QLatin1String("https")) {
        return HtmlPage::message(text(kChatTitle), text(kHttpsOnly), 403);
    }
    const QString orderId = request.fields.value(QStringLiteral("orderId")).toString();
    const QString bookId = request.fields.value(QStringLiteral("pid")).toString();
    const QString subject = !orderId.isEmpty()  ? text(kAboutOrder) + orderId
                            : !bookId.isEmpty() ? text(kAboutBook) + bookId
                                                : text(kAboutNothing);
    const QString who = request.user ? request.user->pin : QString();
    return HtmlPage::page(text(kChatTitle),
                          QStringLiteral("<h1>%1</h1><p id=\"subject\">%2</p><p id=\"user\">%3</p>")
                              .arg(HtmlPage::escape(text(kChatTitle)), HtmlPage::escape(subject),
                                   HtmlPage::escape(who)));
}

// The buyer a hook names: "user_name" (an account, made when new) or "device_id" (a visitor).
std::optional<OrderBuyer> hookBuyer(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto userName = fields.text(key("user_name"), kMaxText, false);
    const auto deviceId = fields.text(key("device_id"), kMaxText, false);
    if (!fields.ok() || userName.has_value() == deviceId.has_value()) {
        return std::nullopt;
    }
    if (userName && !Sessions::findOrAddUser(context.store, *userName)) {
        return std::nullopt;
    }
    return OrderBuyer{userName.value_or(QString()), deviceId.value_or(QStringLiteral("hook"))};
}

// POST /__test/orders/place with "user_name" or "device_id", "book_ids" (comma-separated
// catalogue ids, in order), optional "paid" (0 or 1, default 1), "order_mode" (0–9, 6 a gift)
// and "days_ago" (0–3650): an order of those books at catalogue prices, made then; a paid
// order that is no gift has its books granted. Answers "order_id".
ApiReply placeOrder(const ApiRequest& request, ServerContext& context) {
    const auto buyer = hookBuyer(request, context);
    BodyFields fields(request.fields);
    const auto bookIds = fields.text(key("book_ids"), kMaxText);
    const auto paid = fields.integer(key("paid"), 0, 1, false);
    const auto mode = fields.integer(key("order_mode"), 0, kMaxOrderMode, false);
    const auto daysAgo = fields.integer(key("days_ago"), 0, kMaxDays, false);
    if (!buyer || !fields.ok()) {
        return ApiReply::parameterError();
    }
    QList<qint64> ids;
    for (const QString& part : bookIds->split(QLatin1Char(','))) {
        bool ok = false;
        const qint64 id = part.trimmed().toLongLong(&ok);
        if (!ok || id < 1 || id > kMaxId || ids.size() >= kMaxBooks) {
            return ApiReply::parameterError();
        }
        ids.append(id);
    }
    Store& store = context.store;
    const auto lines = OrderGrants::catalogueLines(store, ids);
    if (!lines) {
        return serverError();
    }
    if (lines->isEmpty()) {
        return ApiReply::parameterError();
    }
    const qint64 createdAt = OrderGrants::now(store) - daysAgo.value_or(0) * kSecondsPerDay;
    const int orderMode = int(mode.value_or(0));
    std::optional<QString> orderId;
    const bool done = OrderGrants::atomically(store, [&] {
        orderId = OrderGrants::createOrder(store, *buyer, *lines, createdAt, orderMode);
        if (!orderId || paid.value_or(1) == 0) {
            return orderId.has_value();
        }
        // A gift's books are the claimer's, not the buyer's: it is only marked paid.
        return orderMode == kGiftMode
                   ? store
                         .run(QStringLiteral("UPDATE orders SET status = 1, paid_at = ?"
                                             " WHERE id = ?"),
                              {createdAt, *orderId})
                         .has_value()
                   : OrderGrants::grantOrder(store, *orderId, createdAt);
    });
    return done ? ApiReply::ok({{key("order_id"), *orderId}}) : serverError();
}

// POST /__test/orders/age with "order_id" and "days" (1–3650): the order was made (and paid)
// that many days earlier.
ApiReply ageOrder(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto orderId = fields.text(key("order_id"), kMaxText);
    const auto days = fields.integer(key("days"), 1, kMaxDays);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    const qint64 seconds = *days * kSecondsPerDay;
    const auto rows =
        context.store.query(QStringLiteral("UPDATE orders SET created_at = created_at - ?,"
                                           " paid_at = paid_at - ? WHERE id = ? RETURNING id"),
                            {seconds, seconds, *orderId});
    if (!rows) {
        return serverError();
    }
    return rows->empty() ? ApiReply::parameterError() : ApiReply::ok();
}

// POST /__test/orders/gift-state with "order_id" (a gift order), "sent_status" (0–3) and,
// for a claimed gift, "claimer" (an account name): how far the gift went; a claimer is
// recorded as claiming now.
ApiReply setGiftState(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto orderId = fields.text(key("order_id"), kMaxText);
    const auto sentStatus = fields.integer(key("sent_status"), 0, kMaxSentStatus);
    const auto claimer = fields.text(key("claimer"), kMaxText, false);
    if (!fields.ok() || (claimer.has_value() != (*sentStatus == kClaimedStatus))) {
        return ApiReply::parameterError();
    }
    Store& store = context.store;
    if (store.integer(QStringLiteral("SELECT COUNT(*) FROM orders WHERE id = ? AND order_mode = ?"),
                      {*orderId, kGiftMode}) != 1) {
        return ApiReply::parameterError();
    }
    const QVariant claimerPin = claimer ? QVariant(*claimer) : QVariant();
    const bool done = OrderGrants::atomically(store, [&] {
        if (claimer && !Sessions::findOrAddUser(store, *claimer)) {
            return false;
        }
        return store
                   .run(QStringLiteral("UPDATE orders SET sent_status = ?, claimer_pin = ?"
                                       " WHERE id = ?"),
                        {*sentStatus, claimerPin, *orderId})
                   .has_value() &&
               (claimer ? store.run(QStringLiteral("INSERT OR REPLACE INTO order_claims"
                                                   " (order_id, claimed_at) VALUES (?, ?)"),
                                    {*orderId, OrderGrants::now(store)})
                        : store.run(QStringLiteral("DELETE FROM order_claims WHERE order_id = ?"),
                                    {*orderId}))
                   .has_value();
    });
    return done ? ApiReply::ok() : serverError();
}

} // namespace

void registerOrderApi(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS order_claims ("
                                     " order_id TEXT PRIMARY KEY REFERENCES orders(id),"
                                     " claimed_at INTEGER NOT NULL)"));
    registry.addFunction({}, key(kOneMonthFunction), orderList(true));
    registry.addFunction({}, key(kBeforeOneMonthFunction), orderList(false));
    registry.addFunction({}, key(kDetailFunction), orderDetail);
    registry.addPage(QStringLiteral("GET"), key(kChatPath), chatPage);
    const QString post = QStringLiteral("POST");
    registry.addTestHook(post, QStringLiteral("/orders/place"), placeOrder);
    registry.addTestHook(post, QStringLiteral("/orders/age"), ageOrder);
    registry.addTestHook(post, QStringLiteral("/orders/gift-state"), setGiftState);
}

} // namespace storeserver
