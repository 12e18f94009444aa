// What the shelf asks about outside any screen: the books a reader ordered today
// ("todayBuyedEbookOrderList") and the message that came with a book given to them
// ("getReceiveInfo"). Test hooks place orders (on any day, of catalogue books or of products
// the catalogue does not list) and set gift messages.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/Store.h"

#include "platform/core/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>

namespace storeserver {

namespace {

constexpr int kMaxText = 200;
constexpr int kMaxMessage = 2000;
constexpr qint64 kMaxId = 9'000'000'000'000'000;
constexpr qint64 kMaxDaysAgo = 3650;
constexpr qint64 kSecondsPerDay = 24 * 60 * 60;
constexpr qint64 kEpubFormat = 2;
constexpr double kBytesPerMegabyte = 1024.0 * 1024.0;
constexpr char kCoverPath[] = "/catalogue/cover";
// The reply to a book that was not given to the caller.
constexpr char kNotAGiftMessage[] = "这本书不是赠送给您的";

QString key(const char* name) {
    return QString::fromLatin1(name);
}

ApiReply serverError() {
    return ApiReply::failure(key(replycode::kServerError));
}

// The first second of the server's local today, in seconds since 1970.
qint64 startOfToday() {
    return QDateTime::currentDateTime().date().startOfDay().toSecsSinceEpoch();
}

// One ordered book as the bought-book lists give it; the catalogue's cover and file size
// when the catalogue has the book.
QVariantMap orderRecord(const ApiRequest& request, ServerContext& context, const QVariantMap& row) {
    const qint64 bookId = row.value(QStringLiteral("book_id")).toLongLong();
    const QString epub = row.value(QStringLiteral("epub_file")).toString();
    const bool listed = !row.value(QStringLiteral("catalogue_id")).isNull();
    const QString cover =
        listed ? request.origin() + key(kCoverPath) + QStringLiteral("?id=%1").arg(bookId)
               : QString();
    const qint64 bytes =
        epub.isEmpty() ? 0 : QFile(QDir(context.folders.epubs()).filePath(epub)).size();
    const QVariant sender = row.value(QStringLiteral("sent_nick_name"));
    return {
        {key("bookId"), bookId},
        {key("orderId"), row.value(QStringLiteral("id"))},
        {key("name"), row.value(QStringLiteral("name"))},
        {key("author"), row.value(QStringLiteral("author"))},
        {key("imgUrl"), cover},
        {key("largeSizeImgUrl"), cover},
        {key("size"), bytes / kBytesPerMegabyte},
        {key("format"), kEpubFormat},
        {key("pass"), true},
        {key("starLevel"), 0},
        {key("sentNickName"), sender.isNull() ? platform::Json::null() : sender},
    };
}

// "todayBuyedEbookOrderList" (no parameters; needs a user): "resultList", the caller's books
// ordered since the start of today, oldest order first.
ApiReply todayOrders(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    const auto rows = context.store.query(
        QStringLiteral("SELECT book_orders.*, books.id AS catalogue_id, books.epub_file"
                       " FROM book_orders LEFT JOIN books ON books.id = book_orders.book_id"
                       " WHERE book_orders.user_pin = ? AND book_orders.ordered_at >= ?"
                       " ORDER BY book_orders.ordered_at, book_orders.id"),
        {request.user->pin, startOfToday()});
    if (!rows) {
        return serverError();
    }
    QVariantList records;
    for (const QVariantMap& row : *rows) {
        records.append(orderRecord(request, context, row));
    }
    return ApiReply::ok({{key("resultList"), records}});
}

// "getReceiveInfo" ("ebookId"; needs a user): "sendMsg" and "sendNickName" of a book given
// to the caller, each only when the giver left it; 2 for a book that was not a gift.
ApiReply receiveInfo(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    BodyFields fields(request.body);
    const auto bookId = fields.integer(key("ebookId"), 1, kMaxId);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    const QString pin = request.user->pin;
    const auto receipts = context.store.query(
        QStringLiteral("SELECT * FROM gift_receipts WHERE user_pin = ? AND book_id = ?"),
        {pin, *bookId});
    if (!receipts) {
        return serverError();
    }
    QVariantMap reply;
    if (!receipts->empty()) {
        const QVariantMap& receipt = receipts->front();
        for (const auto& [column, field] :
             {std::pair{"send_msg", "sendMsg"}, std::pair{"send_nick_name", "sendNickName"}}) {
            const QVariant value = receipt.value(key(column));
            if (!value.isNull()) {
                reply.insert(key(field), value);
            }
        }
        return ApiReply::ok(reply);
    }
    // A gift recorded without a message names its giver only.
    const auto gifts = context.store.query(
        QStringLiteral("SELECT sent_nick_name FROM gift_books WHERE user_pin = ? AND book_id = ?"),
        {pin, *bookId});
    if (!gifts || gifts->empty()) {
        return ApiReply::failure(key(replycode::kUnknown), QString::fromUtf8(kNotAGiftMessage));
    }
    reply.insert(key("sendNickName"), gifts->front().value(QStringLiteral("sent_nick_name")));
    return ApiReply::ok(reply);
}

// A text field that may be empty or absent: absent gives a null value (stored as NULL).
QVariant optionalText(const QVariantMap& values, const char* name, int maxLength, bool& ok) {
    if (!values.contains(key(name))) {
        return {};
    }
    const QString text = values.value(key(name)).toString();
    ok = ok && text.size() <= maxLength;
    return text;
}

// POST /__test/orders/book with "user_name", "book_id", and optional "name" and "author"
// (required for a product the catalogue does not list), "sent_nick_name" (a gift from that
// reader), "days_ago" (0..3650, default 0): the reader ordered the book then. A catalogue
// book is held from then on (bought, or given). Answers "order_id".
ApiReply addOrder(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto user = fields.text(key("user_name"), kMaxText);
    const auto bookId = fields.integer(key("book_id"), 1, kMaxId);
    auto name = fields.text(key("name"), kMaxText, false);
    auto author = fields.text(key("author"), kMaxText, false);
    const auto sender = fields.text(key("sent_nick_name"), kMaxText, false);
    const auto daysAgo = fields.integer(key("days_ago"), 0, kMaxDaysAgo, false);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    const auto books = context.store.query(
        QStringLiteral("SELECT title, author FROM books WHERE id = ?"), {*bookId});
    if (!books) {
        return serverError();
    }
    const bool listed = !books->empty();
    if (listed) {
        name = name.value_or(books->front().value(QStringLiteral("title")).toString());
        author = author.value_or(books->front().value(QStringLiteral("author")).toString());
    }
    if (!name || !author) {
        return ApiReply::parameterError();
    }
    const qint64 orderedAt =
        QDateTime::currentSecsSinceEpoch() - daysAgo.value_or(0) * kSecondsPerDay;
    const auto orderId = context.store.run(
        QStringLiteral("INSERT INTO book_orders (user_pin, book_id, name, author,"
                       " sent_nick_name, ordered_at) VALUES (?, ?, ?, ?, ?, ?)"),
        {*user, *bookId, *name, *author, sender ? QVariant(*sender) : QVariant(), orderedAt});
    if (!orderId) {
        return serverError();
    }
    if (listed) {
        const bool held =
            sender ? context.store
                         .run(QStringLiteral("INSERT OR REPLACE INTO gift_books (user_pin,"
                                             " book_id, sent_nick_name) VALUES (?, ?, ?)"),
                              {*user, *bookId, *sender})
                         .has_value()
                   : context.store
                         .run(QStringLiteral("INSERT OR REPLACE INTO book_holdings (user_pin,"
                                             " book_id, bought, card_reader, card_added)"
                                             " VALUES (?, ?, 1, 0, 0)"),
                              {*user, *bookId})
                         .has_value();
        if (!held) {
            return serverError();
        }
    }
    return ApiReply::ok({{key("order_id"), *orderId}});
}

// POST /__test/gifts/message with "user_name", "book_id", and "send_msg", "send_nick_name",
// each optional and possibly empty: what "getReceiveInfo" answers for that reader's book
// (a field left out is left out of the reply).
ApiReply setGiftMessage(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto user = fields.text(key("user_name"), kMaxText);
    const auto bookId = fields.integer(key("book_id"), 1, kMaxId);
    bool ok = fields.ok();
    const QVariant message = optionalText(request.fields, "send_msg", kMaxMessage, ok);
    const QVariant sender = optionalText(request.fields, "send_nick_name", kMaxText, ok);
    if (!ok) {
        return ApiReply::parameterError();
    }
    const bool done = context.store
                          .run(QStringLiteral("INSERT OR REPLACE INTO gift_receipts (user_pin,"
                                              " book_id, send_msg, send_nick_name)"
                                              " VALUES (?, ?, ?, ?)"),
                               {*user, *bookId, message, sender})
                          .has_value();
    return done ? ApiReply::ok() : serverError();
}

} // namespace

void registerShelfSyncApi(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS book_orders ("
                                     " id INTEGER PRIMARY KEY, user_pin TEXT NOT NULL,"
                                     " book_id INTEGER NOT NULL, name TEXT NOT NULL,"
                                     " author TEXT NOT NULL, sent_nick_name TEXT,"
                                     " ordered_at INTEGER NOT NULL)"));
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS gift_receipts ("
                                     " user_pin TEXT NOT NULL, book_id INTEGER NOT NULL,"
                                     " send_msg TEXT, send_nick_name TEXT,"
                                     " PRIMARY KEY (user_pin, book_id))"));
    registry.addFunction({}, QStringLiteral("todayBuyedEbookOrderList"), todayOrders);
    registry.addFunction({}, QStringLiteral("getReceiveInfo"), receiveInfo);
    const QString post = QStringLiteral("POST");
    registry.addTestHook(post, QStringLiteral("/orders/book"), addOrder);
    registry.addTestHook(post, QStringLiteral("/gifts/message"), setGiftMessage);
}

} // namespace storeserver
