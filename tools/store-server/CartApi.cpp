// The cart: a signed-in user's server cart ("shoppingCart" on the general gateway) and the
// cart's prices on the order service ("cart", GET): catalogue prices, the books grouped into
// suits by the seeded promotions (each promotion's asked books form one suit, the rest are
// single books), and the totals. Amounts are kept in integer hundredths and answered in yuan.
//
// Seeds: the promotion "满20元减5元" over 西游记 (5) and 三国演义 (7); the account "zozuru"
// has a server cart of those two and 红楼梦 (6), and 100.00 in its wallet to pay for them. Test
// hooks set and read a user's server cart as it is, ids the catalogue lacks included.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/Sessions.h"
#include "tools/store-server/Store.h"
#include "tools/store-server/Wallets.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

#include <optional>
#include <vector>

namespace storeserver {

namespace {

constexpr qint64 kMaxId = 9'000'000'000'000'000;
// The most books one cart request names.
constexpr int kMaxBooks = 500;
constexpr int kMaxBookList = kMaxBooks * 20;
constexpr int kMaxUserName = 128;
constexpr char kCoverPath[] = "/catalogue/cover";
constexpr char kSeededAccount[] = "zozuru";
constexpr qint64 kSeededCart[] = {5, 7, 6};
constexpr qint64 kPromotionId = 1;
constexpr char kPromotionName[] = "满20元减5元";
constexpr qint64 kPromotionNeed = 2000; // hundredths
constexpr qint64 kPromotionRebate = 500;
constexpr qint64 kPromotionBooks[] = {5, 7};
// The seeded account's wallet: 100.00, enough for its cart.
constexpr qint64 kSeededBalance = 10000;

QString key(const char* name) {
    return QString::fromLatin1(name);
}

double yuan(qint64 hundredths) {
    return double(hundredths) / 100.0;
}

// Book ids written in decimal and joined with ","; "" is no id. Nothing when a piece is not
// a positive id or there are too many.
std::optional<std::vector<qint64>> parseBookList(const QString& text) {
    std::vector<qint64> ids;
    if (text.isEmpty()) {
        return ids;
    }
    const QStringList pieces = text.split(u',');
    if (pieces.size() > kMaxBooks) {
        return std::nullopt;
    }
    for (const QString& piece : pieces) {
        bool ok = false;
        const qint64 id = piece.toLongLong(&ok);
        if (!ok || id <= 0 || id > kMaxId) {
            return std::nullopt;
        }
        ids.push_back(id);
    }
    return ids;
}

bool inCatalogue(Store& store, qint64 bookId) {
    return store.integer(QStringLiteral("SELECT COUNT(*) FROM books WHERE id = ?"), {bookId}) > 0;
}

std::optional<QString> cartText(Store& store, qint64 userId) {
    const auto rows = store.query(
        QStringLiteral("SELECT book_id FROM cart_items WHERE user_id = ? ORDER BY position"),
        {userId});
    if (!rows) {
        return std::nullopt;
    }
    QStringList ids;
    for (const QVariantMap& row : *rows) {
        ids.append(row.value(QStringLiteral("book_id")).toString());
    }
    return ids.join(u',');
}

bool addToCart(Store& store, qint64 userId, qint64 bookId) {
    return store
        .run(QStringLiteral("INSERT OR IGNORE INTO cart_items (user_id, book_id, position)"
                            " VALUES (?, ?, (SELECT COALESCE(MAX(position), 0) + 1"
                            " FROM cart_items WHERE user_id = ?))"),
             {userId, bookId, userId})
        .has_value();
}

// POST "shoppingCart" with "bookList" and "type" ("1" read, "2" add, "3" remove): the user's
// cart after the change as "result" → "bookList". Ids the catalogue lacks are not added.
ApiReply shoppingCart(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.body);
    const auto type = fields.integer(key("type"), 1, 3);
    const auto bookList = fields.textOrEmpty(key("bookList"), kMaxBookList);
    const auto ids = bookList ? parseBookList(*bookList) : std::nullopt;
    if (!fields.ok() || !ids) {
        return ApiReply::parameterError();
    }
    if (!request.user) {
        return ApiReply::needLogin();
    }
    Store& store = context.store;
    const qint64 userId = request.user->id;
    bool stored = store.exec(QStringLiteral("BEGIN"));
    for (const qint64 id : *ids) {
        if (*type == 2 && inCatalogue(store, id)) {
            stored = stored && addToCart(store, userId, id);
        } else if (*type == 3) {
            stored = stored && store
                                   .run(QStringLiteral("DELETE FROM cart_items WHERE user_id = ?"
                                                       " AND book_id = ?"),
                                        {userId, id})
                                   .has_value();
        }
    }
    stored = store.exec(stored ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK")) && stored;
    const auto cart = stored ? cartText(store, userId) : std::nullopt;
    if (!cart) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    return ApiReply::ok({{key("result"), QVariantMap{{key("bookList"), *cart}}}});
}

struct PricedBook {
    qint64 id = 0;
    QString title;
    qint64 price = 0; // hundredths
};

QVariantMap product(const PricedBook& book) {
    return {{key("shopId"), book.id},
            {key("shopName"), book.title},
            {key("shopPrice"), yuan(book.price)},
            {key("imgUrl"), QString(key(kCoverPath) + QStringLiteral("?id=%1").arg(book.id))}};
}

// The asked books as the catalogue prices them, in the asked order, each once; ids the
// catalogue lacks are left out. Nothing when "TheSkus" is malformed.
std::optional<std::vector<PricedBook>> askedBooks(const ApiRequest& request, Store& store) {
    const QVariant skus = request.body.value(key("TheSkus"));
    if (skus.typeId() != QMetaType::QVariantList || skus.toList().size() > kMaxBooks) {
        return std::nullopt;
    }
    std::vector<PricedBook> books;
    QHash<qint64, bool> seen;
    for (const QVariant& entry : skus.toList()) {
        if (entry.typeId() != QMetaType::QVariantMap) {
            return std::nullopt;
        }
        // BodyFields reads the map it is given in place: the map must outlive it.
        const QVariantMap sku = entry.toMap();
        BodyFields fields(sku);
        const auto id = fields.integer(key("Id"), 1, kMaxId);
        fields.integer(key("num"), 1, kMaxBooks, false);
        if (!fields.ok()) {
            return std::nullopt;
        }
        const auto rows =
            store.query(QStringLiteral("SELECT id, title, price FROM books WHERE id = ?"), {*id});
        if (!rows) {
            return std::nullopt;
        }
        if (rows->empty() || seen.contains(*id)) {
            continue;
        }
        seen.insert(*id, true);
        const QVariantMap& row = rows->front();
        books.push_back({*id, row.value(QStringLiteral("title")).toString(),
                         row.value(QStringLiteral("price")).toLongLong()});
    }
    return books;
}

// GET "cart" on the order service with "TheSkus" ([{"Id", "num"}]): "cartResult" with the
// suits, the single books and the totals of the asked books.
ApiReply cart(const ApiRequest& request, ServerContext& context) {
    Store& store = context.store;
    const auto books = askedBooks(request, store);
    if (!books) {
        return ApiReply::parameterError();
    }
    const auto promotions = store.query(
        QStringLiteral("SELECT id, name, need_price, re_price FROM cart_promotions ORDER BY id"));
    if (!promotions) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    QHash<qint64, bool> inSuit;
    QVariantList suits;
    qint64 original = 0;
    qint64 cashback = 0;
    for (const QVariantMap& promotion : *promotions) {
        const qint64 promotionId = promotion.value(QStringLiteral("id")).toLongLong();
        QVariantList products;
        qint64 sum = 0;
        for (const PricedBook& book : *books) {
            if (!inSuit.contains(book.id) &&
                store.integer(QStringLiteral("SELECT COUNT(*) FROM cart_promotion_books"
                                             " WHERE promotion_id = ? AND book_id = ?"),
                              {promotionId, book.id}) > 0) {
                inSuit.insert(book.id, true);
                products.append(product(book));
                sum += book.price;
            }
        }
        if (products.isEmpty()) {
            continue;
        }
        const qint64 need = promotion.value(QStringLiteral("need_price")).toLongLong();
        const qint64 rebate = promotion.value(QStringLiteral("re_price")).toLongLong();
        cashback += sum >= need ? rebate : 0;
        suits.append(
            QVariantMap{{key("promotionalEntity"),
                         QVariantMap{{key("name"), promotion.value(QStringLiteral("name"))},
                                     {key("needPrice"), yuan(need)},
                                     {key("rePrice"), yuan(rebate)}}},
                        {key("productEntityList"), products}});
    }
    QVariantList singles;
    for (const PricedBook& book : *books) {
        original += book.price;
        if (!inSuit.contains(book.id)) {
            singles.append(product(book));
        }
    }
    return ApiReply::ok(
        {{key("cartResult"), QVariantMap{{key("imageDomain"), request.origin()},
                                         {key("suitEntityList"), suits},
                                         {key("signalProductList"), singles},
                                         {key("totalCostcontent2"), yuan(original - cashback)},
                                         {key("originalPrice"), yuan(original)},
                                         {key("cashback"), yuan(cashback)}}}});
}

// POST /__test/cart/items with "user_name" and "book_ids" (comma-separated, "" for none):
// that user's server cart becomes exactly these ids, catalogue or not.
ApiReply setCartItems(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto userName = fields.text(key("user_name"), kMaxUserName);
    const auto bookIds = fields.textOrEmpty(key("book_ids"), kMaxBookList);
    const auto ids = bookIds ? parseBookList(*bookIds) : std::nullopt;
    if (!fields.ok() || !ids) {
        return ApiReply::parameterError();
    }
    Store& store = context.store;
    const auto user = Sessions::findOrAddUser(store, *userName);
    bool stored = user && store.exec(QStringLiteral("BEGIN")) &&
                  store.run(QStringLiteral("DELETE FROM cart_items WHERE user_id = ?"), {user->id})
                      .has_value();
    for (const qint64 id : *ids) {
        stored = stored && addToCart(store, user->id, id);
    }
    if (user) {
        store.exec(stored ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
    }
    return stored ? ApiReply::ok() : ApiReply::failure(key(replycode::kServerError));
}

// GET /__test/cart/items?user_name=: "book_ids", that user's server cart.
ApiReply readCartItems(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto userName = fields.text(key("user_name"), kMaxUserName);
    const auto user =
        fields.ok() ? Sessions::findOrAddUser(context.store, *userName) : std::nullopt;
    const auto text = user ? cartText(context.store, user->id) : std::nullopt;
    if (!text) {
        return ApiReply::parameterError();
    }
    return ApiReply::ok({{key("book_ids"), *text}});
}

bool seedCart(ServerContext& context) {
    Store& store = context.store;
    if (!store.run(
            QStringLiteral("INSERT OR IGNORE INTO cart_promotions (id, name, need_price,"
                           " re_price) VALUES (?, ?, ?, ?)"),
            {kPromotionId, QString::fromUtf8(kPromotionName), kPromotionNeed, kPromotionRebate})) {
        return false;
    }
    for (const qint64 bookId : kPromotionBooks) {
        if (!store.run(QStringLiteral("INSERT OR IGNORE INTO cart_promotion_books"
                                      " (promotion_id, book_id) VALUES (?, ?)"),
                       {kPromotionId, bookId})) {
            return false;
        }
    }
    const auto user = Sessions::findOrAddUser(store, key(kSeededAccount));
    if (!user) {
        return false;
    }
    for (const qint64 bookId : kSeededCart) {
        if (!addToCart(store, user->id, bookId)) {
            return false;
        }
    }
    return Wallets::setBalance(store, Wallets::userOwner(user->id), kSeededBalance);
}

} // namespace

void registerCartApi(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS cart_items ("
                                     " user_id INTEGER NOT NULL REFERENCES users(id),"
                                     " book_id INTEGER NOT NULL,"
                                     " position INTEGER NOT NULL,"
                                     " PRIMARY KEY (user_id, book_id))"));
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS cart_promotions ("
                                     " id INTEGER PRIMARY KEY, name TEXT NOT NULL,"
                                     " need_price INTEGER NOT NULL, re_price INTEGER NOT NULL)"));
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS cart_promotion_books ("
                                     " promotion_id INTEGER NOT NULL"
                                     " REFERENCES cart_promotions(id),"
                                     " book_id INTEGER NOT NULL,"
                                     " PRIMARY KEY (promotion_id, book_id))"));
    registry.addSeed(seedCart);
    registry.addFunction({}, QStringLiteral("shoppingCart"), shoppingCart);
    registry.addFunction(QStringLiteral("order"), QStringLiteral("cart"), cart);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/cart/items"), setCartItems);
    registry.addTestHook(QStringLiteral("GET"), QStringLiteral("/cart/items"), readCartItems);
}

} // namespace storeserver
