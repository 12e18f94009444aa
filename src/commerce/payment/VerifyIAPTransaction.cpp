/*
 * Turns a batch of store transactions into one request, sends it and reports the outcome to the
 * delegate. Starting a batch cancels the request, counts the batch and holds its transactions
 * until the answer. A reply with the success code reaches the delegate as up to three maps, while
 * other replies and transport errors meet in one failure path that reports a short text. Both
 * paths end by releasing the held transactions, unless the delegate has begun a new batch
 * meanwhile.
 */
#include "src/commerce/payment/VerifyIAPTransaction.h"

#include "src/commerce/payment/IAPAssistant.h"
#include "src/net/NetError.h"
#include "src/net/QVHttpRequest.h"
#include "src/net/QVRequestSetupModel.h"
#include "src/net/ServerAddresses.h"
#include "src/net/ServerReply.h"

#include "platform/core/Json.h"

using platform::store::PaymentTransaction;
using platform::store::TransactionPtr;

namespace {

QString key(const char* name) {
    return QString::fromLatin1(name);
}

// A map of the reply, absent when the key is missing, null or holds no map.
std::optional<QVariantMap> replyMap(const QVariantMap& reply, const char* name) {
    const QVariant value = platform::Json::objectForKeyNotNull(reply, key(name));
    // An empty map in the reply stays an empty map, so the delegate can tell it from an absent
    // one.
    if (value.typeId() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    return value.toMap();
}

// The failure a transport error leaves: the channel's {"error": the error} instead of a reply.
bool isTransportFailure(const QVariantMap& reply) {
    // The value's type decides, not the key: a server reply with a text under the same key still
    // counts as a reply.
    return reply.value(key(ServerReply::kErrorKey)).typeId() == qMetaTypeId<NetError>();
}

} // namespace

VerifyIAPTransaction::VerifyIAPTransaction()
    : request_(QVHttpRequest::create()) {
    request_->setDelegate(this);
}

VerifyIAPTransaction::~VerifyIAPTransaction() {
    // Detached first, so that nothing the cancel sets off can call back into a half-destroyed
    // object.
    request_->setDelegate(nullptr);
    request_->cancel();
}

void VerifyIAPTransaction::startVerifyTransactionWithTransactions(
    const QList<TransactionPtr>& transactions) {
    request_->cancel();
    ++batch_;
    verifyingTransactions_ = transactions;
    verifyTransactionWithParams(verifyParamsWithTransaction(verifyingTransactions_));
}

QVariantMap VerifyIAPTransaction::skuEntry(const PaymentTransaction& transaction) {
    QVariantMap entry;
    const auto original = transaction.originalTransaction();
    const QString transactionId =
        original ? original->transactionIdentifier() : transaction.transactionIdentifier();
    const QString values[] = {transactionId,
                              IAPAssistant::receiptByBase64WithPaymentTransaction(&transaction),
                              IAPAssistant::productIDWithPaymentTransaction(&transaction)};
    const char* const keys[] = {kTransactionIdKey, kReceiptKey, kProductIdKey};
    for (int index = 0; index < 3; ++index) {
        // With the receipt missing, the entry holds the transaction id alone, even if the product
        // id is known.
        if (values[index].isEmpty()) {
            break;
        }
        entry.insert(key(keys[index]), values[index]);
    }
    return entry;
}

QVariantMap
VerifyIAPTransaction::verifyParamsWithTransaction(const QList<TransactionPtr>& transactions) {
    QVariantList skus;
    for (const TransactionPtr& transaction : transactions) {
        // A null transaction gets an empty entry, which keeps the entries in step with the batch.
        skus.append(transaction ? skuEntry(*transaction) : QVariantMap());
    }
    return {{key(kSkusKey), skus}, {key(kPlatformKey), kPlatformId}};
}

void VerifyIAPTransaction::verifyTransactionWithParams(const QVariantMap& params) {
    const auto model = QVRequestSetupModel::model();
    model->setFunctionId(key(kFunctionId));
    model->setUrl(ServerAddresses::orderService());
    model->setParams(params);
    request_->startRequestWithSetupModel(model);
}

void VerifyIAPTransaction::cancelVerify() {
    request_->cancel();
}

void VerifyIAPTransaction::httpRequest(QVHttpRequest&, const QVariantMap& responseData) {
    const QVariant code = responseData.value(key(kCodeKey));
    // The code must be the string "0"; a numeric 0 takes the failure path.
    if (code.typeId() != QMetaType::QString || code.toString() != QLatin1String(kSuccessCode)) {
        fail(responseData);
        return;
    }
    // Taken before the callback: if the delegate of batch 3 starts batch 4, 3 no longer equals
    // batch_ and releaseBatch keeps the new list.
    const quint64 batch = batch_;
    // A copy: the delegate may start another batch while it reads this one.
    const QList<TransactionPtr> transactions = verifyingTransactions_;
    if (delegate_) {
        delegate_->verifyIAPTransactionFinished(
            *this, transactions, replyMap(responseData, kSuccessMapKey),
            replyMap(responseData, kCheckErrorMapKey), replyMap(responseData, kParamErrorMapKey));
    }
    releaseBatch(batch);
}

void VerifyIAPTransaction::httpRequest(QVHttpRequest&, const QVariant& responseData,
                                       const NetError&) {
    fail(responseData);
}

QString VerifyIAPTransaction::errorText(const QVariant& responseData) {
    const QVariantMap reply = responseData.toMap();
    // toMap turns a value of another type into an empty map, which would be reported as an empty
    // reply, so the type is tested too.
    if (responseData.typeId() != QMetaType::QVariantMap || isTransportFailure(reply)) {
        return key(kNoReplyError);
    }
    const auto encoded = platform::Json::serialize(reply);
    if (!encoded.ok()) {
        return key(kNoReplyError);
    }
    const QString text = QString::fromUtf8(encoded.value);
    // The limit counts UTF-16 units: a text of 200 is cut to its first 140.
    return text.size() > kErrorTextLimit ? text.left(kErrorTextLimit) : text;
}

void VerifyIAPTransaction::fail(const QVariant& responseData) {
    const quint64 batch = batch_;
    // Without a delegate the failure goes unreported, but the batch is still released.
    if (delegate_) {
        delegate_->verifyIAPTransactionFailed(*this, errorText(responseData));
    }
    releaseBatch(batch);
}

void VerifyIAPTransaction::releaseBatch(quint64 batch) {
    // A batch the delegate started from its callback stays.
    if (batch_ == batch) {
        verifyingTransactions_.clear();
    }
}
