// The customer-service order picker against the store server on loopback: a tapped order
// opens the chat page about it (over HTTPS, which the server answers with that subject), a
// card book names its id, nothing opens for a logged-out reader, the order pages' empty state
// leads to the store and the chat, and pages change by their titles only.

#include "tests/commerce/orders/OrdersTestSupport.h"
#include "tests/library/BorrowYunPanSupport.h"

#include "src/account/AccountRequestServices.h"
#include "src/app/MainTabBarVCForiPhone.h"
#include "src/commerce/orders/KKOdersViewController.h"
#include "src/commerce/orders/OrderCell.h"
#include "src/commerce/orders/OrderModel.h"
#include "src/commerce/orders/OrderVC.h"
#include "src/settings/KolKolWebViewController.h"
#include "src/subscription/ZestReadBooksVC.h"
#include "src/ui/ResultSectionView.h"

#include "platform/views/BarButtonItem.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/TableView.h"

#include <QtCore/QUrlQuery>

namespace orderstest {
namespace {

using librarytest::settle;
using librarytest::until;
using platform::IndexPath;

class OrderPicker : public librarytest::ScreenTest {
protected:
    void SetUp() override {
        // The base class goes first: the login needs what it sets up.
        librarytest::ScreenTest::SetUp();
        logIn(reader_);
    }
    // Puts an order for book 1 on the server, dated the given number of days back. The id comes as
    // text and is read as a 64-bit number, as order ids here exceed 32 bits.
    qint64 place(int daysAgo) {
        const auto reply = server_.hook("POST", QStringLiteral("/orders/place"),
                                        {{QStringLiteral("user_name"), reader_},
                                         {QStringLiteral("book_ids"), QStringLiteral("1")},
                                         {QStringLiteral("days_ago"), QString::number(daysAgo)}});
        EXPECT_TRUE(reply.ok()) << reply.body.toStdString();
        return reply.json.value(QStringLiteral("order_id")).toString().toLongLong();
    }
    // The picker at the root of a navigation controller in a window, made as the Me tab makes it.
    struct Picker : librarytest::Shown<KKOdersViewController> {};
    static KolKolWebViewController* chatOf(Picker& picker) {
        // The cast gives null for a page of any other type, the picker itself included. One check
        // for null thus covers both "nothing opened" and "the wrong page opened".
        return qobject_cast<KolKolWebViewController*>(picker.navigation->topViewController());
    }
    // What the server's chat page says the question is about.
    static QString subjectAt(const QUrl& address) {
        // Really fetches the address from the server, so the test sees what the server understood
        // and not just how the address is spelled.
        platform::HttpRequest request(address, platform::HttpMethod::Get);
        const auto reply = platform::HttpClient::shared().sendAndWait(std::move(request));
        EXPECT_EQ(reply.statusCode, 200);
        const QString page = QString::fromUtf8(reply.body);
        const qsizetype start = page.indexOf(QStringLiteral("<p id=\"subject\">"));
        // The opening tag is 16 characters long, so the text begins at start + 16 and runs to the
        // next closing tag. A page without the tag gives a null string.
        return start < 0 ? QString() : page.mid(start + 16).section(QStringLiteral("</p>"), 0, 0);
    }

    const QString reader_ = QStringLiteral("pickerreader");
};

TEST_F(OrderPicker, ATappedOrderOpensTheChatAboutItAndNotItsDetail) {
    Device device("phone");
    // Only the type of the controller is checked. The object made here is not kept beyond this
    // statement.
    ASSERT_NE(qobject_cast<KKOdersViewController*>(
                  AccountRequestServices().makeKKOdersViewController().get()),
              nullptr);
    // Placed before the picker is shown, so the page's first load finds it. One day old, it
    // belongs to the page of the last month.
    const qint64 order = place(1);
    Picker picker;
    KKOdersViewController& screen = *picker.screen;
    OrderVC* page = screen.inOneMonthPage();
    ASSERT_TRUE(until([&] { return page->inOneMonthOrderDatas().size() == 1; }));
    platform::TableView* table = page->inOneMonthTableView();
    // The table makes its cells during layout. Without this, cellForRow could have no cell to give
    // for the order just loaded.
    table->layoutIfNeeded();
    auto* row = qobject_cast<OrderCell*>(table->cellForRow(IndexPath(1, 0)));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->reuseIdentifier(), QString::fromLatin1(OrderCell::kCustomerServiceIdentifier));

    // The page's own selection handler is called directly, in place of a touch. Opening the next
    // page takes time, hence the wait before the top controller is read.
    page->didSelectRow(table, IndexPath(1, 0));
    settle(1000);
    KolKolWebViewController* chat = chatOf(picker);
    ASSERT_NE(chat, nullptr) << "the order's detail page does not open";
    const QUrl address = chat->urlToLoad();
    EXPECT_EQ(address.scheme(), QStringLiteral("https"));
    EXPECT_EQ(address.path(), QStringLiteral("/chat/index.action"));
    // The end of the query is compared, so parameters may stand in front. The order id must come
    // last, with nothing after it.
    EXPECT_TRUE(address.query().endsWith(
        QStringLiteral("venderId=1&entry=reader_self_qv&orderId=") + QString::number(order)))
        << address.toString().toStdString();
    EXPECT_EQ(chat->vcTitle(), utf8("Quiva客服"));
    // The last 11 characters of the subject are compared with the whole id, which works because
    // the order ids have eleven digits.
    EXPECT_EQ(subjectAt(address).right(11), QString::number(order));
}

TEST_F(OrderPicker, ACardBookNamesItsIdAndNoSubjectNamesNothing) {
    const auto book = makeBook(20160504, "卡书");
    // Without an order the book is the subject: its id goes into "pid" and no order id is sent.
    // The server's page then names that book as the subject.
    const QUrl aboutBook = KKOdersViewController::chatAddress(nullptr, book);
    EXPECT_EQ(QUrlQuery(aboutBook).queryItemValue(QStringLiteral("pid")),
              QStringLiteral("20160504"));
    EXPECT_FALSE(QUrlQuery(aboutBook).hasQueryItem(QStringLiteral("orderId")));
    EXPECT_TRUE(subjectAt(aboutBook).endsWith(QStringLiteral("20160504")));
    // With neither an order nor a book the query holds the two fixed parameters and nothing else,
    // and the address is still HTTPS.
    const QUrl plain = KKOdersViewController::chatAddress(nullptr, nullptr);
    EXPECT_EQ(plain.query(), QStringLiteral("venderId=1&entry=reader_self_qv"));
    EXPECT_EQ(plain.scheme(), QStringLiteral("https"));
}

TEST_F(OrderPicker, LoggedOutNothingOpens) {
    Device device("phone");
    Picker picker;
    KKOdersViewController& screen = *picker.screen;
    // The login is lost while the picker is open.
    UserPinProvider::install(nullptr);
    // The test would prove nothing with a login still in place, so its absence is asserted first.
    ASSERT_FALSE(UserPinProvider::loggedIn());
    // The order is built by hand, with an id too large for 32 bits, so the screen has a real
    // subject and still must not open the chat.
    auto order =
        std::make_shared<OrderModel>(QVariantMap{{QStringLiteral("orderId"), 20160000001LL}});
    // Both ways into the chat are tried, an order and the empty view's button. The wait gives a
    // delayed page the time to appear before the top controller is checked.
    screen.openKolKolWithOrder(order, nullptr);
    screen.onTapKolKolBtnInEmptyView();
    settle(1000);
    EXPECT_EQ(picker.navigation->topViewController(), &screen);
}

TEST_F(OrderPicker, TheEmptyOrderStateLeadsToTheStoreAndToTheChat) {
    Device device("phone");
    Picker picker;
    KKOdersViewController& screen = *picker.screen;
    OrderVC* page = screen.inOneMonthPage();
    // The order list is empty before and after the load, so its size cannot show that the reply
    // has come. The page's own flag is awaited instead.
    ASSERT_TRUE(until([&] { return page->isGetInOneMonthOrder(); }));
    // The empty view is asked for after a layout, because the table builds its content then.
    page->inOneMonthTableView()->layoutIfNeeded();
    ResultSectionView* empty = page->emptyView(OrderListPaging::InOneMonth);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->descriptionLb()->text(), utf8("您还没有下过订单哦"));
    EXPECT_FALSE(empty->greenBtn()->isHidden());
    EXPECT_FALSE(empty->redBtn()->isHidden());
    EXPECT_EQ(empty->greenBtn()->currentTitle(), utf8("去书城逛逛呗"));
    EXPECT_EQ(empty->redBtn()->currentTitle(), utf8("  在线Tamtam客服"));

    empty->redBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    settle(1000);
    KolKolWebViewController* chat = chatOf(picker);
    ASSERT_NE(chat, nullptr) << "the red button opens the chat, not the store";
    // Opened from the empty state, the chat is about no order, so the address must not carry an
    // order id.
    EXPECT_FALSE(QUrlQuery(chat->urlToLoad()).hasQueryItem(QStringLiteral("orderId")));
    picker.navigation->popViewControllerAnimated(false);
    settle(1000);
    // Back on the page, a reload may have made the empty state anew.
    page->inOneMonthTableView()->layoutIfNeeded();
    empty = page->emptyView(OrderListPaging::InOneMonth);
    ASSERT_NE(empty, nullptr);

    // The counter has to exist before the button is pressed, so that it starts at 0 and can catch
    // the notification.
    librarytest::Posts store(RXWillOpenBookStoreNotification);
    empty->greenBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    // At 100 ms the notification must not have been sent yet. Another 300 ms bring the total to
    // 400 ms, past the delay of 0.3 s, and it must have come exactly once.
    settle(100);
    EXPECT_EQ(store.count, 0) << "the store tab comes 0.3 s later";
    settle(300);
    EXPECT_EQ(store.count, 1);
}

TEST_F(OrderPicker, PagesChangeByTheirTitlesNotBySwipes) {
    Device device("phone");
    Picker picker;
    KKOdersViewController& screen = *picker.screen;
    // The order of the pages is the order of their titles: index 1 is the older orders and index 2
    // the card-read list, as the taps below rely on.
    ASSERT_EQ(screen.rootViewControllers().size(), 3u);
    EXPECT_EQ(screen.inOneMonthPage()->title(), utf8("近一个月订单"));
    EXPECT_EQ(screen.outOneMonthPage()->title(), utf8("一个月前订单"));
    EXPECT_EQ(screen.zestPage()->title(), utf8("我的Zest"));
    EXPECT_NE(qobject_cast<ZestReadBooksVC*>(screen.zestPage()), nullptr)
        << "the card-read list, with the picker's closures";
    ASSERT_NE(screen.qebScrollView(), nullptr);
    EXPECT_FALSE(screen.qebScrollView()->isScrollEnabled());
    // Scrolling is checked again after a forced layout, since a layout that sets the scroll view
    // up anew could switch it back on.
    picker.window->layoutIfNeeded();
    settle();
    EXPECT_FALSE(screen.qebScrollView()->isScrollEnabled()) << "still off after a layout";

    const auto titles = screen.titleBtns();
    ASSERT_EQ(titles.size(), 3u);
    // With swipes off, pressing a title is how the page is changed here. The wait lets the change
    // finish before the current page is read.
    titles[2]->sendActionsForControlEvents(platform::Control::TouchUpInside);
    settle(1000);
    EXPECT_EQ(screen.currentPage(), 2);
    auto* zest = qobject_cast<ZestReadBooksVC*>(screen.zestPage());
    ASSERT_NE(zest, nullptr);
    // The reader reads no card books: the list's empty view, in the picker's words.
    EXPECT_TRUE(until([&] { return zest->isShowNull(); }));
    // The list is known to be empty by now, but its empty view is made when the table builds its
    // rows. The reload and the forced layout bring that about before the view is read.
    zest->tableView()->reloadData();
    zest->tableView()->setNeedsLayout();
    zest->tableView()->layoutIfNeeded();
    ASSERT_NE(zest->emptyView(), nullptr);
    EXPECT_EQ(zest->emptyView()->descriptionLb()->text(), utf8("您还没有Zest过电子书"));
    EXPECT_FALSE(zest->emptyView()->redBtn()->isHidden());

    titles[1]->sendActionsForControlEvents(platform::Control::TouchUpInside);
    settle(1000);
    EXPECT_EQ(screen.currentPage(), 1);
    // The older orders are waited for after their title has been pressed: the page must come into
    // view and also finish its load.
    EXPECT_TRUE(until([&] { return screen.outOneMonthPage()->isGetOutOneMonthOrder(); }));
}

} // namespace
} // namespace orderstest
