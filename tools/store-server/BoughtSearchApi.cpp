// The search of a reader's own e-books ("buyedEbookAndGiveBookSearch"): the books the reader
// bought (the catalogue's holdings) and those other readers gave them, whose title or author
// contains the key, by book id, a page at a time; and the whole list of them
// ("newBuyedEbookOrderList"). Test hooks record gifts, buy many books in one call and give a
// book's records another format, sale state or author.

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

// The reader's books: bought ones and gifts, each once, with the giver's nick name of a gift
// and what a test set in the book's records.
const QString kOwnBooks = QStringLiteral(
    " FROM books LEFT JOIN gift_books ON gift_books.book_id = books.id AND gift_books.user_pin = ?"
    " LEFT JOIN bought_record_marks ON bought_record_marks.book_id = books.id"
    " WHERE (gift_books.book_id IS NOT NULL OR books.id IN"
    " (SELECT book_id FROM book_holdings WHERE user_pin = ? AND bought = 1))"
    " AND (instr(books.title, ?) > 0 OR instr(books.author, ?) > 0)");

const QString kOwnBookColumns = QStringLiteral(
    "SELECT books.*, gift_books.sent_nick_name, bought_record_marks.format AS mark_format,"
    " bought_record_marks.pass AS mark_pass, bought_record_marks.author AS mark_author,"
    " bought_record_marks.author_missing AS mark_author_missing");

QVariant markOr(const QVariantMap& row, const char* column, const QVariant& fallback) {
    const QVariant mark = row.value(QString::fromLatin1(column));
    return mark.isNull() ? fallback : mark;
}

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
        {key("imgUrl"), cover},
        {key("largeSizeImgUrl"), cover},
        {key("size"), bytes / kBytesPerMegabyte},
        {key("format"), markOr(row, "mark_format", kEpubFormat)},
        {key("pass"), markOr(row, "mark_pass", 1).toBool()},
        {key("starLevel"),
         context.store.integer(QStringLiteral("SELECT CAST(ROUND(AVG(score)) AS INTEGER)"
                                              " FROM book_reviews WHERE ebook_id = ?"),
                               {id})},
    };
    if (row.value(QStringLiteral("mark_author_missing")).toInt() != 1) {
        record.insert(key("author"),
                      markOr(row, "mark_author", row.value(QStringLiteral("author"))));
    }
    const QVariant sender = row.value(QStringLiteral("sent_nick_name"));
    record.insert(key("sentNickName"), sender.isNull() ? platform::Json::null() : sender);
    return record;
}

// One page of the signed-in reader's books whose title or author contains `searchKey`.
ApiReply ownBooksPage(const ApiRequest& request, ServerContext& context, const QString& searchKey,
                      qint64 pageSize, qint64 page) {
    const QString pin = request.user->pin;
    const qint64 total = context.store.integer(QStringLiteral("SELECT COUNT(*)") + kOwnBooks,
                                               {pin, pin, searchKey, searchKey});
    const auto rows = context.store.query(
        kOwnBookColumns + kOwnBooks + QStringLiteral(" ORDER BY books.id LIMIT ? OFFSET ?"),
        {pin, pin, searchKey, searchKey, pageSize, (page - 1) * pageSize});
    if (!rows) {
        return serverError();
    }
    QVariantList records;
    for (const QVariantMap& row : *rows) {
        records.append(boughtRecord(request, context, row));
    }
    return ApiReply::ok({{key("resultList"), records},
                         {key("totalCount"), total},
                         {key("totalPage"), (total + pageSize - 1) / pageSize}});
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
    return ownBooksPage(request, context, *searchKey, *pageSize, *page);
}

// "newBuyedEbookOrderList" ("currentPage", "pageSize"; needs a user): every book of the
// reader, bought or given, by book id: "resultList", "totalCount" and "totalPage".
ApiReply boughtList(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    BodyFields fields(request.body);
    const auto pageSize = fields.integer(key("pageSize"), 1, kMaxPageSize);
    const auto page = fields.integer(key("currentPage"), 1, kMaxPage);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    // Every title contains the empty text.
    return ownBooksPage(request, context, QString(""), *pageSize, *page);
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

// POST /__test/bought/record with "book_id" and any of "format" (an integer), "pass" (0 or 1),
// "author" (a text) and "author_missing" (1: the records leave "author" out): every bought-book
// record of that book says so from now on.
ApiReply markRecord(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto bookId = fields.integer(key("book_id"), 1, kMaxId);
    const auto format = fields.integer(key("format"), -1000, 1000, false);
    const auto pass = fields.integer(key("pass"), 0, 1, false);
    const auto author = fields.text(key("author"), kMaxText, false);
    const auto missing = fields.integer(key("author_missing"), 0, 1, false);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    const auto orNull = [](const auto& value) {
        return value ? QVariant(*value) : QVariant(QMetaType::fromType<QString>());
    };
    const bool done =
        context.store
            .run(QStringLiteral("INSERT OR REPLACE INTO bought_record_marks (book_id, format,"
                                " pass, author, author_missing) VALUES (?, ?, ?, ?, ?)"),
                 {*bookId, orNull(format), orNull(pass), orNull(author), missing.value_or(0)})
            .has_value();
    return done ? ApiReply::ok() : serverError();
}

} // namespace

void registerBoughtSearchApi(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS gift_books ("
                                     " user_pin TEXT NOT NULL, book_id INTEGER NOT NULL,"
                                     " sent_nick_name TEXT NOT NULL,"
                                     " PRIMARY KEY (user_pin, book_id))"));
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS bought_record_marks ("
                                     " book_id INTEGER PRIMARY KEY, format INTEGER, pass INTEGER,"
                                     " author TEXT, author_missing INTEGER NOT NULL DEFAULT 0)"));
    registry.addFunction({}, QStringLiteral("buyedEbookAndGiveBookSearch"), boughtSearch);
    registry.addFunction({}, QStringLiteral("newBuyedEbookOrderList"), boughtList);
    const QString post = QStringLiteral("POST");
    registry.addTestHook(post, QStringLiteral("/bought/gift"), addGift);
    registry.addTestHook(post, QStringLiteral("/bought/books"), addBoughtBooks);
    registry.addTestHook(post, QStringLiteral("/bought/record"), markRecord);
}

} // namespace storeserver
