// The payment screen against the store server: its phone and tablet set-up, the promotion
// dialog, one payment however often "确定" is tapped, the low-balance dialog's exact amounts,
// success and "already paid" answers, and a payment answered after the screen went.

#include "src/commerce/payment/PayOrderViewController.h"
#include "src/commerce/cart/BookCartManager.h"
#include "src/commerce/payment/CartPayConfirmDao.h"
#include "src/commerce/payment/PayOrderHeadView.h"
#include "src/commerce/payment/PaySuccessVC.h"
#include "src/data/BookModel.h"

#include "platform/views/BarButtonItem.h"
#include "platform/views/NavigationItem.h"

#include "tests/commerce/payment/PayScreenSupport.h"
#include "tests/commerce/payment/PaymentTestSupport.h"

namespace payorderviewcontrollertest {

namespace {

using namespace paymenttest;

const QString kPurchase = QStringLiteral("/pay/purchase.json");

// The defaults are also what confirm() returns when no report came: an empty id, a total of 0 and
// no books.
struct ConfirmedOrder {
    QString id;
    double total = 0;
    QList<std::shared_ptr<BookModel>> books;
};

class PayOrderViewControllerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server_.isRunning()); }

    // Confirms the books on the server as this device and answers the order.
    ConfirmedOrder confirm(const QList<qint64>& ids) {
        // Makes a real exchange with the server, so the payment tests use an order the server
        // knows. It checks with EXPECT because gtest's ASSERT macros cannot be used in a function
        // that returns a value. The early return below then keeps reports[0] from being read in an
        // empty vector.
        Reports reports;
        CartPayConfirmDao dao;
        dao.setDelegate(&reports);
        dao.requestPayConfirmWithBookIDs(ids);
        EXPECT_TRUE(reports.waitFor(1));
        if (reports.reports.empty()) {
            return {};
        }
        const QVariantMap& reply = reports.reports[0].userInfo;
        return {CartPayConfirmDao::orderID(reply), CartPayConfirmDao::totalPrice(reply),
                CartPayConfirmDao::orderedBooks(reply)};
    }
    static PayOrderViewController* screenFor(const ConfirmedOrder& order,
                                             const QString& promotion = {}) {
        return new PayOrderViewController(order.id, order.total, order.books, promotion);
    }
    // "确定" in the confirmation dialog of the screen.
    static void pay(ScreenStage& stage, PayOrderViewController* screen) {
        // Calls the handler directly, so it runs even when the button is disabled. answerDialog
        // fails the test if no dialog is up, so each call to pay() also requires that the
        // confirmation dialog appeared.
        screen->OnTapConfrim(nullptr);
        settle();
        stage.answerDialog(true);
    }
    static void fillCart(const QList<qint64>& ids) {
        for (const qint64 id : ids) {
            // The cart is one shared object and not part of the fixture, so books left in it by a
            // test are not cleared here.
            BookCartManager::sharedInstance().addCartItemWithBookID(id);
        }
    }
    static bool inCart(qint64 id) {
        return BookCartManager::sharedInstance().cartItemWithBookID(id) != nullptr;
    }

    PaymentServer server_;
};

} // namespace

TEST_F(PayOrderViewControllerTest, ThePhoneScreenHasTheBarAndTheTabletTheHeader) {
    const qint64 book = server_.book(QStringLiteral("书"), QStringLiteral("12.5"));
    const ConfirmedOrder order = confirm({book});
    {
        // Each stage has its own block because it overrides the device for as long as it lives.
        // The phone stage must be gone before the tablet one is made.
        ScreenStage stage("phone");
        auto* screen = screenFor(order);
        stage.push(screen);
        EXPECT_EQ(screen->title(), text("确认支付"));
        ASSERT_NE(screen->toolBar(), nullptr);
        EXPECT_EQ(screen->headView(), nullptr);
        EXPECT_EQ(screen->toolBar()->toolBarType(), 1);
        EXPECT_EQ(screen->toolBar()->totalLabel()->text(), text("合计：12.50Kora币"));
        EXPECT_EQ(screen->toolBar()->frame().height(), 44);
        // The bar sits at the foot of the screen, level with the table's lower edge.
        EXPECT_EQ(screen->toolBar()->frame().bottom(), screen->tableView()->frame().bottom());
        EXPECT_TRUE(screen->toolBar()->confrimBtn()->isEnabled());
        EXPECT_EQ(screen->numberOfSections(screen->tableView()), 2);
        EXPECT_EQ(screen->numberOfRows(screen->tableView(), 0), 1);
        EXPECT_EQ(screen->numberOfRows(screen->tableView(), 1), 1);
        EXPECT_EQ(stage.dialog(), nullptr) << "no promotion, no dialog";
    }
    {
        ScreenStage stage("tablet");
        auto* screen = screenFor(order);
        stage.push(screen);
        EXPECT_EQ(screen->title(), text("确认订单"));
        // The two layouts exclude each other: the phone has a bar and no header, the tablet a
        // header and no bar. Code that uses either must allow for null. The total also reads
        // differently, with a space before the unit only in the header.
        EXPECT_EQ(screen->toolBar(), nullptr);
        ASSERT_NE(screen->headView(), nullptr);
        EXPECT_EQ(screen->headView()->frame().height(), 140);
        EXPECT_EQ(screen->headView()->totalPrice()->text(), text("合计：12.50 Kora币"));
        EXPECT_EQ(screen->headView()->orderNumber()->text(), text("订单编号：") + order.id);
        ASSERT_NE(screen->navigationItem()->rightBarButtonItem(), nullptr);
    }
}

TEST_F(PayOrderViewControllerTest, APromotionTextShowsItsDialog) {
    const qint64 book = server_.book(QStringLiteral("促销书"), QStringLiteral("20"));
    const ConfirmedOrder order = confirm({book});
    ScreenStage stage;
    // The promotion goes in as plain text and must appear unchanged as the dialog's subtitle. An
    // empty text, as in the phone case above, shows no dialog.
    stage.push(screenFor(order, text("满20元减5元")));
    QVOptionalToastView* dialog = stage.dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), text("提示"));
    EXPECT_EQ(dialog->subTitle(), text("满20元减5元"));
    EXPECT_EQ(dialog->doneButton()->titleForState(platform::Control::StateNormal), text("知道了"));
}

TEST_F(PayOrderViewControllerTest, ASecondConfirmationWhilePayingSendsNothing) {
    const qint64 book = server_.book(QStringLiteral("一次"), QStringLiteral("3"));
    server_.setBalance(QStringLiteral("10"));
    const ConfirmedOrder order = confirm({book});
    ScreenStage stage;
    auto* screen = screenFor(order);
    stage.push(screen);
    // The hold must be in place before paying, or the answer could arrive before the second
    // attempt and there would be no payment under way to protect.
    ASSERT_TRUE(server_.hold(kPurchase));
    pay(stage, screen);
    EXPECT_EQ(stage.dialog(), nullptr);
    ASSERT_TRUE(server_.heldArrived());
    EXPECT_FALSE(screen->toolBar()->confrimBtn()->isEnabled());
    // This gets past the disabled button and has its dialog confirmed as well. So the repeat has
    // to be stopped where the payment is sent; disabling the button alone would not pass.
    pay(stage, screen);
    server_.release();
    ASSERT_TRUE(testsupport::waitUntil([&] { return stage.top() != screen; }, 15000));
    // Leaves time for a second purchase to go out before the requests are counted.
    settle(1000);
    EXPECT_EQ(server_.sent(kPurchase).size(), 1);
}

TEST_F(PayOrderViewControllerTest, ALowBalanceShowsTheExactShortfall) {
    // The shortfall is price minus balance: 10 - 3.5 = 6.50, and 300000.14 - 0.07 = 300000.07. The
    // second row needs doubles: floats near 300000 are 1/32 apart, so the nearest to 300000.07 is
    // 300000.0625, which prints as 300000.06.
    const struct {
        const char* balance;
        const char* price;
        const char* text;
    } cases[] = {
        {"3.5", "10", "余额3.50 Kora币，还差6.50。"},
        {"0.07", "300000.14", "余额0.07 Kora币，还差300000.07。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        const qint64 book = server_.book(QStringLiteral("贵"), QString::fromLatin1(c.price));
        server_.setBalance(QString::fromLatin1(c.balance));
        const ConfirmedOrder order = confirm({book});
        ScreenStage stage;
        auto* screen = screenFor(order);
        stage.push(screen);
        pay(stage, screen);
        // dialog() would find the confirmation dialog too. The wait works because pay() has
        // already let that one go, and the title check below confirms which dialog was found.
        ASSERT_TRUE(testsupport::waitUntil([&] { return stage.dialog() != nullptr; }, 15000));
        settle();
        QVOptionalToastView* dialog = stage.dialog();
        EXPECT_EQ(dialog->title(), text("余额不足"));
        EXPECT_EQ(dialog->subTitle(), text(c.text));
        EXPECT_EQ(dialog->doneButton()->titleForState(platform::Control::StateNormal),
                  text("马上充值"));
        stage.answerDialog(false);
        // Declining to top up leaves the user on the same screen with the button enabled again, so
        // the payment can be retried.
        EXPECT_TRUE(screen->toolBar()->confrimBtn()->isEnabled());
        EXPECT_EQ(stage.top(), screen);
    }
    EXPECT_EQ(PayOrderViewController::lowBalanceText(3.5, 10), text("余额3.50 Kora币，还差6.50。"));
}

TEST_F(PayOrderViewControllerTest, APaymentEmptiesTheCartPostsMinusTheTotalAndOpensTheSuccessPage) {
    const qint64 first = server_.book(QStringLiteral("甲"), QStringLiteral("300000.07"));
    const qint64 second = server_.book(QStringLiteral("乙"), QStringLiteral("0.07"));
    // This book is in the cart but not in the order. It shows that a payment removes only the
    // books it paid for.
    const qint64 kept = server_.book(QStringLiteral("丙"), QStringLiteral("1"));
    server_.setBalance(QStringLiteral("300001"));
    fillCart({first, second, kept});
    const ConfirmedOrder order = confirm({first, second});
    // Listens from here on, before the payment starts, so the event cannot be missed.
    BalanceEvents events;
    ScreenStage stage;
    auto* screen = screenFor(order);
    stage.push(screen);
    pay(stage, screen);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !events.values.empty(); }, 15000));
    settle(1000);
    ASSERT_EQ(events.values.size(), 1u);
    // The type is checked as well as the value, because a float in the event would already have
    // lost the cents: 300000.07 + 0.07 must arrive as -300000.14.
    EXPECT_EQ(events.values[0].typeId(), QMetaType::Double);
    EXPECT_EQ(QString::asprintf("%.2f", events.values[0].toDouble()), text("-300000.14"));
    EXPECT_FALSE(inCart(first));
    EXPECT_FALSE(inCart(second));
    EXPECT_TRUE(inCart(kept));
    // The cast gives null if some other page is on top, so the check below covers both that a page
    // was opened and that it is the right one.
    auto* success = qobject_cast<PaySuccessVC*>(stage.top());
    ASSERT_NE(success, nullptr);
    EXPECT_EQ(success->orderID(), order.id);
    EXPECT_EQ(QString::asprintf("%.2f", success->payPrice()), text("300000.14"));
    EXPECT_FALSE(success->isAllZestReadCard());
}

TEST_F(PayOrderViewControllerTest, AnOrderPaidBeforeOpensTheSuccessPageWithoutABalanceEvent) {
    const qint64 book = server_.book(QStringLiteral("已付"), QStringLiteral("2"));
    // A balance of 5 covers the price of 2 twice, so the second attempt cannot end in the
    // low-balance dialog instead of the answer being tested.
    server_.setBalance(QStringLiteral("5"));
    const ConfirmedOrder order = confirm({book});
    {
        ScreenStage stage;
        auto* screen = screenFor(order);
        stage.push(screen);
        pay(stage, screen);
        ASSERT_TRUE(testsupport::waitUntil([&] { return stage.top() != screen; }, 15000));
    }
    // Filled only after the first payment, so it must be the second answer that empties the cart.
    fillCart({book});
    // Created after the first payment for the same reason: that payment's own event must not be
    // counted here.
    BalanceEvents events;
    ScreenStage stage;
    auto* screen = screenFor(order);
    stage.push(screen);
    pay(stage, screen);
    ASSERT_TRUE(testsupport::waitUntil([&] { return stage.top() != screen; }, 15000));
    settle(1000);
    auto* success = qobject_cast<PaySuccessVC*>(stage.top());
    ASSERT_NE(success, nullptr);
    // In this case the success page gets no order id and hides its label, but it still shows the
    // price, 2.0, the total the screen was made with.
    EXPECT_TRUE(success->orderID().isEmpty());
    EXPECT_TRUE(success->orderLabel()->isHidden());
    EXPECT_DOUBLE_EQ(success->payPrice(), 2.0);
    EXPECT_TRUE(events.values.empty());
    EXPECT_FALSE(inCart(book));
}

TEST_F(PayOrderViewControllerTest, AnAnswerAfterTheScreenWentStillEmptiesTheCartAndPostsTheEvent) {
    const qint64 book = server_.book(QStringLiteral("离开"), QStringLiteral("4.25"));
    server_.setBalance(QStringLiteral("10"));
    fillCart({book});
    const ConfirmedOrder order = confirm({book});
    BalanceEvents events;
    ScreenStage stage;
    // A QPointer turns null when its object is deleted. That makes the delete below harmless if
    // the pop has already destroyed the screen, and lets the test confirm that it is gone.
    QPointer<PayOrderViewController> screen = screenFor(order);
    stage.push(screen);
    ASSERT_TRUE(server_.hold(kPurchase));
    pay(stage, screen);
    // The purchase must have reached the server before the user leaves; otherwise this would test
    // a payment that was never sent.
    ASSERT_TRUE(server_.heldArrived());
    // The user leaves; the screen goes with its stack page.
    stage.navigation->popViewControllerAnimated(false);
    settle(1000);
    delete screen.data();
    ASSERT_TRUE(screen.isNull());
    // Released only once the screen is gone, so emptying the cart and posting the event cannot
    // depend on the screen object.
    server_.release();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !events.values.empty(); }, 15000));
    EXPECT_DOUBLE_EQ(events.values[0].toDouble(), -4.25);
    EXPECT_FALSE(inCart(book));
    EXPECT_EQ(stage.top(), stage.under) << "nothing pushed without the screen";
}

TEST(PayOrderViewController, AllCardsOnlyWhenEveryBookIsACardInOrder) {
    const auto book = [](qint64 id) {
        auto model = std::make_shared<BookModel>();
        model->setBookID(id);
        return model;
    };
    // The ordinary book stands once last and once first, so looking at only one end of the list
    // would fail. An empty list must give false, although a plain "all of them" test over no books
    // would give true.
    const struct {
        QList<qint64> ids;
        bool all;
    } cases[] = {
        {{30104683, 30104685}, true},
        {{30104683, 7}, false},
        {{7, 30104683}, false},
        {{}, false},
    };
    for (const auto& c : cases) {
        QList<std::shared_ptr<BookModel>> books;
        for (const qint64 id : c.ids) {
            books.append(book(id));
        }
        EXPECT_EQ(PayOrderViewController::isAllZestReadCard(books), c.all) << c.ids.size();
    }
}

TEST(PayOrderViewController, WithoutAnOrderIdNothingIsSent) {
    ScreenStage stage;
    auto* screen = new PayOrderViewController(QString(), 3, {}, QString());
    stage.push(screen);
    // Calls the request directly, without the dialog. With an empty order id it must return before
    // a request object is made, which is why payRequest stays null.
    screen->requestPayPurchase();
    settle();
    EXPECT_EQ(screen->payRequest(), nullptr);
}

} // namespace payorderviewcontrollertest
