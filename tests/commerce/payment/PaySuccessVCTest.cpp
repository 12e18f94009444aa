// The payment-success page: what it announces on loading, its order line, where its two
// buttons lead on a phone and a tablet (the "me" tab for card-only orders), the back item that
// leaves the payment road, and the unread-flag fetch only for a logged-in user.

#include "src/commerce/payment/PaySuccessVC.h"
#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/ShellManagers.h"

#include "platform/views/BarButtonItem.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationItem.h"

#include "tests/commerce/payment/PayScreenSupport.h"

namespace paysuccessvctest {

namespace {

using paymenttest::CountingManagers;
using paymenttest::ScreenStage;
using paymenttest::settle;

// The app-wide events the page posts, by name, in order.
class Posted {
public:
    // Registers one observer per name, so an empty list means none of these four was posted; other
    // events go unnoticed. Recording starts at construction, so where a test creates this object
    // decides what it sees.
    Posted() {
        for (const char* name : {PaySuccessVC::kBoughtNotification, RXWillOpenBookShelfNotification,
                                 RXWillOpenMineNotification, RXWillOpenBookStoreNotification}) {
            platform::NotificationCenter::defaultCenter().addObserver(
                QString::fromLatin1(name), nullptr,
                [this](const platform::Notification& n) { names << n.name; }, &owner_);
        }
    }
    // Declared before owner_, so it is destroyed after it: the list the observers append to
    // outlives the object they are registered with.
    QStringList names;

private:
    QObject owner_;
};

// A non-empty order ID makes the order line show, and `cards` turns the shelf button's target from
// the shelf to the "me" tab.
PaySuccessVC* page(const QString& orderID = QStringLiteral("20160000007"), bool cards = false) {
    auto* success = new PaySuccessVC();
    success->setPayPrice(12.5);
    success->setOrderID(orderID);
    success->setIsAllZestReadCard(cards);
    return success;
}

// The wait lets pops and delayed posts finish before the caller checks. The tablet test taps by
// itself because it has to look in the middle of the delay.
void tapAndSettle(platform::Button* button) {
    button->sendActionsForControlEvents(platform::Control::TouchUpInside);
    settle(1000);
}

} // namespace

TEST(PaySuccessVC, LoadingAnnouncesThePurchaseOnceAndShowsTheOrder) {
    const struct {
        const char* orderID;
        bool lineShown;
    } cases[] = {{"20160000007", true}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orderID);
        // Must exist before the push, since loading is what posts the purchase event. A fresh one
        // per case keeps the expected list at a single name.
        Posted posted;
        ScreenStage stage;
        auto* success = page(QString::fromLatin1(c.orderID));
        stage.push(success);
        // Covering the page and uncovering it makes it appear a second time without loading again.
        // An announcement tied to appearing would put a second name in the list.
        stage.push(new platform::ViewController());
        stage.navigation->popViewControllerAnimated(false);
        settle(1000);
        EXPECT_EQ(posted.names,
                  QStringList{QString::fromLatin1(PaySuccessVC::kBoughtNotification)});
        EXPECT_EQ(success->title(), QStringLiteral("订单完成"));
        EXPECT_EQ(success->doneLabel()->text(), QStringLiteral("支付成功，您的订单已完成！"));
        EXPECT_EQ(success->orderLabel()->isHidden(), !c.lineShown);
        if (c.lineShown) {
            EXPECT_EQ(success->orderLabel()->text(), QStringLiteral("订单号：20160000007"));
        }
        EXPECT_EQ(success->storeButton()->titleForState(platform::Control::StateNormal),
                  QStringLiteral("继续逛书城"));
        EXPECT_EQ(success->shelfButton()->titleForState(platform::Control::StateNormal),
                  QStringLiteral("去书架"));
        // Side by side, equal, 32 from the edges and 16 apart, above the bottom.
        const QRectF store = success->storeButton()->frame();
        const QRectF shelf = success->shelfButton()->frame();
        // Together these checks fix the width: 32 + w + 16 + w + 32 fills the head view, so w =
        // (width - 80) / 2. A width of 320 would give 120 each, spanning 32 to 152 and 168 to 288.
        EXPECT_EQ(store.left(), 32);
        EXPECT_EQ(shelf.left(), store.right() + 16);
        EXPECT_EQ(shelf.right(), success->headView()->bounds().width() - 32);
        EXPECT_EQ(store.size(), shelf.size());
        EXPECT_EQ(shelf.height(), 44);
        EXPECT_LE(success->guideImage()->frame().bottom(), store.top() - 16);
    }
}

TEST(PaySuccessVC, OnAPhoneTheShelfButtonLeadsToTheShelfOrForCardsToMe) {
    const struct {
        bool cards;
        const char* tab;
    } cases[] = {{false, RXWillOpenBookShelfNotification}, {true, RXWillOpenMineNotification}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cards);
        ScreenStage stage;
        stage.push(new platform::ViewController());
        auto* success = page(QStringLiteral("1"), c.cards);
        stage.push(success);
        // Created after the push, so the purchase event from loading stays out and the list holds
        // only what the tap posts.
        Posted posted;
        tapAndSettle(success->shelfButton());
        EXPECT_EQ(posted.names, QStringList{QString::fromLatin1(c.tab)});
        EXPECT_EQ(stage.top(), success) << "the stack is not popped";
    }
}

TEST(PaySuccessVC, OnAPhoneTheStoreButtonEmptiesTheStackFirst) {
    ScreenStage stage;
    stage.push(new platform::ViewController());
    auto* success = page();
    stage.push(success);
    Posted posted;
    tapAndSettle(success->storeButton());
    EXPECT_EQ(posted.names, QStringList{QString::fromLatin1(RXWillOpenBookStoreNotification)});
    // Two controllers were pushed above, so popping only the page would leave more than one.
    EXPECT_EQ(stage.navigation->viewControllers().size(), 1u);
}

TEST(PaySuccessVC, APresentedPageIsDismissedBeforeTheTabSwitch) {
    ScreenStage stage;
    auto* cart = new platform::ViewController();
    // The page sits in a navigation stack that is itself presented, so leaving it takes a
    // dismissal and not just a pop.
    auto* modal = new NKNavigationController(cart);
    stage.under->presentViewController(modal, false);
    settle(1000);
    auto* success = page();
    modal->pushViewController(success, false);
    settle(1000);
    Posted posted;
    success->OnTabGoShelf();
    // Has to run before any settle: it shows that the call itself posts nothing and the tab switch
    // waits for the dismissal.
    EXPECT_TRUE(posted.names.isEmpty()) << "posted once the dismissal ends";
    settle(1000);
    EXPECT_EQ(posted.names, QStringList{QString::fromLatin1(RXWillOpenBookShelfNotification)});
    EXPECT_EQ(stage.under->presentedViewController(), nullptr);
}

TEST(PaySuccessVC, OnATabletTheButtonsSwitchTabsAfterAThirdOfASecond) {
    // Card-only orders change the target of the shelf button, so that button is tried with both
    // values.
    const struct {
        bool shelf;
        bool cards;
        const char* tab;
    } cases[] = {{true, false, RXWillOpenBookShelfNotification},
                 {true, true, RXWillOpenMineNotification},
                 {false, false, RXWillOpenBookStoreNotification}};
    for (const auto& c : cases) {
        ScreenStage stage("tablet");
        auto* success = page(QStringLiteral("1"), c.cards);
        stage.push(success);
        Posted posted;
        (c.shelf ? success->shelfButton() : success->storeButton())
            ->sendActionsForControlEvents(platform::Control::TouchUpInside);
        // 299 ms and then 1 more bracket the delay: nothing may be posted before 300 ms, and the
        // event must be there at 300.
        settle(299);
        EXPECT_TRUE(posted.names.isEmpty()) << c.tab;
        settle(1);
        EXPECT_EQ(posted.names, QStringList{QString::fromLatin1(c.tab)});
    }
}

TEST(PaySuccessVC, TheBackItemLeavesThePaymentRoad) {
    ScreenStage stage;
    stage.push(new platform::ViewController()); // the payment screen's place
    auto* success = page();
    stage.push(success);
    platform::BarButtonItem* back = success->navigationItem()->leftBarButtonItem();
    ASSERT_NE(back, nullptr);
    success->onTapBackItem();
    settle(1000);
    EXPECT_EQ(stage.top(), stage.under);
}

TEST(PaySuccessVC, AVisitorGetsNoPointsAndNoUnreadFetch) {
    auto managers = std::make_shared<CountingManagers>();
    ShellManagers::install(managers);
    {
        // The inner scope destroys the stage before the second wait, so a fetch that fires after
        // the page is gone would be counted too. Each wait of 6 s outlasts the 5 s after which a
        // logged-in user's fetch comes.
        ScreenStage stage;
        stage.push(page());
        settle(6000);
    }
    settle(6000);
    EXPECT_EQ(managers->fetches, 0);
    // Takes the counting managers out again so that later tests don't run against them.
    ShellManagers::install(nullptr);
}

} // namespace paysuccessvctest
