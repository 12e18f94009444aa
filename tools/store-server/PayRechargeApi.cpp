// Crediting a wallet top-up ("/pay/recharge"): the app sends the top-up rule and the receipt
// the in-app purchase provider signed. The server takes no amount from the client: the rule's
// own amount is credited, once per provider transaction, and only for a receipt with the
// provider's valid signature whose product is the rule's product. A transaction already
// credited answers the balance again for the same wallet and is refused for any other.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/Hundredths.h"
#include "tools/store-server/OrderGrants.h"
#include "tools/store-server/ProviderReceipts.h"
#include "tools/store-server/Store.h"
#include "tools/store-server/WalletRecharges.h"
#include "tools/store-server/Wallets.h"

#include "platform/crypto/Base64.h"

#include <limits>

namespace storeserver {

namespace {

// Longer texts are no receipt of the provider.
constexpr int kMaxReceiptText = int(ProviderReceipts::kMaxBase64);
constexpr int kMaxOwnerText = 128;
constexpr char kReceiptRefused[] = "45";
constexpr char kReceiptRefusedText[] = "充值凭证无效";
constexpr char kOtherProduct[] = "46";
constexpr char kOtherProductText[] = "充值凭证与充值规则不符";
constexpr char kCreditedElsewhere[] = "47";
constexpr char kCreditedElsewhereText[] = "该笔充值已到账其他账户";

QString word(const char* latin1) {
    return QString::fromLatin1(latin1);
}

ApiReply refused(const char* code, const char* message) {
    return ApiReply::failure(word(code), QString::fromUtf8(message));
}

ApiReply balanceReply(Store& store, const QString& wallet) {
    const auto balance = Wallets::balance(store, wallet);
    return balance ? ApiReply::ok({{word("balance"), Hundredths::toAmount(*balance)}})
                   : ApiReply::failure(word(replycode::kServerError));
}

// POST "/pay/recharge" with "rule_id" and "receipt_data" (standard Base64 of the receipt), for
// the signed-in user's wallet, else the visitor device's ("device_id"): "balance" after the
// credit. Malformed fields and unknown rules answer "1" and change nothing.
ApiReply payRecharge(const ApiRequest& request, ServerContext& context) {
    Store& store = context.store;
    BodyFields fields(request.fields);
    const auto ruleId = fields.integer(word("rule_id"), 1, std::numeric_limits<qint64>::max());
    const auto receiptText = fields.text(word("receipt_data"), kMaxReceiptText);
    const QString deviceId = request.fields.value(word("device_id")).toString();
    if (!fields.ok() || (!request.user && deviceId.isEmpty())) {
        return ApiReply::parameterError();
    }
    const auto rules = store.query(QStringLiteral("SELECT app_store_product_id, cost_amount,"
                                                  " got_amount FROM pay_rules WHERE id = ?"),
                                   {*ruleId});
    if (!rules) {
        return ApiReply::failure(word(replycode::kServerError));
    }
    if (rules->empty()) {
        return ApiReply::parameterError();
    }
    const QVariantMap& rule = rules->front();
    const auto receiptBytes = platform::Base64::decode(*receiptText);
    if (!receiptBytes || receiptBytes->isEmpty()) {
        return ApiReply::parameterError();
    }
    const auto receipt = ProviderReceipts::verify(context, *receiptBytes);
    // A restored transaction stands for an earlier purchase, never for a new payment.
    if (!receipt || receipt->transactionId.isEmpty() ||
        receipt->originalTransactionId != receipt->transactionId) {
        return refused(kReceiptRefused, kReceiptRefusedText);
    }
    if (receipt->productId != rule.value(word("app_store_product_id")).toString()) {
        return refused(kOtherProduct, kOtherProductText);
    }
    const QString wallet = Wallets::owner(request);
    if (const auto credited = WalletRecharges::ownerOf(store, receipt->transactionId)) {
        return *credited == wallet ? balanceReply(store, wallet)
                                   : refused(kCreditedElsewhere, kCreditedElsewhereText);
    }
    const qint64 cost = rule.value(word("cost_amount")).toLongLong();
    const qint64 got = rule.value(word("got_amount")).toLongLong();
    const bool credited = OrderGrants::atomically(store, [&] {
        const auto before = Wallets::balance(store, wallet);
        return before &&
               WalletRecharges::record(store, wallet, receipt->transactionId, *ruleId,
                                       receipt->productId, cost, got - cost,
                                       OrderGrants::now(store)) &&
               Wallets::setBalance(store, wallet, *before + got);
    });
    if (!credited) {
        return ApiReply::failure(word(replycode::kServerError));
    }
    return balanceReply(store, wallet);
}

// GET /__test/pay/wallet with "user_name" or "device_id": the wallet's "balance" and
// "recharges", the number of top-ups credited to it.
ApiReply readWallet(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto userName = fields.text(word("user_name"), kMaxOwnerText, false);
    const auto deviceId = fields.text(word("device_id"), kMaxOwnerText, false);
    if (!fields.ok() || userName.has_value() == deviceId.has_value()) {
        return ApiReply::parameterError();
    }
    const qint64 userId =
        userName ? context.store.integer(QStringLiteral("SELECT id FROM users WHERE pin = ?"),
                                         {*userName}, 0)
                 : 0;
    if (userName && userId == 0) {
        return ApiReply::parameterError();
    }
    const QString wallet = userName ? Wallets::userOwner(userId) : Wallets::deviceOwner(*deviceId);
    const auto balance = Wallets::balance(context.store, wallet);
    const qint64 recharges = context.store.integer(
        QStringLiteral("SELECT COUNT(*) FROM wallet_recharges WHERE owner = ?"), {wallet}, -1);
    if (!balance || recharges < 0) {
        return ApiReply::failure(word(replycode::kServerError));
    }
    return ApiReply::ok(
        {{word("balance"), Hundredths::toAmount(*balance)}, {word("recharges"), recharges}});
}

} // namespace

void registerPayRechargeApi(ApiRegistry& registry) {
    registry.addRoute(QStringLiteral("POST"), QStringLiteral("/pay/recharge"), payRecharge,
                      {.repeatedKeys = true, .visitorByDevice = true});
    registry.addTestHook(QStringLiteral("GET"), QStringLiteral("/pay/wallet"), readWallet);
}

} // namespace storeserver
