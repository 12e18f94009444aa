// Whose wallet a top-up goes to: a logged-in user's own; after a logout the device's, and the
// recharge names the device; a top-up one user left uncredited is not credited to the next
// user without asking; a logged-in user's failure is sent once as a feedback report.

#include "tests/account/AccountTestSupport.h"
#include "tests/commerce/wallet/WalletTestSupport.h"

#include "platform/components/BlockAlertView.h"
#include "platform/sdk/analytics/AnalyticsClient.h"

namespace walletaccountstest {

namespace {

using namespace wallettest;

const QString kRecharge = QStringLiteral("/pay/recharge");
const QString kPlain = QString::fromLatin1(accounttest::kPlainUser);
const QString kPhone = QString::fromLatin1(accounttest::kPhoneUser);

// Extends the account server fixture with a store loopback on the same server_, so one test can
// log in, buy and then read what the server received. hooks_ reads the requests sent, observed_
// collects the observer's events, and both exist before a test body starts its purchase.
class WalletAccountsTest : public accounttest::AccountServerTest {
protected:
    // The base set-up runs first. The store loopback is then made on top of server_, after the
    // login state is wired and joint login is switched off.
    void SetUp() override {
        AccountServerTest::SetUp();
        // The app's own wiring: the request layers learn the login state from the session.
        UserManager::installIntoApp();
        useJointLogin(false);
        storeKit_ = std::make_unique<testsupport::StoreKitLoopback>(server_);
    }
    // The order matters: pending work is drained while the store loopback still exists, then the
    // loopback goes, and the base tears down last because the loopback was built on its server_.
    void TearDown() override {
        platform::ProgressHud::dismiss();
        drain();
        storeKit_.reset();
        AccountServerTest::TearDown();
    }

    static WalletKitObserver& observer() { return WalletKitObserver::sharedInstance(); }
    // Asks the server itself for the balance, not the app, so it shows where the money really
    // went. An empty name selects the device's wallet by device_id, any other name that user's
    // wallet by user_name. A reply without a balance reads as 0.
    double balance(const QString& userName) {
        return server_
            .hook("GET", QStringLiteral("/pay/wallet"),
                  {{userName.isEmpty() ? QStringLiteral("device_id") : QStringLiteral("user_name"),
                    userName.isEmpty() ? ZODOdevUtils::uuid() : userName}})
            .json.value(QStringLiteral("balance"))
            .toDouble();
    }
    // Reads the list anew on each call, so it can be polled inside waitUntil. A recharge answered
    // with a queued fault counts too.
    QList<QVariantMap> recharges() { return hooks_.sent(kRecharge); }
    // The recharge fails with reply code 20 the next `times` times.
    void failRecharges(int times) {
        // ASSERT_TRUE leaves just this helper when it fails; the calling test goes on.
        ASSERT_TRUE(server_.queueFault({{QStringLiteral("path"), kRecharge},
                                        {QStringLiteral("kind"), QStringLiteral("code")},
                                        {QStringLiteral("code"), QStringLiteral("20")},
                                        {QStringLiteral("times"), QString::number(times)}}));
    }

    paymenttest::PaymentHooks hooks_{server_};
    std::unique_ptr<testsupport::StoreKitLoopback> storeKit_;
    ObserverEvents observed_;
};

} // namespace

TEST_F(WalletAccountsTest, ALoggedInTopUpGoesToTheUsersWallet) {
    logIn(accounttest::kPlainUser, accounttest::kPlainPassword);
    EXPECT_EQ(observer().userPin(), kPlain);
    observer().buyRXCoin(sixRule());
    // The credited event is the end of the whole chain of purchase, recharge and reply, so the
    // requests and balances below can be read without further waiting.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !observed_.credited().empty(); }, 20000));
    ASSERT_EQ(recharges().size(), 1);
    EXPECT_EQ(recharges()[0].value(QStringLiteral("qv_user_name")).toString(), kPlain);
    // A recharge names either the user or the device; the guest test below checks the reverse
    // pair.
    EXPECT_FALSE(recharges()[0].contains(QStringLiteral("device_id")));
    EXPECT_DOUBLE_EQ(balance(kPlain), 6);
    // Both wallets are read: 6 for the user and 0 for the device show that the amount was not
    // booked twice or to the wrong owner.
    EXPECT_DOUBLE_EQ(balance({}), 0);
    // The transaction map is stored under a key made from the user name, so this looks at this
    // user's entries.
    EXPECT_FALSE(platform::UserDefaults::standard()
                     .dictionaryForKey(WalletKitObserver::transactionMapKey(kPlain))
                     .isEmpty());
}

TEST_F(WalletAccountsTest, AfterALogoutAGuestTopUpGoesToTheDeviceWallet) {
    logIn(accounttest::kPlainUser, accounttest::kPlainPassword);
    EXPECT_EQ(observer().userPin(), kPlain);
    manager().logout();
    {
        // The inner block ends the stage, and with it the screen, before the server's records are
        // compared.
        paymenttest::ScreenStage stage;
        auto* wallet = new WalletVC();
        stage.push(wallet);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !wallet->request(); }, 15000));
        // The page's refresh follows the logout: the observer works for the device.
        EXPECT_EQ(observer().userPin(), QString());
        ASSERT_FALSE(wallet->rules().isEmpty());
        // Row 0 of the rules section is the caption, so row 1 is the first rule, the one for 6.
        wallet->didSelectRow(wallet->tableView(), platform::IndexPath(WalletVC::kRulesSection, 1));
        settle(1000);
        platform::BlockAlertView* alert = nullptr;
        // Keeps the first alert found: once alert is set, the later subviews are no longer cast.
        for (platform::View* view : stage.window->subviews()) {
            alert = alert ? alert : qobject_cast<platform::BlockAlertView*>(view);
        }
        ASSERT_NE(alert, nullptr);
        // Button 2 is the purchase as a guest; 0 cancels and 1 asks for the login.
        alert->dismissWithClickedButtonIndex(2, false);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !observed_.credited().empty(); }, 20000));
    }
    ASSERT_EQ(recharges().size(), 1);
    EXPECT_EQ(recharges()[0].value(QStringLiteral("device_id")).toString(), ZODOdevUtils::uuid());
    EXPECT_FALSE(recharges()[0].contains(QStringLiteral("qv_user_name")));
    EXPECT_DOUBLE_EQ(balance({}), 6);
    EXPECT_DOUBLE_EQ(balance(kPlain), 0);
}

TEST_F(WalletAccountsTest, AnotherUsersTopUpIsNotCreditedWithoutAsking) {
    paymenttest::ScreenStage stage;
    logIn(accounttest::kPlainUser, accounttest::kPlainPassword);
    // Queued before the purchase and for one recharge. A second recharge would therefore succeed
    // and show up in the counts and balances below.
    failRecharges(1);
    observer().buyRXCoin(sixRule());
    // The first wait sees the request reach the server, the second sees the observer finish with
    // the failure. Logging out between the two would change the user in the middle of a recharge.
    ASSERT_TRUE(testsupport::waitUntil([&] { return recharges().size() == 1; }, 20000));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !observer().isRecharging(); }, 15000));
    // The failed recharge leaves its transaction in the queue, and that is what the next user's
    // login comes upon.
    EXPECT_EQ(platform::store::PaymentQueue::defaultQueue().transactions().size(), 1);

    manager().logout();
    logIn(accounttest::kPhoneUser, accounttest::kPhonePassword);
    EXPECT_EQ(observer().userPin(), kPhone);
    ASSERT_TRUE(testsupport::waitUntil([&] { return stage.dialog() != nullptr; }, 20000));
    EXPECT_EQ(stage.dialog()->subTitle(), text("可能有未到账的内购项，是否充值到当前账户？"));
    // Still the one failed recharge: while the question is open nothing has been sent for the new
    // user.
    EXPECT_EQ(recharges().size(), 1);
    stage.answerDialog(false);
    // Time for an unwanted recharge to arrive, since the checks that follow expect that nothing
    // happens.
    settle(1000);
    EXPECT_EQ(recharges().size(), 1);
    EXPECT_DOUBLE_EQ(balance(kPhone), 0);
    EXPECT_DOUBLE_EQ(balance(kPlain), 0);
    // Saying no credits neither user and does not finish the transaction, so the purchase is not
    // lost.
    EXPECT_EQ(platform::store::PaymentQueue::defaultQueue().transactions().size(), 1);
}

TEST_F(WalletAccountsTest, ALoggedInUsersFailureIsReportedOnceAsFeedback) {
    logIn(accounttest::kPlainUser, accounttest::kPlainPassword);
    // Two faults: the first meets the purchase, the second meets the retry started by
    // refreshTransactions below.
    failRecharges(2);
    observer().buyRXCoin(sixRule());
    ASSERT_TRUE(testsupport::waitUntil([&] { return server_.feedback().size() == 1; }, 20000));
    const QVariantMap report = server_.feedback()[0].toMap();
    EXPECT_EQ(report.value(QStringLiteral("partner")).toString(), QStringLiteral("0"));
    EXPECT_EQ(report.value(QStringLiteral("qtype")).toString(), QStringLiteral("5"));
    EXPECT_EQ(report.value(QStringLiteral("qq")).toString(), QStringLiteral("000000000"));
    const QString memo = report.value(QStringLiteral("memo")).toString();
    // The transaction number differs from run to run, so the memo is compared up to that point.
    EXPECT_TRUE(memo.startsWith(text("IAP失败:\n我的pin是 plainuser , 商品ID: kora_6, 交易号: ")))
        << memo.toStdString();
    EXPECT_TRUE(memo.contains(QStringLiteral("\"rx-api\":20"))) << memo.toStdString();

    // The same failure again: no second record, no second report.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            // Draining in each poll lets queued log work finish. The count goes to 2 because a
            // logged-in user's failure leaves the record and then the memo text that was sent.
            drain();
            return WalletKitFailureLog::entries().size() == 2;
        },
        15000));
    observer().refreshTransactions();
    ASSERT_TRUE(testsupport::waitUntil([&] { return recharges().size() == 2; }, 20000));
    ASSERT_TRUE(drain());
    // The retry has failed by now; the pause gives a second report the chance to show itself
    // before the count is taken.
    settle(1000);
    EXPECT_EQ(server_.feedback().size(), 1);
    const QVariantList log = WalletKitFailureLog::entries();
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0].typeId(), QMetaType::QVariantMap);
    EXPECT_EQ(log[1].toString(), memo);
    // Two failures were seen but one event is expected, labelled with the user name where a
    // visitor's carries the device id.
    int events = 0;
    for (const auto& record : platform::AnalyticsClient::eventsAndPages().records()) {
        if (record.name == QLatin1String(WalletKitFailureLog::kAnalyticsEvent)) {
            ++events;
            EXPECT_EQ(record.label, kPlain);
        }
    }
    EXPECT_EQ(events, 1);
}

} // namespace walletaccountstest
