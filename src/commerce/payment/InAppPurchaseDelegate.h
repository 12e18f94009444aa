#pragma once
// The purchase manager's view of the payment queue: five transaction states and the end of a
// restore.

#include "platform/sdk/store/Payment.h"
#include "platform/sdk/store/PaymentTransaction.h"

class InAppPurchase;

// The states the payment-queue observer reports.
enum class IAPTransactionState {
    Purchasing = 1,
    Purchased = 2,
    Failed = 3,
    Restored = 4,
    Cancelled = 5,
};

class InAppPurchaseDelegate {
public:
    virtual ~InAppPurchaseDelegate() = default;

    virtual void inAppPurchase(InAppPurchase& purchase,
                               const platform::store::TransactionPtr& transaction,
                               IAPTransactionState state) = 0;
    virtual void inAppPurchaseRestoreCompletedTransactionsFinished(InAppPurchase& purchase) = 0;
    virtual void
    inAppPurchaseRestoreCompletedTransactionsFailed(InAppPurchase& purchase,
                                                    const platform::store::PaymentError& error) = 0;
    // The device may not pay.
    virtual void notSupportInAppPurchase(InAppPurchase& purchase) {}
};
