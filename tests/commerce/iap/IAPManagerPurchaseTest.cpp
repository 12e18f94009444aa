// Buying books and cards as store products, end to end: the store layer pays through the
// store server's provider, the order service checks the receipts, and the manager tells the
// outcome in its dialogs.

#include "tests/commerce/iap/IAPTestSupport.h"

#include "src/account/MeTabNotifications.h"
#include "src/commerce/payment/WalletKitLogFailedTransaction.h"
#include "src/net/ServerAddresses.h"

#include "platform/sdk/store/PaymentQueue.h"

namespace iapmanagerpurchasetest {

namespace {

using namespace iaptest;
using testsupport::StoreKitLoopback;

// Runs purchases through the shared manager, the payment queue and the case's store server, then
// compares the dialog's text with what was recorded, what the queue still holds and what the
// server was asked to verify. A case starts a payment through the manager or puts it straight into
// the queue, and the test clock is moved on until the outcome shows. Scripted payments and
// verification replies apply to the next call, so they are set before the purchase. A result
// dialog must be closed before the next is awaited, since waitForResult() returns at once while
// one is on screen.
class IAPManagerPurchaseTest : public IAPTest {};

// The failure log's records (its maps), oldest first.
QList<QVariantMap> failureRecords() {
    QList<QVariantMap> records;
    for (const QVariant& entry : WalletKitFailureLog::entries()) {
        if (entry.typeId() == QMetaType::QVariantMap) {
            records.append(entry.toMap());
        }
    }
    return records;
}

TEST_F(IAPManagerPurchaseTest, AVerifiedCardIsRecordedFinishedAndAnnounced) {
    logIn(accounttest::kPlainUser, accounttest::kPlainPassword);
    PostCounter cards(QVMsgUserChangeZestCard);
    IAPManager& manager = IAPManager::sharedInstance();
    manager.requestPurchaseWithProductID(QString::fromLatin1(StoreKitLoopback::kCardProduct));
    EXPECT_TRUE(waitingShown());
    EXPECT_EQ(waitingText(), text(IAPManager::kPurchaseWaiting));

    // The title leads because the purchase was started through the manager; the line break and the
    // spaces are part of the compared text.
    EXPECT_EQ(waitForResult(), QStringLiteral("月卡30天\n       购买成功！"));
    EXPECT_FALSE(waitingShown());
    EXPECT_EQ(store_->sheetsShown(), 1);
    EXPECT_EQ(cards.count, 1);
    EXPECT_FALSE(manager.purchasingProduct().has_value());
    EXPECT_TRUE(manager.purchasedProducts().isEmpty());
    // Finished: nothing left in the queue, the provider told.
    EXPECT_TRUE(unfinished().isEmpty());
    const QVariantList purchases = store_->purchases();
    ASSERT_EQ(purchases.size(), 1);
    const QVariantMap purchase = purchases[0].toMap();
    // The provider may hear of the finish after the queue has let the transaction go, so this
    // reads the purchases afresh until the flag is 1; the copy taken above would never change.
    EXPECT_TRUE(waitFor([&] {
        return store_->purchases().value(0).toMap().value(QStringLiteral("finished")).toInt() == 1;
    }));
    // Recorded under the card's book id with the provider's transaction.
    const auto rows = recorded();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->bookID, QStringLiteral("30104683"));
    EXPECT_EQ(rows[0]->transactionID, purchase.value(QStringLiteral("transaction")).toString());
    EXPECT_GT(rows[0]->transactionDate, 0);
    // The server gave the user the card, once.
    const auto cardList = gateway(QStringLiteral("myReadCard"), ServerAddresses::cardService());
    ASSERT_TRUE(cardList.has_value());
    EXPECT_EQ(cardList->value(QStringLiteral("readCardList")).toList().size(), 1);
    // One request of one entry: the transaction, its receipt and its product.
    const QList<QVariantMap> sent = verifications();
    ASSERT_EQ(sent.size(), 1);
    const QVariantList skus = sent[0].value(QStringLiteral("TheSkus")).toList();
    ASSERT_EQ(skus.size(), 1);
    EXPECT_EQ(skus[0].toMap().value(QStringLiteral("transactionId")),
              purchase.value(QStringLiteral("transaction")));
    EXPECT_EQ(skus[0].toMap().value(QStringLiteral("product-id")).toString(),
              QString::fromLatin1(StoreKitLoopback::kCardProduct));
    EXPECT_FALSE(skus[0].toMap().value(QStringLiteral("receipt-data")).toString().isEmpty());
    closeDialog();
}

// The missing logIn() is what makes this a guest's purchase. It is recorded and finished all the
// same, and the zero count shows that the book did not post the card notification.
TEST_F(IAPManagerPurchaseTest, AGuestBuysABookWithoutTheCardEvent) {
    PostCounter cards(QVMsgUserChangeZestCard);
    const qint64 book = addBook(QStringLiteral("游客买书"));
    IAPManager::sharedInstance().requestPurchaseWithProductID(StoreKitLoopback::bookProduct(book));
    EXPECT_EQ(waitForResult(), QStringLiteral("游客买书\n       购买成功！"));
    EXPECT_EQ(cards.count, 0);
    const auto rows = recorded();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->bookID, QString::number(book));
    EXPECT_TRUE(unfinished().isEmpty());
}

TEST_F(IAPManagerPurchaseTest, APurchaseThatDoesNotHappenSaysWhy) {
    struct Case {
        const char* name;
        // Left empty when a row needs no setup; calling an empty std::function throws, so the loop
        // tests it first.
        std::function<void(StoreKitLoopback&)> prepare;
        QString product;
        const char* result;
    };
    const Case cases[] = {
        {"unknown product",
         {},
         QStringLiteral("zozuru_book_987654321"),
         IAPManager::kInvalidProduct},
        {"purchases off",
         [](StoreKitLoopback&) {
             // This switch is static and outlives the row, so the loop turns it on again before
             // the next one is prepared.
             platform::store::PaymentQueue::setCanMakePaymentsForTesting(false);
         },
         QString::fromLatin1(StoreKitLoopback::kCardProduct), IAPManager::kNotSupported},
        {"cancelled on the sheet",
         [](StoreKitLoopback& store) { store.answerSheets(StoreKitLoopback::SheetAnswer::Cancel); },
         QString::fromLatin1(StoreKitLoopback::kCardProduct), IAPManager::kPurchaseCancelled},
        {"declined by the store",
         [](StoreKitLoopback& store) {
             // ASSERT_TRUE returns from this lambda only, which must therefore return void; if the
             // scripting fails, the failure is noted and the loop still goes on to the purchase.
             ASSERT_TRUE(
                 store.scriptNextPayment(QStringLiteral("declined"), 3, QStringLiteral("卡被拒")));
         },
         QString::fromLatin1(StoreKitLoopback::kCardProduct), IAPManager::kPurchaseFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both settings are put back before each row is prepared. Without that, payments switched
        // off in the second row would stop the third, and the Cancel answer of the third would
        // hide the fourth's scripted decline.
        platform::store::PaymentQueue::setCanMakePaymentsForTesting(true);
        store_->answerSheets(StoreKitLoopback::SheetAnswer::Buy);
        if (c.prepare) {
            c.prepare(*store_);
        }
        IAPManager::sharedInstance().requestPurchaseWithProductID(c.product);
        EXPECT_EQ(waitForResult(), text(c.result));
        EXPECT_FALSE(waitingShown());
        closeDialog();
        // Nothing was recorded or charged, and nothing waits in the queue.
        EXPECT_TRUE(recorded().empty());
        EXPECT_TRUE(waitFor([] { return unfinished().isEmpty(); }));
        EXPECT_EQ(store_->charged(), QStringLiteral("0.00"));
    }
    // Asked once after the loop because the request log runs through all rows: none of the four
    // got as far as a verification.
    EXPECT_TRUE(verifications().isEmpty());
}

TEST_F(IAPManagerPurchaseTest, AFailedProductsRequestEndsTheWaitingDialog) {
    // The provider cannot be reached: the request fails.
    platform::store::PaymentQueue::setProviderBase(
        QUrl(QStringLiteral("https://127.0.0.1:1/storekit")));
    IAPManager::sharedInstance().requestPurchaseWithProductID(
        QString::fromLatin1(StoreKitLoopback::kCardProduct));
    EXPECT_EQ(waitForResult(), text(IAPManager::kPurchaseFailed));
    EXPECT_FALSE(waitingShown());
}

TEST_F(IAPManagerPurchaseTest, ACancelledTopUpIsToldHereToo) {
    // Called only for its effect: the manager has to exist to tell the outcome of a payment that
    // goes straight into the queue and does not pass through requestPurchaseWithProductID().
    IAPManager::sharedInstance();
    store_->answerSheets(StoreKitLoopback::SheetAnswer::Cancel);
    platform::store::PaymentQueue::defaultQueue().addPayment(
        {QString::fromLatin1(StoreKitLoopback::kTopUpProduct), 1});
    EXPECT_EQ(waitForResult(), text(IAPManager::kPurchaseCancelled));
}

TEST_F(IAPManagerPurchaseTest, PurchasesReportedTogetherGoAsOneBatch) {
    const qint64 first = addBook(QStringLiteral("第一本"));
    const qint64 second = addBook(QStringLiteral("第二本"));
    IAPManager& manager = IAPManager::sharedInstance();
    platform::store::PaymentQueue& queue = platform::store::PaymentQueue::defaultQueue();
    // Put straight into the queue, so the manager has no purchase of its own under way and the
    // success text further down carries no title.
    queue.addPayment({StoreKitLoopback::bookProduct(first), 1});
    queue.addPayment({StoreKitLoopback::bookProduct(second), 1});
    // Both arrive before the test clock moves the 0.1 s on.
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return manager.purchasedProducts().size() == 2; }, 20000));
    // waitFor() would not do for the wait above, since it moves the clock by kCollectMs while
    // nothing is on its way and could close the batch with one purchase in it. This single step
    // ends the collecting time for both, which gives one request with two entries.
    settle(IAPManager::kCollectMs);
    EXPECT_EQ(waitForResult(), text(IAPManager::kPurchaseSucceeded));
    const QList<QVariantMap> sent = verifications();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].value(QStringLiteral("TheSkus")).toList().size(), 2);
    EXPECT_EQ(recorded().size(), 2u);
    EXPECT_TRUE(manager.purchasedProducts().isEmpty());
    EXPECT_TRUE(unfinished().isEmpty());

    // One reported again is not taken twice.
    const qint64 third = addBook(QStringLiteral("第三本"));
    queue.addPayment({StoreKitLoopback::bookProduct(third), 1});
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return manager.purchasedProducts().size() == 1; }, 20000));
    // Hands the manager the very transaction it already holds, as a repeated report would; the
    // count has to stay 1.
    manager.transactionPurchased(manager.purchasedProducts().first());
    EXPECT_EQ(manager.purchasedProducts().size(), 1);
    settle(IAPManager::kCollectMs);
    // Waits for the list to empty, not for a dialog: the first batch's dialog was not closed, so
    // waitForResult() would return at once.
    ASSERT_TRUE(waitFor([&] { return manager.purchasedProducts().isEmpty(); }));
    EXPECT_EQ(verifications().size(), 2);
    EXPECT_EQ(verifications()[1].value(QStringLiteral("TheSkus")).toList().size(), 1);
}

TEST_F(IAPManagerPurchaseTest, APurchaseWithoutAReceiptIsOnlyLogged) {
    ASSERT_TRUE(store_->scriptNextPayment(QStringLiteral("no_receipt")));
    IAPManager& manager = IAPManager::sharedInstance();
    manager.requestPurchaseWithProductID(QString::fromLatin1(StoreKitLoopback::kCardProduct));
    ASSERT_TRUE(waitFor([] { return !failureRecords().isEmpty(); }));
    EXPECT_EQ(failureRecords()[0].value(QStringLiteral("receipt")).toInt(), 0);
    // Nothing to check: the waiting dialog goes without a result, the purchase stays.
    EXPECT_TRUE(waitFor([] { return !waitingShown(); }));
    // A full second on the test clock is ten times the 0.1 s collecting time, so a late dialog or
    // verification gets its chance to show before the checks below.
    settle(1000);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_TRUE(manager.purchasedProducts().isEmpty());
    EXPECT_EQ(unfinished().size(), 1);
    EXPECT_TRUE(verifications().isEmpty());
    EXPECT_TRUE(recorded().empty());
}

TEST_F(IAPManagerPurchaseTest, TheServicesRefusalsAreToldAndKeepTheTransaction) {
    logIn(accounttest::kPlainUser, accounttest::kPlainPassword);
    const QString card = QString::fromLatin1(StoreKitLoopback::kCardProduct);
    struct Case {
        const char* name;
        QString reply;
        QString result;
        const char* logKey;
    };
    // The %1 in a reply becomes the card's product id, since the error maps are keyed by product.
    // A msg of "失败：卡已售完" comes out as "购买失败：卡已售完", an entry without msg as "购买失败". The first four
    // replies carry code 0 and fail by their content; the last carries code 7, so the call itself
    // counts as failed. That one and the parameter error name the card, while an answer with
    // neither map does not.
    const Case cases[] = {
        {"refused with a message",
         QStringLiteral(R"({"code":"0","checkErrorMap":{"%1":{"msg":"失败：卡已售完"}}})")
             .arg(card),
         QStringLiteral("购买失败：卡已售完"), IAPManager::kLogFailMapKey},
        {"refused without a message",
         QStringLiteral(R"({"code":"0","checkErrorMap":{"%1":{}}})").arg(card),
         QStringLiteral("购买失败"), IAPManager::kLogFailMapKey},
        {"bad parameters", QStringLiteral(R"({"code":"0","paramErrorMap":{"%1":{}}})").arg(card),
         QStringLiteral("     月卡30天\n验证参数异常，请重试！"), IAPManager::kLogParamErrorMapKey},
        {"nothing in the answer", QStringLiteral(R"({"code":"0"})"),
         QStringLiteral("购买验证失败，请重试！"), IAPManager::kLogErrorKey},
        {"the call failed", QStringLiteral(R"({"code":"7","message":"忙"})"),
         QStringLiteral("     月卡30天\n购买验证失败，请重试！"), IAPManager::kLogErrorKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case's purchase alone: what an earlier case left is taken out of the queue.
        for (const auto& left : unfinished()) {
            // unfinished() returns its list by value, so finishing transactions inside the loop
            // does not disturb the iteration. With the leftovers gone, the queue size of 1
            // expected below is this row's purchase alone.
            platform::store::PaymentQueue::defaultQueue().finishTransaction(left);
        }
        const qsizetype logged = failureRecords().size();
        PostCounter cards(QVMsgUserChangeZestCard);
        answerVerification(c.reply);
        IAPManager& manager = IAPManager::sharedInstance();
        manager.requestPurchaseWithProductID(card);
        EXPECT_EQ(waitForResult(), c.result);
        closeDialog();
        EXPECT_EQ(cards.count, 0);
        EXPECT_TRUE(recorded().empty());
        EXPECT_FALSE(manager.purchasingProduct().has_value());
        EXPECT_TRUE(manager.purchasedProducts().isEmpty());
        // The transaction stays for the next start, and the log has it with the answer.
        EXPECT_EQ(unfinished().size(), 1);
        ASSERT_TRUE(testsupport::waitUntil([&] { return failureRecords().size() > logged; }));
        EXPECT_TRUE(failureRecords().last().contains(QString::fromLatin1(c.logKey)));
        EXPECT_EQ(failureRecords().last().value(QStringLiteral("productID")).toString(), card);
    }
}

TEST_F(IAPManagerPurchaseTest, APurchaseCheckedAfterARestartSaysSuccessWithoutATitle) {
    logIn(accounttest::kPlainUser, accounttest::kPlainPassword);
    // Makes the first check fail, so the purchase is still in the queue when the run ends. It
    // covers one call: the check after the restart gets the server's own answer.
    answerVerification(QStringLiteral(R"({"code":"5","message":"稍后"})"));
    IAPManager::sharedInstance().requestPurchaseWithProductID(
        QString::fromLatin1(StoreKitLoopback::kCardProduct));
    EXPECT_EQ(waitForResult(), QStringLiteral("     月卡30天\n购买验证失败，请重试！"));
    closeDialog();
    ASSERT_EQ(unfinished().size(), 1);
    ASSERT_TRUE(testsupport::waitUntil([] { return failureRecords().size() == 1; }));
    EXPECT_TRUE(failureRecords()[0]
                    .value(QString::fromLatin1(IAPManager::kLogErrorKey))
                    .toString()
                    .contains(QStringLiteral(R"("code":"5")")));

    // A new run: the queue reads its file again and reports the purchase to the new manager.
    IAPManager::resetSharedInstance();
    // The old manager is already gone when the queue is rebuilt, so it hears nothing of the
    // reports meant for the new one.
    platform::store::PaymentQueue::reset();
    PostCounter cards(QVMsgUserChangeZestCard);
    IAPManager::sharedInstance();
    // The new manager started no purchase itself, so it has no title to put in front of the
    // success text.
    EXPECT_EQ(waitForResult(), text(IAPManager::kPurchaseSucceeded));
    EXPECT_EQ(cards.count, 1);
    EXPECT_EQ(recorded().size(), 1u);
    EXPECT_TRUE(waitFor([] { return unfinished().isEmpty(); }));
}

TEST_F(IAPManagerPurchaseTest, ANewPurchaseWorksAfterAFailedCheck) {
    answerVerification(QStringLiteral(R"({"code":"9"})"));
    IAPManager& manager = IAPManager::sharedInstance();
    const qint64 first = addBook(QStringLiteral("先失败"));
    manager.requestPurchaseWithProductID(StoreKitLoopback::bookProduct(first));
    EXPECT_EQ(waitForResult(), QStringLiteral("     先失败\n购买验证失败，请重试！"));
    closeDialog();
    const qint64 second = addBook(QStringLiteral("再成功"));
    manager.requestPurchaseWithProductID(StoreKitLoopback::bookProduct(second));
    // The first purchase may come along again (the wallet observer hands over what the queue
    // still holds): whichever check ends first tells the success under the product bought.
    EXPECT_EQ(waitForResult(), QStringLiteral("再成功\n       购买成功！"));
    // The success dialog may belong to a check that carried only the first book, so the second can
    // still be unrecorded. Dialogs are closed as they come, guarded because closeDialog() fails
    // the test when none is up, until a row with the second book's id appears.
    ASSERT_TRUE(waitFor([&] {
        if (dialog()) {
            closeDialog();
        }
        const auto rows = recorded();
        return std::any_of(rows.begin(), rows.end(),
                           [&](const auto& row) { return row->bookID == QString::number(second); });
    }));
}

} // namespace

} // namespace iapmanagerpurchasetest
