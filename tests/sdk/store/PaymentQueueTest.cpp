// The in-app purchase store against the provider of a real store server on loopback: payments
// through the sheet, the provider's refusals and interruptions, the queue's file across a
// kill, finishing, restoring, and the products request.

#include "platform/sdk/store/PaymentQueue.h"
#include "platform/sdk/store/PaymentSheet.h"
#include "platform/sdk/store/PaymentTransactionObserver.h"
#include "platform/sdk/store/ProductsRequest.h"
#include "platform/sdk/store/StoreAccount.h"
#include "platform/sdk/store/TransactionStore.h"

#include "platform/net/HttpClient.h"

#include "tests/support/StoreKitLoopback.h"
#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestIsolation.h"

#include <QtCore/QFile>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <vector>

namespace paymentqueuetest {

namespace {

using platform::store::Payment;
using platform::store::PaymentError;
using platform::store::PaymentQueue;
using platform::store::PaymentTransaction;
using platform::store::PaymentTransactionObserver;
using platform::store::TransactionPtr;
using State = PaymentTransaction::State;
using testsupport::StoreKitLoopback;
using testsupport::StoreServer;

// The constant exists for its initialiser, which registers the reset while the program starts,
// before main runs a test. The queue is dropped, and then the settings that would outlive it are
// put back: no provider, no sheet responder, payments allowed.
const bool registered = testsupport::addProcessReset([] {
    PaymentQueue::reset();
    PaymentQueue::setProviderBase(QUrl());
    PaymentQueue::setSheetResponderForTesting(nullptr);
    PaymentQueue::setCanMakePaymentsForTesting(true);
});

// The limit in milliseconds for a single wait, not for a whole test.
constexpr int kWaitMs = 10000;

// Turns the UTF-8 constants and Chinese literals of this test into QStrings for comparing.
QString text(const char* value) {
    return QString::fromUtf8(value);
}

// What an observer was told, with the states as they were at the time.
struct Seen {
    QString kind; // "updated", "removed", "restored", "restoreFailed"
    QString product;
    // Entries that concern no transaction, such as "restored", keep a filler here, so the state
    // means something only together with the kind.
    State state = State::Purchasing;
    QString identifier;
    int errorCode = -1;
    QString errorText;
};

// Transactions are shared objects whose state goes on changing, so `seen` copies their values at
// the time of the callback while `latest` keeps the live objects. Use the first to check a course
// of events and the second to finish a transaction or read its receipt.
class Recorder : public PaymentTransactionObserver {
public:
    void paymentQueueUpdatedTransactions(PaymentQueue& queue,
                                         const QList<TransactionPtr>& transactions) override {
        for (const TransactionPtr& transaction : transactions) {
            add(QStringLiteral("updated"), *transaction);
            // One entry is added per update, not per transaction, so the same object may stand
            // here several times. Removals add nothing, which leaves last() at the most recently
            // updated one.
            latest.append(transaction);
            // Finishing from inside the callback makes the queue change while it is still telling
            // its observers, which is the case the first test is about.
            if (finishPurchased && transaction->transactionState() == State::Purchased) {
                queue.finishTransaction(transaction);
            }
        }
    }
    void paymentQueueRemovedTransactions(PaymentQueue&,
                                         const QList<TransactionPtr>& transactions) override {
        for (const TransactionPtr& transaction : transactions) {
            add(QStringLiteral("removed"), *transaction);
        }
    }
    void paymentQueueRestoreCompletedTransactionsFinished(PaymentQueue&) override {
        seen.push_back(Seen{QStringLiteral("restored"), {}, State::Purchasing, {}, -1, {}});
    }
    void paymentQueueRestoreCompletedTransactionsFailed(PaymentQueue&,
                                                        const PaymentError& error) override {
        seen.push_back({QStringLiteral("restoreFailed"),
                        {},
                        State::Failed,
                        {},
                        error.code,
                        error.localizedDescription});
    }

    // The last update that left a transaction in `state`, if any.
    const Seen* lastIn(State state) const {
        // Searches from the newest entry back. Removals carry a state too, so the kind is checked
        // as well. The pointer leads into `seen` and is void once an entry is added or the vector
        // is cleared.
        for (auto it = seen.rbegin(); it != seen.rend(); ++it) {
            if (it->kind == u"updated" && it->state == state) {
                return &*it;
            }
        }
        return nullptr;
    }
    bool saw(const QString& kind) const {
        return std::any_of(seen.begin(), seen.end(), [&](const Seen& s) { return s.kind == kind; });
    }
    // Gives the course of events as short texts of kind and state number, "updated:1" for
    // instance, so whole sequences can be compared at once.
    std::vector<QString> trail() const {
        std::vector<QString> result;
        for (const Seen& s : seen) {
            result.push_back(s.kind + u':' + QString::number(int(s.state)));
        }
        return result;
    }

    std::vector<Seen> seen;
    QList<TransactionPtr> latest;
    bool finishPurchased = false;

private:
    void add(const QString& kind, const PaymentTransaction& transaction) {
        Seen entry{kind,
                   transaction.payment().productIdentifier,
                   transaction.transactionState(),
                   transaction.transactionIdentifier(),
                   -1,
                   {}};
        // Without an error the entry keeps -1 and an empty text, so a success cannot be taken for
        // an error with code 0.
        if (transaction.error()) {
            entry.errorCode = transaction.error()->code;
            entry.errorText = transaction.error()->localizedDescription;
        }
        seen.push_back(entry);
    }
};

// A server of the case's own, the layer pointed at it, and an observer on the queue.
class PaymentQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.isRunning()) << server_.startError().toStdString();
        // The loopback is built on the running server and must be in place before the observer is
        // added, because adding it already sends a sync to the provider.
        store_ = std::make_unique<StoreKitLoopback>(server_);
        observe(recorder_);
    }
    void TearDown() override {
        // The queue belongs to the process and outlives the fixture, so it must let go of the
        // recorder before that is destroyed. Some tests have removed it by then; a second removal
        // has to do no harm.
        PaymentQueue::defaultQueue().removeTransactionObserver(&recorder_);
        store_.reset();
    }

    // Adds the observer and waits for the provider's first answer (the sync at first use and
    // at the add), so later steps start from a settled queue.
    void observe(Recorder& recorder) {
        PaymentQueue::defaultQueue().addTransactionObserver(&recorder);
        waitForSync();
    }
    void waitForSync() {
        // Two turns of the event loop bring the queued redelivery and sync on their way; the
        // sync's answer is in once the HTTP client has nothing running.
        testsupport::processEvents();
        testsupport::processEvents();
        // Both counts matter: a request that still waits for its turn is not yet among the running
        // ones.
        ASSERT_TRUE(testsupport::waitUntil(
            [] {
                return platform::HttpClient::shared().runningCount() == 0 &&
                       platform::HttpClient::shared().queuedCount() == 0;
            },
            kWaitMs));
        // One more turn for whatever the last answer has queued, so observers have heard it when
        // the caller goes on.
        testsupport::processEvents();
    }
    bool waitFor(const std::function<bool()>& done) {
        return testsupport::waitUntil(done, kWaitMs);
    }
    // Looks through the whole history, so a state seen earlier satisfies it at once. Tests that go
    // through several payments clear `seen` in between.
    bool waitForState(Recorder& recorder, State state) {
        return waitFor([&] { return recorder.lastIn(state) != nullptr; });
    }
    // Returns before the outcome is known; the test has to wait for a state or a removal.
    void buy(const QString& product) {
        PaymentQueue::defaultQueue().addPayment(Payment{product, 1});
    }
    // The provider itself judges the receipt, sent to it as base64. A receipt it does not accept
    // gives an empty map, so a non-empty result means a genuine one.
    QVariantMap verified(const QByteArray& receipt) const {
        const auto reply =
            server_.hook("POST", QStringLiteral("/storekit/verify"),
                         {{QStringLiteral("receipt"), QString::fromLatin1(receipt.toBase64())}});
        return reply.ok() ? reply.json : QVariantMap();
    }

    // The loopback is constructed with the server and is declared after it, so it is destroyed
    // first.
    StoreServer server_;
    std::unique_ptr<StoreKitLoopback> store_;
    Recorder recorder_;
};

TEST_F(PaymentQueueTest, APaymentIsChargedOnceAndEveryObserverHearsItInOrder) {
    // The second observer finishes what is purchased from inside its callback: the first
    // still hears the purchase before the removal.
    Recorder finisher;
    finisher.finishPurchased = true;
    observe(finisher);

    buy(text(StoreKitLoopback::kTopUpProduct));
    // The removal is the last event of the sequence, so waiting for it means the updates before it
    // have been recorded too.
    ASSERT_TRUE(waitFor([&] { return recorder_.saw(QStringLiteral("removed")); }));
    // State 0 is the payment under way and 1 the purchase. If the finish were passed on at once,
    // the two observers could hear the purchase and the removal in different orders.
    const std::vector<QString> expected{QStringLiteral("updated:0"), QStringLiteral("updated:1"),
                                        QStringLiteral("removed:1")};
    EXPECT_EQ(recorder_.trail(), expected);
    EXPECT_EQ(finisher.trail(), expected);
    EXPECT_EQ(store_->sheetsShown(), 1);

    const TransactionPtr bought = recorder_.latest.last();
    EXPECT_FALSE(bought->transactionIdentifier().isEmpty());
    EXPECT_TRUE(bought->transactionDate().isValid());
    EXPECT_FALSE(bought->error().has_value());
    EXPECT_EQ(bought->payment().quantity, 1);
    const QVariantMap receipt = verified(bought->transactionReceipt());
    // For a first purchase the receipt names the same identifier as transaction and as original;
    // the two differ for a restored one.
    EXPECT_EQ(receipt.value(QStringLiteral("transaction")).toString(),
              bought->transactionIdentifier());
    EXPECT_EQ(receipt.value(QStringLiteral("original")).toString(),
              bought->transactionIdentifier());
    EXPECT_EQ(receipt.value(QStringLiteral("product")).toString(),
              text(StoreKitLoopback::kTopUpProduct));
    EXPECT_EQ(receipt.value(QStringLiteral("account")).toString(), store_->account());
    // The receipt holds whole seconds, so the date is reduced to seconds before comparing.
    EXPECT_EQ(receipt.value(QStringLiteral("at")).toLongLong(),
              bought->transactionDate().toSecsSinceEpoch());

    EXPECT_TRUE(PaymentQueue::defaultQueue().transactions().isEmpty());
    // One top-up at 6.00, so a second charge would show as a different total.
    EXPECT_EQ(store_->charged(), QStringLiteral("6.00"));
    // The provider hears of the finish: the purchase is no longer undelivered.
    ASSERT_TRUE(waitFor([&] {
        // The finish is reported over the network after the queue has already let the transaction
        // go, so the provider's list is fetched again at each try until it shows.
        const QVariantList purchases = store_->purchases();
        return purchases.size() == 1 &&
               purchases.first().toMap().value(QStringLiteral("finished")).toInt() == 1;
    }));
}

TEST_F(PaymentQueueTest, FinishingIsIdempotentAndAFinishedPurchaseNeverComesBack) {
    buy(text(StoreKitLoopback::kCardProduct));
    ASSERT_TRUE(waitForState(recorder_, State::Purchased));
    const TransactionPtr bought = recorder_.latest.last();
    PaymentQueue& queue = PaymentQueue::defaultQueue();
    // The first call removes the transaction. The repeat and the null pointer must be passed over,
    // which the count of one removal below confirms.
    queue.finishTransaction(bought);
    queue.finishTransaction(bought);
    queue.finishTransaction(nullptr);
    testsupport::processEvents();
    const auto removals = std::count_if(recorder_.seen.begin(), recorder_.seen.end(),
                                        [](const Seen& s) { return s.kind == u"removed"; });
    EXPECT_EQ(removals, 1);
    // The provider has to have heard of the finish before the restart; otherwise it would still
    // list the purchase as undelivered and the check below would fail.
    waitForSync();

    // A restart asks the provider again: the finished purchase is not delivered anew.
    PaymentQueue::reset();
    Recorder later;
    observe(later);
    // Observing includes waiting for the sync, so an empty record means that the provider was
    // asked and had nothing to deliver.
    EXPECT_TRUE(later.seen.empty());
    EXPECT_TRUE(PaymentQueue::defaultQueue().transactions().isEmpty());
    PaymentQueue::defaultQueue().removeTransactionObserver(&later);
}

TEST_F(PaymentQueueTest, CancellingTheSheetFailsWithCodeTwoAndChargesNothing) {
    // Set before the payment, because the sheet is answered without further help from the test.
    store_->answerSheets(StoreKitLoopback::SheetAnswer::Cancel);
    buy(text(StoreKitLoopback::kTopUpProduct));
    ASSERT_TRUE(waitForState(recorder_, State::Failed));
    const Seen* failed = recorder_.lastIn(State::Failed);
    EXPECT_EQ(failed->errorCode, PaymentError::kPaymentCancelled);
    // A purchase identifier comes with a charge, and here there was none.
    EXPECT_TRUE(failed->identifier.isEmpty());
    EXPECT_TRUE(recorder_.latest.last()->transactionReceipt().isEmpty());
    // Lets requests still on their way finish, so that a charge would have shown up by the time
    // the purchases are read.
    waitForSync();
    EXPECT_TRUE(store_->purchases().isEmpty());
    EXPECT_EQ(store_->charged(), QStringLiteral("0.00"));
    // A failed transaction stays until it is finished.
    ASSERT_EQ(PaymentQueue::defaultQueue().transactions().size(), 1);
    PaymentQueue::defaultQueue().finishTransaction(recorder_.latest.last());
    EXPECT_TRUE(PaymentQueue::defaultQueue().transactions().isEmpty());
}

TEST_F(PaymentQueueTest, RefusedPaymentsFailWithTheirCodeAndChargeNothing) {
    struct Case {
        const char* name;
        QString product;
        // Run just before the payment, since a scripted outcome applies to the next payment only.
        std::function<void()> arrange;
        int code;
        QString message; // empty: any
        // A product that is not sold and payments turned off end the payment before the sheet
        // comes up; the provider's refusal comes after the buyer has agreed.
        bool sheet;
    };
    // In the first case both the code 21 and the message are scripted, so they must reach the
    // observer unchanged. In the others the layer supplies its own text, which only has to be
    // non-empty.
    const std::vector<Case> cases{
        {"declined by the provider", text(StoreKitLoopback::kTopUpProduct),
         [&] { store_->scriptNextPayment(QStringLiteral("declined"), 21, text("额度不足")); }, 21,
         text("额度不足"), true},
        {"a product nobody sells",
         QStringLiteral("no_such_product"),
         [] {},
         PaymentError::kProductNotAvailable,
         {},
         false},
        {"payments turned off",
         text(StoreKitLoopback::kTopUpProduct),
         [] { PaymentQueue::setCanMakePaymentsForTesting(false); },
         PaymentError::kPaymentNotAllowed,
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the wait below would find the previous case's failure and pass at once.
        recorder_.seen.clear();
        // The loopback counts sheets over the whole test, so each case looks at the difference.
        const int sheetsBefore = store_->sheetsShown();
        c.arrange();
        EXPECT_EQ(PaymentQueue::canMakePayments(), c.code != PaymentError::kPaymentNotAllowed)
            << "payments are turned off only for that case";
        buy(c.product);
        ASSERT_TRUE(waitForState(recorder_, State::Failed));
        const Seen* failed = recorder_.lastIn(State::Failed);
        EXPECT_EQ(failed->errorCode, c.code);
        EXPECT_FALSE(failed->errorText.isEmpty());
        if (!c.message.isEmpty()) {
            EXPECT_EQ(failed->errorText, c.message);
        }
        EXPECT_EQ(store_->sheetsShown() - sheetsBefore, c.sheet ? 1 : 0);
        PaymentQueue::setCanMakePaymentsForTesting(true);
        // A failed transaction stays in the queue until finished, so each case clears up its own;
        // the empty queue at the end depends on it.
        PaymentQueue::defaultQueue().finishTransaction(recorder_.latest.last());
    }
    waitForSync();
    EXPECT_TRUE(store_->purchases().isEmpty());
    EXPECT_TRUE(PaymentQueue::defaultQueue().transactions().isEmpty());
}

TEST_F(PaymentQueueTest, ADeferredPaymentIsPurchasedOnceApproved) {
    ASSERT_TRUE(store_->scriptNextPayment(QStringLiteral("deferred")));
    buy(text(StoreKitLoopback::kTopUpProduct));
    ASSERT_TRUE(waitForState(recorder_, State::Deferred));
    // The shared pointer is kept so that the later update can be compared with this very object.
    const TransactionPtr deferred = recorder_.latest.last();
    EXPECT_TRUE(deferred->transactionIdentifier().isEmpty());
    EXPECT_EQ(store_->charged(), QStringLiteral("0.00"));

    // Nothing comes before the approval.
    PaymentQueue::defaultQueue().syncWithProvider();
    waitForSync();
    EXPECT_EQ(deferred->transactionState(), State::Deferred);

    // The count confirms that exactly this payment was waiting at the provider; the app learns of
    // the approval only through the next sync.
    ASSERT_EQ(store_->approveDeferred(), 1);
    PaymentQueue::defaultQueue().syncWithProvider();
    ASSERT_TRUE(waitForState(recorder_, State::Purchased));
    // The same transaction, not a second one.
    EXPECT_EQ(recorder_.latest.last(), deferred);
    EXPECT_EQ(deferred->transactionState(), State::Purchased);
    // The receipt was not there while the payment was deferred, so it must have been filled in on
    // the same object.
    EXPECT_FALSE(verified(deferred->transactionReceipt()).isEmpty());
    EXPECT_EQ(PaymentQueue::defaultQueue().transactions().size(), 1);
    EXPECT_EQ(store_->charged(), QStringLiteral("6.00"));
}

TEST_F(PaymentQueueTest, AnUnfinishedPurchaseSurvivesAKillAndIsReportedToLaterObservers) {
    buy(text(StoreKitLoopback::kCardProduct));
    ASSERT_TRUE(waitForState(recorder_, State::Purchased));
    // The shared pointer keeps the old transaction alive across the reset, so its values can be
    // compared with those read back.
    const TransactionPtr bought = recorder_.latest.last();
    // The file must exist by the time the purchase is heard, for a kill may come at any moment
    // after that.
    EXPECT_TRUE(QFile::exists(platform::store::TransactionStore::path()));

    PaymentQueue::defaultQueue().removeTransactionObserver(&recorder_);
    PaymentQueue::reset(); // a kill: nothing in memory, the file stays
    Recorder first;
    Recorder second;
    // The new queue is first used here and takes the purchase from its file; the second observer
    // comes when it is already loaded and must be told all the same.
    observe(first);
    observe(second);
    for (Recorder* recorder : {&first, &second}) {
        // Exactly one update each: neither the provider's answer nor the arrival of the second
        // observer may report the purchase again.
        ASSERT_EQ(recorder->latest.size(), 1);
        const TransactionPtr again = recorder->latest.first();
        EXPECT_EQ(again->transactionIdentifier(), bought->transactionIdentifier());
        EXPECT_EQ(again->transactionState(), State::Purchased);
        EXPECT_EQ(again->transactionDate(), bought->transactionDate());
        EXPECT_EQ(again->transactionReceipt(), bought->transactionReceipt());
        EXPECT_EQ(again->payment().productIdentifier, text(StoreKitLoopback::kCardProduct));
    }
    // The provider's list of undelivered purchases holds it too; it is not added twice.
    EXPECT_EQ(PaymentQueue::defaultQueue().transactions().size(), 1);

    // The transaction comes from the new queue; `bought` belongs to the one that was reset.
    PaymentQueue::defaultQueue().finishTransaction(first.latest.first());
    EXPECT_TRUE(PaymentQueue::defaultQueue().transactions().isEmpty());
    PaymentQueue::defaultQueue().removeTransactionObserver(&first);
    PaymentQueue::defaultQueue().removeTransactionObserver(&second);
}

TEST_F(PaymentQueueTest, AnUnreadableQueueFileIsSetAsideNotOverwritten) {
    PaymentQueue::defaultQueue().removeTransactionObserver(&recorder_);
    // With the queue out of memory, the next use of it reads the file, so the test can put its own
    // content there first.
    PaymentQueue::reset();
    const QString path = platform::store::TransactionStore::path();
    // Two ways to be unreadable: proper JSON whose entry does not have the expected form, and text
    // that is no JSON at all.
    for (const QByteArray& broken :
         {QByteArray("{\"version\": 1, \"transactions\": [{\"local\": 7}]}"),
          QByteArray("not json at all")}) {
        SCOPED_TRACE(broken.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(broken);
        // Closing writes the buffered bytes out before the queue reads the file.
        file.close();
        // This call creates the queue and makes it read the broken file; the result has to be an
        // empty list instead of a failure.
        EXPECT_TRUE(PaymentQueue::defaultQueue().transactions().isEmpty());
        QFile aside(path + QStringLiteral(".unreadable"));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        // On the second pass a file set aside by the first is already there, so the comparison
        // also shows that the newer one takes its place.
        EXPECT_EQ(aside.readAll(), broken);
        // Forgets the loaded queue, so that the next content is really read.
        PaymentQueue::reset();
    }
    // The queue goes on with a new file.
    observe(recorder_);
    buy(text(StoreKitLoopback::kTopUpProduct));
    ASSERT_TRUE(waitForState(recorder_, State::Purchased));
    // Finding the purchase again after another reset shows that the new file was both written and
    // readable.
    PaymentQueue::reset();
    EXPECT_EQ(PaymentQueue::defaultQueue().transactions().size(), 1);
}

TEST_F(PaymentQueueTest, APurchaseWhoseAnswerWasLostArrivesThroughTheProvider) {
    // Charged, then the connection closed: the queue asks the provider, which lists it.
    ASSERT_TRUE(store_->scriptNextPayment(QStringLiteral("dropped")));
    buy(text(StoreKitLoopback::kTopUpProduct));
    // The test does not start a sync itself; the lost answer alone must lead the queue to ask the
    // provider.
    ASSERT_TRUE(waitForState(recorder_, State::Purchased));
    const TransactionPtr bought = recorder_.latest.last();
    EXPECT_FALSE(verified(bought->transactionReceipt()).isEmpty());
    EXPECT_EQ(PaymentQueue::defaultQueue().transactions().size(), 1);
    // The lost answer must not pass for a refusal on the way: a buyer told of a failure might pay
    // a second time.
    EXPECT_FALSE(recorder_.lastIn(State::Failed));
    EXPECT_EQ(store_->charged(), QStringLiteral("6.00"));
}

TEST_F(PaymentQueueTest, APaymentChargedAfterTheAppWasKilledArrivesAtTheNextStart) {
    ASSERT_TRUE(store_->scriptNextPayment(QStringLiteral("held")));
    buy(text(StoreKitLoopback::kTopUpProduct));
    // The reset below has to happen while the provider holds the payment, so the test waits until
    // the server counts one held request.
    ASSERT_TRUE(waitFor([&] {
        return server_.hook("GET", QStringLiteral("/held"))
                   .json.value(QStringLiteral("held"))
                   .toInt() == 1;
    }));
    PaymentQueue::defaultQueue().removeTransactionObserver(&recorder_);
    PaymentQueue::reset(); // killed while the provider had the payment
    ASSERT_EQ(server_.releaseHeld(), 1);
    // The charge is completed only after the release, so it is awaited before the next start; the
    // new queue then finds the purchase at its first sync.
    ASSERT_TRUE(waitFor([&] { return store_->charged() == u"6.00"; }));

    Recorder next;
    PaymentQueue::defaultQueue().addTransactionObserver(&next);
    ASSERT_TRUE(waitForState(next, State::Purchased));
    EXPECT_FALSE(next.lastIn(State::Failed));
    EXPECT_EQ(PaymentQueue::defaultQueue().transactions().size(), 1);
    // The identifier is the provider's own, so this is the held payment and not a new one made at
    // the restart.
    EXPECT_EQ(next.lastIn(State::Purchased)->identifier,
              store_->purchases().first().toMap().value(QStringLiteral("transaction")).toString());
    PaymentQueue::defaultQueue().removeTransactionObserver(&next);
}

TEST_F(PaymentQueueTest, AKilledPaymentTheProviderNeverChargedFailsAtTheNextStart) {
    // The sheet was up when the app went.
    PaymentQueue::setSheetResponderForTesting(nullptr);
    buy(text(StoreKitLoopback::kTopUpProduct));
    ASSERT_TRUE(waitFor([] {
        // The sheet is a top-level window and the test has no handle to it, so the wait looks
        // through the application's windows for a visible one.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<platform::store::PaymentSheet*>(widget) && widget->isVisible()) {
                return true;
            }
        }
        return false;
    }));
    PaymentQueue::defaultQueue().removeTransactionObserver(&recorder_);
    PaymentQueue::reset();
    // Sheets are answered with a purchase again, so a payment started over after the restart would
    // be charged and show up in the purchases below.
    store_->answerSheets(StoreKitLoopback::SheetAnswer::Buy);

    Recorder next;
    observe(next);
    ASSERT_TRUE(waitForState(next, State::Failed));
    // The saved payment had no outcome and the provider knows nothing of it, so it ends with the
    // general error, not as a cancellation.
    EXPECT_EQ(next.lastIn(State::Failed)->errorCode, PaymentError::kUnknown);
    EXPECT_TRUE(store_->purchases().isEmpty());
    PaymentQueue::defaultQueue().removeTransactionObserver(&next);
}

TEST_F(PaymentQueueTest, APurchaseWithoutReceiptHasNone) {
    ASSERT_TRUE(store_->scriptNextPayment(QStringLiteral("no_receipt")));
    buy(text(StoreKitLoopback::kTopUpProduct));
    ASSERT_TRUE(waitForState(recorder_, State::Purchased));
    // The identifier shows that the purchase itself went through; a missing receipt neither fails
    // nor delays it.
    EXPECT_FALSE(recorder_.latest.last()->transactionIdentifier().isEmpty());
    EXPECT_TRUE(recorder_.latest.last()->transactionReceipt().isEmpty());
}

TEST_F(PaymentQueueTest, TheSheetShowsTheProductAndTheStoreAccount) {
    PaymentQueue::setSheetResponderForTesting(nullptr);
    struct Case {
        const char* button;
        State state;
    };
    // Cancelling comes first and buying second, so the total of 6.00 at the end belongs to the
    // second round alone.
    for (const Case& c : {Case{platform::store::PaymentSheet::kCancelTitle, State::Failed},
                          Case{platform::store::PaymentSheet::kBuyTitle, State::Purchased}}) {
        SCOPED_TRACE(c.button);
        recorder_.seen.clear();
        buy(text(StoreKitLoopback::kTopUpProduct));
        platform::store::PaymentSheet* sheet = nullptr;
        ASSERT_TRUE(waitFor([&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* found = qobject_cast<platform::store::PaymentSheet*>(widget);
                if (found && found->isVisible()) {
                    // Set from inside the wait, because the sheet comes up some time after the
                    // payment was added. Hidden sheets are passed over, so one from the round
                    // before is not picked up.
                    sheet = found;
                }
            }
            return sheet != nullptr;
        }));
        QStringList texts;
        // The labels are gathered without regard to their order or place, so the layout may change
        // as long as the texts stay.
        for (const QLabel* label : sheet->findChildren<QLabel*>()) {
            texts << label->text();
        }
        EXPECT_TRUE(texts.contains(text("6Kora币"))) << texts.join(u'|').toStdString();
        EXPECT_TRUE(texts.contains(text("¥6.00")));
        EXPECT_TRUE(texts.contains(text("商店账户：") + store_->account()));
        EXPECT_EQ(sheet->buyButton()->text(), text("购买"));
        EXPECT_EQ(sheet->cancelButton()->text(), text("取消"));
        (c.state == State::Failed ? sheet->cancelButton() : sheet->buyButton())->click();
        ASSERT_TRUE(waitForState(recorder_, c.state));
        if (c.state == State::Failed) {
            EXPECT_EQ(recorder_.lastIn(State::Failed)->errorCode, PaymentError::kPaymentCancelled);
        }
    }
    EXPECT_EQ(store_->charged(), QStringLiteral("6.00"));
}

TEST_F(PaymentQueueTest, RestoringGivesEachBookOnceWithItsFirstPurchaseAsOriginal) {
    const QString bookA = StoreKitLoopback::bookProduct(1);
    const QString bookB = StoreKitLoopback::bookProduct(2);
    // Returns the transaction identifier the provider gave the purchase, or an empty text if it
    // could not be added.
    const QString firstA = store_->addEarlierPurchase(bookA, true);
    const QString firstB = store_->addEarlierPurchase(bookB, true);
    ASSERT_FALSE(firstA.isEmpty());
    ASSERT_FALSE(firstB.isEmpty());
    // A second purchase of the same book: restoring must still give it once, with the first
    // purchase as its original.
    ASSERT_FALSE(store_->addEarlierPurchase(bookA, true).isEmpty());
    // Top-ups and cards are used up, not restored.
    ASSERT_FALSE(store_->addEarlierPurchase(text(StoreKitLoopback::kTopUpProduct), true).isEmpty());
    ASSERT_FALSE(store_->addEarlierPurchase(text(StoreKitLoopback::kCardProduct), true).isEmpty());

    PaymentQueue::defaultQueue().restoreCompletedTransactions();
    ASSERT_TRUE(waitFor([&] { return recorder_.saw(QStringLiteral("restored")); }));
    // Five earlier purchases lead to two updates: book A once despite its two purchases, book B
    // once, the top-up and the card not at all.
    ASSERT_EQ(recorder_.latest.size(), 2);
    // The closing callback comes after the transactions, so an observer that hears it has received
    // them all.
    EXPECT_EQ(recorder_.seen.back().kind, QStringLiteral("restored"));
    QMap<QString, QString> originals;
    for (const TransactionPtr& restored : recorder_.latest) {
        EXPECT_EQ(restored->transactionState(), State::Restored);
        ASSERT_TRUE(restored->originalTransaction());
        // A restore makes a transaction with an identifier of its own and refers to the first
        // purchase through the original.
        EXPECT_NE(restored->transactionIdentifier(),
                  restored->originalTransaction()->transactionIdentifier());
        EXPECT_TRUE(restored->originalTransaction()->transactionDate().isValid());
        originals.insert(restored->payment().productIdentifier,
                         restored->originalTransaction()->transactionIdentifier());
        const QVariantMap receipt = verified(restored->transactionReceipt());
        EXPECT_EQ(receipt.value(QStringLiteral("transaction")).toString(),
                  restored->transactionIdentifier());
        EXPECT_EQ(receipt.value(QStringLiteral("original")).toString(),
                  restored->originalTransaction()->transactionIdentifier());
        // Finishing inside the loop is possible because a removal adds to `seen` and leaves
        // `latest`, which is being walked, alone.
        PaymentQueue::defaultQueue().finishTransaction(restored);
    }
    EXPECT_EQ(originals.value(bookA), firstA);
    EXPECT_EQ(originals.value(bookB), firstB);
    EXPECT_TRUE(PaymentQueue::defaultQueue().transactions().isEmpty());

    // Another store account has nothing to restore.
    recorder_.seen.clear();
    recorder_.latest.clear();
    platform::store::StoreAccount::setIdentifierForTesting(QStringLiteral("store-account-2"));
    PaymentQueue::defaultQueue().restoreCompletedTransactions();
    ASSERT_TRUE(waitFor([&] { return recorder_.saw(QStringLiteral("restored")); }));
    EXPECT_TRUE(recorder_.latest.isEmpty());
}

TEST_F(PaymentQueueTest, ARestoreThatCannotReachTheProviderFails) {
    // Set after the fixture's sync has settled against the real provider, so the restore is what
    // meets the unreachable address.
    PaymentQueue::setProviderBase(QUrl(QStringLiteral("http://127.0.0.1:1/storekit")));
    PaymentQueue::defaultQueue().restoreCompletedTransactions();
    ASSERT_TRUE(waitFor([&] { return recorder_.saw(QStringLiteral("restoreFailed")); }));
    EXPECT_FALSE(recorder_.seen.back().errorText.isEmpty());
}

// A products request's delegate that keeps what it heard.
struct ProductsHeard : platform::store::ProductsRequestDelegate {
    void productsRequestDidReceiveResponse(platform::store::ProductsRequest&,
                                           const QList<platform::store::Product>& got,
                                           const QStringList& invalidIds) override {
        products = got;
        invalid = invalidIds;
        // Counts successes and failures alike, so a test can wait for either and then look at
        // `error` or `products` to tell which it was.
        ++answers;
    }
    void productsRequestDidFail(platform::store::ProductsRequest&,
                                const QString& errorDescription) override {
        error = errorDescription;
        ++answers;
    }
    QList<platform::store::Product> products;
    QStringList invalid;
    QString error;
    int answers = 0;
};

TEST_F(PaymentQueueTest, AProductsRequestAnswersTheProductsAndTheIdsNobodySells) {
    // Four identifiers of which one is not sold, so three products and one invalid identifier are
    // expected.
    platform::store::ProductsRequest request(
        {text(StoreKitLoopback::kTopUpProduct), text(StoreKitLoopback::kCardProduct),
         QStringLiteral("kora_98"), QStringLiteral("nothing_here")});
    ProductsHeard heard;
    request.setDelegate(&heard);
    request.start();
    EXPECT_EQ(heard.answers, 0); // never before start() returns
    ASSERT_TRUE(waitFor([&] { return heard.answers == 1; }));
    EXPECT_EQ(heard.invalid, QStringList{QStringLiteral("nothing_here")});
    ASSERT_EQ(heard.products.size(), 3);
    // The products are looked up by identifier, so the order of the answer does not matter.
    QMap<QString, platform::store::Product> byId;
    for (const auto& product : heard.products) {
        byId.insert(product.productIdentifier, product);
        EXPECT_EQ(product.currencyCode, QStringLiteral("CNY"));
    }
    // Prices are compared as texts with two decimals, which keeps floating-point rounding out of
    // the check.
    EXPECT_EQ(byId.value(QStringLiteral("kora_6")).price, QStringLiteral("6.00"));
    EXPECT_EQ(byId.value(QStringLiteral("kora_98")).price, QStringLiteral("98.00"));
    EXPECT_EQ(byId.value(text(StoreKitLoopback::kCardProduct)).localizedTitle, text("月卡30天"));
    EXPECT_EQ(byId.value(text(StoreKitLoopback::kCardProduct)).price, QStringLiteral("18.00"));

    // A cancelled request answers nothing.
    ProductsHeard cancelled;
    // The same request is started a second time with another delegate, so an answer arriving
    // despite the cancel would be counted separately from the first one.
    request.setDelegate(&cancelled);
    request.start();
    request.cancel();
    // An absent callback can only be checked once nothing is under way that could still bring it.
    waitForSync();
    EXPECT_EQ(cancelled.answers, 0);
}

TEST_F(PaymentQueueTest, TheProviderIsReachedOnlyOverVerifiedHttps) {
    struct Case {
        const char* name;
        QUrl base;
        // When false, the variable naming the server's own certificate authority is taken away for
        // that case, which leaves its certificate unverifiable.
        bool trustServer;
    };
    QUrl plain = server_.httpUrl();
    plain.setPath(QStringLiteral("/storekit"));
    const std::vector<Case> cases{
        {"no provider", QUrl(), true},
        {"plain http", plain, true},
        {"a certificate nobody vouches for", StoreKitLoopback::providerBase(server_), false},
    };
    // Kept so that it can be put back after each case and the others run with the authority in
    // place.
    const QByteArray authority = qgetenv("ZOZURU_CA_CERT");
    // The fixture's sync has already reached the provider, so its entries must go before the log
    // can show that nothing did.
    ASSERT_TRUE(server_.clearRequestLog());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaymentQueue::setProviderBase(c.base);
        if (!c.trustServer) {
            qunsetenv("ZOZURU_CA_CERT");
        }
        platform::store::ProductsRequest request({text(StoreKitLoopback::kTopUpProduct)});
        ProductsHeard heard;
        request.setDelegate(&heard);
        request.start();
        // A refused connection must still be answered, with an error, so that the caller is not
        // left waiting.
        ASSERT_TRUE(waitFor([&] { return heard.answers == 1; }));
        EXPECT_FALSE(heard.error.isEmpty());
        qputenv("ZOZURU_CA_CERT", authority);
    }
    // Nothing reached the provider's routes.
    for (const QVariant& entry : server_.requestLog()) {
        EXPECT_FALSE(
            entry.toMap().value(QStringLiteral("path")).toString().startsWith(u"/storekit"));
    }
}

} // namespace

} // namespace paymentqueuetest
