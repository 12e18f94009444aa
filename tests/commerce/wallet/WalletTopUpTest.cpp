// Wallet top-ups through the in-app purchase store and the store server's provider: the
// recharge with the rule and the Base64 receipt and the transaction finished only once
// credited; two purchases credited one after the other; a kill before the recharge's answer
// credited once at the next start; a reply without balance kept for later; and a top-up whose
// rule was lost credited only when the person says so.

#include "platform/crypto/Base64.h"

#include "tests/commerce/wallet/WalletTestSupport.h"

namespace wallettopuptest {

namespace {

using namespace wallettest;

const QString kRecharge = QStringLiteral("/pay/recharge");

class WalletTopUpTest : public WalletCase {
protected:
    bool heldRecharges(int count) const {
        return testsupport::waitUntil(
            [&] {
                return server_.store.hook("GET", QStringLiteral("/held"))
                           .json.value(QStringLiteral("held"))
                           .toInt() == count;
            },
            15000);
    }

    ObserverEvents events_;
};

} // namespace

TEST_F(WalletTopUpTest, ATopUpSendsItsRuleAndReceiptAndIsFinishedOnceCredited) {
    paymenttest::ScreenStage stage; // the window the HUD shows in
    observer().buyRXCoin(seededRule(2, kThirtyProduct));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !events_.credited().empty(); }, 20000));
    EXPECT_EQ(events_.credited(), std::vector<double>{32});
    EXPECT_EQ(platform::ProgressHud::sharedView()->status(), text("购买成功"));
    EXPECT_EQ(platform::ProgressHud::sharedView()->mode(), platform::ProgressHud::Mode::Success);

    const QList<QVariantMap> sent = server_.recharges();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].value(QStringLiteral("rule_id")).toString(), QStringLiteral("2"));
    EXPECT_EQ(sent[0].value(QStringLiteral("device_id")).toString(), ZODOdevUtils::uuid());
    EXPECT_FALSE(sent[0].contains(QStringLiteral("qv_user_name")));
    const QString receipt = sent[0].value(QStringLiteral("receipt_data")).toString();
    ASSERT_FALSE(receipt.isEmpty());

    EXPECT_DOUBLE_EQ(server_.balance(), 32);
    ASSERT_TRUE(testsupport::waitUntil([&] { return WalletServer::unfinished().isEmpty(); }));
    const QVariantList purchases = server_.storeKit.purchases();
    ASSERT_EQ(purchases.size(), 1);
    const QVariantMap purchase = purchases[0].toMap();
    EXPECT_EQ(purchase.value(QStringLiteral("finished")).toInt(), 1);
    // The rule of the transaction, and the marker of its product, are kept for the device.
    const QString transaction = purchase.value(QStringLiteral("transaction")).toString();
    EXPECT_EQ(observer().ruleIDsInfo().value(transaction), QStringLiteral("2"));
    EXPECT_EQ(platform::UserDefaults::standard()
                  .dictionaryForKey(WalletKitObserver::transactionMapKey(QString()))
                  .value(transaction)
                  .toString(),
              QStringLiteral("2"));
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey(
                  WalletKitObserver::productMarkerKey(QString::fromLatin1(kThirtyProduct), {})),
              QStringLiteral("2"));
    EXPECT_FALSE(observer().currentRule().has_value());
    EXPECT_TRUE(observer().purchasedTransactions().isEmpty());
}

TEST_F(WalletTopUpTest, TwoPurchasesAreCreditedOneAfterTheOther) {
    ASSERT_TRUE(server_.hold(kRecharge));
    observer().buyRXCoin(seededRule(1, kSixProduct));
    ASSERT_TRUE(heldRecharges(1));
    observer().buyRXCoin(seededRule(2, kThirtyProduct));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return observer().purchasedTransactions().size() == 2; }, 20000));
    settle(1000);
    // The second waits behind the first: still one call at the server, nothing finished.
    EXPECT_TRUE(heldRecharges(1));
    EXPECT_TRUE(server_.recharges().isEmpty());
    EXPECT_EQ(WalletServer::unfinished().size(), 2);

    EXPECT_EQ(server_.release(), 1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return events_.credited().size() == 2; }, 20000));
    EXPECT_EQ(events_.credited(), (std::vector<double>{6, 38}));
    const QList<QVariantMap> sent = server_.recharges();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].value(QStringLiteral("rule_id")).toString(), QStringLiteral("1"));
    EXPECT_EQ(sent[1].value(QStringLiteral("rule_id")).toString(), QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(server_.balance(), 38);
    ASSERT_TRUE(testsupport::waitUntil([&] { return WalletServer::unfinished().isEmpty(); }));
}

TEST_F(WalletTopUpTest, KilledBeforeTheAnswerItIsCreditedOnceAtTheNextStart) {
    ASSERT_TRUE(server_.hold(kRecharge));
    observer().buyRXCoin(seededRule(1, kSixProduct));
    ASSERT_TRUE(heldRecharges(1));
    restartPurchases();
    // The server credits the call the app no longer waits for.
    EXPECT_EQ(server_.release(), 1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return server_.recharges().size() == 1; }, 15000));
    EXPECT_DOUBLE_EQ(server_.balance(), 6);

    // The next start: the unfinished transaction is reported again and sent again, and the
    // server answers the balance without crediting it twice.
    observer();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !events_.credited().empty(); }, 20000));
    EXPECT_EQ(events_.credited(), std::vector<double>{6});
    EXPECT_EQ(server_.recharges().size(), 2);
    EXPECT_DOUBLE_EQ(server_.balance(), 6);
    ASSERT_TRUE(testsupport::waitUntil([&] { return WalletServer::unfinished().isEmpty(); }));
}

TEST_F(WalletTopUpTest, AReplyWithoutBalanceIsLoggedAndTheTransactionKept) {
    ASSERT_TRUE(server_.answer(kRecharge, QStringLiteral("{\"code\":0}")));
    observer().buyRXCoin(seededRule(1, kSixProduct));
    ASSERT_TRUE(testsupport::waitUntil([&] { return server_.recharges().size() == 1; }, 20000));
    // The server has the call; its reply may still be on its way back to the app.
    ASSERT_TRUE(
        testsupport::waitUntil([] { return !WalletKitFailureLog::entries().isEmpty(); }, 20000));
    ASSERT_TRUE(drain());
    const QVariantList log = WalletKitFailureLog::entries();
    ASSERT_EQ(log.size(), 1);
    const QVariantMap record = log[0].toMap();
    EXPECT_EQ(record.value(QStringLiteral("rx-api")).toLongLong(), -1);
    EXPECT_EQ(record.value(QStringLiteral("productID")).toString(),
              QString::fromLatin1(kSixProduct));
    EXPECT_TRUE(events_.credited().empty());
    EXPECT_FALSE(platform::ProgressHud::isVisible());
    ASSERT_EQ(WalletServer::unfinished().size(), 1);
    EXPECT_EQ(record.value(QStringLiteral("transactionID")).toString(),
              WalletServer::unfinished()[0]->transactionIdentifier());
    EXPECT_EQ(record.value(QStringLiteral("receipt")).toLongLong(),
              WalletServer::unfinished()[0]->transactionReceipt().size());
    EXPECT_FALSE(observer().isRecharging());

    // Sent again at the next refresh, and credited then.
    observer().refreshTransactions();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !events_.credited().empty(); }, 20000));
    EXPECT_EQ(events_.credited(), std::vector<double>{6});
    ASSERT_TRUE(testsupport::waitUntil([&] { return WalletServer::unfinished().isEmpty(); }));
}

TEST_F(WalletTopUpTest, ATopUpWhoseRuleWasLostIsCreditedOnlyWhenThePersonSaysSo) {
    paymenttest::ScreenStage stage;
    observer();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            drain();
            return observer().rxPayRuleIDsInfo().contains(QString::fromLatin1(kThirtyProduct));
        },
        15000));
    // Charged while the app was away: no rule was recorded for it on this device.
    ASSERT_FALSE(
        server_.storeKit.addEarlierPurchase(QString::fromLatin1(kThirtyProduct), false).isEmpty());
    platform::store::PaymentQueue::defaultQueue().syncWithProvider();
    ASSERT_TRUE(testsupport::waitUntil([&] { return stage.dialog() != nullptr; }, 20000));
    EXPECT_EQ(stage.dialog()->title(), text("提示"));
    EXPECT_EQ(stage.dialog()->subTitle(), text("可能有未到账的内购项，是否充值到当前账户？"));

    // "否": nothing is sent, the transaction stays, and the next refresh asks again.
    stage.answerDialog(false);
    EXPECT_EQ(stage.dialog(), nullptr);
    EXPECT_TRUE(server_.recharges().isEmpty());
    EXPECT_EQ(WalletServer::unfinished().size(), 1);
    observer().refreshTransactions();
    settle();
    ASSERT_NE(stage.dialog(), nullptr);

    // "确定": sent under the product's rule and credited.
    stage.answerDialog(true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !events_.credited().empty(); }, 20000));
    EXPECT_EQ(events_.credited(), std::vector<double>{32});
    ASSERT_EQ(server_.recharges().size(), 1);
    EXPECT_EQ(server_.recharges()[0].value(QStringLiteral("rule_id")).toString(),
              QStringLiteral("2"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return WalletServer::unfinished().isEmpty(); }));
}

TEST_F(WalletTopUpTest, ACancelledPaymentLetsTheRuleGo) {
    server_.storeKit.answerSheets(testsupport::StoreKitLoopback::SheetAnswer::Cancel);
    observer().buyRXCoin(seededRule(1, kSixProduct));
    ASSERT_TRUE(testsupport::waitUntil([&] { return server_.storeKit.sheetsShown() == 1; }, 20000));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !observer().currentRule(); }, 15000));
    settle();
    EXPECT_FALSE(platform::ProgressHud::isVisible());
    EXPECT_TRUE(WalletServer::unfinished().isEmpty());
    EXPECT_TRUE(observer().ruleIDsInfo().isEmpty());
    EXPECT_TRUE(server_.recharges().isEmpty());
}

} // namespace wallettopuptest
