// Restoring books bought earlier as store products, end to end, and the store-purchase list's
// "找回已购" going through the manager.

#include "tests/commerce/iap/IAPTestSupport.h"

#include "src/library/IAPRestorer.h"
#include "src/net/ServerAddresses.h"
#include "src/net/ServerReply.h"

namespace iapmanagerrestoretest {

namespace {

using namespace iaptest;
using testsupport::StoreKitLoopback;

// Restores earlier purchases from the case's store server and checks the dialog, the rows
// recorded, what was sent for verification and whether QVMsgIAPRestoreFinished was posted. Two
// cases go through IAPRestorer, which reaches the manager once installIntoApp() has run and is
// cleared with install(nullptr) at the end; the other calls the manager directly. The device's own
// records decide what counts as found: a book that already has a row is not announced again.
class IAPManagerRestoreTest : public IAPTest {};

TEST_F(IAPManagerRestoreTest, LoggedOutARestoreAsksForALogin) {
    IAPManager::installIntoApp();
    PostCounter login(QVMsgUserNeedLogin);
    IAPRestorer::shared().requestRestoreCompletedTransactions();
    // Moves the clock a second on, so that a waiting or result dialog that came late would be seen
    // by the checks below.
    settle(1000);
    EXPECT_EQ(login.count, 1);
    EXPECT_FALSE(waitingShown());
    EXPECT_EQ(dialog(), nullptr);
    IAPRestorer::install(nullptr);
}

TEST_F(IAPManagerRestoreTest, RestoredBooksAreCountedOnceAndSentUnderTheFirstPurchase) {
    logIn(accounttest::kPlainUser, accounttest::kPlainPassword);
    const qint64 first = addBook(QStringLiteral("找回一"));
    const qint64 second = addBook(QStringLiteral("找回二"));
    const QString firstPurchase =
        store_->addEarlierPurchase(StoreKitLoopback::bookProduct(first), true);
    const QString secondPurchase =
        store_->addEarlierPurchase(StoreKitLoopback::bookProduct(second), true);
    ASSERT_FALSE(firstPurchase.isEmpty());
    ASSERT_FALSE(secondPurchase.isEmpty());
    IAPManager::installIntoApp();

    PostCounter finished(QVMsgIAPRestoreFinished);
    IAPRestorer::shared().requestRestoreCompletedTransactions();
    EXPECT_TRUE(waitingShown());
    EXPECT_EQ(waitingText(), text(IAPManager::kRestoreWaiting));
    EXPECT_EQ(waitForResult(), QStringLiteral("成功找回2本图书！"));
    // The notification waits for the button: none while the dialog is up, one after closeDialog()
    // taps it.
    EXPECT_EQ(finished.count, 0);
    closeDialog();
    EXPECT_EQ(finished.count, 1);
    EXPECT_TRUE(IAPManager::sharedInstance().restoredProducts().isEmpty());
    EXPECT_TRUE(unfinished().isEmpty());

    // Each entry named the first purchase, not the restoring transaction.
    const QList<QVariantMap> sent = verifications();
    ASSERT_EQ(sent.size(), 1);
    QStringList named;
    for (const QVariant& sku : sent[0].value(QStringLiteral("TheSkus")).toList()) {
        named << sku.toMap().value(QStringLiteral("transactionId")).toString();
    }
    // Both lists are sorted because the order of the entries in the request does not matter here.
    named.sort();
    QStringList purchases{firstPurchase, secondPurchase};
    purchases.sort();
    EXPECT_EQ(named, purchases);
    // Recorded under the first purchases.
    QStringList recordedIds;
    for (const auto& row : recorded()) {
        recordedIds << row->transactionID;
    }
    recordedIds.sort();
    EXPECT_EQ(recordedIds, purchases);
    // The server granted both books to the user.
    const auto today =
        gateway(QStringLiteral("todayBuyedEbookOrderList"), ServerAddresses::gateway());
    ASSERT_TRUE(today.has_value());
    EXPECT_EQ(today->value(QStringLiteral("resultList")).toList().size(), 2);

    // Again: only known books, so nothing new; the button still ends the restore.
    IAPRestorer::shared().requestRestoreCompletedTransactions();
    // Both books have rows from the first restore, so neither is new to the device and the count
    // text gives way to kNothingToRestore.
    EXPECT_EQ(waitForResult(), text(IAPManager::kNothingToRestore));
    closeDialog();
    EXPECT_EQ(finished.count, 2);
    EXPECT_EQ(recorded().size(), 2u);
    EXPECT_EQ(gateway(QStringLiteral("todayBuyedEbookOrderList"), ServerAddresses::gateway())
                  ->value(QStringLiteral("resultList"))
                  .toList()
                  .size(),
              2);
    IAPRestorer::install(nullptr);
}

TEST_F(IAPManagerRestoreTest, NothingToRestoreOrAFailedCheckSaySo) {
    logIn(accounttest::kPlainUser, accounttest::kPlainPassword);
    PostCounter finished(QVMsgIAPRestoreFinished);
    IAPManager& manager = IAPManager::sharedInstance();
    manager.requestRestoreCompletedTransactions();
    EXPECT_EQ(waitForResult(), text(IAPManager::kNothingToRestore));
    closeDialog();
    // Still zero after the button was tapped: a restore asked of the manager directly does not
    // post the notification that one through IAPRestorer does.
    EXPECT_EQ(finished.count, 0);
    EXPECT_TRUE(verifications().isEmpty());

    const qint64 book = addBook(QStringLiteral("找回失败"));
    ASSERT_FALSE(store_->addEarlierPurchase(StoreKitLoopback::bookProduct(book), true).isEmpty());
    // Code 5 makes the verification fail after the provider has handed over the purchase, which is
    // told with a different text from a restore that fails at the provider itself.
    answerVerification(QStringLiteral(R"({"code":"5"})"));
    manager.requestRestoreCompletedTransactions();
    EXPECT_EQ(waitForResult(), text(IAPManager::kRestoreVerifyFailed));
    closeDialog();
    // A failed check leaves neither a restored product nor a row behind, so the book is not taken
    // for a known one later.
    EXPECT_TRUE(manager.restoredProducts().isEmpty());
    EXPECT_TRUE(recorded().empty());

    // The provider out of reach: the restore itself fails.
    platform::store::PaymentQueue::setProviderBase(
        QUrl(QStringLiteral("https://127.0.0.1:1/storekit")));
    manager.requestRestoreCompletedTransactions();
    EXPECT_EQ(waitForResult(), text(IAPManager::kRestoreFailed));
    EXPECT_EQ(finished.count, 0);
}

} // namespace

} // namespace iapmanagerrestoretest
