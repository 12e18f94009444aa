// A book's own pages in the store: the book's detail with the caller's holding of it (orders,
// gifts, store loans, card) ("newBookDetail"), the books bought with it
// ("bookDetailRecommendListV2") and the reviews of an e-book or of its paper edition
// ("newBookReview"). Covers and trial files are served by book id. Test hooks add books
// without a file (e-books or printed books), paper editions, reviews, holdings,
// recommendations and a book's texts, terms, special price and withdrawal.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/CoverPainter.h"
#include "tools/store-server/Store.h"
#include "tools/store-server/StoreBooks.h"
#include "tools/store-server/StoreFrame.h"
#include "tools/store-server/StoreLenders.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringList>

namespace storeserver {

namespace {

constexpr int kMaxText = 200;
constexpr qint64 kMaxId = 9'000'000'000'000'000;
constexpr qint64 kMaxPageSize = 100;
constexpr qint64 kMaxPage = 100'000;
constexpr qint64 kMaxReviews = 500;
constexpr qint64 kRecommendLimit = 8;
constexpr double kFenPerYuan = 100.0;
constexpr char kCoverPath[] = "/catalogue/cover";
constexpr char kUnknownBookCode[] = "80";
constexpr char kUnknownBookMessage[] = "该图书不存在或者已下柜!";
constexpr char kOtherCategory[] = "其他";
constexpr char kOriginTest[] = "test";
constexpr char kTimeFormat[] = "yyyy-MM-dd HH:mm:ss";
constexpr char kReviewTimeFormat[] = "yyyy-MM-ddTHH:mm:ss";
// Seeded paper editions take this much above their e-book's id, printed books added by a
// test this much above their row's.
constexpr qint64 kSeedPaperOffset = 100000;
constexpr qint64 kPrintedOffset = 300000;
// An ISBN-13, with room for hyphens.
constexpr int kMaxIsbn = 20;
constexpr int kMaxDetailText = 4000;
constexpr qint64 kMaxBorrowDays = 365;
constexpr qint64 kSeedBorrowDays = 14;

QString key(const char* name) {
    return QString::fromLatin1(name);
}

ApiReply serverError() {
    return ApiReply::failure(key(replycode::kServerError));
}

// The caller's holding of a book: bought, reads by a card, added to the card.
QVariantMap holdingOf(Store& store, const ApiRequest& request, qint64 bookId) {
    if (!request.user) {
        return {};
    }
    const auto rows = store.query(QStringLiteral("SELECT * FROM book_holdings"
                                                 " WHERE user_pin = ? AND book_id = ?"),
                                  {request.user->pin, bookId});
    return rows && !rows->empty() ? rows->front() : QVariantMap();
}

// The book's own texts and terms beyond the catalogue row, or an empty map.
QVariantMap detailsOf(Store& store, qint64 bookId) {
    const auto rows =
        store.query(QStringLiteral("SELECT * FROM book_details WHERE book_id = ?"), {bookId});
    return rows && !rows->empty() ? rows->front() : QVariantMap();
}

// The caller's paid order holding the book, newest first: its id, or empty. A visitor's are
// those bought on the device.
QString paidOrderOf(Store& store, const ApiRequest& request, qint64 bookId) {
    if (!request.user) {
        const QString device = request.device.value(QStringLiteral("uuid")).toString();
        const auto rows =
            device.isEmpty()
                ? std::nullopt
                : store.query(QStringLiteral("SELECT order_id AS id FROM anonymous_purchases"
                                             " WHERE device_id = ? AND book_id = ?"
                                             " ORDER BY rowid DESC LIMIT 1"),
                              {device, bookId});
        return rows && !rows->empty() ? rows->front().value(QStringLiteral("id")).toString()
                                      : QString();
    }
    const auto rows = store.query(
        QStringLiteral("SELECT orders.id FROM orders JOIN order_lines"
                       " ON order_lines.order_id = orders.id"
                       " WHERE orders.user_pin = ? AND orders.status = 1 AND orders.order_mode != 6"
                       " AND order_lines.book_id = ? ORDER BY orders.paid_at DESC LIMIT 1"),
        {request.user->pin, bookId});
    return rows && !rows->empty() ? rows->front().value(QStringLiteral("id")).toString()
                                  : QString();
}

bool receivedAsGift(Store& store, const ApiRequest& request, qint64 bookId) {
    return request.user && store.integer(QStringLiteral("SELECT COUNT(*) FROM gift_books"
                                                        " WHERE user_pin = ? AND book_id = ?"),
                                         {request.user->pin, bookId}) > 0;
}

// The caller's store loan of the book, or an empty map.
QVariantMap loanOf(Store& store, const ApiRequest& request, qint64 bookId) {
    if (!request.user) {
        return {};
    }
    const auto rows = store.query(QStringLiteral("SELECT * FROM store_loans"
                                                 " WHERE user_pin = ? AND book_id = ?"),
                                  {request.user->pin, bookId});
    return rows && !rows->empty() ? rows->front() : QVariantMap();
}

// Whether the store has a trial file for the book: one made from its excerpt, or its EPUB.
bool hasTrial(Store& store, const QVariantMap& row, qint64 bookId) {
    return !row.value(QStringLiteral("epub_file")).toString().isEmpty() ||
           store.integer(QStringLiteral("SELECT COUNT(*) FROM store_books WHERE book_id = ?"
                                        " AND excerpt IS NOT NULL AND excerpt != ''"),
                         {bookId}) > 0;
}

QString textOf(const QVariantMap& row, const char* column) {
    return row.value(QString::fromLatin1(column)).toString();
}

// "newBookDetail" ("bookId", "type"): "detail" of the book with every key the client reads:
// the catalogue's texts and prices (the special price with "type" "specialPrice" while the
// book has one), the caller's orders, gifts, loans and card holding, the trial file; 80 for a
// book the catalogue does not have or that was withdrawn.
ApiReply bookDetail(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.body);
    const auto bookId = fields.integer(key("bookId"), 1, kMaxId);
    const auto type = fields.text(key("type"), kMaxText, false);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    Store& store = context.store;
    const auto row = StoreBooks::bookRow(store, *bookId);
    const QVariantMap details = detailsOf(store, *bookId);
    if (!row || details.value(QStringLiteral("withdrawn")).toLongLong() != 0) {
        return ApiReply::failure(key(kUnknownBookCode), QString::fromUtf8(kUnknownBookMessage));
    }
    const QVariantMap holding = holdingOf(store, request, *bookId);
    const QString order = paidOrderOf(store, request, *bookId);
    const bool gift = receivedAsGift(store, request, *bookId);
    const bool bought =
        holding.value(QStringLiteral("bought")).toLongLong() != 0 || !order.isEmpty() || gift;
    const bool cardReader = holding.value(QStringLiteral("card_reader")).toLongLong() != 0;
    const bool cardAdded = holding.value(QStringLiteral("card_added")).toLongLong() != 0;
    const QVariantMap loan = loanOf(store, request, *bookId);
    QVariantMap detail = StoreBooks::entry(request, store, *row);
    const bool printedOnly =
        !detail.value(key("isEBook")).toBool() ||
        row->value(QStringLiteral("origin")).toString() == key(StoreBooks::kOriginPrinted);
    const QString epub = row->value(QStringLiteral("epub_file")).toString();
    const qint64 bytes =
        epub.isEmpty() ? 0 : QFile(QDir(context.folders.epubs()).filePath(epub)).size();
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 borrowDays = details.value(QStringLiteral("borrow_days")).toLongLong();
    const bool trial = !printedOnly && hasTrial(store, *row, *bookId);
    detail.insert(
        {{key("bookId"), *bookId},
         {key("bookName"), row->value(QStringLiteral("title"))},
         {key("logo"), StoreBooks::coverAddress(request, *bookId)},
         {key("largeLogo"), StoreBooks::coverAddress(request, *bookId)},
         {key("size"), bytes / (1024.0 * 1024.0)},
         {key("star"), store.integer(QStringLiteral("SELECT CAST(ROUND(AVG(score)) AS INTEGER)"
                                                    " FROM book_reviews WHERE ebook_id = ?"),
                                     {*bookId})},
         {key("catalog"), textOf(details, "catalog")},
         {key("authorInfo"), textOf(details, "author_info")},
         {key("promotion"), textOf(details, "promotion")},
         {key("adWords"), textOf(details, "ad_words")},
         {key("publishTime"), textOf(details, "publish_time")},
         {key("edition"), textOf(details, "edition")},
         {key("isCanBuy"), !detail.value(key("isFree")).toBool()},
         {key("isAlreadyBuy"), bought},
         {key("isFluentRead"), !printedOnly},
         {key("isUserCanFluentRead"), cardReader},
         // The gateway's flag says the book may still be added to the reader's card.
         {key("isUserFluentReadAddToCard"), !cardAdded},
         {key("isTryRead"), trial},
         {key("tryDownLoadUrl"),
          trial ? request.origin() + QStringLiteral("/catalogue/trial?id=%1").arg(*bookId)
                : QString()},
         {key("isBorrow"), borrowDays > 0},
         {key("canBorrowDays"), borrowDays},
         {key("isBuyBorrow"), false},
         {key("canBuyBorrowDays"), 0},
         {key("isAlreadyBorrow"), !loan.isEmpty()},
         {key("isAlreadyUserBuyBorrow"), false},
         {key("currentTime"), now.toString(key(kTimeFormat))}});
    if (!printedOnly) {
        detail.insert(key("isbn"), StoreBooks::isbnFor(*bookId));
        detail.insert(StoreLenders::detailFields(store, *bookId,
                                                 request.user ? request.user->pin : QString()));
    }
    if (bought) {
        // Order ids are digits; a book granted without an order answers its own id.
        detail.insert(key("orderId"), order.isEmpty() ? *bookId : order.toLongLong());
        detail.insert(key("received"), gift && order.isEmpty());
    }
    if (!loan.isEmpty()) {
        detail.insert(key("userBorrowStartTime"),
                      now.addSecs(-loan.value(QStringLiteral("started_ago")).toLongLong())
                          .toString(key(kTimeFormat)));
        detail.insert(key("userBorrowEndTime"),
                      now.addSecs(loan.value(QStringLiteral("ends_in")).toLongLong())
                          .toString(key(kTimeFormat)));
    }
    const QString appleId = textOf(details, "apple_id");
    if (!appleId.isEmpty()) {
        detail.insert(key("appleId"), appleId);
        detail.insert(key("applePrice"),
                      details.value(QStringLiteral("apple_price")).toLongLong() / kFenPerYuan);
    }
    const QVariant special = details.value(QStringLiteral("special_price"));
    if (type == QLatin1String("specialPrice") && !special.isNull() && special.isValid()) {
        detail.insert(key("qvPrice"), special.toLongLong() / kFenPerYuan);
    }
    return ApiReply::ok({{key("detail"), detail}});
}

// GET /catalogue/trial?id=N: the book's trial file (its EPUB made from the excerpt).
ApiReply trialFile(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto bookId = fields.integer(key("id"), 1, kMaxId);
    if (!fields.ok() || !StoreBooks::ensureEpub(context, *bookId)) {
        return ApiReply::raw("not found", "text/plain; charset=utf-8", 404);
    }
    const auto row = StoreBooks::bookRow(context.store, *bookId);
    const QString epub = row ? textOf(*row, "epub_file") : QString();
    QFile file(QDir(context.folders.epubs()).filePath(epub));
    if (epub.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return ApiReply::raw("not found", "text/plain; charset=utf-8", 404);
    }
    return ApiReply::raw(file.readAll(), "application/epub+zip");
}

// "bookDetailRecommendListV2" ("bookId"): "recommend", the books set for it, else the other
// books of its category.
ApiReply recommendList(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.body);
    const auto bookId = fields.integer(key("bookId"), 1, kMaxId);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    auto rows = context.store.query(
        QStringLiteral("SELECT books.* FROM book_recommends JOIN books"
                       " ON books.id = book_recommends.recommended_id"
                       " WHERE book_recommends.book_id = ? ORDER BY book_recommends.position"),
        {*bookId});
    const bool anySet = context.store.integer(QStringLiteral("SELECT COUNT(*) FROM book_recommends"
                                                             " WHERE book_id = ?"),
                                              {*bookId}) > 0;
    if (rows && !anySet) {
        rows = context.store.query(
            QStringLiteral("SELECT * FROM books WHERE id != ? AND origin != ? AND category_id ="
                           " (SELECT category_id FROM books WHERE id = ?) ORDER BY id LIMIT ?"),
            {*bookId, key(StoreBooks::kOriginPrinted), *bookId, kRecommendLimit});
    }
    if (!rows) {
        return serverError();
    }
    QVariantList recommend;
    for (const QVariantMap& row : *rows) {
        const qint64 id = row.value(QStringLiteral("id")).toLongLong();
        recommend.append(QVariantMap{
            {key("ebookId"), id},
            {key("name"), row.value(QStringLiteral("title"))},
            {key("imageUrl"), StoreBooks::coverAddress(request, id)},
            {key("qvPrice"), row.value(QStringLiteral("price")).toLongLong() / kFenPerYuan},
            {key("author"), row.value(QStringLiteral("author"))}});
    }
    return ApiReply::ok({{key("recommend"), recommend}});
}

// "newBookReview" ("currentPage", "pageSize", and "eBookId" or "paperBookId"): "reviews" with
// "totalCount" and the page's "list", newest first. Without an id the list is empty.
ApiReply bookReviews(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.body);
    const auto page = fields.integer(key("currentPage"), 1, kMaxPage);
    const auto pageSize = fields.integer(key("pageSize"), 1, kMaxPageSize);
    const auto ebookId = fields.integer(key("eBookId"), 1, kMaxId, false);
    const auto paperBookId = fields.integer(key("paperBookId"), 1, kMaxId, false);
    if (!fields.ok() || (ebookId && paperBookId)) {
        return ApiReply::parameterError();
    }
    QVariantList list;
    qint64 total = 0;
    if (ebookId || paperBookId) {
        const QString column =
            ebookId ? QStringLiteral("ebook_id") : QStringLiteral("paper_book_id");
        const qint64 id = ebookId ? *ebookId : *paperBookId;
        total = context.store.integer(
            QStringLiteral("SELECT COUNT(*) FROM book_reviews WHERE %1 = ?").arg(column), {id});
        const auto rows = context.store.query(
            QStringLiteral("SELECT * FROM book_reviews WHERE %1 = ?"
                           " ORDER BY created_at DESC, id DESC LIMIT ? OFFSET ?")
                .arg(column),
            {id, *pageSize, (*page - 1) * *pageSize});
        if (!rows) {
            return serverError();
        }
        for (const QVariantMap& row : *rows) {
            list.append(QVariantMap{{key("id"), row.value(QStringLiteral("id")).toString()},
                                    {key("contents"), row.value(QStringLiteral("contents"))},
                                    {key("pin"), row.value(QStringLiteral("pin"))},
                                    {key("userHead"), row.value(QStringLiteral("user_head"))},
                                    {key("creationTime"), row.value(QStringLiteral("created_at"))},
                                    {key("referenceId"), QString::number(id)},
                                    {key("score"), row.value(QStringLiteral("score")).toDouble()},
                                    {key("nickname"), row.value(QStringLiteral("nickname"))},
                                    {key("userClient"), 1}});
        }
    }
    return ApiReply::ok(
        {{key("reviews"), QVariantMap{{key("totalCount"), total}, {key("list"), list}}}});
}

// GET /catalogue/cover?id=N with an optional "scale" (1 to 3; none: full size): the book's
// drawn cover, drawn on first use.
ApiReply cover(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto bookId = fields.integer(key("id"), 1, kMaxId);
    const auto scale = fields.integer(key("scale"), 1, 3, false);
    const QByteArray png =
        fields.ok() ? StoreBooks::cover(context, *bookId, int(scale.value_or(0))) : QByteArray();
    if (png.isEmpty()) {
        return ApiReply::raw("not found", "text/plain; charset=utf-8", 404);
    }
    return ApiReply::raw(png, "image/png");
}

bool addReviews(Store& store, const QString& column, qint64 id, qint64 count,
                const QString& nickname, const QDateTime& newest) {
    for (qint64 at = 0; at < count; ++at) {
        const QString name = QStringLiteral("%1%2").arg(nickname).arg(at + 1);
        if (!store.run(QStringLiteral("INSERT INTO book_reviews (%1, pin, nickname, user_head,"
                                      " score, contents, created_at)"
                                      " VALUES (?, ?, ?, '', ?, ?, ?)")
                           .arg(column),
                       {id, QStringLiteral("reviewer%1").arg(at + 1), name, double(at % 5 + 1),
                        QStringLiteral("<p>%1的书评 &amp; 感想</p>").arg(name),
                        newest.addSecs(-60 * at).toString(key(kReviewTimeFormat))})) {
            return false;
        }
    }
    return true;
}

// First start: the seeded books get a paper edition and a few reviews of both.
bool seedReviews(ServerContext& context) {
    const auto rows = context.store.query(QStringLiteral("SELECT id FROM books ORDER BY id"));
    if (!rows) {
        return false;
    }
    const QDateTime now = QDateTime::currentDateTime();
    for (const QVariantMap& row : *rows) {
        const qint64 id = row.value(QStringLiteral("id")).toLongLong();
        if (!context.store.run(QStringLiteral("INSERT OR IGNORE INTO paper_books"
                                              " (ebook_id, paper_book_id) VALUES (?, ?)"),
                               {id, id + kSeedPaperOffset}) ||
            !addReviews(context.store, QStringLiteral("ebook_id"), id, 2, QStringLiteral("读者"),
                        now) ||
            !addReviews(context.store, QStringLiteral("paper_book_id"), id + kSeedPaperOffset, 2,
                        QStringLiteral("纸书读者"), now)) {
            return false;
        }
    }
    return true;
}

// First start: the seeded books get a table of contents, a word on their author, a
// publication date and edition; the priced ones may be borrowed for 14 days.
bool seedDetails(ServerContext& context) {
    const auto rows =
        context.store.query(QStringLiteral("SELECT id, author, price FROM books ORDER BY id"));
    if (!rows) {
        return false;
    }
    for (const QVariantMap& row : *rows) {
        const qint64 id = row.value(QStringLiteral("id")).toLongLong();
        const bool priced = row.value(QStringLiteral("price")).toLongLong() > 0;
        if (!context.store.run(
                QStringLiteral("INSERT OR IGNORE INTO book_details (book_id, catalog, author_info,"
                               " publish_time, edition, borrow_days) VALUES (?, ?, ?, ?, ?, ?)"),
                {id, QStringLiteral("第一章\n第二章\n第三章"),
                 QStringLiteral("%1，作品多次再版。").arg(textOf(row, "author")),
                 QStringLiteral("2015-06-01"), QStringLiteral("1"),
                 priced ? kSeedBorrowDays : 0})) {
            return false;
        }
    }
    return true;
}

// POST /__test/catalogue/detail with "book_id" and any of "catalog", "author_info",
// "promotion", "ad_words", "publish_time", "edition" (texts, may be empty), "borrow_days",
// "special_price" (fen; -1 removes it), "apple_id", "apple_price" (fen) and "withdrawn" (0
// or 1): the book's detail beyond its catalogue row.
ApiReply setBookDetails(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto bookId = fields.integer(key("book_id"), 1, kMaxId);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    QList<std::pair<QString, QVariant>> changes;
    for (const char* column : {"catalog", "author_info", "promotion", "ad_words", "publish_time",
                               "edition", "apple_id"}) {
        if (const auto value = fields.textOrEmpty(key(column), kMaxDetailText, false)) {
            changes.append({key(column), *value});
        }
    }
    if (const auto days = fields.integer(key("borrow_days"), 0, kMaxBorrowDays, false)) {
        changes.append({key("borrow_days"), *days});
    }
    if (const auto special = fields.integer(key("special_price"), -1, 1'000'000, false)) {
        changes.append({key("special_price"), *special < 0 ? QVariant() : QVariant(*special)});
    }
    if (const auto apple = fields.integer(key("apple_price"), 0, 1'000'000, false)) {
        changes.append({key("apple_price"), *apple});
    }
    if (const auto withdrawn = fields.integer(key("withdrawn"), 0, 1, false)) {
        changes.append({key("withdrawn"), *withdrawn});
    }
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    if (!context.store.run(QStringLiteral("INSERT OR IGNORE INTO book_details (book_id)"
                                          " VALUES (?)"),
                           {*bookId})) {
        return serverError();
    }
    for (const auto& [column, value] : changes) {
        // The column names come from the fixed list above, never from the request.
        if (!context.store.run(
                QStringLiteral("UPDATE book_details SET %1 = ? WHERE book_id = ?").arg(column),
                {value, *bookId})) {
            return serverError();
        }
    }
    return ApiReply::ok();
}

// POST /__test/catalogue/books with "count" and an optional "module_id" or "list_id", and
// "category": that many generated books (titles, authors and publishers from word lists,
// covers drawn on first use) in the category (made when new; default "新书"), appended to
// the module's book list or to the list; answers "bookId" (the first new one) and "count".
ApiReply addGeneratedBooks(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto count = fields.integer(key("count"), 1, StoreBooks::kMaxGenerated);
    const auto moduleId = fields.integer(key("module_id"), 1, kMaxId, false);
    const auto listId = fields.integer(key("list_id"), 1, kMaxId, false);
    const auto category = fields.text(key("category"), kMaxText, false);
    if (!fields.ok() || (moduleId && listId)) {
        return ApiReply::parameterError();
    }
    const qint64 list = moduleId ? StoreFrame::listOfModule(*moduleId) : listId.value_or(0);
    if (moduleId && list == 0) {
        return ApiReply::parameterError();
    }
    const auto first =
        StoreBooks::addGenerated(context.store, *count, list, category.value_or(QString()));
    return first ? ApiReply::ok({{key("bookId"), *first}, {key("count"), *count}}) : serverError();
}

// A book of the catalogue: a row of "books" and its drawn cover; for a printed book without
// an e-book also its printed edition.
struct NewBook {
    QString title;
    QString author;
    QString category;
    qint64 price = 0; // fen
    QString summary;
    QString publisher;
    bool printed = false;
    QString isbn;           // printed: the edition's ISBN
    qint64 paperBookId = 0; // printed: 0 for the book's id and the printed offset
};

std::optional<qint64> addBook(ServerContext& context, const NewBook& book) {
    Store& store = context.store;
    store.run(QStringLiteral("INSERT OR IGNORE INTO categories (name) VALUES (?)"),
              {book.category});
    const auto id = store.run(
        QStringLiteral("INSERT INTO books (title, author, language, category_id, price,"
                       " original_price, summary, origin, publisher)"
                       " SELECT ?, ?, 'zh', id, ?, ?, ?, ?, ? FROM categories WHERE name = ?"),
        {book.title, book.author, book.price, book.price * 2, book.summary,
         book.printed ? key(StoreBooks::kOriginPrinted) : key(kOriginTest),
         book.publisher.isEmpty() ? QVariant() : book.publisher, book.category});
    if (!id) {
        return std::nullopt;
    }
    if (book.printed) {
        const qint64 paperId = book.paperBookId > 0 ? book.paperBookId : *id + kPrintedOffset;
        if (!store.run(QStringLiteral("INSERT INTO paper_books (ebook_id, paper_book_id, isbn,"
                                      " price, original_price) VALUES (?, ?, ?, ?, ?)"),
                       {*id, paperId,
                        book.isbn.isEmpty() ? StoreBooks::isbnFor(paperId) : book.isbn,
                        book.price > 0 ? QVariant(book.price) : QVariant(),
                        book.price > 0 ? QVariant(book.price * 2) : QVariant()})) {
            store.run(QStringLiteral("DELETE FROM books WHERE id = ?"), {*id});
            return std::nullopt;
        }
    }
    const QString coverName = QStringLiteral("%1.png").arg(*id);
    QFile coverFile(QDir(context.folders.covers()).filePath(coverName));
    if (coverFile.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
        coverFile.write(CoverPainter::draw(book.title, book.author, {})) > 0) {
        store.run(QStringLiteral("UPDATE books SET cover_file = ? WHERE id = ?"), {coverName, *id});
    }
    return id;
}

// POST /__test/catalogue/books with "title", "author", optional "category", "price" (fen),
// "summary" and "publisher": an e-book without a file; with "printed" 1 (and an optional
// "isbn" and "paper_book_id") a printed book without an e-book. Answers "bookId" and, for a
// printed book, "paperBookId" and "isbn". With "count": generated books (above).
ApiReply addCatalogueBook(const ApiRequest& request, ServerContext& context) {
    if (request.fields.contains(key("count"))) {
        return addGeneratedBooks(request, context);
    }
    BodyFields fields(request.fields);
    NewBook book;
    const auto title = fields.text(key("title"), kMaxText);
    const auto author = fields.text(key("author"), kMaxText);
    const auto category = fields.text(key("category"), kMaxText, false);
    const auto price = fields.integer(key("price"), 0, 1'000'000, false);
    const auto summary = fields.text(key("summary"), kMaxText, false);
    const auto publisher = fields.text(key("publisher"), kMaxText, false);
    const auto printed = fields.integer(key("printed"), 0, 1, false);
    const auto isbn = fields.text(key("isbn"), kMaxIsbn, false);
    const auto paperId = fields.integer(key("paper_book_id"), 1, kMaxId, false);
    if (!fields.ok() || (printed.value_or(0) == 0 && (isbn || paperId))) {
        return ApiReply::parameterError();
    }
    book.title = *title;
    book.author = *author;
    book.category = category.value_or(QString::fromUtf8(kOtherCategory));
    book.price = price.value_or(0);
    book.summary = summary.value_or(QString());
    book.publisher = publisher.value_or(QString());
    book.printed = printed.value_or(0) == 1;
    book.isbn = isbn.value_or(QString());
    book.paperBookId = paperId.value_or(0);
    const auto id = addBook(context, book);
    if (!id) {
        return serverError();
    }
    if (!book.printed) {
        return ApiReply::ok({{key("bookId"), *id}});
    }
    const auto edition = context.store.query(
        QStringLiteral("SELECT paper_book_id, isbn FROM paper_books WHERE ebook_id = ?"), {*id});
    if (!edition || edition->empty()) {
        return serverError();
    }
    return ApiReply::ok(
        {{key("bookId"), *id},
         {key("paperBookId"), edition->front().value(QStringLiteral("paper_book_id"))},
         {key("isbn"), edition->front().value(QStringLiteral("isbn"))}});
}

// POST /__test/catalogue/paper-book with "book_id", "paper_book_id" (0 removes it).
ApiReply setPaperBook(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto bookId = fields.integer(key("book_id"), 1, kMaxId);
    const auto paperId = fields.integer(key("paper_book_id"), 0, kMaxId);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    const bool done =
        *paperId == 0
            ? context.store
                  .run(QStringLiteral("DELETE FROM paper_books WHERE ebook_id = ?"), {*bookId})
                  .has_value()
            : context.store
                  .run(QStringLiteral("INSERT OR REPLACE INTO paper_books (ebook_id,"
                                      " paper_book_id, isbn) VALUES (?, ?, ?)"),
                       {*bookId, *paperId, StoreBooks::isbnFor(*paperId)})
                  .has_value();
    return done ? ApiReply::ok() : serverError();
}

// POST /__test/catalogue/reviews with "book_id" or "paper_book_id", "count" and an optional
// "nickname" (each reviewer gets it with a number): adds that many reviews, a minute apart.
ApiReply addCatalogueReviews(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto bookId = fields.integer(key("book_id"), 1, kMaxId, false);
    const auto paperId = fields.integer(key("paper_book_id"), 1, kMaxId, false);
    const auto count = fields.integer(key("count"), 0, kMaxReviews);
    const auto nickname = fields.text(key("nickname"), kMaxText, false);
    if (!fields.ok() || bookId.has_value() == paperId.has_value()) {
        return ApiReply::parameterError();
    }
    const bool done = addReviews(
        context.store, bookId ? QStringLiteral("ebook_id") : QStringLiteral("paper_book_id"),
        bookId ? *bookId : *paperId, *count, nickname.value_or(QStringLiteral("书友")),
        QDateTime::currentDateTime());
    return done ? ApiReply::ok() : serverError();
}

// POST /__test/catalogue/holding with "user_name", "book_id", and "bought", "card_reader",
// "card_added" (0 or 1, default 0): how that user holds the book.
ApiReply setHolding(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto user = fields.text(key("user_name"), kMaxText);
    const auto bookId = fields.integer(key("book_id"), 1, kMaxId);
    const auto bought = fields.integer(key("bought"), 0, 1, false);
    const auto cardReader = fields.integer(key("card_reader"), 0, 1, false);
    const auto cardAdded = fields.integer(key("card_added"), 0, 1, false);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    const bool done = context.store
                          .run(QStringLiteral("INSERT OR REPLACE INTO book_holdings (user_pin,"
                                              " book_id, bought, card_reader, card_added)"
                                              " VALUES (?, ?, ?, ?, ?)"),
                               {*user, *bookId, bought.value_or(0), cardReader.value_or(0),
                                cardAdded.value_or(0)})
                          .has_value();
    return done ? ApiReply::ok() : serverError();
}

// POST /__test/catalogue/recommends with "book_id" and "ids" (book ids joined by ",", may be
// empty): the books recommended with it, in that order.
ApiReply setRecommends(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto bookId = fields.integer(key("book_id"), 1, kMaxId);
    const auto ids = fields.text(key("ids"), kMaxText, false);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    QList<qint64> recommended;
    for (const QString& part :
         ids.value_or(QString()).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool valid = false;
        const qint64 id = part.trimmed().toLongLong(&valid);
        if (!valid || id <= 0) {
            return ApiReply::parameterError();
        }
        recommended.append(id);
    }
    if (!context.store.run(QStringLiteral("DELETE FROM book_recommends WHERE book_id = ?"),
                           {*bookId})) {
        return serverError();
    }
    for (int at = 0; at < recommended.size(); ++at) {
        if (!context.store.run(QStringLiteral("INSERT INTO book_recommends (book_id,"
                                              " recommended_id, position) VALUES (?, ?, ?)"),
                               {*bookId, recommended[at], at})) {
            return serverError();
        }
    }
    return ApiReply::ok();
}

} // namespace

void registerBookDetailApi(ApiRegistry& registry) {
    // A printed edition's ISBN and prices (fen) may be left empty: the store answers ones
    // made from its e-book's.
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS paper_books ("
                                     " ebook_id INTEGER PRIMARY KEY,"
                                     " paper_book_id INTEGER NOT NULL, isbn TEXT,"
                                     " price INTEGER, original_price INTEGER)"));
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS book_reviews ("
                                     " id INTEGER PRIMARY KEY, ebook_id INTEGER,"
                                     " paper_book_id INTEGER, pin TEXT NOT NULL,"
                                     " nickname TEXT NOT NULL, user_head TEXT NOT NULL,"
                                     " score REAL NOT NULL, contents TEXT NOT NULL,"
                                     " created_at TEXT NOT NULL)"));
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS book_holdings ("
                                     " user_pin TEXT NOT NULL, book_id INTEGER NOT NULL,"
                                     " bought INTEGER NOT NULL, card_reader INTEGER NOT NULL,"
                                     " card_added INTEGER NOT NULL,"
                                     " PRIMARY KEY (user_pin, book_id))"));
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS book_recommends ("
                                     " book_id INTEGER NOT NULL, recommended_id INTEGER NOT NULL,"
                                     " position INTEGER NOT NULL)"));
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS book_details ("
                                     " book_id INTEGER PRIMARY KEY,"
                                     " catalog TEXT NOT NULL DEFAULT '',"
                                     " author_info TEXT NOT NULL DEFAULT '',"
                                     " promotion TEXT NOT NULL DEFAULT '',"
                                     " ad_words TEXT NOT NULL DEFAULT '',"
                                     " publish_time TEXT NOT NULL DEFAULT '',"
                                     " edition TEXT NOT NULL DEFAULT '',"
                                     " borrow_days INTEGER NOT NULL DEFAULT 0,"
                                     " special_price INTEGER, apple_id TEXT NOT NULL DEFAULT '',"
                                     " apple_price INTEGER NOT NULL DEFAULT 0,"
                                     " withdrawn INTEGER NOT NULL DEFAULT 0)"));
    registry.addSeed(seedReviews);
    registry.addSeed(seedDetails);
    registry.addFunction({}, QStringLiteral("newBookDetail"), bookDetail);
    registry.addFunction({}, QStringLiteral("bookDetailRecommendListV2"), recommendList);
    registry.addFunction({}, QStringLiteral("newBookReview"), bookReviews);
    registry.addPage(QStringLiteral("GET"), key(kCoverPath), cover);
    registry.addPage(QStringLiteral("GET"), QStringLiteral("/catalogue/trial"), trialFile);
    const QString post = QStringLiteral("POST");
    registry.addTestHook(post, QStringLiteral("/catalogue/books"), addCatalogueBook);
    registry.addTestHook(post, QStringLiteral("/catalogue/paper-book"), setPaperBook);
    registry.addTestHook(post, QStringLiteral("/catalogue/reviews"), addCatalogueReviews);
    registry.addTestHook(post, QStringLiteral("/catalogue/holding"), setHolding);
    registry.addTestHook(post, QStringLiteral("/catalogue/recommends"), setRecommends);
    registry.addTestHook(post, QStringLiteral("/catalogue/detail"), setBookDetails);
}

} // namespace storeserver
