#pragma once
// What the payment queue tells its observers, always on the main thread and in the order the
// changes happened. Every observer hears every change.

#include "platform/sdk/store/PaymentTransaction.h"

#include <QtCore/QList>

namespace platform::store {

class PaymentQueue;

class PaymentTransactionObserver {
public:
    virtual ~PaymentTransactionObserver() = default;
    // Transactions that changed state, or, when the observer is added, every unfinished one.
    virtual void paymentQueueUpdatedTransactions(PaymentQueue& queue,
                                                 const QList<TransactionPtr>& transactions) = 0;
    // Transactions that left the queue after finishTransaction.
    virtual void paymentQueueRemovedTransactions(PaymentQueue& queue,
                                                 const QList<TransactionPtr>& transactions) {}
    virtual void paymentQueueRestoreCompletedTransactionsFinished(PaymentQueue& queue) {}
    virtual void paymentQueueRestoreCompletedTransactionsFailed(PaymentQueue& queue,
                                                                const PaymentError& error) {}
};

} // namespace platform::store
