// The store's paged book lists: a module's or a banner's list ("getBookRelate"), a banner's
// recommendations ("smartCommendList"), the books to borrow ("borrowBookList") and the
// recommendations of the home page ("guessYouLike": for a signed-in reader the books not yet
// bought, else every book, best sellers first) and the printed books' rankings
// ("topPaperBookList"). Each answers "resultList" and "totalPage".

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/Store.h"
#include "tools/store-server/StoreBooks.h"

namespace storeserver {

namespace {

constexpr qint64 kMaxKind = 100;
constexpr int kMaxType = 32;
// The list of the books one may borrow from the store.
constexpr qint64 kBorrowList = 3900;

QString key(const char* name) {
    return QString::fromLatin1(name);
}

ApiReply serverError() {
    return ApiReply::failure(key(replycode::kServerError));
}

qint64 pageCount(qint64 total, qint64 pageSize) {
    return (total + pageSize - 1) / pageSize;
}

ApiReply listPage(const ApiRequest& request, Store& store, qint64 listId, qint64 page,
                  qint64 pageSize) {
    const auto items = StoreBooks::listItems(store, listId, (page - 1) * pageSize, pageSize);
    if (!items) {
        return serverError();
    }
    const qint64 total = StoreBooks::listSize(store, listId);
    return ApiReply::ok({{key("resultList"), StoreBooks::entries(request, store, *items)},
                         {key("totalPage"), pageCount(total, pageSize)},
                         {key("amount"), total}});
}

// "getBookRelate" ("fid", "ftype", "relationType", optional "type", "page", "pageSize") and
// "smartCommendList" (the same with "currentPage"): the list "fid" names.
Handler relatedBooks(const char* pageKey) {
    return [pageKey](const ApiRequest& request, ServerContext& context) {
        BodyFields fields(request.body);
        const auto listId = fields.integer(key("fid"), 1, StoreBooks::kMaxId);
        fields.integer(key("ftype"), 0, kMaxKind, false);
        fields.integer(key("relationType"), 0, kMaxKind, false);
        fields.text(key("type"), kMaxType, false);
        const auto page = fields.integer(key(pageKey), 1, StoreBooks::kMaxPage);
        const auto pageSize = fields.integer(key("pageSize"), 1, StoreBooks::kMaxPageSize);
        if (!fields.ok()) {
            return ApiReply::parameterError();
        }
        return listPage(request, context.store, *listId, *page, *pageSize);
    };
}

// "borrowBookList" ("platformId", "currentPage", "pageSize"): the books to borrow.
ApiReply borrowBooks(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.body);
    fields.integer(key("platformId"), 0, kMaxKind, false);
    const auto page = fields.integer(key("currentPage"), 1, StoreBooks::kMaxPage);
    const auto pageSize = fields.integer(key("pageSize"), 1, StoreBooks::kMaxPageSize);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    return listPage(request, context.store, kBorrowList, *page, *pageSize);
}

// "guessYouLike" ("pageSize", "currentPage"): best sellers first; a signed-in reader's bought
// books are left out.
ApiReply guessYouLike(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.body);
    const auto pageSize = fields.integer(key("pageSize"), 1, StoreBooks::kMaxPageSize);
    const auto page = fields.integer(key("currentPage"), 1, StoreBooks::kMaxPage);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    const QString pin = request.user ? request.user->pin : QString();
    const QString notBought = QStringLiteral(
        " WHERE books.origin != ? AND books.id NOT IN"
        " (SELECT book_id FROM book_orders WHERE user_pin = ?"
        " UNION SELECT book_id FROM book_holdings WHERE user_pin = ? AND bought = 1)");
    const QString printed = key(StoreBooks::kOriginPrinted);
    const qint64 total = context.store.integer(
        QStringLiteral("SELECT COUNT(*) FROM books") + notBought, {printed, pin, pin});
    const auto rows = context.store.query(
        QStringLiteral("SELECT books.* FROM books LEFT JOIN store_books"
                       " ON store_books.book_id = books.id") +
            notBought +
            QStringLiteral(" ORDER BY COALESCE(store_books.sales, 0) DESC, books.id"
                           " LIMIT ? OFFSET ?"),
        {printed, pin, pin, *pageSize, (*page - 1) * *pageSize});
    if (!rows) {
        return serverError();
    }
    QVariantList books;
    for (const QVariantMap& row : *rows) {
        books.append(StoreBooks::entry(request, context.store, row));
    }
    return ApiReply::ok(
        {{key("resultList"), books}, {key("totalPage"), pageCount(total, *pageSize)}});
}

// "topPaperBookList" ("boolNew" "true" or "false", as text or JSON, "currentPage",
// "pageSize"): the printed
// books' rankings, as printed editions: the newest books first, or the best sellers first.
ApiReply paperBookRanking(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.body);
    const auto page = fields.integer(key("currentPage"), 1, StoreBooks::kMaxPage);
    const auto pageSize = fields.integer(key("pageSize"), 1, StoreBooks::kMaxPageSize);
    const QVariant flag = request.body.value(key("boolNew"));
    const bool isText = flag.typeId() == QMetaType::QString;
    const QString latest = isText ? flag.toString() : QString();
    if (!fields.ok() || (flag.typeId() != QMetaType::Bool &&
                         !(isText && (latest == u"true" || latest == u"false")))) {
        return ApiReply::parameterError();
    }
    const QString order = (isText ? latest == u"true" : flag.toBool())
                              ? QStringLiteral("books.id DESC")
                              : QStringLiteral("COALESCE(store_books.sales, 0) DESC, books.id");
    const qint64 total =
        context.store.integer(QStringLiteral("SELECT COUNT(*) FROM paper_books"
                                             " JOIN books ON books.id = paper_books.ebook_id"),
                              {}, -1);
    const auto rows = context.store.query(
        QStringLiteral(
            "SELECT books.* FROM paper_books JOIN books ON books.id = paper_books.ebook_id"
            " LEFT JOIN store_books ON store_books.book_id = books.id ORDER BY ") +
            order + QStringLiteral(" LIMIT ? OFFSET ?"),
        {*pageSize, (*page - 1) * *pageSize});
    if (!rows || total < 0) {
        return serverError();
    }
    QVariantList books;
    for (const QVariantMap& row : *rows) {
        books.append(StoreBooks::entry(request, context.store, row, true));
    }
    return ApiReply::ok({{key("resultList"), books},
                         {key("totalPage"), pageCount(total, *pageSize)},
                         {key("amount"), total}});
}

} // namespace

void registerStoreListApi(ApiRegistry& registry) {
    registry.addFunction({}, QStringLiteral("getBookRelate"), relatedBooks("page"));
    registry.addFunction({}, QStringLiteral("smartCommendList"), relatedBooks("currentPage"));
    registry.addFunction({}, QStringLiteral("borrowBookList"), borrowBooks);
    registry.addFunction({}, QStringLiteral("guessYouLike"), guessYouLike);
    registry.addFunction({}, QStringLiteral("topPaperBookList"), paperBookRanking);
}

} // namespace storeserver
