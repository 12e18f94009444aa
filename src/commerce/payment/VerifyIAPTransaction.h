#pragma once
// Sends the receipts of a batch of store transactions to the order service's "checkPayExecute"
// and tells its delegate, per product id, which purchases the service accepted, refused, or
// refused for bad parameters. One batch at a time: a new batch cancels the running one, which
// then gets no answer. The verifier never resends; the gateway channel resends transport
// failures. Main thread.

#include "src/commerce/payment/VerifyIAPTransactionDelegate.h"
#include "src/net/QVHttpRequestDelegate.h"

#include "platform/sdk/store/PaymentTransaction.h"

#include <QtCore/QList>
#include <QtCore/QVariantMap>

#include <memory>

class VerifyIAPTransaction : public QVHttpRequestDelegate {
public:
    static constexpr char kFunctionId[] = "checkPayExecute";
    static constexpr char kSkusKey[] = "TheSkus";
    static constexpr char kPlatformKey[] = "PlatFormId";
    static constexpr int kPlatformId = 4;
    static constexpr char kTransactionIdKey[] = "transactionId";
    static constexpr char kReceiptKey[] = "receipt-data";
    static constexpr char kProductIdKey[] = "product-id";
    static constexpr char kCodeKey[] = "code";
    static constexpr char kSuccessCode[] = "0";
    static constexpr char kSuccessMapKey[] = "successMap";
    static constexpr char kCheckErrorMapKey[] = "checkErrorMap";
    static constexpr char kParamErrorMapKey[] = "paramErrorMap";
    // What a failure without a server reply says, and how long a reply's text may be.
    static constexpr char kNoReplyError[] = "error";
    static constexpr qsizetype kErrorTextLimit = 140;

    VerifyIAPTransaction();
    // Cancels the running request; no answer follows.
    ~VerifyIAPTransaction() override;
    VerifyIAPTransaction(const VerifyIAPTransaction&) = delete;
    VerifyIAPTransaction& operator=(const VerifyIAPTransaction&) = delete;

    VerifyIAPTransactionDelegate* delegate() const { return delegate_; }
    // Not owned.
    void setDelegate(VerifyIAPTransactionDelegate* delegate) { delegate_ = delegate; }
    // The batch under verification; empty between batches.
    const QList<platform::store::TransactionPtr>& verifyingTransactions() const {
        return verifyingTransactions_;
    }

    void startVerifyTransactionWithTransactions(
        const QList<platform::store::TransactionPtr>& transactions);
    // The request body: one entry per transaction in the batch's order, and the platform id.
    static QVariantMap
    verifyParamsWithTransaction(const QList<platform::store::TransactionPtr>& transactions);
    // One entry: the first purchase's transaction id (of the original for a restored
    // transaction), the receipt and the product id; the entry ends at the first missing value.
    static QVariantMap skuEntry(const platform::store::PaymentTransaction& transaction);
    void verifyTransactionWithParams(const QVariantMap& params);
    void cancelVerify();

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

    // The failure text of a reply: its JSON text cut to 140 characters, or "error" when there
    // was no server reply.
    static QString errorText(const QVariant& responseData);

private:
    void fail(const QVariant& responseData);
    void releaseBatch(quint64 batch);

    VerifyIAPTransactionDelegate* delegate_ = nullptr;
    std::shared_ptr<QVHttpRequest> request_;
    QList<platform::store::TransactionPtr> verifyingTransactions_;
    // Counts the batches started, so a callback knows whether its batch is still the one held.
    quint64 batch_ = 0;
};
