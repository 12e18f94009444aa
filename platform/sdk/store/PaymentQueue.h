#pragma once
// The in-app purchase store's payment queue. No device store exists on this system: the queue
// talks to a provider over HTTPS (the store server plays it here) and keeps what the platform's
// store would keep on the device.
//
// - Callbacks run on the main thread; every observer hears every update, in order.
// - addPayment() puts a purchasing transaction on the queue, then shows the layer's own payment
//   sheet (the product's title and price, the store account; "购买", "取消"). "取消" fails the
//   transaction with PaymentError::kPaymentCancelled; "购买" sends the payment to the provider,
//   whose answer makes it purchased (identifier, date, receipt), failed (the provider's code and
//   text), or deferred and later purchased or failed.
// - Unfinished transactions live in a file of the app home, written atomically, so they survive
//   a kill and are reported again to observers added in a later run.
// - At first use and whenever an observer is added, the queue asks the provider for the store
//   account's undelivered purchases (charged but never delivered to this device), so a purchase
//   charged while the app was gone still arrives.
// - finishTransaction() removes a transaction from the queue and tells the provider; finishing
//   twice, or a transaction the queue no longer holds, does nothing.
// - restoreCompletedTransactions() asks the provider for the account's earlier purchases; each
//   comes as a restored transaction whose originalTransaction() is the first purchase.
//
// The store account is the layer's own (StoreAccount), not the app's user.

#include "platform/sdk/store/Payment.h"
#include "platform/sdk/store/PaymentTransaction.h"

#include <QtCore/QList>
#include <QtCore/QUrl>

#include <functional>
#include <memory>

namespace platform::store {

class PaymentTransactionObserver;

class PaymentQueue {
public:
    // What the payment sheet answers when tests answer it instead of a person.
    enum class SheetAnswer { Buy, Cancel };
    using SheetResponder = std::function<SheetAnswer(const Payment& payment)>;

    static PaymentQueue& defaultQueue();
    // Drops the queue in memory (tests); its file stays, as a kill would leave it.
    static void reset();

    // The provider's base address (https; certificates are verified). The app sets it at launch.
    static void setProviderBase(const QUrl& base);
    static QUrl providerBase();

    // Whether this device may pay; true unless a test turns it off.
    static bool canMakePayments();
    static void setCanMakePaymentsForTesting(bool allowed);

    // Answers every sheet with `responder` instead of showing it; nullptr shows the sheet again.
    static void setSheetResponderForTesting(SheetResponder responder);

    ~PaymentQueue();
    PaymentQueue(const PaymentQueue&) = delete;
    PaymentQueue& operator=(const PaymentQueue&) = delete;

    // Observers are not owned; one added twice is held once. Adding one reports every
    // unfinished transaction to it and asks the provider for undelivered purchases.
    void addTransactionObserver(PaymentTransactionObserver* observer);
    void removeTransactionObserver(PaymentTransactionObserver* observer);

    void addPayment(const Payment& payment);
    void finishTransaction(const TransactionPtr& transaction);
    void restoreCompletedTransactions();

    // The unfinished transactions, oldest first.
    QList<TransactionPtr> transactions() const;

    // Asks the provider for undelivered purchases now (tests; the queue also does it itself).
    void syncWithProvider();

private:
    PaymentQueue();
    struct Private;
    std::unique_ptr<Private> d_;
};

} // namespace platform::store
