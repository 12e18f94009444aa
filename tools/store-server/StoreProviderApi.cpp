// The in-app purchase provider that the app's store layer pays through: products, payments
// charged to a store account with signed receipts (ProviderReceipts), the account's
// undelivered purchases, finishing them, and restoring earlier book purchases. The routes are
// POSTs of JSON objects at paths of their own ("/storekit/…"), outside the gateway and the
// community: the store account is the layer's own, not a user of the app. Test hooks script
// what the next payment does.
//
// Products: the top-up rules' products ("pay_rules", answered live), the four subscription
// card products ("storekit_products", seeded) and every priced e-book of the catalogue as
// "zozuru_book_<id>". Amounts are kept in hundredths and answered as decimal texts.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/FaultQueue.h"
#include "tools/store-server/ProviderReceipts.h"
#include "tools/store-server/Store.h"
#include "tools/store-server/StoreBooks.h"

#include "platform/core/Json.h"
#include "platform/crypto/Base64.h"

#include <QtCore/QDateTime>
#include <QtCore/QSet>

namespace storeserver {

namespace {

// Sells products to store accounts and keeps each purchase as one row of storekit_purchases, which
// the handlers share. A payment is looked up by account and payment id, then priced by
// findProduct, steered by a queued script and written by charge. The row stays undelivered until
// markFinished sets its flag, reached through finish or through the ids sent to undelivered. A
// deferred payment waits in the same table without a transaction id until approveDeferred charges
// it. Receipts are not stored: they are issued from the row's values when an answer needs one.
constexpr char kProductsPath[] = "/storekit/products";
constexpr char kPaymentsPath[] = "/storekit/payments";
constexpr char kUndeliveredPath[] = "/storekit/undelivered";
constexpr char kFinishPath[] = "/storekit/finish";
constexpr char kRestorePath[] = "/storekit/restore";

// Shared by bookIdOf, which parses a product id, and restore, which selects the book purchases
// with it. Both must keep the same prefix, or books that can be bought would not be restored.
constexpr char kBookProductPrefix[] = "zozuru_book_";
constexpr char kCurrency[] = "CNY";
constexpr int kMaxAccount = 128;
// Also the limit for transaction ids in undelivered, finish and the receipt hook, not just for
// product ids.
constexpr int kMaxProduct = 128;
constexpr int kMaxPaymentId = 64;
constexpr int kMaxMessage = 200;
// Counts the entries as sent, before products drops the repeated ones: 101 copies of one id are
// refused.
constexpr qsizetype kMaxProductsAsked = 100;
// Caps both the finished ids one undelivered request may send and the rows that undelivered and
// restore answer. Purchases past the 500th show up in undelivered once earlier ones are finished,
// as the list runs oldest first.
constexpr qsizetype kMaxListed = 500;
// Transaction ids are numbers past this one, as the provider counts them.
constexpr qint64 kFirstTransactionId = 200000000000000;

// The payment error codes of the store layer.
constexpr int kCodeUnknown = 0;
// Answered when findProduct knows no such product; a scripted decline brings its own code instead.
constexpr int kCodeProductNotAvailable = 5;

// The two states are stored as text in storekit_purchases and compared in SQL, so changing a text
// strands the rows already written with the old one.
constexpr char kStateCharged[] = "charged";
constexpr char kStateDeferred[] = "deferred";

// What a scripted next payment does.
constexpr char kOutcomeDeclined[] = "declined";
// The same text as kStateDeferred but a separate use: this one is a script's outcome in
// storekit_scripts, the other a purchase's state.
constexpr char kOutcomeDeferred[] = "deferred";
// Works through the fault queue instead of storekit_scripts, so payments has no branch for it.
constexpr char kOutcomeHeld[] = "held";
// The purchase is written and the connection is dropped afterwards, so the client has paid without
// hearing of it.
constexpr char kOutcomeDropped[] = "dropped";
// The purchase is stored with with_receipt 0, so every later answer built by transactionObject
// lacks the receipt as well, not just the first one.
constexpr char kOutcomeNoReceipt[] = "no_receipt";

// Reads the bytes as Latin-1, so it suits ASCII names and texts. The Chinese texts here use
// QStringLiteral, as they would come out garbled through this function.
QString key(const char* name) {
    return QString::fromLatin1(name);
}

// Integer arithmetic keeps the amount exact, and the remainder is padded to two digits: 1800 gives
// "18.00" and 1805 gives "18.05", not "18.5". Meant for amounts of zero or more.
QString priceText(qint64 hundredths) {
    return QString::asprintf("%lld.%02lld", hundredths / 100, hundredths % 100);
}

// Unix seconds from the system clock. It does not follow the server's day that StorePoints lets
// tests move, so purchase dates stay real.
qint64 now() {
    return QDateTime::currentSecsSinceEpoch();
}

// The status defaults to 200, which the refused and deferred payments use too: they are regular
// answers told apart by "state", while other statuses mean the request itself went wrong.
RawReply json(const QVariantMap& object, int status = 200) {
    RawReply reply;
    reply.httpStatus = status;
    reply.content = platform::Json::serialize(object).value;
    reply.contentType = "application/json; charset=utf-8";
    return reply;
}

// The reason goes both into the body for the client and into the reply's log fields.
RawReply badRequest(const QString& why) {
    RawReply reply = json({{key("error"), why}}, 400);
    reply.log.insert(key("error"), why);
    return reply;
}

RawReply serverError() {
    return json({{key("error"), key("the provider's store failed")}}, 500);
}

// One product the provider sells.
struct ProductInfo {
    QString id;
    QString title;
    QString description;
    qint64 price = 0; // hundredths
    bool book = false;
};

// Accepts exactly one spelling per book. The number must turn back into the same digits, so
// "zozuru_book_7" gives 7 while "zozuru_book_007" and "zozuru_book_+7" give nothing. Without that,
// one book could be bought under several product ids, and restore, which groups by product id,
// would list it more than once.
std::optional<qint64> bookIdOf(const QString& productId) {
    if (!productId.startsWith(QLatin1String(kBookProductPrefix))) {
        return std::nullopt;
    }
    bool ok = false;
    // The array's size counts the closing zero byte, so one is taken off: 13 - 1 = 12 characters
    // are skipped.
    const QString digits = productId.mid(qsizetype(sizeof(kBookProductPrefix) - 1));
    const qint64 id = digits.toLongLong(&ok);
    if (!ok || id <= 0 || id > StoreBooks::kMaxId || QString::number(id) != digits) {
        return std::nullopt;
    }
    return id;
}

// Looks in three places and the first match wins: the provider's own products, then the top-up
// rules, then the catalogue's books. An id present in both storekit_products and pay_rules
// therefore takes its title and price from storekit_products.
std::optional<ProductInfo> findProduct(Store& store, const QString& productId) {
    const auto own = store.query(QStringLiteral("SELECT title, description, price FROM"
                                                " storekit_products WHERE product_id = ?"),
                                 {productId});
    if (own && !own->empty()) {
        const QVariantMap& row = own->front();
        return ProductInfo{productId, row.value(key("title")).toString(),
                           row.value(key("description")).toString(),
                           row.value(key("price")).toLongLong()};
    }
    // Several rules may name the same product; ordering by id makes the one with the lowest id
    // decide the price each time.
    const auto rule = store.query(QStringLiteral("SELECT description, cost_amount FROM pay_rules"
                                                 " WHERE app_store_product_id = ? ORDER BY id"
                                                 " LIMIT 1"),
                                  {productId});
    if (rule && !rule->empty()) {
        const qint64 cost = rule->front().value(key("cost_amount")).toLongLong();
        QString title = rule->front().value(key("description")).toString();
        // A rule without a description is titled by its cost, so a cost of 600 gives "6.00Kora币".
        // The same text then serves as title and description.
        if (title.isEmpty()) {
            title = priceText(cost) + QStringLiteral("Kora币");
        }
        return ProductInfo{productId, title, title, cost};
    }
    if (const auto bookId = bookIdOf(productId)) {
        const auto book = StoreBooks::bookRow(store, *bookId);
        // A book is sold here when it is not a printed one and its price is above zero, so a free
        // book counts as an unknown product.
        if (book && book->value(key("origin")).toString() != key(StoreBooks::kOriginPrinted) &&
            book->value(key("price")).toLongLong() > 0) {
            const QString title = book->value(key("title")).toString();
            return ProductInfo{productId, title, book->value(key("author")).toString(),
                               book->value(key("price")).toLongLong(), true};
        }
    }
    return std::nullopt;
}

// The request's JSON object with the store account ("account") read; nothing (and `error`
// set) when the body is no object or the account is missing or overlong.
std::optional<QVariantMap> readBody(const RawRequest& request, QString& account, QString& error) {
    const auto parsed = platform::Json::parseObject(request.content);
    if (!parsed.ok()) {
        error = key("the body is not a JSON object");
        return std::nullopt;
    }
    const QVariant value = parsed.value.value(key("account"));
    // The type is checked because a QVariant would turn a JSON number into text: the account 42
    // would pass as "42". Any other type becomes empty and is refused below.
    account = value.typeId() == QMetaType::QString ? value.toString() : QString();
    if (account.isEmpty() || account.size() > kMaxAccount) {
        error = key("no store account");
        return std::nullopt;
    }
    return parsed.value;
}

// A missing field, a wrong type and an overlong text all give an empty text, so the callers need
// one isEmpty() check for all three. An overlong value is not cut, since a shortened id could
// match another one.
QString textField(const QVariantMap& body, const char* name, int maxLength) {
    const QVariant value = body.value(key(name));
    if (value.typeId() != QMetaType::QString || value.toString().size() > maxLength) {
        return {};
    }
    return value.toString();
}

// Each call inserts a row just to draw the next number: the first row, 1, gives 200000000000001.
// Purchases, approved payments and restored transactions all draw from this one sequence, so their
// ids do not collide. A number drawn for a step that then fails is simply skipped.
std::optional<QString> newTransactionId(Store& store) {
    const auto seq = store.run(QStringLiteral("INSERT INTO storekit_ids DEFAULT VALUES"));
    if (!seq) {
        return std::nullopt;
    }
    return QString::number(kFirstTransactionId + *seq);
}

// A purchase row as the layer reads it: id, first purchase, product, date, the client's
// payment id, and the receipt in Base64 unless the purchase was made without one.
QVariantMap transactionObject(ServerContext& context, const QVariantMap& row) {
    ProviderReceipt receipt;
    receipt.transactionId = row.value(key("transaction_id")).toString();
    // A direct purchase is its own first purchase; restore is where the two ids differ.
    receipt.originalTransactionId = receipt.transactionId;
    receipt.productId = row.value(key("product_id")).toString();
    receipt.storeAccount = row.value(key("account")).toString();
    receipt.purchasedAt = row.value(key("purchased_at")).toLongLong();
    QVariantMap object{{key("id"), receipt.transactionId},
                       {key("product"), receipt.productId},
                       {key("date"), receipt.purchasedAt},
                       {key("payment"), row.value(key("payment_id")).toString()}};
    if (row.value(key("with_receipt")).toInt() != 0) {
        const QByteArray bytes = ProviderReceipts::issue(context, receipt);
        // When no receipt can be issued the transaction is still answered, without the "receipt"
        // key, just as for a purchase made without one.
        if (!bytes.isEmpty()) {
            object.insert(key("receipt"), platform::Base64::encode(bytes));
        }
    }
    return object;
}

// Nothing means either that the query failed or that no row has the id; charge treats both as a
// failed payment.
std::optional<QVariantMap> purchaseRow(Store& store, const QString& transactionId) {
    const auto rows = store.query(QStringLiteral("SELECT * FROM storekit_purchases"
                                                 " WHERE transaction_id = ?"),
                                  {transactionId});
    if (!rows || rows->empty()) {
        return std::nullopt;
    }
    return rows->front();
}

// Charges the account for the product: a new purchase, undelivered until finished.
std::optional<QVariantMap> charge(Store& store, const QString& account, const ProductInfo& product,
                                  const QString& paymentId, bool withReceipt) {
    const auto id = newTransactionId(store);
    if (!id ||
        !store.run(QStringLiteral("INSERT INTO storekit_purchases (transaction_id, account,"
                                  " product_id, payment_id, price, purchased_at, state,"
                                  " with_receipt, finished) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                   {*id, account, product.id, paymentId, product.price, now(), key(kStateCharged),
                    withReceipt ? 1 : 0})) {
        return std::nullopt;
    }
    return purchaseRow(store, *id);
}

// POST /storekit/products {"products": [ids]}: "products" (id, title, description, price as
// decimal text, currency) in the order asked, and the "invalid" ids.
RawReply products(const RawRequest& request, ServerContext& context) {
    const auto parsed = platform::Json::parseObject(request.content);
    const QVariant asked = parsed.value.value(key("products"));
    if (!parsed.ok() || asked.typeId() != QMetaType::QVariantList ||
        asked.toList().size() > kMaxProductsAsked) {
        return badRequest(key("no product list"));
    }
    QVariantList found;
    QVariantList invalid;
    QSet<QString> seen;
    // One entry that is empty, overlong or not a text refuses the whole request, while an unknown
    // but well-formed id just lands in "invalid".
    for (const QVariant& value : asked.toList()) {
        const QString id = value.typeId() == QMetaType::QString ? value.toString() : QString();
        if (id.isEmpty() || id.size() > kMaxProduct) {
            return badRequest(key("a product id is not a text"));
        }
        // A repeated id is answered once, at its first place: asking for a, b, a answers a, b.
        if (seen.contains(id)) {
            continue;
        }
        seen.insert(id);
        if (const auto product = findProduct(context.store, id)) {
            found.append(QVariantMap{{key("id"), id},
                                     {key("title"), product->title},
                                     {key("description"), product->description},
                                     {key("price"), priceText(product->price)},
                                     {key("currency"), key(kCurrency)}});
        } else {
            invalid.append(id);
        }
    }
    return json({{key("products"), found}, {key("invalid"), invalid}});
}

// The next payment's script, taken off its queue.
struct Script {
    QString outcome;
    int code = kCodeUnknown;
    QString message;
};

// Reads and removes the oldest script in one statement, so a script cannot serve two payments. On
// an empty queue MIN(id) is NULL and matches no row. Nothing is also what a failed query gives;
// the payment then goes ahead unscripted.
std::optional<Script> takeScript(Store& store) {
    const auto rows = store.query(QStringLiteral("DELETE FROM storekit_scripts WHERE id ="
                                                 " (SELECT MIN(id) FROM storekit_scripts)"
                                                 " RETURNING outcome, code, message"));
    if (!rows || rows->empty()) {
        return std::nullopt;
    }
    const QVariantMap& row = rows->front();
    return Script{row.value(key("outcome")).toString(), row.value(key("code")).toInt(),
                  row.value(key("message")).toString()};
}

RawReply failed(int code, const QString& message) {
    return json({{key("state"), key("failed")}, {key("code"), code}, {key("message"), message}});
}

// POST /storekit/payments {"account", "product", "quantity": 1, "payment": the client's id of
// the payment}: "state" "purchased" with the "transaction", "failed" with "code" and
// "message", or "deferred" (approved later, then undelivered). A payment id the account
// already paid with answers that purchase again instead of charging twice.
RawReply payments(const RawRequest& request, ServerContext& context) {
    QString account;
    QString error;
    const auto body = readBody(request, account, error);
    if (!body) {
        return badRequest(error);
    }
    const QString productId = textField(*body, "product", kMaxProduct);
    const QString paymentId = textField(*body, "payment", kMaxPaymentId);
    // A missing quantity counts as 1. Any other value is refused, as a purchase row has no
    // quantity column and stands for a single item.
    const QVariant quantity = body->value(key("quantity"), 1);
    if (productId.isEmpty() || paymentId.isEmpty() || quantity.toLongLong() != 1) {
        return badRequest(key("a payment needs a product, a payment id and quantity 1"));
    }
    Store& store = context.store;
    // This lookup comes before the product and the script are touched. A repeated request is thus
    // answered even when the product is no longer sold, and it does not use up a script meant for
    // the next new payment.
    const auto earlier = store.query(QStringLiteral("SELECT * FROM storekit_purchases WHERE"
                                                    " account = ? AND payment_id = ?"),
                                     {account, paymentId});
    if (!earlier) {
        return serverError();
    }
    if (!earlier->empty()) {
        const QVariantMap& row = earlier->front();
        // A deferred row has no transaction to show yet. After approveDeferred the same row is
        // charged, so sending the same payment again then answers "purchased" with its
        // transaction.
        if (row.value(key("state")).toString() == key(kStateDeferred)) {
            return json({{key("state"), key("deferred")}});
        }
        return json({{key("state"), key("purchased")},
                     {key("transaction"), transactionObject(context, row)}});
    }
    const auto product = findProduct(store, productId);
    if (!product) {
        return failed(kCodeProductNotAvailable, QStringLiteral("该商品暂不可购买"));
    }
    // Taken once the product is known, so a payment for an unknown product leaves the queue as it
    // was.
    const std::optional<Script> script = takeScript(store);
    const QString outcome = script ? script->outcome : QString();
    // Nothing is written for a declined payment, so the client may send the same payment id again
    // and have it charged.
    if (outcome == key(kOutcomeDeclined)) {
        return failed(script->code,
                      script->message.isEmpty() ? QStringLiteral("付款未被接受") : script->message);
    }
    if (outcome == key(kOutcomeDeferred)) {
        // The row keeps the price of this moment, while the transaction id stays NULL and the date
        // 0 until approveDeferred fills them in. It is stored with a receipt due and unfinished,
        // so approval need not touch those columns.
        const bool kept =
            store
                .run(QStringLiteral("INSERT INTO storekit_purchases (transaction_id, account,"
                                    " product_id, payment_id, price, purchased_at, state,"
                                    " with_receipt, finished) VALUES (NULL, ?, ?, ?, ?, 0, ?, 1,"
                                    " 0)"),
                     {account, productId, paymentId, product->price, key(kStateDeferred)})
                .has_value();
        return kept ? json({{key("state"), key("deferred")}}) : serverError();
    }
    // Reached without a script and for the outcomes "dropped" and "no_receipt", which both charge
    // the account as usual.
    const auto row = charge(store, account, *product, paymentId, outcome != key(kOutcomeNoReceipt));
    if (!row) {
        return serverError();
    }
    RawReply reply = json(
        {{key("state"), key("purchased")}, {key("transaction"), transactionObject(context, *row)}});
    reply.log.insert(key("transaction"), row->value(key("transaction_id")));
    // The flag is set after the charge is stored. The client can recover the purchase by repeating
    // the payment id or through the undelivered list.
    if (outcome == key(kOutcomeDropped)) {
        reply.dropConnection = true;
    }
    return reply;
}

// Marks the account's purchase delivered; false when the store fails. An id that is not the
// account's, or finished already, changes nothing.
std::optional<bool> markFinished(Store& store, const QString& account,
                                 const QString& transactionId) {
    const auto changed = store.query(
        QStringLiteral("UPDATE storekit_purchases SET finished = 1 WHERE transaction_id = ? AND"
                       " account = ? AND finished = 0 RETURNING transaction_id"),
        {transactionId, account});
    if (!changed) {
        return std::nullopt;
    }
    return !changed->empty();
}

// POST /storekit/undelivered {"account", "finished": [ids]}: the ids the device finished
// without telling are finished first; "transactions", the account's charged purchases not
// finished yet, oldest first.
RawReply undelivered(const RawRequest& request, ServerContext& context) {
    QString account;
    QString error;
    const auto body = readBody(request, account, error);
    if (!body) {
        return badRequest(error);
    }
    // A missing "finished" gives an empty list, so the request then only reads.
    const QVariantList finished = body->value(key("finished")).toList();
    if (finished.size() > kMaxListed) {
        return badRequest(key("too many finished ids"));
    }
    for (const QVariant& id : finished) {
        if (id.typeId() != QMetaType::QString || id.toString().size() > kMaxProduct) {
            return badRequest(key("a finished id is not a text"));
        }
        // Just a store failure stops the loop; a false result, for an id finished before or not
        // the account's, is passed over. Ids ahead of a bad entry stay finished, and sending the
        // list again is harmless because finishing twice changes nothing.
        if (!markFinished(context.store, account, id.toString())) {
            return serverError();
        }
    }
    // Queried after the loop, so purchases finished by this very request are already gone from the
    // answer.
    const auto rows = context.store.query(
        QStringLiteral("SELECT * FROM storekit_purchases WHERE account = ? AND state = ? AND"
                       " finished = 0 ORDER BY seq LIMIT ?"),
        {account, key(kStateCharged), kMaxListed});
    if (!rows) {
        return serverError();
    }
    QVariantList transactions;
    for (const QVariantMap& row : *rows) {
        transactions.append(transactionObject(context, row));
    }
    return json({{key("transactions"), transactions}});
}

// POST /storekit/finish {"account", "transaction"}: the purchase is delivered and leaves the
// undelivered list; finishing again, or an id that is not the account's, changes nothing.
RawReply finish(const RawRequest& request, ServerContext& context) {
    QString account;
    QString error;
    const auto body = readBody(request, account, error);
    if (!body) {
        return badRequest(error);
    }
    const QString transactionId = textField(*body, "transaction", kMaxProduct);
    if (transactionId.isEmpty()) {
        return badRequest(key("no transaction"));
    }
    // A repeated finish still answers with status 200, carrying "finished": false, so a client
    // that lost the first answer can ask again.
    const auto changed = markFinished(context.store, account, transactionId);
    if (!changed) {
        return serverError();
    }
    return json({{key("finished"), *changed}});
}

// POST /storekit/restore {"account"}: "transactions", one restored transaction for each book
// the account bought, each with a new id and its first purchase as "original" (id, date);
// its receipt names both.
RawReply restore(const RawRequest& request, ServerContext& context) {
    QString account;
    QString error;
    if (!readBody(request, account, error)) {
        return badRequest(error);
    }
    Store& store = context.store;
    // The subquery keeps the earliest charged purchase of each product: a book bought at seq 4 and
    // again at seq 9 is restored once, from seq 4. Finished and unfinished purchases both count,
    // deferred ones do not. GLOB is used with a trailing star because LIKE would read the
    // underscores of the prefix as wildcards.
    const auto rows = store.query(
        QStringLiteral("SELECT transaction_id, product_id, purchased_at FROM storekit_purchases p"
                       " WHERE account = ? AND state = ? AND product_id GLOB ? AND seq ="
                       " (SELECT MIN(seq) FROM storekit_purchases q WHERE q.account = p.account"
                       " AND q.state = p.state AND q.product_id = p.product_id)"
                       " ORDER BY seq LIMIT ?"),
        {account, key(kStateCharged), QString(key(kBookProductPrefix) + u'*'), kMaxListed});
    if (!rows) {
        return serverError();
    }
    QVariantList transactions;
    for (const QVariantMap& row : *rows) {
        // The new id is not written to storekit_purchases, so a restored transaction never joins
        // the undelivered list, and finishing it changes nothing.
        const auto id = newTransactionId(store);
        if (!id) {
            return serverError();
        }
        ProviderReceipt receipt;
        receipt.transactionId = *id;
        receipt.originalTransactionId = row.value(key("transaction_id")).toString();
        receipt.productId = row.value(key("product_id")).toString();
        receipt.storeAccount = account;
        // The receipt carries the moment of the restore; the date of the first purchase is
        // answered separately under "original".
        receipt.purchasedAt = now();
        const QByteArray bytes = ProviderReceipts::issue(context, receipt);
        // Unlike transactionObject, which leaves the receipt out, a restore fails as a whole when
        // one cannot be issued.
        if (bytes.isEmpty()) {
            return serverError();
        }
        transactions.append(
            QVariantMap{{key("id"), receipt.transactionId},
                        {key("product"), receipt.productId},
                        {key("date"), receipt.purchasedAt},
                        {key("receipt"), platform::Base64::encode(bytes)},
                        {key("original"),
                         QVariantMap{{key("id"), receipt.originalTransactionId},
                                     {key("date"), row.value(key("purchased_at")).toLongLong()}}}});
    }
    return json({{key("transactions"), transactions}});
}

// POST /__test/storekit/next-payment with "outcome" ("declined" with "code" and "message",
// "deferred", "held", "dropped", "no_receipt"): what the next payment does. Scripts queue up,
// one per payment; "held" holds the next payment request until /__test/release.
ApiReply scriptNextPayment(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto outcome = fields.text(key("outcome"), 20);
    const auto code = fields.integer(key("code"), -1000000, 1000000, false);
    const auto message = fields.text(key("message"), kMaxMessage, false);
    const QStringList outcomes{key(kOutcomeDeclined), key(kOutcomeDeferred), key(kOutcomeHeld),
                               key(kOutcomeDropped), key(kOutcomeNoReceipt)};
    // The fields are checked first, since the outcome may be dereferenced only when they hold. A
    // decline must bring its code; for the other outcomes the code is optional and stored as
    // kCodeUnknown when absent.
    if (!fields.ok() || !outcomes.contains(*outcome) ||
        (*outcome == key(kOutcomeDeclined) && !code)) {
        return ApiReply::parameterError();
    }
    // Holding concerns the request, not the charge, so it is registered as a fault on the payments
    // path, for one request, and no script row is written.
    if (*outcome == key(kOutcomeHeld)) {
        Fault fault;
        fault.kind = FaultKind::Hold;
        context.test->faults.add(FaultQueue::pathTarget(key(kPaymentsPath)), fault, 1);
        return ApiReply::ok();
    }
    const bool added =
        context.store
            .run(QStringLiteral("INSERT INTO storekit_scripts (outcome, code,"
                                " message) VALUES (?, ?, ?)"),
                 {*outcome, code.value_or(kCodeUnknown), message.value_or(QString())})
            .has_value();
    return added ? ApiReply::ok() : ApiReply::failure(key(replycode::kServerError));
}

// POST /__test/storekit/approve with "account": its deferred payments are charged and become
// undelivered purchases; "approved" says how many.
ApiReply approveDeferred(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto account = fields.text(key("account"), kMaxAccount);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    Store& store = context.store;
    // Selected by seq because a deferred row has no transaction id to name it by. Going in seq
    // order also gives the older payments the lower transaction ids.
    const auto rows = store.query(QStringLiteral("SELECT seq FROM storekit_purchases WHERE"
                                                 " account = ? AND state = ? ORDER BY seq"),
                                  {*account, key(kStateDeferred)});
    if (!rows) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    // Each payment is approved by its own update. If one fails, the earlier ones stay charged and
    // have left the deferred state, so calling the hook again takes up the rest.
    for (const QVariantMap& row : *rows) {
        const auto id = newTransactionId(store);
        if (!id || !store.run(QStringLiteral("UPDATE storekit_purchases SET transaction_id = ?,"
                                             " state = ?, purchased_at = ? WHERE seq = ?"),
                              {*id, key(kStateCharged), now(), row.value(key("seq"))})) {
            return ApiReply::failure(key(replycode::kServerError));
        }
    }
    return ApiReply::ok({{key("approved"), qint64(rows->size())}});
}

// POST /__test/storekit/purchase with "account", "product" and "finished" (0 or 1): a purchase
// the account made earlier (charged now); answers its "transaction" id.
ApiReply addPurchase(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto account = fields.text(key("account"), kMaxAccount);
    const auto productId = fields.text(key("product"), kMaxProduct);
    const auto finished = fields.integer(key("finished"), 0, 1, false);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    const auto product = findProduct(context.store, *productId);
    if (!product) {
        return ApiReply::parameterError();
    }
    const auto id = newTransactionId(context.store);
    const auto row = charge(context.store, *account, *product, QStringLiteral("hook-") + *id, true);
    if (!row) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    const QString transactionId = row->value(key("transaction_id")).toString();
    // A charge always starts unfinished, so an already delivered purchase needs this second
    // statement. Without the field the purchase stays undelivered.
    if (finished.value_or(0) == 1 &&
        !context.store.run(QStringLiteral("UPDATE storekit_purchases SET finished = 1"
                                          " WHERE transaction_id = ?"),
                           {transactionId})) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    return ApiReply::ok({{key("transaction"), transactionId}});
}

// GET /__test/storekit/purchases?account=: "purchases" (transaction id, product, payment id,
// price as decimal text, state "charged" or "deferred", finished 0 or 1), oldest first, and
// "charged", the decimal text of what the account paid.
ApiReply readPurchases(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto account = fields.text(key("account"), kMaxAccount);
    // Without an account no query is run and the rows stay empty, which the check below answers as
    // a parameter error, just like a failed query.
    const auto rows =
        account ? context.store.query(QStringLiteral("SELECT * FROM storekit_purchases WHERE"
                                                     " account = ? ORDER BY seq"),
                                      {*account})
                : std::nullopt;
    if (!fields.ok() || !rows) {
        return ApiReply::parameterError();
    }
    QVariantList purchases;
    qint64 charged = 0;
    for (const QVariantMap& row : *rows) {
        const bool isCharged = row.value(key("state")).toString() == key(kStateCharged);
        // Deferred payments are listed but not added up: one charged at 1800 and one deferred at
        // 4500 give "18.00".
        if (isCharged) {
            charged += row.value(key("price")).toLongLong();
        }
        purchases.append(
            QVariantMap{{key("transaction"), row.value(key("transaction_id")).toString()},
                        {key("product"), row.value(key("product_id"))},
                        {key("payment"), row.value(key("payment_id"))},
                        {key("price"), priceText(row.value(key("price")).toLongLong())},
                        {key("state"), row.value(key("state"))},
                        {key("finished"), row.value(key("finished")).toInt()}});
    }
    return ApiReply::ok({{key("purchases"), purchases}, {key("charged"), priceText(charged)}});
}

// POST /__test/storekit/receipt with "transaction", "product", "account", "original" (default
// the transaction) and "at" (unix seconds, default now): "receipt", the Base64 of a receipt
// signed by the provider for those values, as if such a purchase had been made.
ApiReply makeReceipt(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    ProviderReceipt receipt;
    receipt.transactionId = fields.text(key("transaction"), kMaxProduct).value_or(QString());
    receipt.productId = fields.text(key("product"), kMaxProduct).value_or(QString());
    receipt.storeAccount = fields.text(key("account"), kMaxAccount).value_or(QString());
    receipt.originalTransactionId =
        fields.text(key("original"), kMaxProduct, false).value_or(receipt.transactionId);
    receipt.purchasedAt = fields.integer(key("at"), 1, 1LL << 40, false).value_or(now());
    // The empty defaults above only keep the reads simple: a receipt is issued solely when all
    // fields held, and otherwise the empty bytes lead to the parameter error.
    const QByteArray bytes = fields.ok() ? ProviderReceipts::issue(context, receipt) : QByteArray();
    if (bytes.isEmpty()) {
        return ApiReply::parameterError();
    }
    return ApiReply::ok({{key("receipt"), platform::Base64::encode(bytes)}});
}

// POST /__test/storekit/verify with "receipt" (Base64): what ProviderReceipts reads of it
// ("transaction", "original", "product", "account", "at"), or a parameter error when it does
// not hold.
ApiReply verifyReceipt(const ApiRequest& request, ServerContext& context) {
    // The field is read directly, not through BodyFields, so no length limit applies here and a
    // missing one is passed on as empty bytes. Latin-1 is enough, as Base64 is plain ASCII.
    const auto receipt = ProviderReceipts::verifyBase64(
        context, request.fields.value(key("receipt")).toString().toLatin1());
    if (!receipt) {
        return ApiReply::parameterError();
    }
    return ApiReply::ok({{key("transaction"), receipt->transactionId},
                         {key("original"), receipt->originalTransactionId},
                         {key("product"), receipt->productId},
                         {key("account"), receipt->storeAccount},
                         {key("at"), receipt->purchasedAt}});
}

// OR IGNORE leaves a row that already exists untouched, so seeding again neither fails nor resets
// a changed price. The texts fill the placeholders in pairs, title then description, and must stay
// in the order of the rows above them.
bool seedCards(ServerContext& context) {
    // The subscription reading cards, all sold as the card book "30104683".
    return context.store
        .run(QStringLiteral(
                 "INSERT OR IGNORE INTO storekit_products (product_id, title, description, price,"
                 " card_type, card_days) VALUES"
                 " ('zozuru_card30_30104683', ?, ?, 1800, 4, 30),"
                 " ('zozuru_card90_30104683', ?, ?, 4500, 1, 90),"
                 " ('zozuru_card180_30104683', ?, ?, 8800, 2, 180),"
                 " ('zozuru_card360_30104683', ?, ?, 16800, 3, 360)"),
             {QStringLiteral("月卡30天"), QStringLiteral("30天内畅读书城图书"),
              QStringLiteral("季卡90天"), QStringLiteral("90天内畅读书城图书"),
              QStringLiteral("半年卡180天"), QStringLiteral("180天内畅读书城图书"),
              QStringLiteral("年卡360天"), QStringLiteral("360天内畅读书城图书")})
        .has_value();
}

} // namespace

// Ties the provider into the registry: its key task, its tables, the seed, the routes and the
// hooks. The tables' constraints carry part of the logic, so they must change together with the
// handlers.
void registerStoreProviderApi(ApiRegistry& registry) {
    ProviderReceipts::registerKeyTask(registry);
    // The two card columns may be NULL, so a product that is not a card can be stored here too.
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS storekit_products ("
                                     " product_id TEXT PRIMARY KEY,"
                                     " title TEXT NOT NULL,"
                                     " description TEXT NOT NULL,"
                                     " price INTEGER NOT NULL,"
                                     " card_type INTEGER,"
                                     " card_days INTEGER)"));
    // Holds nothing but numbers. AUTOINCREMENT keeps SQLite from handing out a number again even
    // after its row was deleted, so a transaction id is not reused.
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS storekit_ids ("
                                     " seq INTEGER PRIMARY KEY AUTOINCREMENT)"));
    // The transaction id is unique yet may be NULL, and SQLite lets many NULLs stand side by side,
    // so several payments can be deferred at once. The pair of account and payment id stops a
    // double charge even if two equal requests both pass the lookup in payments; different
    // accounts may use the same payment id.
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS storekit_purchases ("
                                     " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
                                     " transaction_id TEXT UNIQUE,"
                                     " account TEXT NOT NULL,"
                                     " product_id TEXT NOT NULL,"
                                     " payment_id TEXT NOT NULL,"
                                     " price INTEGER NOT NULL,"
                                     " purchased_at INTEGER NOT NULL,"
                                     " state TEXT NOT NULL,"
                                     " with_receipt INTEGER NOT NULL,"
                                     " finished INTEGER NOT NULL,"
                                     " UNIQUE (account, payment_id))"));
    // The growing id is the queue's order: takeScript removes the lowest one first.
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS storekit_scripts ("
                                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                                     " outcome TEXT NOT NULL,"
                                     " code INTEGER NOT NULL,"
                                     " message TEXT NOT NULL)"));
    registry.addSeed(seedCards);
    // The five raw routes get the body as sent and parse the JSON themselves, while the test hooks
    // below receive fields already read.
    registry.addRawRoute(key(kProductsPath), products);
    registry.addRawRoute(key(kPaymentsPath), payments);
    registry.addRawRoute(key(kUndeliveredPath), undelivered);
    registry.addRawRoute(key(kFinishPath), finish);
    registry.addRawRoute(key(kRestorePath), restore);
    const QString post = QStringLiteral("POST");
    // The hooks are registered without the "/__test" in front of their paths.
    registry.addTestHook(post, QStringLiteral("/storekit/next-payment"), scriptNextPayment);
    registry.addTestHook(post, QStringLiteral("/storekit/approve"), approveDeferred);
    registry.addTestHook(post, QStringLiteral("/storekit/purchase"), addPurchase);
    registry.addTestHook(post, QStringLiteral("/storekit/receipt"), makeReceipt);
    registry.addTestHook(post, QStringLiteral("/storekit/verify"), verifyReceipt);
    registry.addTestHook(QStringLiteral("GET"), QStringLiteral("/storekit/purchases"),
                         readPurchases);
}

} // namespace storeserver
