#pragma once
// The purchase manager's observer of the default payment queue: turns the store's transaction
// states into the five states its delegate hears, and finishes what needs no verification
// (failed, cancelled and restored transactions). A purchased transaction stays unfinished until
// the order service has accepted it. One for the process, observing from its creation. Main
// thread.

#include "src/commerce/payment/InAppPurchaseDelegate.h"

#include "platform/sdk/store/PaymentTransactionObserver.h"
#include "platform/sdk/store/Product.h"

#include <optional>

class InAppPurchase : public platform::store::PaymentTransactionObserver {
public:
    // Made on first use, when it starts observing the payment queue; `firstDelegate` becomes
    // the delegate of an instance made by this call before it observes, so it hears the
    // unfinished transactions the queue reports to a new observer.
    static InAppPurchase& sharedInstance(InAppPurchaseDelegate* firstDelegate = nullptr);
    // The instance when one was made, else null (made by nothing).
    static InAppPurchase* instanceIfMade();
    // Stops observing and drops the instance (tests).
    static void resetSharedInstance();
    ~InAppPurchase() override;
    InAppPurchase(const InAppPurchase&) = delete;
    InAppPurchase& operator=(const InAppPurchase&) = delete;

    InAppPurchaseDelegate* delegate() const { return delegate_; }
    // Not owned.
    void setDelegate(InAppPurchaseDelegate* delegate) { delegate_ = delegate; }

    void addTransactionObserver();
    void removeTransactionObserver();

    // Adds a payment of one unit when the device may pay; else tells the delegate.
    void purchaseWithProduct(const platform::store::Product& product);
    void restoreCompletedTransactions();

    // The state a store transaction is reported in; none for a deferred one.
    static std::optional<IAPTransactionState>
    reportedState(const platform::store::PaymentTransaction& transaction);

    void paymentQueueUpdatedTransactions(
        platform::store::PaymentQueue& queue,
        const QList<platform::store::TransactionPtr>& transactions) override;
    void
    paymentQueueRestoreCompletedTransactionsFinished(platform::store::PaymentQueue& queue) override;
    void paymentQueueRestoreCompletedTransactionsFailed(
        platform::store::PaymentQueue& queue, const platform::store::PaymentError& error) override;

private:
    InAppPurchase() = default;
    void updateTransaction(const platform::store::TransactionPtr& transaction);
    void transactionHandle(const platform::store::TransactionPtr& transaction,
                           IAPTransactionState state);

    InAppPurchaseDelegate* delegate_ = nullptr;
    bool observing_ = false;
};
