// The phone's root tab controller: its tabs, the notifications that switch tabs, ask for login,
// open books and links, and the unread badges.

#include "src/app/MainTabBarVCForiPhone.h"

#include "src/app/AppManager.h"
#include "src/app/RemoteNotificationsManager.h"
#include "src/app/ScreenFactory.h"
#include "src/data/BookModel.h"
#include "src/data/RXDBManager.h"
#include "src/net/ServerReply.h"
#include "src/ui/MsgCountIndicator.h"
#include "src/util/QEBConstants.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/NavigationController.h"
#include "platform/views/TabBar.h"
#include "platform/views/TabBarItem.h"

#include "tests/app/RootTestSupport.h"

#include <gtest/gtest.h>

namespace maintabbarvcforiphonetest {

namespace {

using roottest::settle;

// Goes through the default centre. The bought-books test finds the tab already switched on the
// line after its post, so the handlers' first steps run inside this call. Steps left to a timer or
// an animation need settle() before they can be checked.
void post(const char* name, const platform::NotificationObject& object = {},
          const QVariantMap& userInfo = {}) {
    platform::NotificationCenter::defaultCenter().post(QString::fromUtf8(name), object, userInfo);
}

// The need-login handler reads the code from a map under the key "code". Posting without an object
// stands for a request that carries no code.
platform::NotificationObject codeObject(int code) {
    return platform::NotificationObject::fromValue(QVariantMap{{QStringLiteral("code"), code}});
}

// The first screen of what the root presents (the login screen inside its navigation).
platform::ViewController* presentedScreen(platform::ViewController* root) {
    // Null comes back both when nothing is presented and when the presented controller has no
    // children. The front child is the bottom of a navigation stack, so pages pushed later don't
    // change the answer.
    const platform::ViewController* presented = root->presentedViewController();
    if (!presented) {
        return nullptr;
    }
    const auto children = presented->childViewControllers();
    return children.empty() ? nullptr : children.front();
}

// Titles come in bar order, so comparing the whole list checks the number of tabs and their places
// as well as the wording.
QStringList tabTitles(MainTabBarVCForiPhone* root) {
    QStringList titles;
    for (const platform::TabBarItem* item : root->tabBar()->items()) {
        titles << item->title();
    }
    return titles;
}

TEST(MainTabBarVCForiPhone, StartsOnTheShelfWithTheFourTabsOfTheEdition) {
    roottest::ShellFixture shell;
    MainTabBarVCForiPhone* root = shell.showRoot();
    EXPECT_EQ(root->selectedIndex(), MainTabBarVCForiPhone::ShelfTab);
    ASSERT_EQ(root->viewControllers().size(), 4u);
    EXPECT_EQ(tabTitles(root), (QStringList{QStringLiteral("书城"), QStringLiteral("书架"),
                                            QStringLiteral("社区"), QStringLiteral("我")}));
    const platform::TabBarItem* shelf = root->tabBar()->items()[1];
    EXPECT_FALSE(shelf->image().isNull());
    EXPECT_FALSE(shelf->selectedImage().isNull());
    EXPECT_NE(shelf->image(), shelf->selectedImage()) << "the selected picture is the _HL one";
    EXPECT_FALSE(root->tabBar()->backgroundImage().isNull());
    EXPECT_EQ(root->tabBar()->selectedImageTintColor(), QEBConstants::themeMainColor());

    // The enterprise edition renames the tabs and recolours the bar.
    QEBConstants::reverseIsTeamVersion();
    // The edition change reaches the bar through the running root, without building a new one; the
    // same root pointer is read before and after. The community screen's own title must follow
    // too, not just its bar item.
    settle();
    EXPECT_EQ(tabTitles(root), (QStringList{QStringLiteral("阅览室"), QStringLiteral("书架"),
                                            QStringLiteral("圈子"), QStringLiteral("我的")}));
    EXPECT_EQ(root->tabBar()->tintColor(), QEBConstants::themeMainColor());
    EXPECT_EQ(root->tabBar()->items()[2]->selectedTitleColor(), QEBConstants::themeMainColor());
    EXPECT_EQ(root->rootAt(MainTabBarVCForiPhone::CommunityTab)->title(), QStringLiteral("圈子"));
}

// The clock runs from the cancel. The first request comes at 3.0 s and gets the message. The
// second comes at 3000 + 100 + 2900 = 6000 ms and gets the login. That is only 3 s after the
// refused request, so a refusal must not start the five seconds again.
TEST(MainTabBarVCForiPhone, NeedLoginWithinFiveSecondsOfACancelShowsAMessage) {
    roottest::ShellFixture shell;
    MainTabBarVCForiPhone* root = shell.showRoot();
    post(QVMSGCANCELLOGINFORiPhone);
    settle(3000);
    post(QVMsgUserNeedLogin, codeObject(3));
    settle(100);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    ASSERT_NE(platform::ProgressHud::sharedView(), nullptr);
    EXPECT_EQ(platform::ProgressHud::sharedView()->status(),
              QStringLiteral("需要登录，请稍候重试哈～"));

    // Past the 5 s the login screen comes.
    settle(2900);
    post(QVMsgUserNeedLogin, codeObject(3));
    settle();
    platform::ViewController* login = presentedScreen(root);
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(ScreenFactory::shared().isJointLoginViewController(*login))
        << "the joint-login switch is on until the server says otherwise";
    EXPECT_EQ(root->presentedViewController()->modalPresentationStyle(),
              platform::ViewController::ModalPresentationStyle::Custom);
}

// Each row gets a fresh shell, with its switches set before the root is shown. All rows post a
// cancel just before the request, so a login that still appears proves that the wait applies to
// code 3 alone. In the cookie row the manager reports the error as handled, and nothing may be
// presented.
TEST(MainTabBarVCForiPhone, NeedLoginCases) {
    struct Case {
        const char* name;
        bool cookieErrorHandled;
        bool jointLogin;
        int code;
        bool presented;
    };
    const Case cases[] = {
        {"no code presents at once", false, true, 0, true},
        {"a code other than 3 is not throttled", false, true, 5, true},
        {"a stored-cookie login started instead", true, true, 0, false},
        {"plain login when joint login is off", false, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        roottest::ShellFixture shell;
        shell.managers->cookieErrorHandled = c.cookieErrorHandled;
        AppManager::sharedManager().setISOpenJointLogin(c.jointLogin);
        MainTabBarVCForiPhone* root = shell.showRoot();
        // Just presented and dismissed: within the throttle, but only code 3 is held back.
        post(QVMSGCANCELLOGINFORiPhone);
        // A 0 in the table means that no object is sent at all, not a map holding code 0.
        post(QVMsgUserNeedLogin, c.code ? codeObject(c.code) : platform::NotificationObject());
        settle();
        platform::ViewController* login = presentedScreen(root);
        EXPECT_EQ(login != nullptr, c.presented);
        // The cookie row has no screen to look at. In the other rows exactly one of the two
        // factory checks must hold, chosen by the joint-login switch.
        if (login) {
            const ScreenFactory& factory = ScreenFactory::shared();
            EXPECT_EQ(factory.isJointLoginViewController(*login), c.jointLogin);
            EXPECT_EQ(factory.isLoginViewController(*login), !c.jointLogin);
        }
        root->dismissViewControllerAnimated(false);
        settle();
        // The manager is shared by the whole process, so it is reset here; otherwise the
        // joint-login value of one row would still be set when the next one starts.
        AppManager::resetSharedManager();
    }
}

// The root must notice that something is already presented before it does anything else. Three
// things show it: the presented controller is the same object with nothing over it, the recorded
// time is unchanged, and no manager was called.
TEST(MainTabBarVCForiPhone, ASecondNeedLoginWhileTheLoginShowsDoesNothing) {
    roottest::ShellFixture shell;
    MainTabBarVCForiPhone* root = shell.showRoot();
    root->showIndicatorAtTabBar(MainTabBarVCForiPhone::MeTab, 1);
    post(QVMsgUserNeedLogin);
    settle();
    const platform::ViewController* first = root->presentedViewController();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(root->hasNewNotifications(MainTabBarVCForiPhone::MeTab))
        << "presenting the login hides the me tab's badge";
    const double presentedAt = root->loginVCDismissTime();
    shell.managers->calls.clear();

    // Ten seconds take the second request well past the five-second wait, so that wait can't be
    // what stops it. They also move the clock on, so a time written again would differ from
    // presentedAt.
    settle(10000);
    post(QVMsgUserNeedLogin);
    settle();
    EXPECT_EQ(root->presentedViewController(), first);
    EXPECT_EQ(first->presentedViewController(), nullptr);
    EXPECT_EQ(root->loginVCDismissTime(), presentedAt);
    EXPECT_TRUE(shell.managers->calls.isEmpty()) << "stops before the cookie check";
}

TEST(MainTabBarVCForiPhone, TheStoreEventAtTheStoresRootClosesTheBook) {
    roottest::ShellFixture shell;
    MainTabBarVCForiPhone* root = shell.showRoot();
    post(RXWillOpenBookStoreNotification);
    settle();
    EXPECT_EQ(root->selectedIndex(), MainTabBarVCForiPhone::StoreTab);
    // The root starts on the shelf and the store's stack holds only its root. One event therefore
    // both switches the tab and asks for the open book to be closed.
    EXPECT_EQ(shell.managers->calls, QStringList{QStringLiteral("closeCurrentReading")});

    // With a page over the store's root it goes back to the root instead.
    shell.managers->calls.clear();
    platform::NavigationController* store = root->navigationAt(MainTabBarVCForiPhone::StoreTab);
    // release() gives the navigation a raw pointer, and the local smart pointer no longer deletes
    // the page. The stack now holds two pages, and the next event must bring it back to one
    // without closing a book.
    store->pushViewController(ScreenFactory::shared().makeBookSlideVC2(5).release(), false);
    settle();
    post(RXWillOpenBookStoreNotification);
    settle();
    EXPECT_EQ(store->viewControllers().size(), 1u);
    EXPECT_TRUE(shell.managers->calls.isEmpty());
}

// Each event is posted twice. The first finds a page over the target tab's root, so it switches
// and pops but closes nothing. The second finds the tab already at its root, and only the timeline
// event then closes the book: one recorded call, against none for the shelf and me events.
TEST(MainTabBarVCForiPhone, TabSwitchEvents) {
    struct Case {
        const char* notification;
        int tab;
        bool closesBookAtRoot;
    };
    const Case cases[] = {
        {RXWillOpenTimelineNotification, MainTabBarVCForiPhone::CommunityTab, true},
        {RXWillOpenBookShelfNotification, MainTabBarVCForiPhone::ShelfTab, false},
        {RXWillOpenMineNotification, MainTabBarVCForiPhone::MeTab, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notification);
        roottest::ShellFixture shell;
        MainTabBarVCForiPhone* root = shell.showRoot();
        // Starting from the store makes every row change the tab. The root opens on the shelf, so
        // the shelf row would otherwise pass without any switch.
        root->setSelectedIndex(MainTabBarVCForiPhone::StoreTab);
        platform::NavigationController* target = root->navigationAt(c.tab);
        target->pushViewController(ScreenFactory::shared().makeAcountScoreVC().release(), false);
        settle();
        post(c.notification);
        settle();
        EXPECT_EQ(root->selectedIndex(), c.tab);
        EXPECT_EQ(target->viewControllers().size(), 1u) << "back at the tab's root";
        EXPECT_TRUE(shell.managers->calls.isEmpty());
        post(c.notification);
        settle();
        EXPECT_EQ(shell.managers->calls.size(), c.closesBookAtRoot ? 1 : 0);
    }
}

TEST(MainTabBarVCForiPhone, BoughtBooksOpenTheShelfMenuAfterAMoment) {
    roottest::ShellFixture shell;
    MainTabBarVCForiPhone* root = shell.showRoot();
    root->setSelectedIndex(MainTabBarVCForiPhone::MeTab);
    // The tab changes during the post, but the menu choice comes later: not yet after 200 ms, and
    // done by 400 ms. The two waits bracket the delay without fixing its exact length.
    post(RXWillOpenBoughtEbooksNotification);
    EXPECT_EQ(root->selectedIndex(), MainTabBarVCForiPhone::ShelfTab);
    settle(200);
    EXPECT_TRUE(shell.managers->selectedMenu.isEmpty());
    settle(200);
    EXPECT_EQ(shell.managers->selectedMenu, QStringLiteral("已购"));
}

TEST(MainTabBarVCForiPhone, ABookToReadClosesTheOpenOneFirst) {
    roottest::ShellFixture shell;
    // The fake keeps the completion of the close in heldClose instead of running it. The test can
    // then look at the state between the request to close and the opening of the new book.
    shell.managers->holdReadingClose = true;
    MainTabBarVCForiPhone* root = shell.showRoot();
    root->setSelectedIndex(MainTabBarVCForiPhone::CommunityTab);
    auto book = std::make_shared<BookModel>();
    book->setBookID(42);
    post(kWillOpenToReadNotification, {},
         {{QString::fromUtf8(kWillOpenToReadEbookKey), QVariant::fromValue(book)}});
    EXPECT_EQ(shell.managers->calls, QStringList{QStringLiteral("closeCurrentReading")});
    // The tab may not move until the old book has finished closing. Switching earlier would show
    // the shelf while the reader is still up.
    EXPECT_EQ(root->selectedIndex(), MainTabBarVCForiPhone::CommunityTab);
    ASSERT_TRUE(shell.managers->heldClose);
    shell.managers->heldClose();
    settle();
    EXPECT_EQ(root->selectedIndex(), MainTabBarVCForiPhone::ShelfTab);
    // Compares shared pointers, so the very object that was posted must arrive, not an equal copy.
    EXPECT_EQ(shell.managers->openedBook, book);

    // Not while the profile editor holds books back.
    shell.managers->calls.clear();
    RXDBManager::sharedInstance().setAllowAutoOpenBook(false);
    // Here the book travels as the notification's object instead of under the user-info key. No
    // settle() is needed before the check, because the earlier post had recorded its close call by
    // the time it returned.
    post(kWillOpenToReadNotification, book);
    EXPECT_TRUE(shell.managers->calls.isEmpty());
}

// A link opens a page only when its host is books and its last part is a number other than 0. The
// posts row carries the valid number 123 and must still open nothing, so the number alone doesn't
// decide. The pages land on the shelf because that is the tab selected at the start.
TEST(MainTabBarVCForiPhone, BookLinksOpenTheDetailPageOnTheSelectedTab) {
    struct Case {
        const char* url;
        qint64 bookId; // 0: nothing opens
    };
    const Case cases[] = {
        {"zozuru://books/123", 123},
        {"zozuru://books/abc", 0},
        {"zozuru://books/0", 0},
        {"zozuru://posts/123", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        roottest::ShellFixture shell;
        MainTabBarVCForiPhone* root = shell.showRoot();
        post(kAutoOpenSlideViewForUrlNotification, {},
             {{QStringLiteral("url"), QString::fromLatin1(c.url)}});
        settle();
        const auto stack = root->navigationAt(MainTabBarVCForiPhone::ShelfTab)->viewControllers();
        // A page that opens makes the stack two deep, root and detail; a refused link leaves the
        // root alone. It is an ASSERT because the checks below read the top page.
        ASSERT_EQ(stack.size(), c.bookId ? 2u : 1u);
        if (c.bookId) {
            EXPECT_EQ(stack.back()->objectName(), QStringLiteral("BookSlideVC2"));
            EXPECT_EQ(stack.back()->property("bookId").toLongLong(), c.bookId);
        }
    }
}

// The target of a detail page depends on what is in front. Book 7 goes on the shelf's stack while
// nothing is presented; book 8 goes on the cart's stack, over the cart, once the cart is up.
TEST(MainTabBarVCForiPhone, BookDetailAndCartOpenOverWhatIsShown) {
    roottest::ShellFixture shell;
    MainTabBarVCForiPhone* root = shell.showRoot();
    root->openBookDetailPage(7);
    settle();
    EXPECT_EQ(root->navigationAt(MainTabBarVCForiPhone::ShelfTab)->viewControllers().size(), 2u);

    post(kNeedShowCartVCNotification);
    settle();
    platform::ViewController* cart = presentedScreen(root);
    ASSERT_NE(cart, nullptr);
    EXPECT_EQ(cart->objectName(), QStringLiteral("BookStoreCartVC"));

    // With the cart up, the detail page is pushed in the cart's navigation.
    root->openBookDetailPage(8);
    settle();
    // The cast gives null when the top presented controller isn't a navigation controller, and the
    // ASSERT below then stops the test before it is used.
    auto* cartNavigation =
        dynamic_cast<platform::NavigationController*>(root->topPresentedViewController());
    ASSERT_NE(cartNavigation, nullptr);
    ASSERT_EQ(cartNavigation->viewControllers().size(), 2u);
    EXPECT_EQ(cartNavigation->viewControllers().back()->property("bookId").toLongLong(), 8);
}

TEST(MainTabBarVCForiPhone, TabSelectionShowsTheGiftOrRefreshesTheTimeline) {
    roottest::ShellFixture shell;
    shell.managers->giftWanted = true;
    MainTabBarVCForiPhone* root = shell.showRoot();
    const auto tabs = root->viewControllers();
    // The delegate method is called directly, as the bar would do before a selection. It answers
    // whether the tab may be chosen and doesn't choose it, which is why the test sets the index
    // itself further down. It must return true in each case here, whatever else it starts.
    EXPECT_TRUE(root->tabBarControllerShouldSelectViewController(root, tabs[1]));
    EXPECT_EQ(shell.managers->calls, QStringList{QStringLiteral("showGiftBagView")});
    shell.managers->calls.clear();
    // The community tab refreshes only when chosen again.
    EXPECT_TRUE(root->tabBarControllerShouldSelectViewController(root, tabs[2]));
    EXPECT_TRUE(shell.managers->calls.isEmpty());
    root->setSelectedIndex(MainTabBarVCForiPhone::CommunityTab);
    EXPECT_TRUE(root->tabBarControllerShouldSelectViewController(root, tabs[2]));
    EXPECT_EQ(shell.managers->calls, QStringList{QStringLiteral("scrollToTopAndUpdate")});
}

// The unread numbers come from the push list and from the fake managers. The test changes one
// source at a time and then asks for the count again, so each badge change can be traced to its
// source.
TEST(MainTabBarVCForiPhone, BadgesFollowTheUnreadCounts) {
    roottest::ShellFixture shell;
    MainTabBarVCForiPhone* root = shell.showRoot();
    post(RemoteNotificationsManager::kDidUpdateTimelineNotification);
    settle();
    EXPECT_FALSE(root->hasNewNotifications(MainTabBarVCForiPhone::CommunityTab));
    EXPECT_FALSE(root->hasNewNotifications(MainTabBarVCForiPhone::MeTab));

    // One unread push: the me tab's dot.
    RemoteNotificationsManager& pushes = RemoteNotificationsManager::sharedInstance();
    pushes.setRemoteArray({QVariantMap{{QStringLiteral("isRead"), false}},
                           QVariantMap{{QStringLiteral("isRead"), true}}});
    EXPECT_EQ(pushes.notReadRemoteNotificationCount(), 1);
    EXPECT_TRUE(root->hasNewNotifications(MainTabBarVCForiPhone::MeTab));
    EXPECT_FALSE(root->hasNewNotifications(MainTabBarVCForiPhone::CommunityTab));
    const MsgCountIndicator* dot = root->indicatorAt(MainTabBarVCForiPhone::MeTab);
    ASSERT_NE(dot, nullptr);
    // The bar is 375 wide with four tabs of 93.75 each. The me tab has index 3, so its centre is
    // at 3.5 * 93.75 = 328.125. The dot starts 13 to the right of that, at x = 341.125.
    EXPECT_EQ(dot->frame(), QRectF(3.5 * 375 * 0.25 + 13, 6, 5, 5));
    EXPECT_EQ(dot->superview(), root->tabBar());
    EXPECT_FALSE(dot->isUserInteractionEnabled());

    // Read: it fades out over 0.5 s and is kept for the next time.
    pushes.setRemoteArray({});
    shell.managers->unreadTweets = 2;
    // The returned number is dropped on purpose: the call also makes the root bring its badges up
    // to date with the managers' present numbers.
    pushes.notReadRemoteNotificationCount();
    EXPECT_TRUE(root->hasNewNotifications(MainTabBarVCForiPhone::CommunityTab));
    EXPECT_TRUE(root->hasNewNotifications(MainTabBarVCForiPhone::MeTab)) << "still fading";
    settle();
    EXPECT_FALSE(root->hasNewNotifications(MainTabBarVCForiPhone::MeTab));
    // The same indicator object is kept while hidden, and its alpha is back at 1. Left at the
    // faded value, it would be invisible the next time it is shown.
    EXPECT_EQ(root->indicatorAt(MainTabBarVCForiPhone::MeTab), dot);
    EXPECT_DOUBLE_EQ(dot->alpha(), 1);

    // Community counts and unread flags add up on the me tab; shown again during a fade, the
    // dot stays.
    shell.managers->scoreUnread = true;
    pushes.notReadRemoteNotificationCount();
    EXPECT_TRUE(root->hasNewNotifications(MainTabBarVCForiPhone::MeTab));
    shell.managers->scoreUnread = false;
    // This starts a fade, and the count of 3 arrives before any time has passed. settle() then
    // runs beyond the moment when the old fade would have ended; its completion must not hide a
    // dot that has been shown again.
    pushes.notReadRemoteNotificationCount();
    shell.managers->atMe = 3;
    pushes.notReadRemoteNotificationCount();
    settle();
    EXPECT_TRUE(root->hasNewNotifications(MainTabBarVCForiPhone::MeTab));
}

TEST(MainTabBarVCForiPhone, ABadgeBeyondTheTabsIsKeptButNotShownOnTheBar) {
    roottest::ShellFixture shell;
    MainTabBarVCForiPhone* root = shell.showRoot();
    // The bar has four tabs, so index 6 has no place on it. The indicator is still created and
    // remembered, but it has no superview; hasNewNotifications must therefore not depend on the
    // dot being on the bar.
    root->showIndicatorAtTabBar(6, 1);
    const MsgCountIndicator* badge = root->indicatorAt(6);
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->superview(), nullptr);
    EXPECT_TRUE(root->hasNewNotifications(6));
}

TEST(MainTabBarVCForiPhone, OrientationsFollowWhatIsShown) {
    roottest::ShellFixture shell;
    MainTabBarVCForiPhone* root = shell.showRoot();
    EXPECT_TRUE(root->shouldAutorotate());
    // Compared with the selected controller's own answer and not with a fixed mask, so the root
    // has to pass the question on to the tab being shown.
    EXPECT_EQ(root->supportedInterfaceOrientations(),
              root->selectedViewController()->supportedInterfaceOrientations());
}

} // namespace

} // namespace maintabbarvcforiphonetest
