// The wallet screen against the store server: the rules from the cheapest up with their amount
// and price texts, no top-up rows without rules, one rules request however often it is pulled,
// the balance row, the visitor's choice before anything is bought, and the store's refusals.

#include "src/commerce/orders/AccountListVC.h"
#include "src/commerce/payment/WalletSimpleCell.h"
#include "src/data/UserPinProvider.h"
#include "src/net/ServerReply.h"
#include "src/ui/TitleCell.h"

#include "platform/components/BlockAlertView.h"
#include "platform/components/PullToRefresh.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/Label.h"

#include "tests/commerce/wallet/WalletTestSupport.h"

namespace walletscreentest {

namespace {

using namespace wallettest;
using platform::IndexPath;

const QString kRules = QStringLiteral("/pay/rules");

// Both values go in raw, so balance must be a JSON number and rules a comma-separated list of
// objects; an empty string gives an empty list. The two-argument arg replaces both in one pass, so
// a percent sign inside the rules is not taken for a placeholder.
QString rulesReply(const QString& rules, const QString& balance = QStringLiteral("0")) {
    return QStringLiteral("{\"code\":0,\"balance\":%1,\"rules\":[%2]}").arg(balance, rules);
}

// The amounts are passed as text but written without quotes, so the reply carries them as numbers
// exactly as spelled here.
QString rule(int id, const char* product, const char* cost, const char* got) {
    return QStringLiteral("{\"id\":%1,\"app_store_product_id\":\"%2\",\"cost_amount\":%3,"
                          "\"got_amount\":%4,\"description\":\"\"}")
        .arg(id)
        .arg(QString::fromLatin1(product), QString::fromLatin1(cost), QString::fromLatin1(got));
}

// Each test gets its own server and opens the wallet on its own stage. The order is fixed: script
// the server's answer, then call open(), because open() already makes the page's first load.
class WalletScreenTest : public ::testing::Test {
protected:
    // The observer, made first, fetches the rules once itself: that call is over before a
    // case scripts the page's answer.
    void SetUp() override {
        ASSERT_TRUE(server_.isRunning());
        WalletKitObserver::sharedInstance();
        // A filled product map shows that the observer's own fetch has been answered and taken in.
        ASSERT_TRUE(testsupport::waitUntil(
            [] {
                drain();
                return !WalletKitObserver::sharedInstance().rxPayRuleIDsInfo().isEmpty();
            },
            15000));
    }
    void TearDown() override { platform::ProgressHud::dismiss(); }

    // The wallet pushed on the stage, its first load answered.
    WalletVC* open(paymenttest::ScreenStage& stage) {
        auto* wallet = new WalletVC();
        stage.push(wallet);
        // A null request means that no load is running. EXPECT is used because ASSERT cannot stand
        // in a function that returns a value.
        EXPECT_TRUE(testsupport::waitUntil([&] { return !wallet->request(); }, 15000));
        settle();
        return wallet;
    }
    static QStringList ruleTitles(WalletVC* wallet) {
        QStringList titles;
        platform::TableView* table = wallet->tableView();
        // Starts at 1 to skip the caption in row 0; a section without rows gives an empty list.
        for (int row = 1; row < wallet->numberOfRows(table, WalletVC::kRulesSection); ++row) {
            titles << wallet->cellForRow(table, IndexPath(WalletVC::kRulesSection, row))
                          ->textLabel()
                          ->text();
        }
        return titles;
    }
    // Alerts are looked for among the window's subviews, not inside the wallet's own view. The
    // first one found is returned, or null when none is shown.
    static platform::BlockAlertView* alert(paymenttest::ScreenStage& stage) {
        for (platform::View* view : stage.window->subviews()) {
            if (auto* shown = qobject_cast<platform::BlockAlertView*>(view)) {
                return shown;
            }
        }
        return nullptr;
    }
    // Counts what the server has received at this path so far, so a test compares it with an
    // earlier count.
    int rulesCalls() const { return int(server_.sent(kRules).size()); }

    WalletServer server_;
};

} // namespace

TEST_F(WalletScreenTest, RulesShowFromTheCheapestUpWithTheirAmountsAndPrices) {
    // The rules are sent as 98, 6, 30, an order that is neither rising nor falling, so the rows
    // below show the page's own sorting.
    ASSERT_TRUE(server_.answer(kRules, rulesReply(rule(3, "kora_98", "98", "108") + u',' +
                                                      rule(1, "kora_6", "6", "7") + u',' +
                                                      rule(2, "kora_30", "30", "30"),
                                                  QStringLiteral("12.5"))));
    paymenttest::ScreenStage stage;
    WalletVC* wallet = open(stage);
    platform::TableView* table = wallet->tableView();
    EXPECT_EQ(wallet->title(), text("钱包"));
    // Section 0 has no rows and just a footer of 32, section 1 holds the balance and section 2 the
    // caption with the rules.
    ASSERT_EQ(wallet->numberOfSections(table), 3);
    EXPECT_EQ(wallet->numberOfRows(table, 0), 0);
    EXPECT_EQ(wallet->heightForFooter(table, 0).value_or(0), 32);

    platform::TableViewCell* balance = wallet->cellForRow(table, IndexPath(1, 0));
    EXPECT_EQ(balance->textLabel()->text(), text("余额"));
    EXPECT_EQ(balance->detailTextLabel()->text(), text("12.50Kora币"));
    EXPECT_DOUBLE_EQ(wallet->balance(), 12.5);

    // One caption and three rules.
    ASSERT_EQ(wallet->numberOfRows(table, 2), 4);
    auto* caption = qobject_cast<TitleCell*>(wallet->cellForRow(table, IndexPath(2, 0)));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->textLabel()->text(), text("充值"));
    EXPECT_EQ(wallet->heightForRow(table, IndexPath(2, 0)).value_or(0), 52);
    EXPECT_EQ(wallet->heightForRow(table, IndexPath(2, 1)).value_or(0), 44);
    EXPECT_EQ(ruleTitles(wallet), (QStringList{text("6.00Kora币（送1Kora币）"), text("30.00Kora币"),
                                               text("98.00Kora币（送10Kora币）")}));
    struct Row {
        int row;
        const char* price;
        int position;
    };
    // The first, middle and last rule rows report the positions 1, 2 and 4, so the position is not
    // the row number.
    for (const Row& expected : {Row{1, "¥6.00", 1}, Row{2, "¥30.00", 2}, Row{3, "¥98.00", 4}}) {
        auto* cell =
            qobject_cast<WalletSimpleCell*>(wallet->cellForRow(table, IndexPath(2, expected.row)));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->detailTextLabel()->text(), text(expected.price)) << expected.row;
        EXPECT_EQ(cell->cellPosition(), expected.position) << expected.row;
    }
    // Handed to the observer, which keeps the product map.
    ASSERT_TRUE(drain());
    EXPECT_EQ(
        WalletKitObserver::sharedInstance().rxPayRuleIDsInfo().value(QStringLiteral("kora_98")),
        QStringLiteral("3"));
}

TEST_F(WalletScreenTest, WithoutRulesNeitherTheTopUpCaptionNorRulesShow) {
    // An empty list and a reply without any rules must look the same: no caption, while the
    // balance row stays.
    for (const QString& reply : {rulesReply(QString()), QStringLiteral("{\"code\":0}")}) {
        ASSERT_TRUE(server_.answer(kRules, reply));
        paymenttest::ScreenStage stage;
        WalletVC* wallet = open(stage);
        EXPECT_EQ(wallet->numberOfRows(wallet->tableView(), WalletVC::kRulesSection), 0)
            << reply.toStdString();
        EXPECT_EQ(wallet->numberOfRows(wallet->tableView(), WalletVC::kBalanceSection), 1);
    }
}

TEST_F(WalletScreenTest, APullWhileTheRulesLoadSendsNoSecondRequest) {
    paymenttest::ScreenStage stage;
    WalletVC* wallet = open(stage);
    ASSERT_TRUE(drain());
    // Counted after the first load is over, so one more request is the whole allowance for the
    // three attempts below.
    const int before = rulesCalls();
    // The answer is held back so that the request stays open while the others are tried.
    ASSERT_TRUE(server_.hold(kRules));
    wallet->updateWallet();
    // The first request must have reached the server before the next attempts, or they would not
    // overlap with it.
    ASSERT_TRUE(server_.heldArrived());
    // Tries both ways in, the pull and the direct call, while the first request is still
    // unanswered.
    platform::PullToRefresh::of(wallet->tableView())->triggerRefresh();
    wallet->updateWallet();
    settle();
    // One request was waiting, which already shows that no other one had arrived.
    EXPECT_EQ(server_.release(), 1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !wallet->request(); }, 15000));
    EXPECT_EQ(rulesCalls(), before + 1);
}

TEST_F(WalletScreenTest, TheRulesRequestNamesTheUserOrTheDevice) {
    paymenttest::ScreenStage stage;
    open(stage);
    // The last request is examined because the observer may have sent earlier ones of its own.
    const QList<QVariantMap> sent = server_.sent(kRules);
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.last().value(QStringLiteral("rule_type")).toString(), QStringLiteral("2"));
    // Nobody is logged in here, so the device is named and the user name is absent.
    EXPECT_EQ(sent.last().value(QStringLiteral("device_id")).toString(), ZODOdevUtils::uuid());
    EXPECT_FALSE(sent.last().contains(QStringLiteral("qv_user_name")));
}

TEST_F(WalletScreenTest, AFailedLoadKeepsTheListAndShowsTheMessage) {
    paymenttest::ScreenStage stage;
    WalletVC* wallet = open(stage);
    const QStringList shown = ruleTitles(wallet);
    ASSERT_EQ(shown.size(), 3);
    // Queued after the first load, so it meets the refresh and there is a list on screen to keep.
    ASSERT_TRUE(server_.store.queueFault({{QStringLiteral("path"), kRules},
                                          {QStringLiteral("kind"), QStringLiteral("code")},
                                          {QStringLiteral("code"), QStringLiteral("20")},
                                          {QStringLiteral("message"), text("稍后再试")}}));
    wallet->updateWallet();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !wallet->request(); }, 15000));
    EXPECT_EQ(platform::ProgressHud::sharedView()->status(), text("稍后再试"));
    // The titles are read again from the table and compared with those from before the failure.
    EXPECT_EQ(ruleTitles(wallet), shown);
}

TEST_F(WalletScreenTest, AVisitorChoosesBeforeAnythingIsBought) {
    paymenttest::ScreenStage stage;
    WalletVC* wallet = open(stage);
    ASSERT_FALSE(UserPinProvider::loggedIn());
    std::vector<QString> needLogin;
    // The handler writes to needLogin by reference. owner is declared after it and is therefore
    // destroyed first.
    QObject owner;
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVMsgUserNeedLogin), nullptr,
        [&](const platform::Notification& n) { needLogin.push_back(n.name); }, &owner);

    // "取消购买" and "登录Quiva账号（推荐）" buy nothing; the second asks for the login.
    for (int button : {0, 1}) {
        wallet->didSelectRow(wallet->tableView(), IndexPath(WalletVC::kRulesSection, 1));
        settle(1000);
        platform::BlockAlertView* shown = alert(stage);
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->title().isEmpty());
        EXPECT_EQ(shown->message(),
                  text("游客模式下购买,仅限当前设备使用,建议登录Quiva账号购买。"));
        ASSERT_EQ(shown->numberOfButtons(), 3);
        EXPECT_EQ(shown->buttonTitleAtIndex(0), text("取消购买"));
        EXPECT_EQ(shown->buttonTitleAtIndex(1), text("登录Quiva账号（推荐）"));
        EXPECT_EQ(shown->buttonTitleAtIndex(2), text("游客模式购买"));
        // While the question is open the observer holds no rule, so nothing has begun behind the
        // alert.
        EXPECT_FALSE(WalletKitObserver::sharedInstance().currentRule().has_value());
        shown->dismissWithClickedButtonIndex(button, false);
        // The pause lets the alert go away, so the next round finds its own, and gives an unwanted
        // purchase time to start.
        settle(1000);
        EXPECT_FALSE(WalletKitObserver::sharedInstance().currentRule().has_value());
        EXPECT_FALSE(platform::ProgressHud::isVisible());
    }
    // Counted over both rounds together: cancelling and choosing the login give one login request
    // between them.
    EXPECT_EQ(needLogin.size(), 1u);
    EXPECT_TRUE(server_.storeKit.purchases().isEmpty());

    // "游客模式购买" buys the rule that was tapped.
    wallet->didSelectRow(wallet->tableView(), IndexPath(WalletVC::kRulesSection, 2));
    settle(1000);
    ASSERT_NE(alert(stage), nullptr);
    alert(stage)->dismissWithClickedButtonIndex(2, false);
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return server_.storeKit.purchases().size() == 1; }, 15000));
    EXPECT_EQ(server_.storeKit.purchases().first().toMap().value(QStringLiteral("product")),
              QStringLiteral("kora_30"));
    ASSERT_TRUE(wallet->rule().has_value());
    EXPECT_EQ(wallet->rule()->iapProductID(), QStringLiteral("kora_30"));
}

TEST_F(WalletScreenTest, TheBalanceRowOpensTheHistory) {
    paymenttest::ScreenStage stage;
    WalletVC* wallet = open(stage);
    wallet->didSelectRow(wallet->tableView(), IndexPath(WalletVC::kBalanceSection, 0));
    settle(1000);
    // The history is pushed on the same stage, so it is now the top screen.
    EXPECT_NE(qobject_cast<AccountListVC*>(stage.top()), nullptr);
    bool reported = false;
    for (const auto& record : platform::AnalyticsClient::eventsAndPages().records()) {
        // Other events may be recorded as well, so one match on both name and label is enough.
        reported |=
            record.name == text("个人中心_子模块") && record.label == text("钱包_账户清单_PV");
    }
    EXPECT_TRUE(reported);
}

TEST_F(WalletScreenTest, TheStoreRefusingShowsWhy) {
    paymenttest::ScreenStage stage;
    WalletVC* wallet = open(stage);
    ASSERT_FALSE(wallet->rules().isEmpty());

    // A device that cannot pay, or a rule without product: nothing is asked of the store.
    platform::store::PaymentQueue::setCanMakePaymentsForTesting(false);
    wallet->gotoBuyRXCoin(wallet->rules().first());
    EXPECT_EQ(platform::ProgressHud::sharedView()->status(),
              platform::localizedString(QString::fromLatin1(WalletVC::kCannotBuyItemKey)));
    platform::store::PaymentQueue::setCanMakePaymentsForTesting(true);
    platform::ProgressHud::dismiss();
    // Payments are allowed again, so this refusal comes from the missing product: a rule with just
    // an id has an empty product id.
    wallet->gotoBuyRXCoin(WalletRule(QVariantMap{{QStringLiteral("id"), 9}}));
    EXPECT_EQ(platform::ProgressHud::sharedView()->status(),
              platform::localizedString(QString::fromLatin1(WalletVC::kCannotBuyItemKey)));

    // A product the store does not sell: the observer's refusal, and the rule is let go.
    ObserverEvents events;
    wallet->gotoBuyRXCoin(WalletRule(
        QVariantMap{{QStringLiteral("id"), 9},
                    {QStringLiteral("app_store_product_id"), QStringLiteral("kora_unknown")}}));
    // Here the page does hand the rule on: it shows that the product is being fetched, and the
    // refusal replaces this text later.
    EXPECT_EQ(platform::ProgressHud::sharedView()->status(), text("正在获取商品信息..."));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !events.events.empty(); }, 15000));
    EXPECT_EQ(events.events.front().name,
              QString::fromLatin1(WalletKitObserver::kCannotBuyNotification));
    // The text has a key of its own, different from the one used when the page itself refuses.
    EXPECT_EQ(platform::ProgressHud::sharedView()->status(),
              platform::localizedString(QString::fromLatin1(WalletVC::kCannotBuyKey)));
    // Letting the rule go leaves the observer without a purchase in hand.
    EXPECT_FALSE(WalletKitObserver::sharedInstance().currentRule().has_value());
    EXPECT_TRUE(server_.storeKit.purchases().isEmpty());
}

TEST_F(WalletScreenTest, ACreditedTopUpShowsAndAnnouncesTheNewBalance) {
    paymenttest::ScreenStage stage;
    WalletVC* wallet = open(stage);
    // Made after open(), so the announcement of the first load is not counted.
    paymenttest::BalanceEvents balances;
    // Posted by hand, without a purchase, to test the page alone. The value under the key is the
    // new balance, 38.5. There is no wait afterwards, so the page has to react while post is
    // running.
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(WalletKitObserver::kDidFinishTransactionNotification), nullptr,
        {{QString::fromLatin1(WalletKitObserver::kRuleUserInfoKey), 38.5}});
    EXPECT_DOUBLE_EQ(wallet->balance(), 38.5);
    EXPECT_EQ(wallet->cellForRow(wallet->tableView(), IndexPath(1, 0))->detailTextLabel()->text(),
              text("38.50Kora币"));
    // The page passes the new balance on once, as the same number it shows.
    ASSERT_EQ(balances.values.size(), 1u);
    EXPECT_DOUBLE_EQ(balances.values[0].toDouble(), 38.5);
}

TEST_F(WalletScreenTest, OnATabletTheRowsAreTallerAndWithoutArrows) {
    struct Device {
        const char* name;
        qreal height;
        bool arrows;
    };
    // Each device gets a fresh stage and wallet, so the layout is worked out anew for it.
    for (const Device& device : {Device{"phone", 44, true}, Device{"tablet", 48, false}}) {
        paymenttest::ScreenStage stage(device.name);
        WalletVC* wallet = open(stage);
        platform::TableView* table = wallet->tableView();
        // One balance row and one rule row, as both kinds follow the device.
        for (const IndexPath& path : {IndexPath(1, 0), IndexPath(2, 1)}) {
            EXPECT_EQ(wallet->heightForRow(table, path).value_or(0), device.height) << device.name;
            platform::View* arrow = wallet->cellForRow(table, path)->accessoryView();
            // A missing accessory view and a hidden one both count as no arrow.
            EXPECT_EQ(arrow && !arrow->isHidden(), device.arrows) << device.name;
        }
        // The caption row keeps its 52 on both devices.
        EXPECT_EQ(wallet->heightForRow(table, IndexPath(2, 0)).value_or(0), 52) << device.name;
    }
}

} // namespace walletscreentest
