// The library lists' own books beside the search of bought books:
// - "/books/bought" (community, GET): the books bought on a device without an account, by the
//   request's "device_id" (or, for a signed-in caller, the device's "uuid"), a page at a time;
// - "getEbookInfoByIds": the store information of the books a device bought through the
//   device store, by a list of ids;
// - "getBuyBorrowEbooks": the books a signed-in reader borrowed from other readers.
// Seeds two readers ("boughtreader" with bought, given and borrowed books, "giftreader" with
// gifts only) and a device ("zozuru-demo-device") with anonymous purchases; test hooks add
// anonymous purchases and loans.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/LoginAccounts.h"
#include "tools/store-server/Sessions.h"
#include "tools/store-server/Store.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringList>

namespace storeserver {

namespace {

// Request handlers that turn rows of shared store tables into book records. Each checks its input
// first, then reads or writes the store, and answers with an error code when a statement fails.
// The listing handlers add to a catalogue row a cover address, a size read from the EPUB folder
// and a format that a test mark may override. Purchases and loans are plain inserted rows, so the
// seed and the test hooks share the same two insert helpers, and row order stands for time order.
// The loan table is also written and searched by the borrowing API, so both sides must keep its
// columns and time format alike.
constexpr int kMaxText = 200;
constexpr int kMaxDeviceId = 128;
constexpr int kMaxIdList = 20000;
// Stays below 2^53 (9,007,199,254,740,992), so an id up to this limit is still exact if it passes
// through a double.
constexpr qint64 kMaxId = 9'000'000'000'000'000;
constexpr qint64 kMaxPageSize = 100;
// With at most 100 records a page, the largest offset is (100,000 - 1) * 100 = 9,999,900, far from
// overflowing a qint64.
constexpr qint64 kMaxPage = 100'000;
// 87,600 hours, ten years of 365 days; the loan hook accepts this much in either direction.
constexpr qint64 kMaxLoanHours = 24 * 3650;
// A double, so that dividing a byte count by it keeps the fraction.
constexpr double kBytesPerMegabyte = 1024.0 * 1024.0;
constexpr char kCoverPath[] = "/catalogue/cover";
// Must match the format the borrowing API writes, since both fill the same start_time and end_time
// columns. With the fields running from year to second at fixed width, such texts compare in time
// order.
constexpr char kDateFormat[] = "yyyy-MM-dd HH:mm:ss";
constexpr int kEpubFormat = 2;
constexpr int kPdfFormat = 1;

constexpr char kDemoDevice[] = "zozuru-demo-device";
constexpr char kBoughtReader[] = "boughtreader";
constexpr char kBoughtReaderPassword[] = "bought-1234";
constexpr char kGiftReader[] = "giftreader";
constexpr char kGiftReaderPassword[] = "gift-1234";

// Reads the bytes as Latin-1, which is right for ASCII names only. Chinese text has to go through
// QString::fromUtf8, as the gift senders in the seed do, or each byte would become a character of
// its own.
QString key(const char* name) {
    return QString::fromLatin1(name);
}

ApiReply serverError() {
    return ApiReply::failure(key(replycode::kServerError));
}

// Builds a full address on the origin of the current request. The records use it for the normal
// and the large image alike.
QString coverOf(const ApiRequest& request, qint64 id) {
    return request.origin() + key(kCoverPath) + QStringLiteral("?id=%1").arg(id);
}

// The size in megabytes: a file of 1,572,864 bytes gives 1.5. A book without an EPUB name gives 0,
// and so does a name whose file does not exist, because QFile::size() is 0 then. The row must
// carry the "epub_file" column, which is why the list queries select books.*.
double sizeOf(ServerContext& context, const QVariantMap& book) {
    const QString epub = book.value(QStringLiteral("epub_file")).toString();
    return epub.isEmpty()
               ? 0
               : QFile(QDir(context.folders.epubs()).filePath(epub)).size() / kBytesPerMegabyte;
}

// The format a test gave the book's records (bought_record_marks), else EPUB.
int formatOf(ServerContext& context, qint64 id) {
    // The inner SELECT yields NULL when the book has no mark, and its filter drops a mark that
    // sets other properties but no format; COALESCE turns both cases into EPUB. The book_id is the
    // table's primary key, so at most one row can match. The table itself is created by the
    // bought-book search's registration.
    return int(context.store.integer(
        QStringLiteral("SELECT COALESCE((SELECT format FROM bought_record_marks"
                       " WHERE book_id = ? AND format IS NOT NULL), ?)"),
        {id, kEpubFormat}, kEpubFormat));
}

// Every code other than the two known ones becomes "txt". The record hook accepts formats from
// -1000 to 1000, so a mark of 7 is shown as "txt".
QString formatMeaning(int format) {
    return format == kEpubFormat  ? QStringLiteral("epub")
           : format == kPdfFormat ? QStringLiteral("pdf")
                                  : QStringLiteral("txt");
}

// The ids of "1,2,3," (empty parts skipped); nothing when a part is not an id.
std::optional<QList<qint64>> idList(const QString& text) {
    // Order and duplicates are kept, and an empty text gives an empty list, not a failure. Only
    // truly empty parts are skipped: "1,,2" gives 1 and 2, while "1, ,2" fails because the blank
    // part survives the split and is no number once trimmed.
    QList<qint64> ids;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool valid = false;
        const qint64 id = part.trimmed().toLongLong(&valid);
        // One bad part rejects the whole list, so callers never act on half of it.
        if (!valid || id < 1 || id > kMaxId) {
            return std::nullopt;
        }
        ids.append(id);
    }
    return ids;
}

// Nothing is returned both for an unknown id and for a failed query; a caller cannot tell the two
// apart.
std::optional<QVariantMap> bookRow(ServerContext& context, qint64 id) {
    const auto rows = context.store.query(QStringLiteral("SELECT * FROM books WHERE id = ?"), {id});
    if (!rows || rows->empty()) {
        return std::nullopt;
    }
    return rows->front();
}

// GET /community/books/bought ("page" from 1, "count" 1-100; a device or a user): "resultList"
// (each "bookId", "orderId", "title", "author", "imgUrl", "largeSizeImgUrl", "size",
// "formatMeaning", "star") and "amount", the device's purchases in all.
ApiReply anonymousPurchases(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto page = fields.integer(key("page"), 1, kMaxPage);
    const auto count = fields.integer(key("count"), 1, kMaxPageSize);
    // The last argument makes the field optional. The page and the count are required, so they may
    // be dereferenced once fields.ok() has passed, but this one still has to be tested.
    const auto deviceId = fields.text(key("device_id"), kMaxDeviceId, false);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    // An explicit "device_id" wins over the uuid of the calling device.
    const QString device =
        deviceId ? *deviceId : request.device.value(QStringLiteral("uuid")).toString();
    // Counted apart from the page query, because the LIMIT there would hide the purchases on other
    // pages.
    const qint64 amount = context.store.integer(
        QStringLiteral("SELECT COUNT(*) FROM anonymous_purchases WHERE device_id = ?"), {device});
    // The rowid order is the order of insertion, which keeps pages steady as new purchases go to
    // the end. Page 3 with a count of 20 skips (3 - 1) * 20 = 40 rows. A book purchased twice
    // appears twice, each time with its own order id.
    const auto rows = context.store.query(
        QStringLiteral("SELECT books.*, anonymous_purchases.order_id FROM anonymous_purchases"
                       " JOIN books ON books.id = anonymous_purchases.book_id"
                       " WHERE anonymous_purchases.device_id = ?"
                       " ORDER BY anonymous_purchases.rowid LIMIT ? OFFSET ?"),
        {device, *count, (*page - 1) * *count});
    // Only a failed query is an error; a page past the end is a successful reply with an empty
    // list.
    if (!rows) {
        return serverError();
    }
    QVariantList records;
    for (const QVariantMap& row : *rows) {
        const qint64 id = row.value(QStringLiteral("id")).toLongLong();
        // The format and the star each cost one more query per row, which the page limit of 100
        // keeps bounded. The star is the rounded mean of the review scores: scores 4 and 5 average
        // 4.5 and show as 5.
        records.append(QVariantMap{
            {key("bookId"), id},
            {key("orderId"), row.value(QStringLiteral("order_id"))},
            {key("title"), row.value(QStringLiteral("title"))},
            {key("author"), row.value(QStringLiteral("author"))},
            {key("imgUrl"), coverOf(request, id)},
            {key("largeSizeImgUrl"), coverOf(request, id)},
            {key("size"), sizeOf(context, row)},
            {key("formatMeaning"), formatMeaning(formatOf(context, id))},
            {key("star"), context.store.integer(QStringLiteral("SELECT CAST(ROUND(AVG(score)) AS"
                                                               " INTEGER) FROM book_reviews WHERE"
                                                               " ebook_id = ?"),
                                                {id})},
        });
    }
    return ApiReply::ok({{key("resultList"), records}, {key("amount"), amount}});
}

// "getEbookInfoByIds" ("ebookIdList": ids each followed by ","; may be empty): "resultList",
// one record per catalogue book of the list in list order (each "ebookId", "ebookName",
// "author", "size", "fileFormat", "imgUrl", "largeSizeImgUrl"); unknown ids are left out.
ApiReply ebookInfoByIds(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.body);
    const auto list = fields.text(key("ebookIdList"), kMaxIdList, false);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    // A missing list is read as an empty one and gives an empty "resultList", while a malformed
    // one is a parameter error.
    const auto ids = idList(list.value_or(QString()));
    if (!ids) {
        return ApiReply::parameterError();
    }
    QVariantList records;
    // Looking the books up one at a time keeps the order of the request, which a single IN query
    // would not promise. An id listed twice gives two records.
    for (const qint64 id : *ids) {
        const auto book = bookRow(context, id);
        if (!book) {
            continue;
        }
        // Here the format goes out as its number, under "fileFormat"; the other two lists send the
        // word from formatMeaning instead.
        records.append(QVariantMap{
            {key("ebookId"), id},
            {key("ebookName"), book->value(QStringLiteral("title"))},
            {key("author"), book->value(QStringLiteral("author"))},
            {key("size"), sizeOf(context, *book)},
            {key("fileFormat"), formatOf(context, id)},
            {key("imgUrl"), coverOf(request, id)},
            {key("largeSizeImgUrl"), coverOf(request, id)},
        });
    }
    return ApiReply::ok({{key("resultList"), records}});
}

// "getBuyBorrowEbooks" ("page" from 1, "pageSize" 1-100; needs a user): the reader's loans
// from other readers, newest first: "resultList" (each "ebookId", "name", "author",
// "imageUrl", "largeImageUrl", "fileSize", "currentTime", "isBuyBorrow",
// "isAlreadyUserBuyBorrow", "userBuyBorrowStartTime", "userBuyBorrowEndTime", "format") and
// "totalPage".
ApiReply buyBorrowBooks(const ApiRequest& request, ServerContext& context) {
    // Has to come first, since the reader's pin is taken from request.user further down.
    if (!request.user) {
        return ApiReply::needLogin();
    }
    BodyFields fields(request.body);
    const auto page = fields.integer(key("page"), 1, kMaxPage);
    const auto pageSize = fields.integer(key("pageSize"), 1, kMaxPageSize);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    const QString pin = request.user->pin;
    const qint64 total = context.store.integer(
        QStringLiteral("SELECT COUNT(*) FROM user_buy_borrows WHERE user_pin = ?"), {pin});
    // Newest means last inserted, not latest start_time. Loans that have ended are not filtered
    // out, so the client has to compare the end time with "currentTime".
    const auto rows = context.store.query(
        QStringLiteral("SELECT books.*, user_buy_borrows.start_time, user_buy_borrows.end_time"
                       " FROM user_buy_borrows JOIN books ON books.id = user_buy_borrows.book_id"
                       " WHERE user_buy_borrows.user_pin = ?"
                       " ORDER BY user_buy_borrows.rowid DESC LIMIT ? OFFSET ?"),
        {pin, *pageSize, (*page - 1) * *pageSize});
    if (!rows) {
        return serverError();
    }
    // Taken once, so that all records of a page carry the same moment, and in the format of the
    // stored times, so that they can be compared directly.
    const QString now = QDateTime::currentDateTime().toString(key(kDateFormat));
    QVariantList records;
    for (const QVariantMap& row : *rows) {
        const qint64 id = row.value(QStringLiteral("id")).toLongLong();
        // Both borrow flags are constant because every row here comes from the table of loans
        // between readers.
        records.append(QVariantMap{
            {key("ebookId"), id},
            {key("name"), row.value(QStringLiteral("title"))},
            {key("author"), row.value(QStringLiteral("author"))},
            {key("imageUrl"), coverOf(request, id)},
            {key("largeImageUrl"), coverOf(request, id)},
            {key("fileSize"), sizeOf(context, row)},
            {key("currentTime"), now},
            {key("isBuyBorrow"), true},
            {key("isAlreadyUserBuyBorrow"), true},
            {key("userBuyBorrowStartTime"), row.value(QStringLiteral("start_time"))},
            {key("userBuyBorrowEndTime"), row.value(QStringLiteral("end_time"))},
            {key("format"), formatMeaning(formatOf(context, id))},
        });
    }
    // Rounds up to whole pages: 41 loans at 20 a page give (41 + 19) / 20 = 3, and no loans give
    // 19 / 20 = 0.
    return ApiReply::ok(
        {{key("resultList"), records}, {key("totalPage"), (total + *pageSize - 1) / *pageSize}});
}

// Adds a new row on every call; the table has no unique key, so a repeated purchase is kept beside
// the first. Callers choose the order id.
bool addAnonymousPurchase(Store& store, const QString& device, qint64 bookId,
                          const QString& orderId) {
    return store
        .run(QStringLiteral("INSERT INTO anonymous_purchases (device_id, book_id, order_id)"
                            " VALUES (?, ?, ?)"),
             {device, bookId, orderId})
        .has_value();
}

// A loan from another reader that began a day ago and ends `hoursLeft` hours from now.
bool addBuyBorrow(Store& store, const QString& pin, qint64 bookId, double hoursLeft) {
    // One reading of the clock serves both times. The hours become whole seconds: 72 gives
    // 259,200, and -2 gives -7,200, a loan that ended two hours ago. Any row added here, ended or
    // not, also makes "buyBorrow" refuse that book to this reader as borrowed before.
    const QDateTime now = QDateTime::currentDateTime();
    return store
        .run(QStringLiteral("INSERT INTO user_buy_borrows (user_pin, book_id, start_time,"
                            " end_time) VALUES (?, ?, ?, ?)"),
             {pin, bookId, now.addDays(-1).toString(key(kDateFormat)),
              now.addSecs(qint64(hoursLeft * 3600)).toString(key(kDateFormat))})
        .has_value();
}

// POST /__test/bought/anonymous with "device_id" and "book_ids" (joined by ","): that device
// bought them without an account, in that order (order ids "A<device's count>").
ApiReply anonymousHook(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto device = fields.text(key("device_id"), kMaxDeviceId);
    const auto ids = fields.text(key("book_ids"), kMaxIdList);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    // The whole list is parsed before the first insert, so a malformed list records nothing.
    const auto bookIds = idList(*ids);
    if (!bookIds) {
        return ApiReply::parameterError();
    }
    // The count is read again for each book because the insert before it raised it. A device with
    // two purchases that gets "5,9" receives the order ids A3 and A4.
    for (const qint64 id : *bookIds) {
        const qint64 count = context.store.integer(
            QStringLiteral("SELECT COUNT(*) FROM anonymous_purchases WHERE device_id = ?"),
            {*device});
        if (!addAnonymousPurchase(context.store, *device, id,
                                  QStringLiteral("A%1").arg(count + 1))) {
            return serverError();
        }
    }
    return ApiReply::ok();
}

// DELETE /__test/bought/anonymous with "device_id": that device's purchases are forgotten.
ApiReply forgetAnonymousHook(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto device = fields.text(key("device_id"), kMaxDeviceId);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    // With the rows gone the device's count is 0 again, so the next purchase added by the hook is
    // numbered A1.
    return context.store
                   .run(QStringLiteral("DELETE FROM anonymous_purchases WHERE device_id = ?"),
                        {*device})
                   .has_value()
               ? ApiReply::ok()
               : serverError();
}

// POST /__test/borrow/user with "user_name", "book_id" and "hours_left" (may be negative): that
// reader borrowed the book from another reader.
ApiReply buyBorrowHook(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto user = fields.text(key("user_name"), kMaxText);
    const auto bookId = fields.integer(key("book_id"), 1, kMaxId);
    // Negative hours set up a loan that is already over, for example -1 for one that ended an hour
    // ago.
    const auto hours = fields.integer(key("hours_left"), -kMaxLoanHours, kMaxLoanHours);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    // The name is stored as the pin just as given, with no account lookup, so the loan shows up
    // only for a reader whose pin equals it.
    return addBuyBorrow(context.store, *user, *bookId, double(*hours)) ? ApiReply::ok()
                                                                       : serverError();
}

// Makes the login account first, because the store user is then found or added by the pin of that
// account. False when either part fails.
bool seedReader(Store& store, const char* name, const char* password) {
    const QString account = key(name);
    const auto made = LoginAccounts::add(store, account, key(password), QString());
    return made && Sessions::findOrAddUser(store, made->pin).has_value();
}

// The two readers and the device, over the first catalogue books.
bool seedLibraryLists(ServerContext& context) {
    Store& store = context.store;
    const auto rows = store.query(QStringLiteral("SELECT id FROM books ORDER BY id LIMIT 4"));
    // The rows below use ids[0] to ids[3], so the seed fails with fewer than four catalogue books;
    // the catalogue has to be filled before this runs. The size is tested before any account is
    // made.
    if (!rows || rows->size() < 4 || !seedReader(store, kBoughtReader, kBoughtReaderPassword) ||
        !seedReader(store, kGiftReader, kGiftReaderPassword)) {
        return false;
    }
    QList<qint64> ids;
    for (const QVariantMap& row : *rows) {
        ids.append(row.value(QStringLiteral("id")).toLongLong());
    }
    // seedReader reports only success, so the accounts are looked up again to get the pins that
    // the rows are stored under.
    const auto boughtPin = LoginAccounts::byName(store, key(kBoughtReader));
    const auto giftPin = LoginAccounts::byName(store, key(kGiftReader));
    if (!boughtPin || !giftPin) {
        return false;
    }
    const QString bought = boughtPin->pin;
    const QString gifted = giftPin->pin;
    bool done = true;
    // The flag bought = 1 is what the bought-book search selects on. After a failure, `done &&`
    // keeps the remaining inserts from running.
    for (const qint64 id : {ids[0], ids[1], ids[2]}) {
        done = done && store
                           .run(QStringLiteral("INSERT OR IGNORE INTO book_holdings (user_pin,"
                                               " book_id, bought, card_reader, card_added)"
                                               " VALUES (?, ?, 1, 0, 0)"),
                                {bought, id})
                           .has_value();
    }
    // The table is keyed by reader and book, so a gift already there is left as it is. It is
    // created by the bought-book search's registration, which this seed therefore depends on.
    const QString gift = QStringLiteral("INSERT OR IGNORE INTO gift_books (user_pin, book_id,"
                                        " sent_nick_name) VALUES (?, ?, ?)");
    // The chain stops at the first failure. The fourth book is a gift only, so a search for
    // boughtreader covers bought and given books side by side. The 72-hour loan is inserted last
    // and so leads the newest-first list, ahead of the 10-hour one. The order ids follow the
    // hook's numbering, so its next purchase for the demo device becomes A3.
    done = done && store.run(gift, {bought, ids[3], QString::fromUtf8("阿木")}).has_value() &&
           store.run(gift, {gifted, ids[0], QString::fromUtf8("书友小林")}).has_value() &&
           store.run(gift, {gifted, ids[1], QString::fromUtf8("老周")}).has_value() &&
           addBuyBorrow(store, bought, ids[3], 10) && addBuyBorrow(store, bought, ids[2], 72) &&
           addAnonymousPurchase(store, key(kDemoDevice), ids[0], QStringLiteral("A1")) &&
           addAnonymousPurchase(store, key(kDemoDevice), ids[2], QStringLiteral("A2"));
    return done;
}

} // namespace

void registerBoughtBooksApi(ApiRegistry& registry) {
    // No key on purpose of order: the list sorts by SQLite's implicit rowid, and the same book may
    // be stored more than once for a device. Declaring the table WITHOUT ROWID would break that
    // query.
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS anonymous_purchases ("
                                     " device_id TEXT NOT NULL, book_id INTEGER NOT NULL,"
                                     " order_id TEXT NOT NULL)"));
    // The borrowing API inserts into this table and counts its rows to find earlier loans, so it
    // relies on this registration. The loan list sorts by the implicit rowid here too.
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS user_buy_borrows ("
                                     " user_pin TEXT NOT NULL, book_id INTEGER NOT NULL,"
                                     " start_time TEXT NOT NULL, end_time TEXT NOT NULL)"));
    registry.addSeed(seedLibraryLists);
    registry.addRoute(QStringLiteral("GET"), QStringLiteral("/books/bought"), anonymousPurchases,
                      {.visitorByDevice = true});
    registry.addFunction({}, QStringLiteral("getEbookInfoByIds"), ebookInfoByIds);
    registry.addFunction({}, QStringLiteral("getBuyBorrowEbooks"), buyBorrowBooks);
    const QString post = QStringLiteral("POST");
    // Adding and forgetting purchases share one path and differ only by the HTTP method.
    registry.addTestHook(post, QStringLiteral("/bought/anonymous"), anonymousHook);
    registry.addTestHook(QStringLiteral("DELETE"), QStringLiteral("/bought/anonymous"),
                         forgetAnonymousHook);
    registry.addTestHook(post, QStringLiteral("/borrow/user"), buyBorrowHook);
}

} // namespace storeserver
