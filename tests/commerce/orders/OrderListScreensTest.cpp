// The order list screens against the store server on loopback, for a signed-in reader: the
// phone screen loads each segment once, an empty first page shows its empty state and stops
// the table scrolling until the segment is shown again, a later page that comes back empty or
// fails steps back; the tablet page with its title and older-orders rows opens the older
// orders' page; the send-a-book event reloads every open list.

#include "tests/commerce/orders/OrdersTestSupport.h"
#include "tests/library/BorrowYunPanSupport.h"

#include "src/account/AccountRequestServices.h"
#include "src/app/RXRightSlide.h"
#include "src/commerce/orders/OrderCell.h"
#include "src/commerce/orders/OrderDetailFootView.h"
#include "src/commerce/orders/OrderDetailHeadView.h"
#include "src/commerce/orders/OrderDetailVC.h"
#include "src/commerce/orders/OrderModel.h"
#include "src/commerce/orders/OrderVC.h"
#include "src/commerce/orders/OrderVCForIpad.h"
#include "src/commerce/orders/OutOneMonthOrderVC.h"
#include "src/commerce/orders/PersonOrderDAO.h"
#include "src/ui/RXCenterSegmentControl.h"
#include "src/ui/RXSimpleListCell.h"
#include "src/ui/ResultSectionView.h"
#include "src/ui/TitleCell.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/TableView.h"

namespace orderstest {
namespace {

using librarytest::hudText;
using librarytest::settle;
using librarytest::until;
using platform::IndexPath;

const QString kInMonth = QStringLiteral("foLianOneMonthOrderList");
const QString kBeforeMonth = QStringLiteral("foLianBeforeOneMonthOrderList");

class OrderListScreens : public librarytest::ScreenTest {
protected:
    void SetUp() override {
        librarytest::ScreenTest::SetUp();
        logIn(reader_);
    }
    // An order of the reader made `daysAgo` days ago; its id.
    qint64 place(int daysAgo, int mode = 0) {
        const auto reply = server_.hook("POST", QStringLiteral("/orders/place"),
                                        {{QStringLiteral("user_name"), reader_},
                                         {QStringLiteral("book_ids"), QStringLiteral("1,2")},
                                         {QStringLiteral("order_mode"), QString::number(mode)},
                                         {QStringLiteral("days_ago"), QString::number(daysAgo)}});
        EXPECT_TRUE(reply.ok()) << reply.body.toStdString();
        return reply.json.value(QStringLiteral("order_id")).toString().toLongLong();
    }
    static QList<qint64> idsOf(const OrderListPaging::Orders& orders) {
        QList<qint64> ids;
        for (const auto& order : orders) {
            ids.append(order->orderId());
        }
        return ids;
    }
    static void select(OrderVC& screen, qint64 index) {
        screen.segmentControl()->setSelectedIndex(index);
        screen.onSegmentValueChanged(screen.segmentControl());
        settle();
    }
    // The page the last reveal from `host` shows (on top of its panel's stack).
    static platform::ViewController* revealedFrom(platform::ViewController& host) {
        platform::ViewController* shown = RXRightSlide::currentRevealVC(host);
        if (auto* stack = qobject_cast<platform::NavigationController*>(shown)) {
            return stack->topViewController();
        }
        return shown;
    }
    static bool loaded(const QList<qint64>& expected, const OrderListPaging::Orders& orders) {
        return until([&] { return idsOf(orders) == expected; });
    }

    const QString reader_ = QStringLiteral("orderreader");
};

TEST_F(OrderListScreens, EachPhoneSegmentLoadsOnceLatestFirst) {
    Device device("phone");
    const qint64 older = place(3);
    const qint64 latest = place(1);
    const qint64 old = place(45);
    ASSERT_TRUE(server_.clearRequestLog());

    librarytest::Shown<OrderVC> shown;
    OrderVC& screen = *shown.screen;
    EXPECT_EQ(screen.navigationItem()->titleView(), screen.segmentControl());
    // The phone's bar is wider than 334 points.
    EXPECT_EQ(screen.segmentControl()->frame().size(), QSizeF(240, 44));
    ASSERT_TRUE(loaded({latest, older}, screen.inOneMonthOrderDatas()));
    EXPECT_TRUE(screen.isGetInOneMonthOrder());
    EXPECT_EQ(calls(kInMonth), 1);
    EXPECT_EQ(calls(kBeforeMonth), 0) << "a segment never shown is never loaded";
    EXPECT_TRUE(screen.outOneMonthTableView()->isHidden());

    platform::TableView* table = screen.inOneMonthTableView();
    table->layoutIfNeeded();
    ASSERT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->numberOfRows(0), 1);
    auto* first = qobject_cast<OrderCell*>(table->cellForRow(IndexPath(1, 0)));
    auto* last = qobject_cast<OrderCell*>(table->cellForRow(IndexPath(1, 1)));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(first->reuseIdentifier(), QString::fromLatin1(OrderCell::kNormalIdentifier));
    EXPECT_EQ(first->model()->orderId(), latest);
    EXPECT_EQ(first->cellPosition(), 2);
    EXPECT_DOUBLE_EQ(first->separatorLineInset(), 18.5);
    EXPECT_EQ(last->cellPosition(), 4);
    EXPECT_DOUBLE_EQ(last->separatorLineInset(), 0);
    EXPECT_TRUE(first->tagImageView()->isHidden());

    select(screen, 1);
    ASSERT_TRUE(loaded({old}, screen.outOneMonthOrderDatas()));
    EXPECT_TRUE(screen.inOneMonthTableView()->isHidden());
    EXPECT_FALSE(screen.outOneMonthTableView()->isHidden());

    // Both lists hold orders: switching loads nothing more.
    select(screen, 0);
    select(screen, 1);
    settle(1000);
    EXPECT_EQ(calls(kInMonth), 1);
    EXPECT_EQ(calls(kBeforeMonth), 1);
}

TEST_F(OrderListScreens, AnEmptyFirstPageShowsTheEmptyStateAndStopsScrollingUntilShownAgain) {
    Device device("phone");
    librarytest::Shown<OrderVC> shown;
    OrderVC& screen = *shown.screen;
    ASSERT_TRUE(until([&] { return screen.isGetInOneMonthOrder(); }));
    platform::TableView* table = screen.inOneMonthTableView();
    table->layoutIfNeeded();
    EXPECT_FALSE(table->isScrollEnabled());
    ResultSectionView* empty = screen.emptyView(OrderListPaging::InOneMonth);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->descriptionLb()->text(), utf8("\n暂无近一个月订单"));
    EXPECT_EQ(empty->redBtn()->currentTitle(), utf8("去书城"));
    EXPECT_DOUBLE_EQ(*screen.heightForFooter(table, 1), screen.view()->bounds().height());
    EXPECT_EQ(calls(kInMonth), 1);

    // An order arrives; the next appearance scrolls again and loads page 1.
    const qint64 order = place(2);
    shown.navigation->pushViewController(new platform::ViewController(), false);
    settle(1000);
    shown.navigation->popViewControllerAnimated(false);
    settle(1000);
    ASSERT_TRUE(loaded({order}, screen.inOneMonthOrderDatas()));
    EXPECT_TRUE(table->isScrollEnabled());
    EXPECT_EQ(calls(kInMonth), 2);
    EXPECT_DOUBLE_EQ(*screen.heightForFooter(table, 1), 0);
}

// A later page: empty, or failed with a code; either leaves the page where it was.
struct LaterPageCase {
    const char* name;
    const char* faultCode; // nullptr: the server answers an empty page
    bool toast;
};

class LaterPages : public OrderListScreens, public ::testing::WithParamInterface<LaterPageCase> {};

TEST_P(LaterPages, StepBackSoTheNextScrollAsksTheSamePage) {
    Device device("phone");
    const qint64 order = place(1);
    librarytest::Shown<OrderVC> shown;
    OrderVC& screen = *shown.screen;
    ASSERT_TRUE(loaded({order}, screen.inOneMonthOrderDatas()));
    if (GetParam().faultCode) {
        ASSERT_TRUE(server_.queueFault(
            {{QStringLiteral("function"), kInMonth},
             {QStringLiteral("kind"), QStringLiteral("code")},
             {QStringLiteral("code"), QString::fromLatin1(GetParam().faultCode)}}));
    }
    platform::InfiniteScroll::of(screen.inOneMonthTableView())->triggerInfiniteScrolling();
    ASSERT_TRUE(
        until([&] { return calls(kInMonth) == 2 && !screen.personOrderDAO().loadingData(); }));
    settle(200);
    EXPECT_EQ(screen.personOrderDAO().inOneMonthOrderCurrentPage(), 1);
    EXPECT_EQ(idsOf(screen.inOneMonthOrderDatas()), QList<qint64>{order});
    EXPECT_EQ(hudText() == utf8("A connection failure occurred"), GetParam().toast);
}

INSTANTIATE_TEST_SUITE_P(Orders, LaterPages,
                         ::testing::Values(LaterPageCase{"Empty", nullptr, false},
                                           LaterPageCase{"Code1", "1", true},
                                           LaterPageCase{"Code5", "5", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OrderListScreens, TheTabletPageListsTheMonthAndOpensTheOlderOrders) {
    Device device("tablet");
    const qint64 recent = place(2, 6);
    const qint64 old = place(40);
    auto made = AccountRequestServices().makeOrderVCForIpad();
    ASSERT_NE(qobject_cast<OrderVCForIpad*>(made.get()), nullptr);

    librarytest::Shown<OrderVCForIpad> shown;
    OrderVCForIpad& page = *shown.screen;
    EXPECT_EQ(page.title(), utf8("订单"));
    ASSERT_TRUE(loaded({recent}, page.inOneMonthOrderDatas()));
    platform::TableView* table = page.tableView();
    table->layoutIfNeeded();
    ASSERT_EQ(table->numberOfSections(), 3);
    EXPECT_EQ(table->numberOfRows(0), 0);
    ASSERT_EQ(table->numberOfRows(1), 2);
    auto* title = qobject_cast<TitleCell*>(table->cellForRow(IndexPath(1, 0)));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->textLabel()->text(), utf8("近一个月订单"));
    auto* row = qobject_cast<OrderCell*>(table->cellForRow(IndexPath(1, 1)));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->cellPosition(), 5) << "one order is a group of its own";
    EXPECT_FALSE(row->tagImageView()->isHidden()) << "a gift shows its tag";
    EXPECT_EQ(row->delegate(), &page);
    auto* olderRow = qobject_cast<RXSimpleListCell*>(table->cellForRow(IndexPath(2, 0)));
    ASSERT_NE(olderRow, nullptr);
    EXPECT_EQ(olderRow->textLabel()->text(), utf8("一个月前订单"));
    EXPECT_EQ(calls(kBeforeMonth), 0);

    page.didSelectRow(table, IndexPath(2, 0));
    settle(1000);
    auto* older = qobject_cast<OutOneMonthOrderVC*>(revealedFrom(page));
    ASSERT_NE(older, nullptr);
    EXPECT_EQ(older->title(), utf8("一个月前订单"));
    ASSERT_TRUE(loaded({old}, older->outOneMonthOrderDatas()));
    older->tableView()->layoutIfNeeded();
    ASSERT_EQ(older->tableView()->numberOfRows(1), 2);
    EXPECT_EQ(older->tableView()->cellForRow(IndexPath(1, 1))->reuseIdentifier(),
              QString::fromLatin1(OrderCell::kOlderOrdersForIpadIdentifier));

    older->didSelectRow(older->tableView(), IndexPath(1, 1));
    settle(1000);
    auto* detail = qobject_cast<OrderDetailVC*>(revealedFrom(page));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->orderModel()->orderId(), old);
}

// The account services of a reader who came to see an order (from a notification or a gift
// page): the tablet page then drops the grouped look for the slide's own rows.
class GoSeeOrderServices : public AccountRequestServices {
public:
    bool isGoSeeOrder() const override { return true; }
};

TEST_F(OrderListScreens, InGoSeeOrderModeTheTabletRowsTakeTheSlidesLook) {
    Device device("tablet");
    place(1);
    place(2);
    struct Case {
        bool goSee;
        bool grouped;    // rows take the grouped look with positions
        bool fromSlider; // order rows are drawn as in the slide
    } const cases[] = {{false, true, false}, {true, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goSee);
        if (c.goSee) {
            AccountServices::install(std::make_shared<GoSeeOrderServices>());
        }
        {
            librarytest::Shown<OrderVCForIpad> shown;
            OrderVCForIpad& page = *shown.screen;
            ASSERT_TRUE(until([&] { return page.inOneMonthOrderDatas().size() == 2; }));
            platform::TableView* table = page.tableView();
            table->layoutIfNeeded();
            auto* first = qobject_cast<OrderCell*>(table->cellForRow(IndexPath(1, 1)));
            auto* last = qobject_cast<OrderCell*>(table->cellForRow(IndexPath(1, 2)));
            auto* olderRow = qobject_cast<RXSimpleListCell*>(table->cellForRow(IndexPath(2, 0)));
            ASSERT_NE(first, nullptr);
            ASSERT_NE(last, nullptr);
            ASSERT_NE(olderRow, nullptr);
            EXPECT_EQ(first->isFromSliderVC(), c.fromSlider);
            EXPECT_EQ(first->csStyle(), c.grouped);
            EXPECT_EQ(olderRow->csStyle(), c.grouped);
            if (c.goSee) {
                EXPECT_TRUE(olderRow->drawHeadLine());
            }
            if (c.grouped) {
                EXPECT_NE(first->cellPosition(), last->cellPosition()) << "first and last";
            }
        }
        AccountServices::install(nullptr);
    }
}

TEST_F(OrderListScreens, AnEmptyTabletPageShowsOnlyTheOlderOrdersRowAndItsPrompt) {
    Device device("tablet");
    librarytest::Shown<OrderVCForIpad> shown;
    OrderVCForIpad& page = *shown.screen;
    ASSERT_TRUE(until([&] { return hudText() == utf8("暂无近一个月订单"); }));
    page.tableView()->layoutIfNeeded();
    EXPECT_EQ(page.tableView()->numberOfRows(1), 0);
    EXPECT_EQ(page.tableView()->numberOfRows(2), 1);
}

TEST_F(OrderListScreens, TheSendBookEventReloadsEveryOpenList) {
    const qint64 first = place(1);
    std::unique_ptr<librarytest::Shown<OrderVC>> phone;
    std::unique_ptr<librarytest::Shown<OutOneMonthOrderVC>> olderPage;
    {
        Device device("phone");
        phone = std::make_unique<librarytest::Shown<OrderVC>>();
        ASSERT_TRUE(loaded({first}, phone->screen->inOneMonthOrderDatas()));
    }
    const qint64 old = place(50);
    {
        Device device("tablet");
        olderPage = std::make_unique<librarytest::Shown<OutOneMonthOrderVC>>();
        ASSERT_TRUE(loaded({old}, olderPage->screen->outOneMonthOrderDatas()));
    }
    const qint64 second = place(0);
    const qint64 older = place(70);
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(OrderListPaging::kRefreshOrderListNotification));
    EXPECT_TRUE(loaded({second, first}, phone->screen->inOneMonthOrderDatas()));
    EXPECT_TRUE(loaded({old, older}, olderPage->screen->outOneMonthOrderDatas()));
}

} // namespace
} // namespace orderstest
