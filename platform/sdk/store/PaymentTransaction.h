#pragma once
// One transaction of the payment queue. The queue owns its transactions and hands them out as
// shared pointers: observers may keep them (queued for verification, in a batch) after the
// queue has dropped a finished one. Only the queue changes a transaction.

#include "platform/sdk/store/Payment.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace platform::store {

class PaymentTransaction {
public:
    // The store's numbering.
    enum class State { Purchasing = 0, Purchased = 1, Failed = 2, Restored = 3, Deferred = 4 };

    // The provider's transaction id; empty while purchasing, deferred, or failed before the
    // provider charged.
    QString transactionIdentifier() const { return identifier_; }
    // The provider's date; invalid when there is none.
    QDateTime transactionDate() const { return date_; }
    State transactionState() const { return state_; }
    const Payment& payment() const { return payment_; }
    // Set only on a failed transaction.
    const std::optional<PaymentError>& error() const { return error_; }
    // The earlier purchase a restored transaction stands for; nullptr otherwise.
    std::shared_ptr<const PaymentTransaction> originalTransaction() const { return original_; }
    // The provider's signed receipt, opaque bytes; empty when there is none. Never logged.
    QByteArray transactionReceipt() const { return receipt_; }

private:
    friend class PaymentQueue;
    friend class TransactionStore;

    QString identifier_;
    QDateTime date_;
    State state_ = State::Purchasing;
    Payment payment_;
    std::optional<PaymentError> error_;
    std::shared_ptr<const PaymentTransaction> original_;
    QByteArray receipt_;
    // The queue's own id of the transaction, kept across runs (a purchasing transaction has no
    // provider id yet).
    QString localId_;
};

using TransactionPtr = std::shared_ptr<PaymentTransaction>;

} // namespace platform::store
