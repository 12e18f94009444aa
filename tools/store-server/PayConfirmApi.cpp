// Order confirmation of the community ("/pay/confirm"): the asked catalogue books become a
// waiting order of the requester (the signed-in user, else the visitor's device) at catalogue
// prices; books the requester already owns are answered apart as "bought_books" (unless the
// order is a gift, "businessType" 2, which needs a signed-in buyer). An order
// that costs nothing is paid and granted at once ("trade_status" "success"). Whatever else
// the client sends (prices, totals, states) is not read.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/Hundredths.h"
#include "tools/store-server/OrderGrants.h"
#include "tools/store-server/Store.h"

#include <QtCore/QRegularExpression>

namespace storeserver {

namespace {

constexpr int kMaxIdsText = 4000;
constexpr int kMaxIds = 200;
constexpr int kMaxDeviceId = 128;
constexpr qint64 kMaxBookId = 999999999999;
constexpr qint64 kGiftBusiness = 2;
constexpr char kWaitingStatus[] = "waiting";
constexpr char kSuccessStatus[] = "success";

QString name(const char* latin1) {
    return QString::fromLatin1(latin1);
}

// "30,7,1200": the ids in order; nothing for any other text (blanks, signs, empty parts,
// zero, too many).
std::optional<QList<qint64>> parseIds(const QString& joined) {
    static const QRegularExpression number(QStringLiteral("^[1-9][0-9]{0,11}$"));
    const QStringList parts = joined.split(u',');
    if (parts.size() > kMaxIds) {
        return std::nullopt;
    }
    QList<qint64> ids;
    for (const QString& part : parts) {
        if (!number.match(part).hasMatch()) {
            return std::nullopt;
        }
        ids.append(part.toLongLong());
    }
    return ids;
}

OrderBuyer buyerOf(const ApiRequest& request) {
    OrderBuyer buyer;
    buyer.userPin = request.user ? request.user->pin : QString();
    buyer.deviceId = request.fields.value(name("device_id")).toString();
    if (buyer.deviceId.isEmpty()) {
        buyer.deviceId = request.device.value(name("uuid")).toString();
    }
    return buyer;
}

// Whether the buyer owns the book already: bought or ordered and paid by the user, or bought
// on the visitor's device.
std::optional<bool> owns(Store& store, const OrderBuyer& buyer, qint64 bookId) {
    const qint64 count =
        buyer.isGuest()
            ? store.integer(QStringLiteral("SELECT COUNT(*) FROM anonymous_purchases"
                                           " WHERE device_id = ? AND book_id = ?"),
                            {buyer.deviceId, bookId}, -1)
            : store.integer(QStringLiteral("SELECT (SELECT COUNT(*) FROM book_holdings"
                                           " WHERE user_pin = ?1 AND book_id = ?2 AND bought = 1)"
                                           " + (SELECT COUNT(*) FROM book_orders"
                                           " WHERE user_pin = ?1 AND book_id = ?2"
                                           " AND sent_nick_name IS NULL)"),
                            {buyer.userPin, bookId}, -1);
    if (count < 0) {
        return std::nullopt;
    }
    return count > 0;
}

QVariantMap bookInfo(const OrderLine& line, const QString& orderId) {
    return {{name("book_id"), line.bookId},
            {name("book_name"), line.title},
            {name("book_price"), Hundredths::toAmount(line.price)},
            {name("promotion_desc"),
             line.promotion.isEmpty() ? QVariant::fromValue(nullptr) : QVariant(line.promotion)},
            {name("order_id"), orderId}};
}

ApiReply serverError() {
    return ApiReply::failure(name(replycode::kServerError));
}

// POST "/pay/confirm" with "book_ids" (decimal ids joined by ",").
ApiReply payConfirm(const ApiRequest& request, ServerContext& context) {
    Store& store = context.store;
    BodyFields fields(request.fields);
    const auto joined = fields.text(name("book_ids"), kMaxIdsText);
    const auto ids = joined ? parseIds(*joined) : std::nullopt;
    // Business type 2 orders books to be given away: a book the buyer owns is ordered too.
    const auto business = fields.integer(name("businessType"), 0, kGiftBusiness, false);
    const bool gift = business.value_or(0) == kGiftBusiness;
    const OrderBuyer buyer = buyerOf(request);
    if (!fields.ok() || !ids || buyer.deviceId.isEmpty() || buyer.deviceId.size() > kMaxDeviceId ||
        (business && *business != 0 && !gift)) {
        return ApiReply::parameterError();
    }
    if (gift && buyer.isGuest()) {
        return ApiReply::needLogin();
    }
    const auto lines = OrderGrants::catalogueLines(store, *ids);
    if (!lines) {
        return serverError();
    }
    if (lines->isEmpty()) {
        return ApiReply::parameterError();
    }
    QList<OrderLine> ordered;
    QList<OrderLine> bought;
    for (const OrderLine& line : *lines) {
        const auto owned = gift ? std::optional<bool>(false) : owns(store, buyer, line.bookId);
        if (!owned) {
            return serverError();
        }
        (*owned ? bought : ordered).append(line);
    }
    QVariantList boughtInfos;
    for (const OrderLine& line : bought) {
        boughtInfos.append(bookInfo(line, QString()));
    }
    QVariantMap order{{name("bought_books"), boughtInfos}};
    if (ordered.isEmpty()) {
        // Nothing left to order: the client only drops the owned books from its cart.
        order.insert(name("book_infos"), QVariantList());
        order.insert(name("total_price"), 0.0);
        return ApiReply::ok({{name("order"), order}});
    }
    const qint64 now = OrderGrants::now(store);
    const auto orderId = OrderGrants::createOrder(store, buyer, ordered, now);
    if (!orderId) {
        return serverError();
    }
    qint64 total = 0;
    QVariantList infos;
    for (const OrderLine& line : ordered) {
        total += line.price;
        infos.append(bookInfo(line, *orderId));
    }
    const bool free = total == 0;
    if (free && !OrderGrants::grantOrder(store, *orderId, now)) {
        return serverError();
    }
    order.insert(name("id"), *orderId);
    order.insert(name("total_price"), Hundredths::toAmount(total));
    order.insert(name("trade_status"), name(free ? kSuccessStatus : kWaitingStatus));
    order.insert(name("book_infos"), infos);
    return ApiReply::ok({{name("order"), order}});
}

// POST /__test/catalogue/price with "book_id" and "price" (a decimal text of at most two
// decimals): the book's catalogue price from now on.
ApiReply setPrice(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto bookId = fields.integer(name("book_id"), 1, kMaxBookId);
    const auto price = Hundredths::fromText(request.fields.value(name("price")).toString());
    if (!fields.ok() || !price || *price < 0 ||
        context.store.integer(QStringLiteral("SELECT COUNT(*) FROM books WHERE id = ?"),
                              {*bookId}) == 0) {
        return ApiReply::parameterError();
    }
    return context.store
                   .run(QStringLiteral("UPDATE books SET price = ? WHERE id = ?"),
                        {*price, *bookId})
                   .has_value()
               ? ApiReply::ok()
               : serverError();
}

} // namespace

void registerPayConfirmApi(ApiRegistry& registry) {
    registry.addRoute(QStringLiteral("POST"), QStringLiteral("/pay/confirm"), payConfirm,
                      {.repeatedKeys = true, .visitorByDevice = true});
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/catalogue/price"), setPrice);
}

} // namespace storeserver
