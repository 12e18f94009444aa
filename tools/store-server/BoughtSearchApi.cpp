// The search of a reader's own e-books ("buyedEbookAndGiveBookSearch"): the books the reader
// bought (the catalogue's holdings) and those other readers gave them, whose title or author
// contains the key, by book id, a page at a time. Test hooks record gifts and buy many books
// in one call.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/Store.h"

#include "platform/core/Json.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringList>

namespace storeserver {

namespace {

constexpr int kMaxText = 200;
constexpr int kMaxIdList = 20000;
constexpr qint64 kMaxId = 9'000'000'000'000'000;
constexpr qint64 kMaxPageSize = 100;
constexpr qint64 kMaxPage = 100'000;
constexpr qint64 kEpubFormat = 2;
constexpr double kBytesPerMegabyte = 1024.0 * 1024.0;
constexpr char kCoverPath[] = "/catalogue/cover";

QString key(const char* name) {
    return QString::fromLatin1(name);
}

ApiReply serverError() {
    return ApiReply::failure(key(replycode::kServerError));
}

// The reader's books: bought ones and gifts, each once, with the giver's nick name of a gift.
const QString kOwnBooks = QStringLiteral(
    " FROM books LEFT JOIN gift_books ON gift_books.book_id = books.id AND gift_books.user_pin = ?"
    " WHERE (gift_books.book_id IS NOT NULL OR books.id IN"
    " (SELECT book_id FROM book_holdings WHERE user_pin = ? AND bought = 1))"
    " AND (instr(books.title, ?) > 0 OR instr(books.author, ?) > 0)");

// One bought-book record.
QVariantMap boughtRecord(const ApiRequest& request, ServerContext& context,
                         const QVariantMap& row) {
    const qint64 id = row.value(QStringLiteral("id")).toLongLong();
    const QString cover = request.origin() + key(kCoverPath) + QStringLiteral("?id=%1").arg(id);
    const QString epub = row.value(QStringLiteral("epub_file")).toString();
    const qint64 bytes =
        epub.isEmpty() ? 0 : QFile(QDir(context.folders.epubs()).filePath(epub)).size();
    QVariantMap record{
        {key("bookId"), id},
        {key("orderId"), id},
        {key("name"), row.value(QStringLiteral("title"))},
        {key("author"), row.value(QStringLiteral("author"))},
        {key("imgUrl"), cover},
        {key("largeSizeImgUrl"), cover},
        {key("size"), bytes / kBytesPerMegabyte},
        {key("format"), kEpubFormat},
        {key("pass"), true},
        {key("starLevel"),
         context.store.integer(QStringLiteral("SELECT CAST(ROUND(AVG(score)) AS INTEGER)"
                                              " FROM book_reviews WHERE ebook_id = ?"),
                               {id})},
    };
    const QVariant sender = row.value(QStringLiteral("sent_nick_name"));
    record.insert(key("sentNickName"), sender.isNull() ? platform::Json::null() : sender);
    return record;
}

// "buyedEbookAndGiveBookSearch" ("key", "pageSize", "currentPage"; needs a user):
// "resultList", "totalCount" and "totalPage".
ApiReply boughtSearch(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    BodyFields fields(request.body);
    const auto searchKey = fields.text(key("key"), kMaxText);
    const auto pageSize = fields.integer(key("pageSize"), 1, kMaxPageSize);
    const auto page = fields.integer(key("currentPage"), 1, kMaxPage);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    const QString pin = request.user->pin;
    const qint64 total = context.store.integer(QStringLiteral("SELECT COUNT(*)") + kOwnBooks,
                                               {pin, pin, *searchKey, *searchKey});
    const auto rows =
        context.store.query(QStringLiteral("SELECT books.*, gift_books.sent_nick_name") +
                                kOwnBooks + QStringLiteral(" ORDER BY books.id LIMIT ? OFFSET ?"),
                            {pin, pin, *searchKey, *searchKey, *pageSize, (*page - 1) * *pageSize});
    if (!rows) {
        return serverError();
    }
    QVariantList records;
    for (const QVariantMap& row : *rows) {
        records.append(boughtRecord(request, context, row));
    }
    return ApiReply::ok({{key("resultList"), records},
                         {key("totalCount"), total},
                         {key("totalPage"), (total + *pageSize - 1) / *pageSize}});
}

// POST /__test/bought/gift with "user_name", "book_id" and "sent_nick_name": the book given
// to that reader.
ApiReply addGift(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto user = fields.text(key("user_name"), kMaxText);
    const auto bookId = fields.integer(key("book_id"), 1, kMaxId);
    const auto sender = fields.text(key("sent_nick_name"), kMaxText);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    const bool done = context.store
                          .run(QStringLiteral("INSERT OR REPLACE INTO gift_books (user_pin,"
                                              " book_id, sent_nick_name) VALUES (?, ?, ?)"),
                               {*user, *bookId, *sender})
                          .has_value();
    return done ? ApiReply::ok() : serverError();
}

// POST /__test/bought/books with "user_name" and "book_ids" (joined by ","): that reader has
// bought every one of them (other holdings of theirs stay).
ApiReply addBoughtBooks(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto user = fields.text(key("user_name"), kMaxText);
    const auto ids = fields.text(key("book_ids"), kMaxIdList);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    QList<qint64> bookIds;
    for (const QString& part : ids->split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool valid = false;
        const qint64 id = part.trimmed().toLongLong(&valid);
        if (!valid || id < 1 || id > kMaxId) {
            return ApiReply::parameterError();
        }
        bookIds.append(id);
    }
    for (const qint64 id : bookIds) {
        if (!context.store.run(QStringLiteral("INSERT OR REPLACE INTO book_holdings (user_pin,"
                                              " book_id, bought, card_reader, card_added)"
                                              " VALUES (?, ?, 1, 0, 0)"),
                               {*user, id})) {
            return serverError();
        }
    }
    return ApiReply::ok();
}

} // namespace

void registerBoughtSearchApi(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS gift_books ("
                                     " user_pin TEXT NOT NULL, book_id INTEGER NOT NULL,"
                                     " sent_nick_name TEXT NOT NULL,"
                                     " PRIMARY KEY (user_pin, book_id))"));
    registry.addFunction({}, QStringLiteral("buyedEbookAndGiveBookSearch"), boughtSearch);
    const QString post = QStringLiteral("POST");
    registry.addTestHook(post, QStringLiteral("/bought/gift"), addGift);
    registry.addTestHook(post, QStringLiteral("/bought/books"), addBoughtBooks);
}

} // namespace storeserver
