// The store's categories: a two-level tree of top categories over the catalogue's categories
// ("CategoryList"), a drawn picture per sub-category ("categoryImageList") and the books of a
// sub-category a page at a time ("categoryBookListV2"). A sub-category's id is its category's
// id in "categories", the id the store's category tags carry. Test hooks set any reply.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/Store.h"
#include "tools/store-server/StoreBooks.h"
#include "tools/store-server/StoreFrame.h"
#include "tools/store-server/StoreReplies.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>

#include <utility>
#include <vector>

namespace storeserver {

namespace {

// The row in server_state that marks the tree as seeded. Under another name the next start would
// seed again and write over the seeded tops and sub-categories.
constexpr char kTreeSeeded[] = "category_tree";
constexpr char kPictureKind[] = "category";
constexpr int kPictureScale = 2;
constexpr int kMaxFunction = 32;
// Only an upper bound for "sortType". Of the accepted values just kAscending has a meaning of its
// own; the rest sort by price downwards.
constexpr qint64 kMaxKind = 100;
// The two platforms the tree is asked for: a phone and a tablet.
constexpr qint64 kPhonePlatform = 2;
// Also the upper end of the accepted platform range, both in the requests and in the test hooks,
// which works because the two values are adjacent.
constexpr qint64 kTabletPlatform = 3;
constexpr qint64 kTopType = 1;
constexpr qint64 kChildType = 2;
// Sort keys of the book lists: 1 and 3 best sellers first (the first page is asked with 1,
// the next ones with 3), 2 newest first, 4 by price (sort type 1 cheapest first).
constexpr qint64 kNewestFirst = 2;
// Also the highest "sortKey" categoryBooks accepts, so a new key above 4 needs that range widened
// as well as a case in orderFor.
constexpr qint64 kByPrice = 4;
constexpr qint64 kAscending = 1;
constexpr char kListFunction[] = "CategoryList";
constexpr char kImagesFunction[] = "categoryImageList";
constexpr char kBooksFunction[] = "categoryBookListV2";

// For ASCII names only. The Chinese names in the tree go through QString::fromUtf8, as Latin-1
// would turn each of their bytes into a separate character.
QString key(const char* name) {
    return QString::fromLatin1(name);
}

ApiReply serverError() {
    return ApiReply::failure(key(replycode::kServerError));
}

// The kind under which a test's reply for a function is kept.
QString replyKind(const QString& function) {
    // "CategoryList" becomes "category:CategoryList". The handlers and the test hooks both build
    // the kind here, so a reply that was set is found again under the same text.
    return QStringLiteral("category:") + function;
}

// The category is given by name because its id is known only in the database; seedCategories looks
// it up there.
struct SeedChild {
    const char* category;
    const char* urlName;
    bool picture;
};

// The id is fixed here rather than assigned by the database, so a top has the same "catId" in
// every newly seeded store.
struct SeedTop {
    qint64 id;
    const char* name;
    const char* shortName; // nullptr: none
    const char* urlName;
    // Their order here becomes the position column, and so the order in which the app gets them.
    std::vector<SeedChild> children;
};

// The seeded tree: tops with and without a short name, a sub-category without a picture,
// and a top without sub-categories (the app leaves it out).
const std::vector<SeedTop>& seedTree() {
    // Built once, at the first call. The entries hold plain pointers to string literals, which
    // live as long as the program.
    static const std::vector<SeedTop> tree = {
        {901,
         "古典文学",
         "古典",
         "gudian",
         {{"古典小说", "gudianxiaoshuo", true},
          {"诗词曲赋", "shiciqufu", true},
          {"戏曲", "xiqu", false},
          {"古文", "guwen", true}}},
        {902,
         "国学与历史",
         "国学",
         "guoxue",
         {{"诸子百家", "zhuzibaijia", true},
          {"国学经典", "guoxuejingdian", true},
          {"史传", "shizhuan", true},
          {"蒙学", "mengxue", true}}},
        {903,
         "现当代与外国文学",
         nullptr,
         "xiandai",
         {{"现代文学", "xiandaiwenxue", true}, {"外国文学", "waiguowenxue", true}}},
        {904, "新书上架", "新书", "xinshu", {{StoreBooks::kGeneratedCategory, "xinshu", true}}},
        {905, "有声读物", "有声", "yousheng", {}},
    };
    return tree;
}

// Runs at every start but fills the tables once: the mark in server_state ends later runs early,
// so changes made to the tree since then are kept.
bool seedCategories(ServerContext& context) {
    Store& store = context.store;
    if (store.integer(QStringLiteral("SELECT COUNT(*) FROM server_state WHERE name = ?"),
                      {key(kTreeSeeded)}) > 0) {
        return true;
    }
    // The tree and its mark are written in one transaction, so a failure halfway leaves neither
    // and the next start tries again from the beginning.
    if (!store.exec(QStringLiteral("BEGIN"))) {
        return false;
    }
    // Carries the first failure through the loops: once it is false, "done &&" keeps every later
    // statement from running, though the loops go on to their end.
    bool done = true;
    // Tops are numbered from 0 in the order of seedTree, so 901 gets position 0 and 902 gets 1.
    // Sub-categories start again from 0 under each top.
    qint64 topPosition = 0;
    for (const SeedTop& top : seedTree()) {
        done = done &&
               store
                   .run(QStringLiteral("INSERT OR REPLACE INTO category_tops (id, name,"
                                       " short_name, position, url_name)"
                                       " VALUES (?, ?, ?, ?, ?)"),
                        {top.id, QString::fromUtf8(top.name),
                         top.shortName ? QVariant(QString::fromUtf8(top.shortName)) : QVariant(),
                         topPosition++, key(top.urlName)})
                   .has_value();
        qint64 position = 0;
        for (const SeedChild& child : top.children) {
            const QString name = QString::fromUtf8(child.category);
            // The category may already exist, for instance because a seeded book uses it; then it
            // keeps its id and its books. It has to be there before the next statement, whose
            // SELECT would otherwise find no id and insert nothing, without an error.
            done = done &&
                   store.run(QStringLiteral("INSERT OR IGNORE INTO categories (name) VALUES (?)"),
                             {name}) &&
                   store
                       .run(QStringLiteral("INSERT OR REPLACE INTO category_children"
                                           " (category_id, top_id, position, url_name, picture)"
                                           " SELECT id, ?, ?, ?, ? FROM categories WHERE name = ?"),
                            {top.id, position++, key(child.urlName), child.picture ? 1 : 0, name})
                       .has_value();
        }
    }
    // The mark goes in before COMMIT, so it can't be stored without the tree it stands for.
    done = done &&
           store.run(QStringLiteral("INSERT INTO server_state (name, value) VALUES (?, '1')"),
                     {key(kTreeSeeded)}) &&
           store.exec(QStringLiteral("COMMIT"));
    if (!done) {
        // Needed after a failed COMMIT too, which can leave the transaction open for whatever uses
        // the store next.
        store.exec(QStringLiteral("ROLLBACK"));
    }
    return done;
}

// The e-books of each category, by category id.
std::optional<QHash<qint64, qint64>> bookCounts(Store& store) {
    // Printed books are left out, as in categoryBooks, so an amount in the tree agrees with
    // "totalCount" there. A category without e-books gives no row and so has no entry in the hash.
    const auto rows = store.query(QStringLiteral("SELECT category_id, COUNT(*) AS amount FROM books"
                                                 " WHERE origin != ? GROUP BY category_id"),
                                  {key(StoreBooks::kOriginPrinted)});
    if (!rows) {
        return std::nullopt;
    }
    QHash<qint64, qint64> counts;
    for (const QVariantMap& row : *rows) {
        counts.insert(row.value(QStringLiteral("category_id")).toLongLong(),
                      row.value(QStringLiteral("amount")).toLongLong());
    }
    return counts;
}

// "CategoryList" ("clientPlatform" 2 or 3): "catList", the tops in order, each "catName",
// "shortName" (when it has one), "childList", "amount", "catId", "catType" 1, "isLeaf" 0;
// a sub-category "catName", "amount" (its e-books), "catId", "isLeaf" 1, "catType" 2,
// "url_name".
ApiReply categoryList(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.body);
    const auto platform = fields.integer(key("clientPlatform"), kPhonePlatform, kTabletPlatform);
    // Has to come before *platform is used, which holds a value only when the field was accepted.
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    // Looked up after the check of the fields, so a malformed request gets a parameter error even
    // while a test reply is set, and before the queries, which a set reply makes needless.
    if (auto replaced = StoreReplies::replaced(request, context.store,
                                               replyKind(key(kListFunction)), *platform)) {
        return *replaced;
    }
    const auto tops =
        context.store.query(QStringLiteral("SELECT * FROM category_tops ORDER BY position, id"));
    // All sub-categories are read in one query and matched to their tops in the loop below,
    // instead of one query for each top. The sort by position keeps them in order within a top.
    const auto children = context.store.query(
        QStringLiteral("SELECT category_children.*, categories.name FROM category_children"
                       " JOIN categories ON categories.id = category_children.category_id"
                       " ORDER BY category_children.top_id, category_children.position"));
    const auto counts = bookCounts(context.store);
    if (!tops || !children || !counts) {
        return serverError();
    }
    QVariantList catList;
    for (const QVariantMap& top : *tops) {
        const qint64 topId = top.value(QStringLiteral("id")).toLongLong();
        QVariantList childList;
        qint64 amount = 0;
        for (const QVariantMap& child : *children) {
            if (child.value(QStringLiteral("top_id")).toLongLong() != topId) {
                continue;
            }
            const qint64 id = child.value(QStringLiteral("category_id")).toLongLong();
            // QHash::value answers 0 for an id it doesn't hold, which is the right amount for a
            // category without e-books.
            const qint64 books = counts->value(id);
            // A top has no books of its own: with sub-categories of 3, 0 and 2 e-books its amount
            // is 5, and without any sub-category it is 0.
            amount += books;
            childList.append(
                QVariantMap{{key("catName"), child.value(QStringLiteral("name"))},
                            {key("amount"), books},
                            {key("catId"), id},
                            {key("isLeaf"), 1},
                            {key("catType"), kChildType},
                            {key("url_name"), child.value(QStringLiteral("url_name"))}});
        }
        QVariantMap entry{{key("catName"), top.value(QStringLiteral("name"))},
                          {key("childList"), childList},
                          {key("amount"), amount},
                          {key("catId"), topId},
                          {key("catType"), kTopType},
                          {key("isLeaf"), 0}};
        // A top with NULL here, such as 903 in the seeded tree, is sent without the "shortName"
        // key rather than with a null value.
        if (!top.value(QStringLiteral("short_name")).isNull()) {
            entry.insert(key("shortName"), top.value(QStringLiteral("short_name")));
        }
        catList.append(entry);
    }
    return ApiReply::ok({{key("catList"), catList}});
}

// "categoryImageList" (no parameters): "catList" [{"catId", "image"}], a drawn picture of each
// sub-category that has one.
ApiReply categoryImages(const ApiRequest& request, ServerContext& context) {
    // This function has no parameter to tell replies apart, so its reply is kept under id 0, the
    // same id replyTarget gives for it.
    if (auto replaced =
            StoreReplies::replaced(request, context.store, replyKind(key(kImagesFunction)), 0)) {
        return *replaced;
    }
    const auto rows = context.store.query(
        QStringLiteral("SELECT category_children.category_id, categories.name"
                       " FROM category_children JOIN categories"
                       " ON categories.id = category_children.category_id"
                       " WHERE category_children.picture = 1"
                       " ORDER BY category_children.top_id, category_children.position"));
    if (!rows) {
        return serverError();
    }
    QVariantList catList;
    for (const QVariantMap& row : *rows) {
        // The reply carries an address for each picture, not the picture itself. It is built on
        // the origin of this request and from the category's name.
        catList.append(QVariantMap{
            {key("catId"), row.value(QStringLiteral("category_id"))},
            {key("image"), StoreFrame::pictureAddress(request.origin(), key(kPictureKind),
                                                      row.value(QStringLiteral("name")).toString(),
                                                      kPictureScale)}});
    }
    return ApiReply::ok({{key("catList"), catList}});
}

// The result is joined into the SQL text, so it must stay a choice among fixed strings; the
// request's values only select one. Sorting by price or sales ends with books.id, so books that
// tie keep one order and don't move between pages.
QString orderFor(qint64 sortKey, qint64 sortType) {
    // Ids stand in for age here: the row with the highest id counts as the newest, and "sortType"
    // has no effect.
    if (sortKey == kNewestFirst) {
        return QStringLiteral("books.id DESC");
    }
    if (sortKey == kByPrice) {
        // Only 1 gives cheapest first. A missing "sortType" arrives as 0 and so sorts by price
        // downwards.
        return sortType == kAscending ? QStringLiteral("books.price, books.id")
                                      : QStringLiteral("books.price DESC, books.id");
    }
    // Reached for keys 1 and 3. A book without a row in store_books has NULL sales, which COALESCE
    // counts as 0, placing it among the books that never sold.
    return QStringLiteral("COALESCE(store_books.sales, 0) DESC, books.id");
}

// "categoryBookListV2" ("catId", "currentPage", "pageSize", "sortKey", optional "sortType",
// "clientPlatform", "rootId"): the category's e-books, "resultList", "totalPage" (0 for a
// category without books) and "totalCount". The time of its two queries goes out in a
// "Server-Timing" header and in the request log ("queryMs"), as the search's does.
ApiReply categoryBooks(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.body);
    const auto catId = fields.integer(key("catId"), 1, StoreBooks::kMaxId);
    const auto page = fields.integer(key("currentPage"), 1, StoreBooks::kMaxPage);
    const auto pageSize = fields.integer(key("pageSize"), 1, StoreBooks::kMaxPageSize);
    const auto sortKey = fields.integer(key("sortKey"), 1, kByPrice);
    const auto sortType = fields.integer(key("sortType"), 0, kMaxKind, false);
    // The results of these two calls are dropped because nothing below depends on them. They are
    // read so that a bad value still makes fields.ok() false.
    fields.integer(key("clientPlatform"), kPhonePlatform, kTabletPlatform, false);
    fields.integer(key("rootId"), 0, StoreBooks::kMaxId, false);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    if (auto replaced = StoreReplies::replaced(request, context.store,
                                               replyKind(key(kBooksFunction)), *catId)) {
        return *replaced;
    }
    // Measures the two queries only; the check of the fields before them and the building of the
    // book entries after them are not included.
    QElapsedTimer timer;
    timer.start();
    // The default of -1 tells a failed query from a category that has 0 books. The conditions must
    // stay the same as in the next query, or the page count won't fit the pages.
    const qint64 total = context.store.integer(
        QStringLiteral("SELECT COUNT(*) FROM books WHERE category_id = ? AND origin != ?"),
        {*catId, key(StoreBooks::kOriginPrinted)}, -1);
    // The LEFT JOIN keeps books without a store_books row. Page 3 with a page size of 20 skips (3
    // - 1) * 20 = 40 rows and gives books 41 to 60; a page past the end gives an empty list, not
    // an error.
    const auto rows = context.store.query(
        QStringLiteral("SELECT books.* FROM books LEFT JOIN store_books"
                       " ON store_books.book_id = books.id"
                       " WHERE books.category_id = ? AND books.origin != ? ORDER BY ") +
            orderFor(*sortKey, sortType.value_or(0)) + QStringLiteral(" LIMIT ? OFFSET ?"),
        {*catId, key(StoreBooks::kOriginPrinted), *pageSize, (*page - 1) * *pageSize});
    // Nanoseconds to milliseconds, the unit "dur" has in a Server-Timing header.
    const double queryMs = double(timer.nsecsElapsed()) / 1e6;
    if (!rows || total < 0) {
        return serverError();
    }
    QVariantList books;
    for (const QVariantMap& row : *rows) {
        books.append(StoreBooks::entry(request, context.store, row));
    }
    // The division rounds up: with a page size of 20, 40 books give 59 / 20 = 2 pages, 41 give 60
    // / 20 = 3, and 0 give 19 / 20 = 0.
    ApiReply reply = ApiReply::ok({{key("resultList"), books},
                                   {key("totalPage"), (total + *pageSize - 1) / *pageSize},
                                   {key("totalCount"), total}});
    // Always three decimals, so 1.5 ms goes out as "category;dur=1.500".
    reply.headers.append(
        {"Server-Timing", QByteArray("category;dur=") + QByteArray::number(queryMs, 'f', 3)});
    reply.logDetails.insert(key("queryMs"), queryMs);
    return reply;
}

// The function a hook names and the id its reply is kept under: the platform (2, 3) for
// "CategoryList", none for "categoryImageList", the category for "categoryBookListV2".
std::optional<std::pair<QString, qint64>> replyTarget(const ApiRequest& request,
                                                      BodyFields& fields) {
    const auto function = fields.text(key("function"), kMaxFunction);
    if (!function) {
        return std::nullopt;
    }
    // Each case accepts the same range of ids as the request it stands for, so a reply can't be
    // stored under an id that a valid request would never look up.
    if (*function == key(kListFunction)) {
        const auto platform = fields.integer(key("id"), kPhonePlatform, kTabletPlatform);
        return platform ? std::optional(std::pair(*function, *platform)) : std::nullopt;
    }
    if (*function == key(kImagesFunction)) {
        // An "id" sent along with this function is refused rather than ignored. The map is asked
        // directly because the test is for the field's presence, not its value.
        return request.fields.contains(key("id")) ? std::nullopt
                                                  : std::optional(std::pair(*function, qint64(0)));
    }
    if (*function == key(kBooksFunction)) {
        const auto catId = fields.integer(key("id"), 1, StoreBooks::kMaxId);
        return catId ? std::optional(std::pair(*function, *catId)) : std::nullopt;
    }
    // An unknown function name ends here although the field itself was well formed, so the callers
    // must test the target as well as fields.ok().
    return std::nullopt;
}

// POST /__test/store/category with "function" ("CategoryList", "categoryImageList",
// "categoryBookListV2"), "id" (the platform, none, the category) and "reply" (a JSON object,
// as /__test/store/module takes it): what that request answers from now on; DELETE with
// "function" and "id": the store's own answer again.
ApiReply setCategoryReply(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto target = replyTarget(request, fields);
    const auto reply = fields.text(key("reply"), StoreReplies::kMaxReply);
    // The order matters: *reply is read only after fields.ok() has shown that the required field
    // was there.
    if (!fields.ok() || !target || !StoreReplies::isObject(*reply)) {
        return ApiReply::parameterError();
    }
    // Kind and id together are the key the handlers pass to StoreReplies::replaced, so a reply set
    // for category 5 changes the book list of that category and no other.
    return StoreReplies::set(context.store, replyKind(target->first), target->second, *reply)
               ? ApiReply::ok()
               : serverError();
}

// Finds its target through the same replyTarget as setCategoryReply, so what was set with a
// "function" and "id" is cleared with the same two fields.
ApiReply clearCategoryReply(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto target = replyTarget(request, fields);
    if (!fields.ok() || !target) {
        return ApiReply::parameterError();
    }
    return StoreReplies::clear(context.store, replyKind(target->first), target->second)
               ? ApiReply::ok()
               : serverError();
}

} // namespace

void registerCategoryApi(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS category_tops ("
                                     " id INTEGER PRIMARY KEY, name TEXT NOT NULL,"
                                     " short_name TEXT, position INTEGER NOT NULL,"
                                     " url_name TEXT NOT NULL)"));
    // With category_id as the primary key a category belongs to at most one top; seeding it under
    // a second one would replace the first row. The "catId" of a sub-category can therefore be the
    // category's own id.
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS category_children ("
                                     " category_id INTEGER PRIMARY KEY REFERENCES categories(id),"
                                     " top_id INTEGER NOT NULL, position INTEGER NOT NULL,"
                                     " url_name TEXT NOT NULL, picture INTEGER NOT NULL)"));
    // A start task rather than a seed, so a database that already has its books but no tree yet
    // gets one at its next start.
    registry.addStartTask(seedCategories);
    registry.addFunction({}, key(kListFunction), categoryList);
    registry.addFunction({}, key(kImagesFunction), categoryImages);
    registry.addFunction({}, key(kBooksFunction), categoryBooks);
    // Both hooks share one path and differ by method: POST sets a reply and DELETE takes it back.
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/store/category"),
                         setCategoryReply);
    registry.addTestHook(QStringLiteral("DELETE"), QStringLiteral("/store/category"),
                         clearCategoryReply);
}

} // namespace storeserver
