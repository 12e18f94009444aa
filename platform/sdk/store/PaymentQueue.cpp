/*
 * Runs in-app payments against a provider and keeps unfinished transactions until the app finishes
 * them. A payment goes from addPayment() through the product lookup and the sheet to
 * paymentAnswered(), which settles it or leaves a doubtful outcome to a sync. syncWithProvider()
 * sends the finishes not yet told and brings in purchases, which syncEnded() matches to open
 * payments by local id or appends as new ones. State changes are saved before observers hear of
 * them, and the event queue in Private keeps their callbacks in order.
 */
#include "platform/sdk/store/PaymentQueue.h"

#include "platform/core/DispatchQueue.h"
#include "platform/sdk/store/PaymentSheet.h"
#include "platform/sdk/store/PaymentTransactionObserver.h"
#include "platform/sdk/store/StoreAccount.h"
#include "platform/sdk/store/StoreProvider.h"
#include "platform/sdk/store/TransactionStore.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QUuid>

#include <algorithm>
#include <deque>

namespace platform::store {

namespace {

constexpr char kPaymentsPath[] = "/payments";
constexpr char kUndeliveredPath[] = "/undelivered";
constexpr char kFinishPath[] = "/finish";
constexpr char kRestorePath[] = "/restore";
constexpr char kProductsPath[] = "/products";

// How often the queue asks the provider again while it holds deferred payments.
constexpr qint64 kDeferredPollMs = 60'000;
// Calls that change nothing on the provider are tried twice.
constexpr int kReadAttempts = 2;

constexpr char kCancelled[] = "已取消购买";
constexpr char kNotAllowed[] = "此设备不允许购买";
constexpr char kNotAvailable[] = "该商品暂不可购买";
constexpr char kUnfinished[] = "付款未完成，请稍后重试";

// Decodes as UTF-8, which the Chinese messages above need; key() is for the plain ASCII names and
// paths.
QString text(const char* value) {
    return QString::fromUtf8(value);
}

QString key(const char* name) {
    return QString::fromLatin1(name);
}

// Held through a pointer rather than as a static object, so that reset() can destroy the queue and
// defaultQueue() can build a new one from the file.
std::unique_ptr<PaymentQueue>& instance() {
    static std::unique_ptr<PaymentQueue> queue;
    return queue;
}

bool& paymentsAllowed() {
    static bool allowed = true;
    return allowed;
}

PaymentQueue::SheetResponder& sheetResponder() {
    static PaymentQueue::SheetResponder responder;
    return responder;
}

QString newLocalId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Open means that the outcome is still to come, so a provider answer may still change the
// transaction. The other states are final here and must not be overwritten by a late answer.
bool isOpen(const PaymentTransaction& transaction) {
    const auto state = transaction.transactionState();
    return state == PaymentTransaction::State::Purchasing ||
           state == PaymentTransaction::State::Deferred;
}

// Caps how many entries one provider answer can bring in; the entries past the limit are dropped.
// A value that is no list gives an empty one.
QVariantList boundedList(const QVariant& value) {
    QVariantList list = value.toList();
    if (list.size() > TransactionStore::kMaxEntries) {
        list.resize(TransactionStore::kMaxEntries);
    }
    return list;
}

} // namespace

struct PaymentQueue::Private {
    explicit Private(PaymentQueue& owner)
        : q(owner) {}
    // The sheets have no parent, so the ones still showing are deleted here. A sheet that has
    // already deleted itself left a null pointer, and deleting null does nothing.
    ~Private() {
        for (const QPointer<PaymentSheet>& sheet : sheets) {
            delete sheet.data();
        }
    }

    PaymentQueue& q;
    // Owns the provider calls and the queued steps: they end with the queue.
    std::unique_ptr<QObject> context = std::make_unique<QObject>();
    // Oldest first, since new ones are appended. A settled transaction stays here until
    // finishTransaction() removes it.
    QList<TransactionPtr> transactions;
    // Provider identifiers of finished purchases the provider has not confirmed hearing about.
    // They are saved with the transactions, so a later run still sends them.
    QStringList pendingFinishes;
    // Not owned: an observer must be removed before it is destroyed.
    QList<PaymentTransactionObserver*> observers;
    // Payments whose sheet or provider call is running (local ids).
    QSet<QString> inFlight;
    // Payments of this run whose answer was lost: the next sync settles them.
    QSet<QString> unresolved;
    QList<QPointer<PaymentSheet>> sheets;
    bool syncRunning = false;
    bool syncAgain = false;
    bool pollScheduled = false;
    std::deque<std::function<void()>> events;
    bool delivering = false;

    void save() { TransactionStore::save({transactions, pendingFinishes}); }

    // Runs `event` once the events before it have reached every observer, so every observer
    // hears every change in the order they happened, also when an observer changes the queue
    // from inside a callback.
    void post(std::function<void()> event) {
        // When an observer's callback leads back here, the event only joins the line and the outer
        // loop runs it. For example, if the first of two observers finishes a transaction during
        // an update, the second hears the update first, and then both hear the removal.
        events.push_back(std::move(event));
        if (delivering) {
            return;
        }
        delivering = true;
        while (!events.empty()) {
            // Taken out of the deque before it runs, because the event may push further events
            // while it is running.
            const std::function<void()> next = std::move(events.front());
            events.pop_front();
            next();
        }
        delivering = false;
    }

    template <class Call>
    void toObservers(Call call) {
        post([this, call] {
            // The copy is taken when the event runs, and it keeps the loop valid if a callback
            // adds or removes observers. The contains() check then skips an observer removed by an
            // earlier callback, whose pointer may already dangle.
            const QList<PaymentTransactionObserver*> current = observers;
            for (PaymentTransactionObserver* observer : current) {
                if (observers.contains(observer)) {
                    call(observer);
                }
            }
        });
    }

    void changed(const QList<TransactionPtr>& list) {
        // Saved first, so that if the app dies inside a callback the file already holds the state
        // the observers were told.
        save();
        toObservers([this, list](PaymentTransactionObserver* observer) {
            observer->paymentQueueUpdatedTransactions(q, list);
        });
    }

    // Runs `step` on a later turn of the event loop, unless the queue has gone.
    void later(std::function<void()> step) {
        // The context object is the receiver, so Qt drops a step still waiting when the context is
        // destroyed; that is what makes capturing this in a step possible.
        QMetaObject::invokeMethod(context.get(), std::move(step), Qt::QueuedConnection);
    }

    // The local id is known from the moment a payment is created, whereas the provider's
    // identifier is only filled in once it is purchased. Null when nothing held has the id.
    TransactionPtr byLocalId(const QString& localId) const {
        for (const TransactionPtr& transaction : transactions) {
            if (TransactionStore::localId(*transaction) == localId) {
                return transaction;
            }
        }
        return nullptr;
    }

    // Keeps one purchase from being held twice, since it can arrive by a payment's answer, a sync
    // or a restore.
    bool holdsIdentifier(const QString& identifier) const {
        return std::any_of(transactions.begin(), transactions.end(), [&](const TransactionPtr& t) {
            return t->transactionIdentifier() == identifier;
        });
    }

    void fail(const TransactionPtr& transaction, int code, const QString& message) {
        const QString localId = TransactionStore::localId(*transaction);
        // Both marks go, so no later sync treats the payment as running or lost. The failed
        // transaction itself stays held until the app finishes it.
        inFlight.remove(localId);
        unresolved.remove(localId);
        TransactionStore::setFailed(*transaction, PaymentError{code, message});
        changed({transaction});
    }

    void showSheet(const TransactionPtr& transaction, const Product& product) {
        if (const SheetResponder responder = sheetResponder()) {
            // Answered on a later turn, as a real sheet would be, so the responder never runs
            // inside addPayment().
            later([this, transaction, responder] {
                sheetAnswered(transaction, responder(transaction->payment()));
            });
            return;
        }
        auto* sheet = new PaymentSheet(product, StoreAccount::identifier());
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheets.append(sheet);
        // Any result but Accepted counts as a cancel, including closing the window.
        QObject::connect(sheet, &QDialog::finished, context.get(), [this, transaction](int result) {
            sheetAnswered(transaction,
                          result == QDialog::Accepted ? SheetAnswer::Buy : SheetAnswer::Cancel);
        });
        sheet->open();
    }

    void sheetAnswered(const TransactionPtr& transaction, SheetAnswer answer) {
        // Drops the entries of sheets that have since been deleted, whose pointers have turned
        // null.
        sheets.removeAll(nullptr);
        if (answer == SheetAnswer::Cancel) {
            fail(transaction, PaymentError::kPaymentCancelled, text(kCancelled));
            return;
        }
        const QString localId = TransactionStore::localId(*transaction);
        // The local id travels as "payment", and the provider's undelivered list can name it
        // again, which is how syncEnded() finds this transaction. No attempt count is passed,
        // unlike for the reads: a lost answer is cleared up by a sync, not by sending the payment
        // again.
        StoreProvider::post(key(kPaymentsPath),
                            {{key("account"), StoreAccount::identifier()},
                             {key("product"), transaction->payment().productIdentifier},
                             {key("quantity"), 1},
                             {key("payment"), localId}},
                            context.get(),
                            [this, transaction](const StoreProvider::Answer& answer) {
                                paymentAnswered(transaction, answer);
                            });
    }

    void paymentAnswered(const TransactionPtr& transaction, const StoreProvider::Answer& answer) {
        const QString localId = TransactionStore::localId(*transaction);
        // Cleared before the checks below, so that the early return leaves no mark and
        // settleBySync() finds the payment free to settle.
        inFlight.remove(localId);
        // A sync may have settled it meanwhile, or the app finished a deferred one.
        if (!transactions.contains(transaction) || !isOpen(*transaction)) {
            return;
        }
        if (!answer.object) {
            // A refusal is a definite no and fails the payment. Without an answer or a refusal the
            // person may have been charged, so failing it now could be wrong.
            if (answer.refused) {
                fail(transaction, PaymentError::kPaymentInvalid, answer.error);
                return;
            }
            settleBySync(transaction);
            return;
        }
        const QString state = answer.object->value(key("state")).toString();
        if (state == QLatin1String("purchased")) {
            const auto made =
                TransactionStore::fromProvider(answer.object->value(key("transaction")).toMap(),
                                               PaymentTransaction::State::Purchased, localId);
            // An unreadable transaction, or an identifier already held, cannot complete this
            // payment, so the provider's list decides instead.
            if (!made || holdsIdentifier((*made)->transactionIdentifier())) {
                settleBySync(transaction);
                return;
            }
            // The values are copied into the transaction already on the queue, so observers see
            // the same object change from purchasing to purchased.
            TransactionStore::setPurchased(*transaction, (*made)->transactionIdentifier(),
                                           (*made)->transactionDate(),
                                           (*made)->transactionReceipt());
            changed({transaction});
        } else if (state == QLatin1String("failed")) {
            // A missing code converts to 0, which is PaymentError::kUnknown.
            fail(transaction, int(answer.object->value(key("code")).toLongLong()),
                 answer.object->value(key("message")).toString());
        } else if (state == QLatin1String("deferred")) {
            // Still open, but no longer purchasing, so a sync that does not list it leaves it
            // alone. It waits for a later sync to bring the purchase.
            TransactionStore::setDeferred(*transaction);
            changed({transaction});
            schedulePoll();
        } else {
            settleBySync(transaction);
        }
    }

    // Whether the provider charged a payment whose answer was lost is in its list of the
    // account's undelivered purchases: a sync settles it.
    void settleBySync(const TransactionPtr& transaction) {
        // Marked before the sync starts. If one is already running, syncWithProvider() notes that
        // another must follow, and that one covers this payment.
        unresolved.insert(TransactionStore::localId(*transaction));
        q.syncWithProvider();
    }

    // The payments a sync sent now can settle: purchasing, with no sheet or call working on
    // them. One whose answer is lost while the sync runs waits for the next sync, which sees
    // what the provider charged meanwhile.
    QSet<QString> settleable() const {
        QSet<QString> ids;
        for (const TransactionPtr& transaction : transactions) {
            const QString localId = TransactionStore::localId(*transaction);
            // A payment loaded as purchasing from an earlier run counts too, because inFlight
            // starts empty. Deferred ones are left out, since they may rightly stay open for long.
            if (transaction->transactionState() == PaymentTransaction::State::Purchasing &&
                !inFlight.contains(localId)) {
                ids.insert(localId);
            }
        }
        return ids;
    }

    void syncEnded(const StoreProvider::Answer& answer, const QStringList& sentFinishes,
                   const QSet<QString>& canSettle) {
        syncRunning = false;
        QList<TransactionPtr> settled;
        if (answer.object) {
            // Only the identifiers that were sent are dropped. If A was sent and B was finished
            // while the sync ran, B stays pending for the next one.
            for (const QString& id : sentFinishes) {
                pendingFinishes.removeAll(id);
            }
            for (const QVariant& value : boundedList(answer.object->value(key("transactions")))) {
                const QVariantMap object = value.toMap();
                const QString id = object.value(key("id")).toString();
                // The provider can still list a purchase that is already held, or one finished
                // after the request was sent. Without these checks it would be delivered again.
                if (id.isEmpty() || holdsIdentifier(id) || pendingFinishes.contains(id)) {
                    continue;
                }
                const QString payment = object.value(key("payment")).toString();
                const TransactionPtr open = payment.isEmpty() ? nullptr : byLocalId(payment);
                // A purchase naming a payment that has since failed or been finished is not
                // matched. It comes as a new transaction with a fresh local id, so no two held
                // transactions share one.
                const bool matched = open && isOpen(*open);
                const auto made = TransactionStore::fromProvider(
                    object, PaymentTransaction::State::Purchased, matched ? payment : newLocalId());
                if (!made) {
                    continue;
                }
                // The payment's own call may still be running; paymentAnswered() then finds the
                // transaction no longer open and leaves it as it is.
                if (matched) {
                    TransactionStore::setPurchased(*open, (*made)->transactionIdentifier(),
                                                   (*made)->transactionDate(),
                                                   (*made)->transactionReceipt());
                    unresolved.remove(payment);
                    settled.append(open);
                } else {
                    transactions.append(*made);
                    settled.append(*made);
                }
            }
        }
        // Purchasing transactions that no sheet or call worked on when the sync was sent: what
        // the provider charged of them has come now. After a failed sync only this run's lost
        // answers are given up; a purchase charged after all still comes as a new transaction
        // at a later sync.
        for (const TransactionPtr& transaction : transactions) {
            const QString localId = TransactionStore::localId(*transaction);
            // Example: payment A was loaded from an earlier run and payment B lost its answer in
            // this one. An answered sync that lists neither fails both; a failed sync fails only
            // B, and A stays purchasing until a later sync.
            const bool given = canSettle.contains(localId) && !inFlight.contains(localId) &&
                               (answer.object || unresolved.contains(localId));
            if (transaction->transactionState() == PaymentTransaction::State::Purchasing && given &&
                !settled.contains(transaction)) {
                unresolved.remove(localId);
                TransactionStore::setFailed(
                    *transaction, PaymentError{PaymentError::kUnknown,
                                               answer.object ? text(kUnfinished) : answer.error});
                settled.append(transaction);
            }
        }
        // An answer alone is reason to save, since it may have shortened pendingFinishes without
        // settling anything.
        if (answer.object || !settled.isEmpty()) {
            save();
        }
        if (!settled.isEmpty()) {
            toObservers([this, settled](PaymentTransactionObserver* observer) {
                observer->paymentQueueUpdatedTransactions(q, settled);
            });
        }
        // Checked after a failed sync too, so one lost connection does not stop the polling for
        // deferred payments.
        if (std::any_of(transactions.begin(), transactions.end(), [](const TransactionPtr& t) {
                return t->transactionState() == PaymentTransaction::State::Deferred;
            })) {
            schedulePoll();
        }
        if (syncAgain) {
            // Cleared before the call, so that the new sync starts with a clean flag. However many
            // requests came during the last run, one more sync serves them.
            syncAgain = false;
            q.syncWithProvider();
        }
    }

    void schedulePoll() {
        // One timer serves all deferred payments. When it fires and none is deferred any more, the
        // polling ends; otherwise the sync it starts schedules the next round in syncEnded().
        if (pollScheduled) {
            return;
        }
        pollScheduled = true;
        // The timer is not bound to the context, so it can fire after the queue has gone. The
        // guard must be tested before any member is touched.
        const QPointer<QObject> alive = context.get();
        DispatchQueue::after(kDeferredPollMs, DispatchQueue::main(), [this, alive] {
            if (!alive) {
                return;
            }
            pollScheduled = false;
            if (std::any_of(transactions.begin(), transactions.end(), [](const TransactionPtr& t) {
                    return t->transactionState() == PaymentTransaction::State::Deferred;
                })) {
                q.syncWithProvider();
            }
        });
    }

    void restoreEnded(const StoreProvider::Answer& answer) {
        if (!answer.object) {
            const PaymentError error{PaymentError::kUnknown, answer.error};
            toObservers([this, error](PaymentTransactionObserver* observer) {
                observer->paymentQueueRestoreCompletedTransactionsFailed(q, error);
            });
            return;
        }
        QList<TransactionPtr> restored;
        for (const QVariant& value : boundedList(answer.object->value(key("transactions")))) {
            const auto made = TransactionStore::fromProvider(
                value.toMap(), PaymentTransaction::State::Restored, newLocalId());
            // An entry without its original purchase is skipped, as is one already held. Appending
            // inside the loop also catches a repeat within the same answer.
            if (made && (*made)->originalTransaction() &&
                !holdsIdentifier((*made)->transactionIdentifier())) {
                transactions.append(*made);
                restored.append(*made);
            }
        }
        if (!restored.isEmpty()) {
            changed(restored);
        }
        // Sent even when nothing was restored, so the app can end its waiting state. The event
        // order puts it after the update with the restored transactions.
        toObservers([this](PaymentTransactionObserver* observer) {
            observer->paymentQueueRestoreCompletedTransactionsFinished(q);
        });
    }
};

PaymentQueue& PaymentQueue::defaultQueue() {
    std::unique_ptr<PaymentQueue>& queue = instance();
    if (!queue) {
        queue.reset(new PaymentQueue());
    }
    return *queue;
}

// Ends the provider calls and waiting steps with the queue. The sheet responder and the payments
// switch live outside it and keep their values.
void PaymentQueue::reset() {
    instance().reset();
}

void PaymentQueue::setProviderBase(const QUrl& base) {
    StoreProvider::setBase(base);
}

QUrl PaymentQueue::providerBase() {
    return StoreProvider::base();
}

bool PaymentQueue::canMakePayments() {
    return paymentsAllowed();
}

void PaymentQueue::setCanMakePaymentsForTesting(bool allowed) {
    paymentsAllowed() = allowed;
}

void PaymentQueue::setSheetResponderForTesting(SheetResponder responder) {
    sheetResponder() = std::move(responder);
}

PaymentQueue::PaymentQueue()
    : d_(std::make_unique<Private>(*this)) {
    TransactionStore::Contents contents = TransactionStore::load();
    d_->transactions = std::move(contents.transactions);
    d_->pendingFinishes = std::move(contents.pendingFinishes);
    // At first use the provider is asked for what was charged while the app was away.
    d_->later([this] { syncWithProvider(); });
}

// Defined here because the header only declares Private, and unique_ptr needs the complete type to
// delete it.
PaymentQueue::~PaymentQueue() = default;

void PaymentQueue::addTransactionObserver(PaymentTransactionObserver* observer) {
    // A repeated add returns before the report and the sync, so it triggers neither.
    if (!observer || d_->observers.contains(observer)) {
        return;
    }
    d_->observers.append(observer);
    // Reported on a later turn, never from inside the call that adds the observer.
    d_->later([this, observer] {
        // Goes through the event line, so the report cannot cut into an update under way. The
        // observer already hears updates before this runs, so a payment added in the same turn can
        // reach it twice.
        d_->post([this, observer] {
            if (d_->observers.contains(observer) && !d_->transactions.isEmpty()) {
                observer->paymentQueueUpdatedTransactions(*this, d_->transactions);
            }
        });
        syncWithProvider();
    });
}

void PaymentQueue::removeTransactionObserver(PaymentTransactionObserver* observer) {
    d_->observers.removeAll(observer);
}

void PaymentQueue::addPayment(const Payment& payment) {
    Payment one = payment;
    one.quantity = 1;
    const TransactionPtr transaction = TransactionStore::create(one, newLocalId());
    // Put on the queue before the permission check, so a payment that is not allowed is also
    // reported as a failed transaction, which the app has to finish.
    d_->transactions.append(transaction);
    if (!canMakePayments()) {
        d_->fail(transaction, PaymentError::kPaymentNotAllowed, text(kNotAllowed));
        return;
    }
    // Must come before changed(), whose observers may start a sync at once. Unmarked, the new
    // payment would count as settleable and that sync would fail it as unfinished.
    d_->inFlight.insert(TransactionStore::localId(*transaction));
    d_->changed({transaction});
    const QString productId = one.productIdentifier;
    if (const auto product = StoreProvider::knownProduct(productId)) {
        d_->showSheet(transaction, *product);
        return;
    }
    Private* d = d_.get();
    StoreProvider::post(
        key(kProductsPath), {{key("products"), QStringList{productId}}}, d->context.get(),
        [d, transaction, productId](const StoreProvider::Answer& answer) {
            if (!answer.object) {
                d->fail(transaction, PaymentError::kUnknown, answer.error);
                return;
            }
            for (const QVariant& value : answer.object->value(key("products")).toList()) {
                const auto product = StoreProvider::productFrom(value);
                // Only the product asked for is accepted, whatever else the answer lists. It is
                // remembered so that the next payment for it can skip this lookup.
                if (product && product->productIdentifier == productId) {
                    StoreProvider::remember(*product);
                    d->showSheet(transaction, *product);
                    return;
                }
            }
            d->fail(transaction, PaymentError::kProductNotAvailable, text(kNotAvailable));
        },
        kReadAttempts);
}

void PaymentQueue::finishTransaction(const TransactionPtr& transaction) {
    if (!transaction) {
        return;
    }
    // Looked up by local id rather than by pointer. Finishing a second time finds nothing and ends
    // here.
    const TransactionPtr held = d_->byLocalId(TransactionStore::localId(*transaction));
    // A payment still under way cannot be finished.
    if (!held || held->transactionState() == PaymentTransaction::State::Purchasing) {
        return;
    }
    d_->transactions.removeAll(held);
    const QString id = held->transactionIdentifier();
    // Only a purchase has anything to tell the provider. A deferred payment is just dropped here;
    // if it is charged later, a sync brings it as a new transaction.
    const bool tell =
        held->transactionState() == PaymentTransaction::State::Purchased && !id.isEmpty();
    if (tell) {
        d_->pendingFinishes.append(id);
    }
    // Saved before the provider is called, so if the app dies in between, the identifier goes out
    // with a later sync.
    d_->save();
    d_->toObservers([this, held](PaymentTransactionObserver* observer) {
        observer->paymentQueueRemovedTransactions(*this, {held});
    });
    if (!tell) {
        return;
    }
    Private* d = d_.get();
    StoreProvider::post(key(kFinishPath),
                        {{key("account"), StoreAccount::identifier()}, {key("transaction"), id}},
                        d->context.get(), [d, id](const StoreProvider::Answer& answer) {
                            // Told, or refused for good; else the next sync tells it.
                            if (answer.object || answer.refused) {
                                d->pendingFinishes.removeAll(id);
                                d->save();
                            }
                        });
}

void PaymentQueue::restoreCompletedTransactions() {
    Private* d = d_.get();
    StoreProvider::post(
        key(kRestorePath), {{key("account"), StoreAccount::identifier()}}, d->context.get(),
        [d](const StoreProvider::Answer& answer) { d->restoreEnded(answer); }, kReadAttempts);
}

QList<TransactionPtr> PaymentQueue::transactions() const {
    // A copy of the list, so the caller can finish transactions while walking it; the entries
    // still point to the queue's own transactions.
    return d_->transactions;
}

void PaymentQueue::syncWithProvider() {
    if (d_->syncRunning) {
        d_->syncAgain = true;
        return;
    }
    d_->syncRunning = true;
    // Both are fixed at sending time, because syncEnded() may only draw conclusions about what the
    // provider knew then. A payment added while the sync runs is in neither, so its absence from
    // the answer does not fail it.
    const QStringList sent = d_->pendingFinishes;
    const QSet<QString> canSettle = d_->settleable();
    Private* d = d_.get();
    StoreProvider::post(
        key(kUndeliveredPath),
        {{key("account"), StoreAccount::identifier()}, {key("finished"), sent}}, d->context.get(),
        [d, sent, canSettle](const StoreProvider::Answer& answer) {
            d->syncEnded(answer, sent, canSettle);
        },
        kReadAttempts);
}

} // namespace platform::store
