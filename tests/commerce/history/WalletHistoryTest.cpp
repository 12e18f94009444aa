// The wallet history page against the store server on loopback: its rows (top-ups added as
// doubles, purchases with their books), its pages (an empty later page keeps the page, an
// empty first page empties the list), who it asks for (the reader, else this device, also
// after a logout), failures, and taps (a top-up opens nothing, a purchase its record).

#include "tests/commerce/history/HistoryTestSupport.h"

#include "src/commerce/orders/AccountCell.h"
#include "src/commerce/orders/AccountInfo.h"
#include "src/commerce/orders/AccountListVC.h"
#include "src/commerce/orders/PurchaseRecordVC.h"

#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/Label.h"
#include "platform/views/TableView.h"

namespace historytest {
namespace {

using platform::IndexPath;

constexpr qint64 kOlder = 1'600'000'000;
const QString kHistory = QStringLiteral("/pay/history");

class WalletHistory : public HistoryTest {
protected:
    // The page shown once its first request has been answered.
    static bool loaded(librarytest::Shown<AccountListVC>& shown) {
        return until([&] { return shown.screen->tableView() && shown.screen->task() == 0; });
    }
    static AccountCell* cellAt(AccountListVC& page, int row) {
        page.tableView()->layoutIfNeeded();
        return qobject_cast<AccountCell*>(page.tableView()->cellForRow(IndexPath(0, row)));
    }
    static QStringList prices(AccountListVC& page) {
        QStringList shown;
        for (int row = 0; row < page.accounts().size(); ++row) {
            AccountCell* cell = cellAt(page, row);
            shown.append(cell ? cell->priceLable()->text() : QStringLiteral("?"));
        }
        return shown;
    }
    void fetch(AccountListVC& page, qint64 pageNumber) {
        page.fetchAccountList(pageNumber);
        ASSERT_TRUE(until([&] { return page.task() == 0; }));
    }
};

// Top-ups show what was paid plus the bonus, added as doubles; a purchase shows its total
// and its books; newest first.
TEST_F(WalletHistory, RowsOfTopUpsAndPurchases) {
    logIn(reader_);
    const qint64 first = book("春望", QStringLiteral("3.50"));
    const qint64 second = book("静夜思", QStringLiteral("1.25"));
    const qint64 third = book("登高", QStringLiteral("2"));
    topUp(reader_, QStringLiteral("t-1"), QStringLiteral("10"), QStringLiteral("2"), kOlder);
    topUp(reader_, QStringLiteral("t-2"), QStringLiteral("299999.99"), QStringLiteral("0.08"),
          kOlder + 60);
    const qint64 paid = order(reader_, {first, second, third});
    order(reader_, {first}, false);
    topUp(QString(), QStringLiteral("t-device"), QStringLiteral("6"), QStringLiteral("0"), kOlder);

    librarytest::Shown<AccountListVC> shown;
    ASSERT_TRUE(loaded(shown));
    AccountListVC& page = *shown.screen;
    EXPECT_EQ(page.title(), text("账户清单"));
    ASSERT_EQ(page.accounts().size(), 3);
    EXPECT_EQ(prices(page), (QStringList{QStringLiteral("-6.75"), QStringLiteral("+300000.07"),
                                         QStringLiteral("+12.00")}));
    const AccountInfo& purchase = page.accounts().at(0);
    EXPECT_EQ(purchase.consumptionType(), AccountInfo::kPurchase);
    EXPECT_EQ(purchase.rxOrderId(), paid);
    EXPECT_DOUBLE_EQ(purchase.amount(), 6.75);
    EXPECT_EQ(purchase.orderStatus(), text("已完成"));
    AccountCell* row = cellAt(page, 0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->descriptionLable()->text(), text("购买《春望》,《静夜思》,登高"));
    EXPECT_EQ(row->currencyLable()->text(), text("Kora币"));
    EXPECT_EQ(row->priceLable()->textColor(), QEBConstants::themeMainColor());
    EXPECT_EQ(row->separatorLineInset(), 16);
    AccountCell* topUpRow = cellAt(page, 2);
    ASSERT_NE(topUpRow, nullptr);
    EXPECT_EQ(topUpRow->priceLable()->textColor(), AccountCell::earnedGreen());
    EXPECT_EQ(topUpRow->timeLable()->text(),
              QDateTime::fromSecsSinceEpoch(kOlder).toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(topUpRow->separatorLineInset(), 0);
    EXPECT_EQ(topUpRow->separatorLineTailInset(), 0);

    const QList<QVariantMap> calls = sent(kHistory);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.first().value(QStringLiteral("page")).toString(), QStringLiteral("1"));
    EXPECT_EQ(calls.first().value(QStringLiteral("count")).toString(), QStringLiteral("20"));
    EXPECT_EQ(calls.first().value(QStringLiteral("qv_user_name")).toString(), reader_);
    EXPECT_FALSE(calls.first().contains(QStringLiteral("device_id")));
}

// Twenty a page: the next page is appended; a later page without records keeps curPage, so
// the end of the list asks for that page again; a first page without records empties the
// list and keeps curPage too.
TEST_F(WalletHistory, PagesAndEmptyPages) {
    logIn(reader_);
    for (int i = 0; i < 21; ++i) {
        topUp(reader_, QStringLiteral("p-%1").arg(i), QStringLiteral("1"), QStringLiteral("0"),
              kOlder + i);
    }
    librarytest::Shown<AccountListVC> shown;
    ASSERT_TRUE(loaded(shown));
    AccountListVC& page = *shown.screen;
    EXPECT_EQ(page.accounts().size(), 20);
    EXPECT_EQ(page.curPage(), 1);

    fetch(page, page.curPage() + 1);
    EXPECT_EQ(page.accounts().size(), 21);
    EXPECT_EQ(page.curPage(), 2);

    fetch(page, page.curPage() + 1);
    EXPECT_EQ(page.accounts().size(), 21);
    EXPECT_EQ(page.curPage(), 2);
    fetch(page, page.curPage() + 1);
    const QList<QVariantMap> calls = sent(kHistory);
    ASSERT_EQ(calls.size(), 4);
    EXPECT_EQ(calls.at(2).value(QStringLiteral("page")).toString(), QStringLiteral("3"));
    EXPECT_EQ(calls.at(3).value(QStringLiteral("page")).toString(), QStringLiteral("3"));

    replyOnce(kHistory, R"({"code":"0","history":[]})");
    fetch(page, 1);
    EXPECT_TRUE(page.accounts().isEmpty());
    EXPECT_EQ(page.curPage(), 2);
}

// Who the page asks for: the logged-in reader; logged out (also when a pin is still saved)
// this device, whose own wallet is listed.
TEST_F(WalletHistory, AsksForTheReaderElseTheDevice) {
    topUp(reader_, QStringLiteral("r-1"), QStringLiteral("30"), QStringLiteral("2"), kOlder);
    topUp(QString(), QStringLiteral("d-1"), QStringLiteral("6"), QStringLiteral("0"), kOlder);
    struct Case {
        const char* name;
        bool saved;
    };
    for (const Case& c : {Case{"never logged in", false}, Case{"logged out", true}}) {
        SCOPED_TRACE(c.name);
        struct LoggedOut : UserPinProvider {
            QString pin;
            QString currentUserPin() const override { return pin; }
        };
        auto provider = std::make_shared<LoggedOut>();
        provider->pin = c.saved ? reader_ : QString();
        UserPinProvider::install(provider);
        ASSERT_TRUE(server_.clearRequestLog());
        librarytest::Shown<AccountListVC> shown;
        ASSERT_TRUE(loaded(shown));
        const QList<QVariantMap> calls = sent(kHistory);
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls.first().value(QStringLiteral("device_id")).toString(),
                  ZODOdevUtils::uuid());
        EXPECT_FALSE(calls.first().contains(QStringLiteral("qv_user_name")));
        EXPECT_EQ(prices(*shown.screen), QStringList{QStringLiteral("+6.00")});
    }
}

// A failure shows the server's message in the HUD and keeps the list and curPage.
TEST_F(WalletHistory, FailureKeepsTheList) {
    logIn(reader_);
    topUp(reader_, QStringLiteral("f-1"), QStringLiteral("6"), QStringLiteral("0"), kOlder);
    librarytest::Shown<AccountListVC> shown;
    ASSERT_TRUE(loaded(shown));
    AccountListVC& page = *shown.screen;
    ASSERT_EQ(page.accounts().size(), 1);
    ASSERT_TRUE(server_.queueFault({{QStringLiteral("path"), kHistory},
                                    {QStringLiteral("kind"), QStringLiteral("code")},
                                    {QStringLiteral("code"), QStringLiteral("7")},
                                    {QStringLiteral("message"), text("稍后再试")}}));
    page.fetchAccountList(1);
    ASSERT_TRUE(until([&] { return page.task() == 0; }));
    EXPECT_EQ(librarytest::hudText(), text("稍后再试"));
    EXPECT_EQ(page.accounts().size(), 1);
    EXPECT_EQ(page.curPage(), 1);
}

// A top-up tap opens nothing, a purchase tap its record; both rows are deselected 0.3 s later.
// Without a user pin a purchase opens nothing either.
TEST_F(WalletHistory, TapsOpenPurchaseRecordsOnly) {
    logIn(reader_);
    const qint64 paid = order(reader_, {book("春望", QStringLiteral("3"))});
    topUp(reader_, QStringLiteral("tap-1"), QStringLiteral("6"), QStringLiteral("0"), kOlder);
    librarytest::Shown<AccountListVC> shown;
    ASSERT_TRUE(loaded(shown));
    AccountListVC& page = *shown.screen;
    ASSERT_EQ(page.accounts().size(), 2);
    platform::TableView* table = page.tableView();
    const auto tap = [&](int row) {
        table->selectRow(IndexPath(0, row), false, platform::TableView::ScrollPosition::None);
        page.didSelectRow(table, IndexPath(0, row));
        settle();
    };

    tap(1);
    EXPECT_EQ(shown.navigation->topViewController(), &page);
    EXPECT_TRUE(table->indexPathForSelectedRow().isValid());
    settle(300);
    EXPECT_FALSE(table->indexPathForSelectedRow().isValid());

    tap(0);
    auto* record = qobject_cast<PurchaseRecordVC*>(shown.navigation->topViewController());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->rxOrderId(), paid);
    settle(300);
    EXPECT_FALSE(table->indexPathForSelectedRow().isValid());
    shown.navigation->popViewControllerAnimated(false);
    settle(1000);

    UserPinProvider::install(nullptr);
    tap(0);
    EXPECT_EQ(shown.navigation->topViewController(), &page);
}

// The page view runs from appearing to disappearing.
TEST_F(WalletHistory, PageView) {
    logIn(reader_);
    platform::AnalyticsClient& analytics = platform::AnalyticsClient::eventsAndPages();
    const auto count = [&] {
        int found = 0;
        for (const auto& record : analytics.records()) {
            found += record.name == text("钱包_账户清单_iOS");
        }
        return found;
    };
    const int before = count();
    {
        librarytest::Shown<AccountListVC> shown;
        ASSERT_TRUE(loaded(shown));
        EXPECT_EQ(count(), before + 1);
        shown.window->setRootViewController(nullptr);
        settle(1000);
    }
    EXPECT_EQ(count(), before + 2);
}

// The records of "history" entries, as a table of entries.
TEST(AccountInfoEntries, Fields) {
    struct Case {
        const char* json;
        qint32 type;
        qint64 orderId;
        double amount;
    };
    const Case cases[] = {
        {R"({"amount":10,"returned_amount":2})", AccountInfo::kTopUp, 0, 12},
        {R"({"amount":299999.99,"returned_amount":0.08})", AccountInfo::kTopUp, 0, 300000.07},
        {R"({"amount":null})", AccountInfo::kTopUp, 0, 0},
        {R"({"order_id":null,"recharged_amount":4.5,"amount":9})", AccountInfo::kPurchase, 0, 4.5},
        {R"({"order_id":20160000042,"recharged_amount":"3.25"})", AccountInfo::kPurchase,
         20160000042, 3.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const AccountInfo info(platform::Json::parse(QByteArray(c.json)).value.toMap());
        EXPECT_EQ(info.consumptionType(), c.type);
        EXPECT_EQ(info.rxOrderId(), c.orderId);
        EXPECT_DOUBLE_EQ(info.amount(), c.amount);
        EXPECT_TRUE(info.desc().isNull());
    }
    const AccountInfo copy = AccountInfo(
        platform::Json::parse(R"({"desc":"充值","order_status":null,"created_at_timestamp":60})")
            .value.toMap());
    EXPECT_EQ(copy.desc(), text("充值"));
    EXPECT_TRUE(copy.orderStatus().isNull());
    EXPECT_EQ(copy.createdAt().toSecsSinceEpoch(), 60);
}

} // namespace
} // namespace historytest
