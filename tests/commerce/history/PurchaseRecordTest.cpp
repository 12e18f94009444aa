// The purchase record page against the store server on loopback: the books of one expense in
// order with its amount and time, labels left empty for a zero amount or time, nothing sent
// while logged out (the login screen is asked for), one request for the same record, the
// failure text, and a book tap opening the book's detail.

#include "tests/commerce/history/HistoryTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include "src/commerce/orders/OrderDetailCell.h"
#include "src/commerce/orders/PurchaseRecordHeadView.h"
#include "src/commerce/orders/PurchaseRecordVC.h"
#include "src/net/ServerReply.h"

#include "platform/views/Label.h"
#include "platform/views/TableView.h"

namespace historytest {
namespace {

using platform::IndexPath;

// The record page of one expense at the root of a navigation controller in a window.
struct RecordShown {
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    QPointer<PurchaseRecordVC> screen;
    QPointer<platform::NavigationController> navigation;
    explicit RecordShown(qint64 orderId) {
        screen = new PurchaseRecordVC();
        screen->setRxOrderId(orderId);
        navigation = new platform::NavigationController(screen, window.get());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        settle();
    }
    ~RecordShown() {
        platform::ProgressHud::dismiss();
        settle(1000);
    }
    RecordShown(const RecordShown&) = delete;
    RecordShown& operator=(const RecordShown&) = delete;
};

class PurchaseRecord : public HistoryTest {
protected:
    void SetUp() override {
        HistoryTest::SetUp();
        logIn(reader_);
    }
    // The record page of `orderId` shown, once its request was answered.
    static bool loaded(RecordShown& shown) {
        return until([&] { return shown.screen->request() == nullptr; });
    }
    static PurchaseRecordHeadView* head(PurchaseRecordVC& page) {
        return qobject_cast<PurchaseRecordHeadView*>(page.viewForFooter(page.tableView(), 0));
    }
    static QString path(qint64 orderId) { return QStringLiteral("/orders/%1").arg(orderId); }
};

TEST_F(PurchaseRecord, ThreeBooksAmountAndTime) {
    const qint64 first = book("春望", QStringLiteral("3.50"));
    const qint64 second = book("静夜思", QStringLiteral("1.25"));
    const qint64 third = book("登高", QStringLiteral("2"));
    const qint64 paid = order(reader_, {first, second, third});

    RecordShown shown(paid);
    ASSERT_TRUE(loaded(shown));
    PurchaseRecordVC& page = *shown.screen;
    EXPECT_EQ(page.title(), text("支出记录"));
    ASSERT_EQ(page.purchaseRecordDatas().size(), 3);
    QList<qint64> ids;
    for (const auto& bought : page.purchaseRecordDatas()) {
        ids.append(bought->bookID());
    }
    EXPECT_EQ(ids, (QList<qint64>{first, second, third}));
    EXPECT_DOUBLE_EQ(page.totalPurchase(), 6.75);
    ASSERT_GT(page.createdTime(), 0);

    page.tableView()->layoutIfNeeded();
    PurchaseRecordHeadView* shownHead = head(page);
    ASSERT_NE(shownHead, nullptr);
    EXPECT_EQ(shownHead->orderAmount()->text(), text("6.75Kora币"));
    EXPECT_EQ(shownHead->orderOfTime()->text(),
              QDateTime::fromSecsSinceEpoch(page.createdTime())
                  .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    auto* row = qobject_cast<OrderDetailCell*>(page.tableView()->cellForRow(IndexPath(1, 1)));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->productName()->text(), text("静夜思"));
    EXPECT_EQ(row->separatorLineInset(), 16);
    auto* firstRow = qobject_cast<OrderDetailCell*>(page.tableView()->cellForRow(IndexPath(1, 0)));
    ASSERT_NE(firstRow, nullptr);
    EXPECT_TRUE(firstRow->drawHeadLine());
    auto* lastRow = qobject_cast<OrderDetailCell*>(page.tableView()->cellForRow(IndexPath(1, 2)));
    ASSERT_NE(lastRow, nullptr);
    EXPECT_EQ(lastRow->separatorLineInset(), 0);

    const QList<QVariantMap> calls = sent(path(paid));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.first().value(QStringLiteral("qv_user_name")).toString(), reader_);

    page.didSelectRow(page.tableView(), IndexPath(1, 2));
    settle(1000);
    EXPECT_NE(shown.navigation->topViewController(), &page);
}

// The time is the calendar year: 30 December 2024 is in week 1 of 2025.
TEST_F(PurchaseRecord, TimeIsTheCalendarYear) {
    const qint64 lateDecember =
        QDateTime(QDate(2024, 12, 30), QTime(10, 20, 30)).toSecsSinceEpoch();
    const qint64 id = 20160000099;
    replyOnce(path(id), QStringLiteral(R"([{"order_items":[],"total":1,"created_at":%1}])")
                            .arg(lateDecember)
                            .toUtf8());
    RecordShown shown(id);
    ASSERT_TRUE(loaded(shown));
    EXPECT_EQ(head(*shown.screen)->orderOfTime()->text(), QStringLiteral("2024-12-30 10:20:30"));
}

// Replies with a zero amount or time leave those labels empty; replies that are not a
// non-empty array give an empty record.
TEST_F(PurchaseRecord, ZeroAndMalformedRecords) {
    struct Case {
        const char* body;
        bool amount;
        bool time;
    };
    const Case cases[] = {
        {R"([{"order_items":[],"total":0,"created_at":1600000000}])", false, true},
        {R"([{"order_items":[],"total":2.5,"created_at":0}])", true, false},
        {R"([])", false, false},
        {R"({"code":"0"})", false, false},
        {R"([{"order_items":"none","total":"x"}])", false, false},
    };
    qint64 id = 20160000100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        replyOnce(path(++id), c.body);
        RecordShown shown(id);
        ASSERT_TRUE(loaded(shown));
        PurchaseRecordHeadView* shownHead = head(*shown.screen);
        EXPECT_TRUE(shown.screen->purchaseRecordDatas().isEmpty());
        EXPECT_EQ(!shownHead->orderAmount()->text().isEmpty(), c.amount);
        EXPECT_EQ(!shownHead->orderOfTime()->text().isEmpty(), c.time);
    }
}

// Logged out the page asks for the login screen and sends nothing.
TEST_F(PurchaseRecord, LoggedOutSendsNothing) {
    const qint64 paid = order(reader_, {book("春望", QStringLiteral("3"))});
    UserPinProvider::install(nullptr);
    librarytest::Posts needLogin(QVMsgUserNeedLogin);
    ASSERT_TRUE(server_.clearRequestLog());
    RecordShown shown(paid);
    settle(1000);
    EXPECT_EQ(needLogin.count, 1);
    EXPECT_TRUE(sent(path(paid)).isEmpty());
    EXPECT_EQ(shown.screen->request(), nullptr);
}

// Asking again while the same record is being fetched sends nothing more.
TEST_F(PurchaseRecord, OneRequestForTheSameRecord) {
    const qint64 paid = order(reader_, {book("春望", QStringLiteral("3"))});
    ASSERT_TRUE(server_.clearRequestLog());
    // The reply waits until released, so the first request is surely still out.
    ASSERT_TRUE(server_.queueFault(
        {{QStringLiteral("path"), path(paid)}, {QStringLiteral("kind"), QStringLiteral("hold")}}));
    RecordShown shown(paid);
    ASSERT_NE(shown.screen->request(), nullptr);
    shown.screen->updatePurchaseRecordDatas();
    shown.screen->updatePurchaseRecordDatas();
    ASSERT_TRUE(testsupport::waitUntil([&] { return server_.releaseHeld() > 0; }, 10000));
    ASSERT_TRUE(loaded(shown));
    EXPECT_EQ(sent(path(paid)).size(), 1);
    EXPECT_EQ(shown.screen->purchaseRecordDatas().size(), 1);
}

// Another reader's expense, an unpaid order and an error reply all show the failure text and
// leave the page empty.
TEST_F(PurchaseRecord, FailuresShowTheServersText) {
    const qint64 book1 = book("春望", QStringLiteral("3"));
    const qint64 foreign = order(QStringLiteral("another_reader"), {book1});
    const qint64 unpaid = order(reader_, {book1}, false);
    for (qint64 id : {foreign, unpaid}) {
        SCOPED_TRACE(id);
        RecordShown shown(id);
        ASSERT_TRUE(loaded(shown));
        EXPECT_EQ(librarytest::hudText(), text("服务器开小差了"));
        EXPECT_TRUE(shown.screen->purchaseRecordDatas().isEmpty());
        EXPECT_TRUE(head(*shown.screen)->orderAmount()->text().isEmpty());
    }
}

} // namespace
} // namespace historytest
