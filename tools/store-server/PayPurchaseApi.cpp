// Paying an order from the wallet ("/pay/purchase.json", business type 0): only the
// requester's own order, debited once by the total the server stored when the order was
// confirmed, after which its books are granted (business type 2 pays it as a gift instead,
// SendBookGifts). A low balance answers 41 with "balance" and
// "total"; an order already paid answers 42 with "total" and debits nothing.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/Hundredths.h"
#include "tools/store-server/OrderGrants.h"
#include "tools/store-server/SendBookGifts.h"
#include "tools/store-server/Store.h"
#include "tools/store-server/Wallets.h"

#include <QtCore/QRegularExpression>

namespace storeserver {

namespace {

constexpr char kOrderNotFound[] = "40";
constexpr char kBalanceTooLow[] = "41";
constexpr char kAlreadyPaid[] = "42";
constexpr char kOrderNotFoundText[] = "订单不存在";
constexpr char kBalanceTooLowText[] = "余额不足";
constexpr char kAlreadyPaidText[] = "订单已支付";
constexpr qint64 kWalletBusiness = 0;

QString word(const char* latin1) {
    return QString::fromLatin1(latin1);
}

ApiReply failureWith(const char* code, const char* message, QVariantMap fields) {
    ApiReply reply = ApiReply::failure(word(code), QString::fromUtf8(message));
    reply.fields = std::move(fields);
    return reply;
}

// POST "/pay/purchase.json" with "order_id" and "businessType".
ApiReply payPurchase(const ApiRequest& request, ServerContext& context) {
    Store& store = context.store;
    static const QRegularExpression orderIdPattern(QStringLiteral("^[0-9]{11}$"));
    BodyFields fields(request.fields);
    const auto orderId = fields.text(word("order_id"), 11);
    const auto business =
        fields.integer(word("businessType"), kWalletBusiness, SendBookGifts::kGiftBusiness);
    const QString deviceId = request.fields.value(word("device_id")).toString();
    if (!fields.ok() || !orderIdPattern.match(*orderId).hasMatch() ||
        (*business != kWalletBusiness && *business != SendBookGifts::kGiftBusiness) ||
        (!request.user && deviceId.isEmpty())) {
        return ApiReply::parameterError();
    }
    if (*business == SendBookGifts::kGiftBusiness) {
        return SendBookGifts::payAsGift(request, context, *orderId);
    }
    // Another requester's order is answered as no order at all.
    const auto rows =
        request.user
            ? store.query(QStringLiteral("SELECT total, status FROM orders"
                                         " WHERE id = ? AND user_pin = ?"),
                          {*orderId, request.user->pin})
            : store.query(QStringLiteral("SELECT total, status FROM orders"
                                         " WHERE id = ? AND user_pin IS NULL AND device_id = ?"),
                          {*orderId, deviceId});
    if (!rows) {
        return ApiReply::failure(word(replycode::kServerError));
    }
    if (rows->empty()) {
        return ApiReply::failure(word(kOrderNotFound), QString::fromUtf8(kOrderNotFoundText));
    }
    const qint64 total = rows->front().value(word("total")).toLongLong();
    const double totalAmount = Hundredths::toAmount(total);
    if (rows->front().value(word("status")).toInt() != 0) {
        return failureWith(kAlreadyPaid, kAlreadyPaidText, {{word("total"), totalAmount}});
    }
    const QString wallet = Wallets::owner(request);
    const auto balance = Wallets::balance(store, wallet);
    if (!balance) {
        return ApiReply::failure(word(replycode::kServerError));
    }
    if (*balance < total) {
        return failureWith(
            kBalanceTooLow, kBalanceTooLowText,
            {{word("balance"), Hundredths::toAmount(*balance)}, {word("total"), totalAmount}});
    }
    const bool paid = OrderGrants::atomically(store, [&] {
        return Wallets::debit(store, wallet, total) &&
               OrderGrants::grantOrder(store, *orderId, OrderGrants::now(store));
    });
    if (!paid) {
        return ApiReply::failure(word(replycode::kServerError));
    }
    return ApiReply::ok(
        {{word("total"), totalAmount}, {word("balance"), Hundredths::toAmount(*balance - total)}});
}

} // namespace

void registerPayPurchaseApi(ApiRegistry& registry) {
    registry.addRoute(QStringLiteral("POST"), QStringLiteral("/pay/purchase.json"), payPurchase,
                      {.repeatedKeys = true, .visitorByDevice = true});
}

} // namespace storeserver
