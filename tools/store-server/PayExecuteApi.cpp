// Checking the receipts of books and subscription cards bought as store products (the order
// service's "checkPayExecute"). Each entry names a transaction, its receipt (Base64, signed by
// the store provider) and its product; the receipt must carry the provider's valid signature,
// the same product and the same first-purchase transaction. An accepted entry grants its card
// (into "read_cards") or its book (a paid order of the catalogue book) to the requester, the
// signed-in user or else the visitor's device, once per transaction: the same transaction again
// from the same requester is accepted without a second grant, from anybody else refused. The
// answer sorts the products into "successMap", "checkErrorMap" (each with the "msg" shown to
// the buyer) and "paramErrorMap"; "code" is the text "0". A body out of shape (no entries, a
// missing field, Base64 that does not decode) answers "1" and changes nothing.

#include "tools/store-server/AccountClock.h"
#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/OrderGrants.h"
#include "tools/store-server/ProviderReceipts.h"
#include "tools/store-server/Store.h"
#include "tools/store-server/StoreReadCards.h"

#include <QtCore/QDate>

namespace storeserver {

namespace {

constexpr qint64 kPlatformId = 4;
constexpr int kMaxEntries = 20;
constexpr int kMaxId = int(ProviderReceipts::kMaxIdLength);
constexpr qint64 kHundredths = 100;
// The provider's products of catalogue books: this prefix and the book id.
constexpr char kBookProductPrefix[] = "zozuru_book_";

constexpr char kInvalidReceipt[] = "失败：收据无效";
constexpr char kOtherProduct[] = "失败：收据与商品不符";
constexpr char kOtherTransaction[] = "失败：收据与交易不符";
constexpr char kOtherOwner[] = "失败：该购买已属于其他账户";
constexpr char kUnknownProduct[] = "失败：没有这件商品";

QString key(const char* name) {
    return QString::fromLatin1(name);
}

// A subscription card sold as a store product (the provider's "storekit_products"): its kind,
// how many days it runs and its price in hundredths.
struct CardTerms {
    qint64 cardType;
    qint64 days;
    qint64 price;
};

// One entry of "TheSkus", checked for shape.
struct Sku {
    QString transactionId;
    QString productId;
    QByteArray receipt; // Base64, as sent
};

std::optional<Sku> skuOf(const QVariant& value) {
    if (value.typeId() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    const QVariantMap entry = value.toMap();
    BodyFields fields(entry);
    const auto transactionId = fields.text(key("transactionId"), kMaxId);
    const auto productId = fields.text(key("product-id"), kMaxId);
    const auto receipt = fields.text(key("receipt-data"), int(ProviderReceipts::kMaxBase64));
    if (!fields.ok()) {
        return std::nullopt;
    }
    const QByteArray base64 = receipt->toLatin1();
    const auto decoded =
        QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty()) {
        return std::nullopt;
    }
    return Sku{*transactionId, *productId, base64};
}

// Who asks: the signed-in user, else the visitor's device.
struct Requester {
    std::optional<SignedInUser> user;
    QString deviceId;

    QString owner() const {
        return user ? QStringLiteral("user:") + user->pin : QStringLiteral("device:") + deviceId;
    }
    QString deviceOwner() const { return QStringLiteral("device:") + deviceId; }
};

enum class Outcome { Granted, Refused, ParamError, StoreFailed };

struct EntryResult {
    Outcome outcome;
    QVariantMap value;
};

EntryResult refused(const char* message) {
    return {Outcome::Refused, {{key("msg"), QString::fromUtf8(message)}}};
}

// A card of the product's terms for the requester, running from today.
std::optional<QString> grantCard(Store& store, const Requester& requester, const CardTerms& card,
                                 const QString& transactionId) {
    const QDate today = AccountClock::today(store);
    NewReadCard granted;
    granted.cardNo = QStringLiteral("IAP") + transactionId;
    granted.amountType = card.cardType;
    granted.start = today;
    granted.end = today.addDays(card.days);
    granted.faceMoney = card.price / kHundredths;
    const ReadCardOwner owner{requester.user ? std::optional<qint64>(requester.user->id)
                                             : std::nullopt,
                              requester.deviceId};
    return StoreReadCards::grant(store, owner, granted) ? std::optional<QString>(granted.cardNo)
                                                        : std::nullopt;
}

// A paid order of the catalogue book for the requester; its id. The store provider took the
// money, not the wallet: the order costs nothing, so the wallet's history does not show it as
// an expense.
std::optional<QString> grantBook(Store& store, const Requester& requester, qint64 bookId) {
    auto lines = OrderGrants::catalogueLines(store, {bookId});
    if (!lines || lines->isEmpty()) {
        return std::nullopt;
    }
    for (OrderLine& line : *lines) {
        line.price = 0;
    }
    const qint64 now = OrderGrants::now(store);
    const OrderBuyer buyer{requester.user ? requester.user->pin : QString(), requester.deviceId};
    const auto orderId = OrderGrants::createOrder(store, buyer, *lines, now);
    if (!orderId || !OrderGrants::grantOrder(store, *orderId, now)) {
        return std::nullopt;
    }
    return orderId;
}

bool isCatalogueBook(Store& store, qint64 bookId) {
    return store.integer(QStringLiteral("SELECT COUNT(*) FROM books WHERE id = ?"), {bookId}) > 0;
}

EntryResult checkEntry(ServerContext& context, const Requester& requester, const Sku& sku) {
    Store& store = context.store;
    const auto receipt = ProviderReceipts::verifyBase64(context, sku.receipt);
    if (!receipt) {
        return refused(kInvalidReceipt);
    }
    if (receipt->productId != sku.productId) {
        return refused(kOtherProduct);
    }
    // A restored purchase is checked under its first purchase, which the entry names.
    if (receipt->originalTransactionId != sku.transactionId) {
        return refused(kOtherTransaction);
    }
    // A book is the provider's book product of a catalogue book; anything else that is no card
    // (a top-up's product above all, whose id may also end in a number) grants nothing here.
    bool isNumber = false;
    const qint64 bookId = sku.productId.section(QLatin1Char('_'), -1).toLongLong(&isNumber);
    const auto cards = store.query(QStringLiteral("SELECT card_type, card_days, price"
                                                  " FROM storekit_products WHERE product_id = ?"
                                                  " AND card_days IS NOT NULL"),
                                   {sku.productId});
    if (!cards) {
        return {Outcome::StoreFailed, {}};
    }
    std::optional<CardTerms> card;
    if (!cards->empty()) {
        const QVariantMap& row = cards->front();
        card = CardTerms{row.value(key("card_type")).toLongLong(),
                         row.value(key("card_days")).toLongLong(),
                         row.value(key("price")).toLongLong()};
    }
    const bool isBook = sku.productId.startsWith(QLatin1String(kBookProductPrefix)) && isNumber &&
                        isCatalogueBook(store, bookId);
    if (!isNumber || (!card && !isBook)) {
        return {Outcome::ParamError, {{key("msg"), QString::fromUtf8(kUnknownProduct)}}};
    }
    const auto granted =
        store.query(QStringLiteral("SELECT owner FROM iap_grants WHERE transaction_id = ?"),
                    {sku.transactionId});
    if (!granted) {
        return {Outcome::StoreFailed, {}};
    }
    if (!granted->empty()) {
        // Granted before: again to its owner (a guest purchase of this device counts as the
        // device's, whoever logged in since), never to anybody else.
        const QString owner = granted->front().value(key("owner")).toString();
        if (owner != requester.owner() && owner != requester.deviceOwner()) {
            return refused(kOtherOwner);
        }
        return {Outcome::Granted, {{key("bookId"), QString::number(bookId)}}};
    }
    QVariantMap value{{key("bookId"), QString::number(bookId)}};
    const bool written = OrderGrants::atomically(store, [&] {
        const auto grant = card ? grantCard(store, requester, *card, sku.transactionId)
                                : grantBook(store, requester, bookId);
        if (!grant) {
            return false;
        }
        value.insert(card ? key("cardNo") : key("orderId"), *grant);
        return store
            .run(QStringLiteral("INSERT INTO iap_grants (transaction_id, owner, product_id,"
                                " book_id, grant_id, granted_at) VALUES (?, ?, ?, ?, ?, ?)"),
                 {sku.transactionId, requester.owner(), sku.productId, bookId, *grant,
                  OrderGrants::now(store)})
            .has_value();
    });
    if (!written) {
        return {Outcome::StoreFailed, {}};
    }
    return {Outcome::Granted, value};
}

// "checkPayExecute" (order service): "TheSkus" (1–20 entries of "transactionId",
// "receipt-data" and "product-id") and "PlatFormId" 4.
ApiReply checkPayExecute(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.body);
    // Only this app's platform is served.
    fields.integer(key("PlatFormId"), kPlatformId, kPlatformId);
    const QVariant skuList = request.body.value(key("TheSkus"));
    const Requester requester{request.user, request.device.value(key("uuid")).toString()};
    if (!fields.ok() || skuList.typeId() != QMetaType::QVariantList ||
        (!requester.user && requester.deviceId.isEmpty())) {
        return ApiReply::parameterError();
    }
    const QVariantList entries = skuList.toList();
    if (entries.isEmpty() || entries.size() > kMaxEntries) {
        return ApiReply::parameterError();
    }
    QList<Sku> skus;
    for (const QVariant& entry : entries) {
        const auto sku = skuOf(entry);
        if (!sku) {
            return ApiReply::parameterError();
        }
        skus.append(*sku);
    }
    QVariantMap success;
    QVariantMap checkErrors;
    QVariantMap paramErrors;
    for (const Sku& sku : skus) {
        const EntryResult result = checkEntry(context, requester, sku);
        switch (result.outcome) {
        case Outcome::Granted:
            success.insert(sku.productId, result.value);
            break;
        case Outcome::Refused:
            checkErrors.insert(sku.productId, result.value);
            break;
        case Outcome::ParamError:
            paramErrors.insert(sku.productId, result.value);
            break;
        case Outcome::StoreFailed:
            // Entries granted before this one stay granted; asked again, they are accepted
            // without a second grant.
            return ApiReply::failure(key(replycode::kServerError));
        }
    }
    QVariantMap reply;
    const auto addMap = [&](const char* name, const QVariantMap& map) {
        if (!map.isEmpty()) {
            reply.insert(key(name), map);
        }
    };
    addMap("successMap", success);
    addMap("checkErrorMap", checkErrors);
    addMap("paramErrorMap", paramErrors);
    return ApiReply::ok(reply);
}

} // namespace

void registerPayExecuteApi(ApiRegistry& registry) {
    // One row per first-purchase transaction granted, with the requester it went to: "user:"
    // and the pin, or "device:" and the device id.
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS iap_grants ("
                                     " transaction_id TEXT PRIMARY KEY,"
                                     " owner TEXT NOT NULL,"
                                     " product_id TEXT NOT NULL,"
                                     " book_id INTEGER NOT NULL,"
                                     " grant_id TEXT NOT NULL,"
                                     " granted_at INTEGER NOT NULL)"));
    registry.addFunction(QStringLiteral("order"), QStringLiteral("checkPayExecute"),
                         checkPayExecute);
}

} // namespace storeserver
