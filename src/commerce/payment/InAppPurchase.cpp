/*
 * Keeps one observer on the default payment queue and passes each transaction on to the delegate
 * under the app's own states. A queue update goes through reportedState, then to the delegate, and
 * is then finished here unless it is still purchasing or already purchased. The mutex guards the
 * making, reading and dropping of the shared instance, while calls into the queue are made outside
 * it. The delegate may be null, in which case reports are dropped but transactions are still
 * finished.
 */
#include "src/commerce/payment/InAppPurchase.h"

#include "platform/sdk/store/PaymentQueue.h"

#include <memory>
#include <mutex>

using platform::store::PaymentQueue;
using platform::store::PaymentTransaction;
using platform::store::TransactionPtr;

namespace {

// A function-local static, so the mutex exists before its first use, whatever the initialisation
// order of other files.
std::mutex& purchaseMutex() {
    static std::mutex mutex;
    return mutex;
}

// Kept for the life of the process and never destroyed at its exit: it observes the payment
// queue, whose own instance may be gone by then. Only the tests' reset deletes it.
std::unique_ptr<InAppPurchase>& purchaseInstance() {
    static auto* instance = new std::unique_ptr<InAppPurchase>();
    return *instance;
}

} // namespace

InAppPurchase& InAppPurchase::sharedInstance(InAppPurchaseDelegate* firstDelegate) {
    InAppPurchase* made = nullptr;
    {
        const std::lock_guard lock(purchaseMutex());
        std::unique_ptr<InAppPurchase>& instance = purchaseInstance();
        if (instance) {
            // An existing instance keeps its delegate: firstDelegate is ignored here.
            return *instance;
        }
        // The constructor is private, so std::make_unique could not call it.
        instance.reset(new InAppPurchase());
        made = instance.get();
        made->delegate_ = firstDelegate;
    }
    // Observes once the instance is in place: the queue reports the unfinished transactions to
    // a new observer, and whoever hears them may ask for the instance.
    made->addTransactionObserver();
    return *made;
}

InAppPurchase* InAppPurchase::instanceIfMade() {
    const std::lock_guard lock(purchaseMutex());
    return purchaseInstance().get();
}

void InAppPurchase::resetSharedInstance() {
    // Declared outside the locked block, so the destructor, which calls the payment queue, runs
    // after the mutex is released; that mutex is not recursive.
    std::unique_ptr<InAppPurchase> dropped;
    {
        const std::lock_guard lock(purchaseMutex());
        dropped = std::move(purchaseInstance());
    }
}

InAppPurchase::~InAppPurchase() {
    removeTransactionObserver();
}

void InAppPurchase::addTransactionObserver() {
    if (!observing_) {
        // Set before the call, because the queue may report to the new observer from inside it; a
        // nested call then does not register twice.
        observing_ = true;
        PaymentQueue::defaultQueue().addTransactionObserver(this);
    }
}

void InAppPurchase::removeTransactionObserver() {
    if (observing_) {
        observing_ = false;
        PaymentQueue::defaultQueue().removeTransactionObserver(this);
    }
}

void InAppPurchase::purchaseWithProduct(const platform::store::Product& product) {
    // Checked before anything is queued, so a device that may not pay leaves no transaction
    // behind.
    if (!PaymentQueue::canMakePayments()) {
        if (delegate_) {
            delegate_->notSupportInAppPurchase(*this);
        }
        return;
    }
    PaymentQueue::defaultQueue().addPayment(platform::store::Payment{product.productIdentifier, 1});
}

void InAppPurchase::restoreCompletedTransactions() {
    PaymentQueue::defaultQueue().restoreCompletedTransactions();
}

std::optional<IAPTransactionState>
InAppPurchase::reportedState(const PaymentTransaction& transaction) {
    switch (transaction.transactionState()) {
    case PaymentTransaction::State::Purchasing:
        return IAPTransactionState::Purchasing;
    case PaymentTransaction::State::Purchased:
        return IAPTransactionState::Purchased;
    case PaymentTransaction::State::Failed:
        // A cancelled payment arrives as a failure and is told apart by its error code alone; a
        // failure without an error counts as Failed.
        return transaction.error() &&
                       transaction.error()->code == platform::store::PaymentError::kPaymentCancelled
                   ? IAPTransactionState::Cancelled
                   : IAPTransactionState::Failed;
    case PaymentTransaction::State::Restored:
        return IAPTransactionState::Restored;
    case PaymentTransaction::State::Deferred:
        // Yields no state, so updateTransaction neither reports nor finishes a deferred
        // transaction.
        break;
    }
    return std::nullopt;
}

void InAppPurchase::paymentQueueUpdatedTransactions(PaymentQueue&,
                                                    const QList<TransactionPtr>& transactions) {
    for (const TransactionPtr& transaction : transactions) {
        if (transaction) {
            updateTransaction(transaction);
        }
    }
}

void InAppPurchase::updateTransaction(const TransactionPtr& transaction) {
    const std::optional<IAPTransactionState> state = reportedState(*transaction);
    if (!state) {
        return;
    }
    // The delegate hears the state before the transaction is finished, so it still sees an
    // unfinished one.
    transactionHandle(transaction, *state);
    switch (*state) {
    case IAPTransactionState::Failed:
    case IAPTransactionState::Cancelled:
    case IAPTransactionState::Restored:
        PaymentQueue::defaultQueue().finishTransaction(transaction);
        break;
    case IAPTransactionState::Purchasing:
    // Left in the queue: finishing a purchased transaction here would close it before the order
    // service has accepted it.
    case IAPTransactionState::Purchased:
        break;
    }
}

void InAppPurchase::transactionHandle(const TransactionPtr& transaction,
                                      IAPTransactionState state) {
    if (delegate_) {
        delegate_->inAppPurchase(*this, transaction, state);
    }
}

void InAppPurchase::paymentQueueRestoreCompletedTransactionsFinished(PaymentQueue&) {
    if (delegate_) {
        delegate_->inAppPurchaseRestoreCompletedTransactionsFinished(*this);
    }
}

void InAppPurchase::paymentQueueRestoreCompletedTransactionsFailed(
    PaymentQueue&, const platform::store::PaymentError& error) {
    if (delegate_) {
        delegate_->inAppPurchaseRestoreCompletedTransactionsFailed(*this, error);
    }
}
