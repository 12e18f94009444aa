// How a signed-in reader stands towards a book ("/books/status" of the community): whether the
// book is on the reader's wish list, the reader's own rating of it, and whether (and under
// which order) the reader bought it. Wish marks and ratings are seeded for two accounts; a
// test hook sets them.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/Store.h"
#include "tools/store-server/StoreBooks.h"

#include <cmath>

namespace storeserver {

namespace {

constexpr int kMaxUserName = 64;
constexpr qint64 kMaxRating = 5;

QString key(const char* name) {
    return QString::fromLatin1(name);
}

ApiReply serverError() {
    return ApiReply::failure(key(replycode::kServerError));
}

struct Mark {
    const char* account;
    qint64 bookId;
    bool wish;
    qint64 rating;
};

// zozuru wishes 西游记 (5) and 红楼梦 (6, rated 5) and rated 论语 (1) 4; boughtreader rated
// 论语, which it bought, 5.
constexpr Mark kSeedMarks[] = {
    {"zozuru", 5, true, 0},
    {"zozuru", 6, true, 5},
    {"zozuru", 1, false, 4},
    {"boughtreader", 1, false, 5},
};

bool setMark(Store& store, const QString& pin, qint64 bookId, bool wish, qint64 rating) {
    return store
        .run(QStringLiteral("INSERT OR REPLACE INTO book_marks (user_pin, book_id, wish, rating)"
                            " VALUES (?, ?, ?, ?)"),
             {pin, bookId, wish ? 1 : 0, rating})
        .has_value();
}

bool seedMarks(ServerContext& context) {
    for (const Mark& mark : kSeedMarks) {
        if (!setMark(context.store, key(mark.account), mark.bookId, mark.wish, mark.rating)) {
            return false;
        }
    }
    return true;
}

// The reader's rating: the one marked, else the one of the reader's reading data (rounded).
qint64 ratingOf(Store& store, const SignedInUser& user, qint64 bookId,
                const std::optional<QVariantMap>& mark) {
    if (mark) {
        return mark->value(QStringLiteral("rating")).toLongLong();
    }
    const auto rows = store.query(QStringLiteral("SELECT rating FROM reading_data WHERE user_id = ?"
                                                 " AND source_type = 'book' AND source_id = ?"),
                                  {user.id, bookId});
    return rows && !rows->empty()
               ? qint64(std::lround(rows->front().value(QStringLiteral("rating")).toDouble()))
               : 0;
}

// The order the reader bought the book under: the latest order that is no gift, else the
// book's id for a book held as bought (the id the book's detail names); empty when not bought.
QString orderOf(Store& store, const QString& pin, qint64 bookId) {
    const auto orders =
        store.query(QStringLiteral("SELECT id FROM book_orders WHERE user_pin = ? AND book_id = ?"
                                   " AND sent_nick_name IS NULL ORDER BY id DESC LIMIT 1"),
                    {pin, bookId});
    if (orders && !orders->empty()) {
        return orders->front().value(QStringLiteral("id")).toString();
    }
    const bool held = store.integer(QStringLiteral("SELECT COUNT(*) FROM book_holdings"
                                                   " WHERE user_pin = ? AND book_id = ?"
                                                   " AND bought = 1"),
                                    {pin, bookId}) > 0;
    return held ? QString::number(bookId) : QString();
}

// POST /books/status (needs a user; form "book_id"): "wish_status", "rating", "buy_info"
// {"is_already_buy", and "order_id" (text) for a bought book}.
ApiReply bookStatus(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    BodyFields fields(request.fields);
    const auto bookId = fields.integer(key("book_id"), 1, StoreBooks::kMaxId);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    const QString& pin = request.user->pin;
    const auto marks = context.store.query(
        QStringLiteral("SELECT wish, rating FROM book_marks WHERE user_pin = ? AND book_id = ?"),
        {pin, *bookId});
    if (!marks) {
        return serverError();
    }
    const std::optional<QVariantMap> mark =
        marks->empty() ? std::nullopt : std::optional(marks->front());
    const QString order = orderOf(context.store, pin, *bookId);
    QVariantMap buyInfo{{key("is_already_buy"), !order.isEmpty()}};
    if (!order.isEmpty()) {
        buyInfo.insert(key("order_id"), order);
    }
    return ApiReply::ok(
        {{key("wish_status"), mark && mark->value(QStringLiteral("wish")).toLongLong() != 0},
         {key("rating"), ratingOf(context.store, *request.user, *bookId, mark)},
         {key("buy_info"), buyInfo}});
}

// POST /__test/books/status with "user_name", "book_id", "wish" (0, 1) and "rating" (0–5): how
// that reader marked the book.
ApiReply setStatus(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto user = fields.text(key("user_name"), kMaxUserName);
    const auto bookId = fields.integer(key("book_id"), 1, StoreBooks::kMaxId);
    const auto wish = fields.integer(key("wish"), 0, 1);
    const auto rating = fields.integer(key("rating"), 0, kMaxRating);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    return setMark(context.store, *user, *bookId, *wish == 1, *rating) ? ApiReply::ok()
                                                                       : serverError();
}

} // namespace

void registerBookStatusApi(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS book_marks ("
                                     " user_pin TEXT NOT NULL, book_id INTEGER NOT NULL,"
                                     " wish INTEGER NOT NULL, rating INTEGER NOT NULL,"
                                     " has_read INTEGER NOT NULL DEFAULT 0,"
                                     " PRIMARY KEY (user_pin, book_id))"));
    registry.addSeed(seedMarks);
    registry.addRoute(QStringLiteral("POST"), QStringLiteral("/books/status"), bookStatus);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/books/status"), setStatus);
}

} // namespace storeserver
