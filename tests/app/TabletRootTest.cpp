// The tablet's root: its six tabs, the events that switch tabs, close panels, ask for login and
// open books and links, the unread dots, and its place as the app delegate's root on a tablet.

#include "src/app/MainTabBarController.h"

#include "src/account/LoginScreenNotifications.h"
#include "src/app/AppManager.h"
#include "src/app/MainTab.h"
#include "src/app/QVSplitViewController.h"
#include "src/app/RXRightSlide.h"
#include "src/app/RemoteNotificationsManager.h"
#include "src/app/RightSlide_Property.h"
#include "src/app/ScreenFactory.h"
#include "src/data/BookModel.h"
#include "src/net/ServerReply.h"
#include "src/ui/MsgCountIndicator.h"

#include "platform/components/ProgressHud.h"
#include "platform/components/VerticalTabBar.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/EventInjector.h"
#include "platform/views/NavigationController.h"
#include "platform/views/TabBarItem.h"

#include "tests/app/LaunchTestSupport.h"
#include "tests/app/TabletTestSupport.h"

#include <gtest/gtest.h>

namespace tabletroottest {

namespace {

using platform::ViewController;
using tablettest::settle;

void post(const char* name, const platform::NotificationObject& object = {},
          const QVariantMap& userInfo = {}) {
    platform::NotificationCenter::defaultCenter().post(QString::fromUtf8(name), object, userInfo);
}

platform::NotificationObject codeObject(int code) {
    return platform::NotificationObject::fromValue(QVariantMap{{QStringLiteral("code"), code}});
}

QStringList titles(platform::VerticalTabBar* list) {
    QStringList found;
    for (const platform::TabBarItem* item : list->items()) {
        found << item->title();
    }
    return found;
}

// The first screen of what the root presents (inside its navigation).
ViewController* presentedScreen(ViewController* root) {
    const ViewController* presented = root->presentedViewController();
    const auto children =
        presented ? presented->childViewControllers() : std::vector<ViewController*>{};
    return children.empty() ? nullptr : children.front();
}

// The page a tab's panel shows, or nullptr.
ViewController* panelOf(ViewController* tab) {
    return tab && RightSlide_Property::slideNaviVC(*tab) ? RightSlide_Property::slideVC(*tab)
                                                         : nullptr;
}

// Opens a panel with a page titled `title` over the tab at `index` (selecting it).
ViewController* openPanel(MainTabBarController* root, int index, const char* title) {
    root->setSelectedIndex(index);
    settle();
    ViewController* page = tablettest::page(title);
    RXRightSlide::revealSlideVC(*root->selectedViewController(), page);
    settle();
    return page;
}

TEST(MainTabBarController, StartsOnTheShelfWithTheSixTabsOfTheEdition) {
    tablettest::TabletFixture tablet;
    MainTabBarController* root = tablet.showRoot();
    EXPECT_EQ(root->selectedIndex(), MainTabBarController::ShelfTab);
    EXPECT_EQ(titles(root->tabBar()),
              (QStringList{QStringLiteral("书城"), QStringLiteral("书架"), QStringLiteral("社区"),
                           QStringLiteral("消息")}));
    EXPECT_EQ(titles(root->bottomTabBar()),
              (QStringList{QStringLiteral("我"), QStringLiteral("设置")}));
    for (const int index : {MainTabBarController::MessagesTab, MainTabBarController::ProfileTab,
                            MainTabBarController::SettingsTab}) {
        SCOPED_TRACE(index);
        QVSplitViewController* split = root->splitAt(index);
        ASSERT_NE(split, nullptr);
        ViewController* menu = split->menuViewController()->viewControllers().front();
        EXPECT_EQ(split->tabBarItem(), menu->tabBarItem());
    }
    const platform::TabBarItem* messages = root->tabBar()->items()[3];
    EXPECT_FALSE(messages->image().isNull()) << "the tab pictures are in the bundle";
    EXPECT_NE(messages->image(), messages->selectedImage());
    EXPECT_FALSE(root->bottomTabBar()->items()[1]->image().isNull());
    EXPECT_EQ(root->tabBar()->normalTintColor(), QColor(153, 153, 153));
    EXPECT_EQ(root->bottomTabBar()->selectedTintColor(), QColor(252, 252, 252));
    EXPECT_NE(root->tabBar()->superview()->viewWithTag(
                  FSVBottomTabBarViewController::kBackgroundImageTag),
              nullptr);
    EXPECT_EQ(root->delegate(), root);

    // The enterprise edition renames the tabs and tints the selection in the theme colour.
    QEBConstants::reverseIsTeamVersion();
    settle();
    EXPECT_EQ(titles(root->tabBar()),
              (QStringList{QStringLiteral("阅览室"), QStringLiteral("书架"), QStringLiteral("圈子"),
                           QStringLiteral("消息")}));
    EXPECT_EQ(titles(root->bottomTabBar()),
              (QStringList{QStringLiteral("我的"), QStringLiteral("设置")}));
    EXPECT_EQ(root->tabBar()->selectedTintColor(), QEBConstants::themeMainColor());
}

// The status bar lies over the root's dark band on every tab: each tab keeps it light, even a
// tab whose screens would ask for dark content.
TEST(MainTabBarController, EveryTabKeepsTheStatusBarLegibleOnTheDarkBand) {
    tablettest::TabletFixture fixture;
    MainTabBarController* root = fixture.showRoot();
    platform::Application& application = platform::Application::shared();
    for (int tab = MainTabBarController::StoreTab; tab <= MainTabBarController::SettingsTab;
         ++tab) {
        SCOPED_TRACE(tab);
        application.setStatusBarStyle(platform::Application::StatusBarStyle::Default);
        root->setSelectedIndex(tab);
        settle();
        EXPECT_EQ(root->selectedIndex(), tab);
        EXPECT_EQ(application.statusBarStyle(),
                  platform::Application::StatusBarStyle::LightContent);
        EXPECT_FALSE(application.isStatusBarHidden());
    }
}

TEST(MainTabBarController, TheStoreEventClosesAnOpenShelfPanelAndSelectsTheStore) {
    tablettest::TabletFixture tablet;
    MainTabBarController* root = tablet.showRoot();
    ViewController* shelf = root->selectedViewController();
    openPanel(root, MainTabBarController::ShelfTab, "detail");
    ASSERT_NE(panelOf(shelf), nullptr);

    post(RXWillOpenBookStoreNotification);
    EXPECT_EQ(panelOf(shelf), nullptr) << "closed without animation";
    EXPECT_EQ(root->selectedIndex(), MainTabBarController::StoreTab);
    EXPECT_EQ(tablet.managers->calls, QStringList{QStringLiteral("closeCurrentReading")})
        << "the store shows its root, so the open book closes";

    // With a page over the store's root it goes back to the root instead.
    tablet.managers->calls.clear();
    platform::NavigationController* store = root->navigationAt(MainTabBarController::StoreTab);
    store->pushViewController(tablettest::page("more"), false);
    settle();
    post(RXWillOpenBookStoreNotification);
    settle();
    EXPECT_EQ(store->viewControllers().size(), 1u);
    EXPECT_TRUE(tablet.managers->calls.isEmpty());
}

TEST(MainTabBarController, TabSwitchEvents) {
    struct Case {
        const char* notification;
        int tab;
        QStringList calls;
    };
    const Case cases[] = {
        {RXWillOpenTimelineNotification,
         MainTabBarController::CommunityTab,
         {QStringLiteral("closeCurrentReading")}},
        {RXWillOpenBookShelfNotification, MainTabBarController::ShelfTab, {}},
        {RXWillOpenBoughtEbooksNotification,
         MainTabBarController::ShelfTab,
         {QStringLiteral("onDidSelectMenu")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notification);
        tablettest::TabletFixture tablet;
        MainTabBarController* root = tablet.showRoot();
        ViewController* settings = root->splitAt(MainTabBarController::SettingsTab);
        openPanel(root, MainTabBarController::SettingsTab, "detail");
        post(c.notification);
        settle();
        EXPECT_EQ(root->selectedIndex(), c.tab);
        EXPECT_EQ(panelOf(settings), nullptr);
        EXPECT_EQ(tablet.managers->calls, c.calls);
    }
}

TEST(MainTabBarController, AnotherUsersLoginClosesEveryPanelTheSameUsersKeepsThem) {
    tablettest::TabletFixture tablet;
    tablet.pins->pin = QStringLiteral("reader-a");
    MainTabBarController* root = tablet.showRoot();
    EXPECT_EQ(root->loggedinUser(), QStringLiteral("reader-a"));
    ViewController* store = root->navigationAt(MainTabBarController::StoreTab);
    ViewController* profile = root->splitAt(MainTabBarController::ProfileTab);
    openPanel(root, MainTabBarController::StoreTab, "book");
    openPanel(root, MainTabBarController::ProfileTab, "orders");
    ASSERT_NE(panelOf(store), nullptr);
    ASSERT_NE(panelOf(profile), nullptr);

    post(QVMsgUserLoginSuccess);
    settle();
    EXPECT_NE(panelOf(store), nullptr);
    EXPECT_NE(panelOf(profile), nullptr);

    tablet.pins->pin = QStringLiteral("reader-b");
    post(QVMsgUserLoginSuccess);
    settle();
    EXPECT_EQ(panelOf(store), nullptr);
    EXPECT_EQ(panelOf(profile), nullptr);
    EXPECT_EQ(root->loggedinUser(), QStringLiteral("reader-b"));
}

TEST(MainTabBarController, UnreadDotsFollowTheCounts) {
    tablettest::TabletFixture tablet;
    MainTabBarController* root = tablet.showRoot();
    RemoteNotificationsManager& pushes = RemoteNotificationsManager::sharedInstance();
    pushes.setNotReadRemoteCount(1);
    post(RemoteNotificationsManager::kDidUpdateTimelineNotification);
    EXPECT_TRUE(root->hasNewNotifications(MainTabBarController::MessagesTab));
    EXPECT_FALSE(root->hasNewNotifications(MainTabBarController::CommunityTab));
    EXPECT_FALSE(root->hasNewNotifications(MainTabBarController::ProfileTab));
    MsgCountIndicator* dot = root->indicatorAt(MainTabBarController::MessagesTab);
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->frame(), QRectF(51, 3 * 93 + 24, 5, 5));
    EXPECT_EQ(dot->superview(), root->tabBar());
    EXPECT_FALSE(dot->isUserInteractionEnabled());

    // Read: the dot fades out over 0.5 s, then hides at full opacity and is kept.
    pushes.setNotReadRemoteCount(0);
    post(RemoteNotificationsManager::kDidUpdateTimelineNotification);
    settle(400);
    EXPECT_TRUE(root->hasNewNotifications(MainTabBarController::MessagesTab)) << "still fading";
    EXPECT_LT(dot->presentationAlpha(), 0.5);
    settle(150);
    EXPECT_FALSE(root->hasNewNotifications(MainTabBarController::MessagesTab));
    EXPECT_DOUBLE_EQ(dot->alpha(), 1);
    EXPECT_EQ(root->indicatorAt(MainTabBarController::MessagesTab), dot);

    // The foot's dots sit in the foot's list; the community's counts its own posts.
    tablet.managers->scoreUnread = true;
    tablet.managers->unreadTweets = 2;
    post(RemoteNotificationsManager::kDidUpdateTimelineNotification);
    const MsgCountIndicator* profileDot = root->indicatorAt(MainTabBarController::ProfileTab);
    ASSERT_NE(profileDot, nullptr);
    EXPECT_EQ(profileDot->frame(), QRectF(51, 24, 5, 5));
    EXPECT_EQ(profileDot->superview(), root->bottomTabBar());
    EXPECT_TRUE(root->hasNewNotifications(MainTabBarController::CommunityTab));
    EXPECT_FALSE(root->hasNewNotifications(MainTabBarController::MessagesTab));

    // A count below 1 hides a dot at once.
    root->showIndicatorAtTabBar(MainTabBarController::CommunityTab, 0);
    EXPECT_FALSE(root->hasNewNotifications(MainTabBarController::CommunityTab));
}

TEST(MainTabBarController, NeedLoginWithinFourSecondsOfACancelShowsAMessage) {
    tablettest::TabletFixture tablet;
    MainTabBarController* root = tablet.showRoot();
    root->showIndicatorAtTabBar(MainTabBarController::ProfileTab, 1);
    post(QVMSGCANCELLOGINFORIPAD);
    settle(3800);
    post(QVMsgUserNeedLogin, codeObject(3));
    settle(100);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    ASSERT_NE(platform::ProgressHud::sharedView(), nullptr);
    EXPECT_EQ(platform::ProgressHud::sharedView()->status(),
              QStringLiteral("需要登录，请稍候重试哈～"));

    // Past the 4 s the login screen comes, as a form sheet.
    settle(200);
    post(QVMsgUserNeedLogin, codeObject(3));
    settle();
    ViewController* login = presentedScreen(root);
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(ScreenFactory::shared().isJointLoginViewController(*login));
    EXPECT_EQ(root->presentedViewController()->modalPresentationStyle(),
              ViewController::ModalPresentationStyle::FormSheet);
    EXPECT_FALSE(root->hasNewNotifications(MainTabBarController::ProfileTab));

    // Another need-login while it shows does nothing.
    const ViewController* shown = root->presentedViewController();
    settle(5000);
    post(QVMsgUserNeedLogin);
    settle();
    EXPECT_EQ(root->presentedViewController(), shown);
}

TEST(MainTabBarController, RegistrationAndTheAccountCheckArePresentedOnTheirOwn) {
    struct Case {
        const char* notification;
        bool jointLogin;
        const char* screen;
    };
    const Case cases[] = {
        {QVMSGUserModal_Register, true, "RegisterVerifyPhoneViewController"},
        {QVMSGUserModal_checkUser, true, "JointCheckUserViewController"},
        {QVMSGUserModal_checkUser, false, "CheckUserViewController"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        tablettest::TabletFixture tablet;
        AppManager::sharedManager().setISOpenJointLogin(c.jointLogin);
        MainTabBarController* root = tablet.showRoot();
        post(c.notification, {},
             {{QString::fromLatin1(kCheckUserBaseLoadUrlKey), QStringLiteral("https://x.test")},
              {QString::fromLatin1(kCheckUserCheckTypeKey), 1}});
        settle();
        const ViewController* screen = presentedScreen(root);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->objectName(), QString::fromLatin1(c.screen));
        EXPECT_EQ(root->presentedViewController()->modalPresentationStyle(),
                  ViewController::ModalPresentationStyle::FormSheet);
        AppManager::resetSharedManager();
    }
}

TEST(MainTabBarController, IndexFiveSelectsTheSecondFootTab) {
    tablettest::TabletFixture tablet;
    tablet.managers->giftWanted = true;
    MainTabBarController* root = tablet.showRoot();
    root->setSelectedIndex(5);
    EXPECT_EQ(root->selectedViewController(), root->splitAt(MainTabBarController::SettingsTab));
    EXPECT_EQ(root->bottomTabBar()->selectedItem(), root->bottomTabBar()->items()[1]);
    EXPECT_EQ(root->tabBar()->selectedItem(), nullptr);

    // Taps: the shelf shows a due gift pack, the community scrolls up; both are selected.
    platform::EventInjector touches(tablet.roots->ownedWindow.get());
    const auto tapRow = [&](int row) {
        platform::VerticalTabBar* list = root->tabBar();
        const QRectF rect = list->rectForRow(platform::IndexPath::forRow(row, 0));
        touches.tap(list->convertPointToView(rect.center(), nullptr));
        settle();
    };
    tapRow(MainTabBarController::ShelfTab);
    EXPECT_EQ(root->selectedIndex(), MainTabBarController::ShelfTab);
    tapRow(MainTabBarController::CommunityTab);
    EXPECT_EQ(root->selectedIndex(), MainTabBarController::CommunityTab);
    EXPECT_EQ(tablet.managers->calls, (QStringList{QStringLiteral("showGiftBagView"),
                                                   QStringLiteral("scrollToTopAndUpdate")}));
    EXPECT_EQ(root->bottomTabBar()->selectedItem(), nullptr);
}

TEST(MainTabBarController, BooksAndLinksSlideInOverTheSelectedTab) {
    struct Case {
        const char* url;
        qint64 bookId; // 0: nothing opens
    };
    const Case cases[] = {
        {"zozuru://books/123", 123},
        {"zozuru://books/0", 0},
        {"zozuru://posts/123", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        tablettest::TabletFixture tablet;
        MainTabBarController* root = tablet.showRoot();
        post(kAutoOpenSlideViewForUrlNotification, {},
             {{QStringLiteral("url"), QString::fromLatin1(c.url)}});
        settle();
        const ViewController* page = panelOf(root->selectedViewController());
        ASSERT_EQ(page != nullptr, c.bookId != 0);
        if (page) {
            EXPECT_EQ(page->objectName(), QStringLiteral("BookSlideVC2"));
            EXPECT_EQ(page->property("bookId").toLongLong(), c.bookId);
        }
    }

    tablettest::TabletFixture tablet;
    MainTabBarController* root = tablet.showRoot();
    root->setSelectedIndex(MainTabBarController::StoreTab);
    root->openBookDetailPage(7);
    settle();
    const ViewController* detail = panelOf(root->selectedViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->property("bookId").toLongLong(), 7);
    RXRightSlide::hideSlideVCAnimated(*root->selectedViewController(), false);
    post(kNeedShowCartVCNotification);
    settle();
    const ViewController* cart = panelOf(root->selectedViewController());
    ASSERT_NE(cart, nullptr);
    EXPECT_EQ(cart->objectName(), QStringLiteral("BookStoreCartVC"));
}

TEST(MainTabBarController, ABookToReadOpensOnTheShelfOnceTheOpenOneIsClosed) {
    tablettest::TabletFixture tablet;
    tablet.managers->holdReadingClose = true;
    MainTabBarController* root = tablet.showRoot();
    openPanel(root, MainTabBarController::CommunityTab, "post");
    ViewController* community = root->selectedViewController();
    auto book = std::make_shared<BookModel>();
    book->setBookID(42);
    post(kWillOpenToReadNotification, {},
         {{QString::fromUtf8(kWillOpenToReadEbookKey), QVariant::fromValue(book)}});
    EXPECT_EQ(root->selectedIndex(), MainTabBarController::CommunityTab);
    ASSERT_TRUE(tablet.managers->heldClose);
    tablet.managers->heldClose();
    settle();
    EXPECT_EQ(root->selectedIndex(), MainTabBarController::ShelfTab);
    EXPECT_EQ(panelOf(community), nullptr);
    EXPECT_EQ(tablet.managers->openedBook, book);

    // Without a book in the event the shelf opens none.
    tablet.managers->calls.clear();
    tablet.managers->holdReadingClose = false;
    post(kWillOpenToReadNotification);
    EXPECT_EQ(tablet.managers->calls, QStringList{QStringLiteral("closeCurrentReading")});
}

class TabletLaunchTest : public launchtest::LaunchTest {
protected:
    void SetUp() override {
        QEBConstants::forgetDeviceType();
        LaunchTest::SetUp();
    }
    void TearDown() override {
        LaunchTest::TearDown();
        QEBConstants::forgetDeviceType();
    }
    platform::DeviceProfile::Override device_{QStringLiteral("tablet")};
};

TEST_F(TabletLaunchTest, TheTabletRootTakesTheWindowWhenAnotherAppOpensTheLaunch) {
    EXPECT_TRUE(launch({{QLatin1String(platform::Application::kLaunchOptionsSourceApplicationKey),
                         QStringLiteral("com.example.reader")}}));
    auto* root = qobject_cast<MainTabBarController*>(delegate->leftSideTabBarVC());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(delegate->tabBarVC(), nullptr);
    EXPECT_EQ(delegate->rootTabBarController(), root);
    EXPECT_EQ(delegate->window()->rootViewController(), root);
    EXPECT_EQ(delegate->selectedRootTabIndex(), MainTabBarController::ShelfTab);
    EXPECT_TRUE(MainTab::isMainTabSelectedTab(root->rootAt(MainTabBarController::ShelfTab)));
}

} // namespace

} // namespace tabletroottest
