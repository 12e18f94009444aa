// The tab roots' base screen, the MainTab way to the roots and to modal screens, the routing
// guard of the push manager and the default screens of the factory.

#include "src/app/TabViewController.h"

#include "src/app/MainTab.h"
#include "src/app/ModalVC.h"
#include "src/app/NKNavigationController.h"
#include "src/app/RemoteNotificationsManager.h"
#include "src/app/RightSlideViewController.h"
#include "src/app/ScreenFactory.h"
#include "src/data/BookModel.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/AlertController.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/TabBarItem.h"

#include "tests/app/RootTestSupport.h"

#include <gtest/gtest.h>

namespace tabviewcontrollertest {

namespace {

using roottest::settle;

// A tab root in the shelf tab's navigation of a shown phone root.
struct Shown {
    roottest::ShellFixture shell;
    MainTabBarVCForiPhone* root = shell.showRoot();
    platform::NavigationController* navigation =
        root->navigationAt(MainTabBarVCForiPhone::ShelfTab);
    TabViewController* screen = dynamic_cast<TabViewController*>(navigation->viewControllers()[0]);

    platform::ViewController* top() const { return navigation->viewControllers().back(); }
    size_t depth() const { return navigation->viewControllers().size(); }
};

TEST(TabViewController, CellTargetsOpenAsPages) {
    struct Case {
        const char* name;
        std::function<void(TabViewController&)> act;
        const char* page; // nullptr: nothing opens
    };
    auto book = [](qint64 id) {
        auto model = std::make_shared<BookModel>();
        model->setBookID(id);
        return model;
    };
    const Case cases[] = {
        {"a post", [](TabViewController& s) { s.onDidSelectSingleTweet(nullptr); },
         "DynamicDetailsVC"},
        {"a user", [](TabViewController& s) { s.onUserBtnPressed(nullptr, nullptr); },
         "UserProfileSlideVC"},
        {"a book", [&](TabViewController& s) { s.onBookBtnPressed(nullptr, book(9)); },
         "BookSlideVC2"},
        {"an imported document",
         [&](TabViewController& s) { s.onBookBtnPressed(nullptr, book(0)); }, nullptr},
        {"a web link",
         [](TabViewController& s) { s.onHyperLinkPressed(QUrl("https://example.org/a")); },
         "QEBWebViewController"},
        {"a book search", [](TabViewController& s) { s.searchBook(QStringLiteral("西游记")); },
         "SearchBookToOpenVC"},
        {"an empty book search", [](TabViewController& s) { s.searchBook(QString()); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shown shown;
        ASSERT_NE(shown.screen, nullptr);
        c.act(*shown.screen);
        settle();
        ASSERT_EQ(shown.depth(), c.page ? 2u : 1u);
        if (c.page) {
            EXPECT_EQ(shown.top()->objectName(), QString::fromLatin1(c.page));
            // The web page, a user's page and a post's page are built; the others wait for their
            // subsystems.
            EXPECT_EQ(shown.top()->property(ScreenFactory::kDefaultMarker).toBool(),
                      QLatin1String(c.page) != QLatin1String("QEBWebViewController") &&
                          QLatin1String(c.page) != QLatin1String("UserProfileSlideVC") &&
                          QLatin1String(c.page) != QLatin1String("DynamicDetailsVC"));
        }
    }
}

TEST(TabViewController, OtherSchemesOpenNothingEvenWhenAnApplicationCouldOpenThem) {
    Shown shown;
    QList<QUrl> opened;
    platform::Application& application = platform::Application::shared();
    application.setExternalURLOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    application.setInstalledAppSchemes({QStringLiteral("weixin")});
    shown.screen->onHyperLinkPressed(QUrl(QStringLiteral("weixin://dl/chat")));
    shown.screen->onHyperLinkPressed(QUrl(QStringLiteral("nosuchapp://x")));
    settle();
    EXPECT_EQ(shown.depth(), 1u);
    application.setExternalURLOpener({});
    application.setInstalledAppSchemes({});
    EXPECT_TRUE(opened.isEmpty()) << "a community link never hands another scheme to an app";
}

TEST(TabViewController, APushedTabScreenGoesBackThroughItsBackItem) {
    Shown shown;
    auto* pushed = new TabViewController();
    shown.navigation->pushViewController(pushed, false);
    settle();
    platform::BarButtonItem* back = pushed->navigationItem()->leftBarButtonItem();
    ASSERT_NE(back, nullptr) << "two screens in the navigation: a back item";
    EXPECT_EQ(shown.screen->navigationItem()->leftBarButtonItem(), nullptr);

    platform::Button button;
    pushed->onTapBackItem(&button);
    EXPECT_FALSE(button.isEnabled()) << "a second tap cannot pop twice";
    settle();
    EXPECT_EQ(shown.depth(), 1u);
    // Alone in its navigation nothing happens.
    shown.screen->onTapBackItem(&button);
    settle();
    EXPECT_EQ(shown.depth(), 1u);
}

TEST(MainTab, TheRootsOfEachIdiom) {
    roottest::ShellFixture shell;
    EXPECT_EQ(MainTab::tabBarController(), nullptr) << "not made yet";
    MainTabBarVCForiPhone* root = shell.showRoot();
    EXPECT_EQ(MainTab::tabBarController(), root);
    EXPECT_EQ(MainTab::mainTabBar(), root);
    EXPECT_EQ(MainTab::mainTabBarController(), nullptr);
    EXPECT_TRUE(MainTab::isMainTabSelectedTab(root->rootAt(MainTabBarVCForiPhone::ShelfTab)));
    EXPECT_FALSE(MainTab::isMainTabSelectedTab(root->rootAt(MainTabBarVCForiPhone::MeTab)));
    EXPECT_TRUE(MainTab::isMainTabSelectedTab(root->selectedViewController()));
    {
        const platform::DeviceProfile::Override tablet(QStringLiteral("tablet"));
        EXPECT_EQ(MainTab::mainTabBar(), nullptr) << "the tablet root comes with part 2";
    }
    // Without the app's delegate there are no roots.
    platform::Application::shared().setDelegate(nullptr);
    EXPECT_EQ(MainTab::tabBarController(), nullptr);
}

TEST(MainTab, TabItemsTakeTheSelectedPicture) {
    const std::unique_ptr<platform::TabBarItem> item(
        MainTab::tabBarItemWithTitle(QStringLiteral("书架"), QStringLiteral("TabBar_Bookshelft")));
    EXPECT_EQ(item->title(), QStringLiteral("书架"));
    if (item->image().isNull()) {
        GTEST_SKIP() << "the app package is not built";
    }
    EXPECT_FALSE(item->selectedImage().isNull());
    EXPECT_NE(item->selectedImage(), item->image());
}

TEST(MainTab, PresentingAndDismissingFromTheTop) {
    roottest::ShellFixture shell;
    MainTabBarVCForiPhone* root = shell.showRoot();
    auto* first = new platform::ViewController();
    bool completed = false;
    MainTab::presentViewController(first, false, [&] { completed = true; });
    settle();
    EXPECT_TRUE(completed);
    EXPECT_EQ(root->presentedViewController(), first);
    EXPECT_EQ(first->modalPresentationStyle(),
              platform::ViewController::ModalPresentationStyle::Custom);
    // Presented again by the same host: nothing.
    MainTab::presentViewController(first, false);
    settle();
    EXPECT_EQ(first->presentedViewController(), nullptr);

    // The next goes over the top one.
    auto* second = new platform::ViewController();
    MainTab::presentViewController(second, false);
    settle();
    EXPECT_EQ(first->presentedViewController(), second);

    bool dismissed = false;
    MainTab::dismissViewController([&] { dismissed = true; });
    settle();
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(root->presentedViewController(), nullptr);

    // A semi-modal sheet is dismissed through the semi-modal presenter.
    auto* sheet = new platform::ViewController();
    MainTab::presentViewController(sheet, true);
    settle();
    EXPECT_EQ(MainTab::semiPresentingViewController(), sheet);
    MainTab::dismissViewController();
    settle();
    EXPECT_EQ(MainTab::semiPresentingViewController(), nullptr);
}

TEST(RemoteNotificationsManager, TheGuardInstallsTheRootOnlyWhenNoneIsThere) {
    roottest::ShellFixture shell;
    RemoteNotificationsManager& pushes = RemoteNotificationsManager::sharedInstance();
    platform::Application::shared().setStatusBarHidden(true);
    pushes.installationRootViewWhenRootViewNull();
    platform::Window* window = shell.roots->window();
    ASSERT_NE(window->rootViewController(), nullptr);
    EXPECT_EQ(window->rootViewController(), shell.roots->tabBarVC());
    EXPECT_EQ(shell.roots->handOver,
              (QStringList{QStringLiteral("no splash"), QStringLiteral("fade out")}));
    EXPECT_FALSE(platform::Application::shared().isStatusBarHidden());

    // With the root in place: nothing.
    pushes.installationRootViewWhenRootViewNull();
    EXPECT_EQ(shell.roots->handOver.size(), 2);

    // Without the app's delegate: nothing either.
    platform::Application::shared().setDelegate(nullptr);
    pushes.installationRootViewWhenRootViewNull();
}

TEST(RemoteNotificationsManager, TheGuardReplacesAnAlert) {
    roottest::ShellFixture shell;
    platform::Window* window = shell.roots->window();
    window->setRootViewController(new platform::AlertController(
        QStringLiteral("t"), QString(), platform::AlertController::Style::Alert));
    RemoteNotificationsManager::sharedInstance().installationRootViewWhenRootViewNull();
    EXPECT_EQ(window->rootViewController(), shell.roots->tabBarVC());
}

TEST(RemoteNotificationsManager, CountsUnreadEntriesAndAnnouncesTheCount) {
    RemoteNotificationsManager& pushes = RemoteNotificationsManager::sharedInstance();
    int posts = 0;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(RemoteNotificationsManager::kDidUpdateTimelineNotification), nullptr,
        [&](const platform::Notification&) { ++posts; });
    pushes.setRemoteArray({QVariantMap{{QStringLiteral("isRead"), true}}, QVariantMap{},
                           QVariantMap{{QStringLiteral("isRead"), false}}});
    EXPECT_EQ(pushes.notReadRemoteNotificationCount(), 2) << "a missing flag counts as unread";
    EXPECT_EQ(pushes.notReadRemoteCount(), 2);
    EXPECT_EQ(posts, 1);
    EXPECT_FALSE(pushes.isAppJustActive());
    pushes.setIsAppJustActive(true);
    EXPECT_TRUE(pushes.isAppJustActive());
}

TEST(ScreenFactory, DefaultsAreTheBaseScreensOfEachPlace) {
    ScreenFactory& factory = ScreenFactory::shared();
    const std::unique_ptr<platform::NavigationController> store =
        factory.makeBookStoreNaviController();
    EXPECT_NE(dynamic_cast<NKNavigationController*>(store.get()), nullptr);
    ASSERT_EQ(store->viewControllers().size(), 1u);
    EXPECT_NE(dynamic_cast<TabViewController*>(store->viewControllers()[0]), nullptr);
    EXPECT_EQ(store->tabBarItem()->title(), QStringLiteral("书城"));

    const auto shelf = factory.makeBookShelfVC2();
    EXPECT_NE(dynamic_cast<TabViewController*>(shelf.get()), nullptr);
    EXPECT_EQ(shelf->title(), QStringLiteral("书架"));
    EXPECT_EQ(factory.makeUserProfileViewController()->tabBarItem()->title(), QStringLiteral("我"));

    const auto login = factory.makeLoginViewController();
    EXPECT_TRUE(factory.isLoginViewController(*login));
    EXPECT_FALSE(factory.isJointLoginViewController(*login));
    EXPECT_NE(dynamic_cast<ModalVC*>(login.get()), nullptr);
    const auto detail = factory.makeBookSlideVC2(3);
    EXPECT_NE(dynamic_cast<RightSlideViewController*>(detail.get()), nullptr);
    EXPECT_TRUE(detail->hidesBottomBarWhenPushed());
    EXPECT_EQ(detail->view()->backgroundColor(), QColor(242, 242, 242));
    EXPECT_TRUE(detail->view()->subviews().empty()) << "an empty page";

    // An installed factory is used from then on.
    class Store : public ScreenFactory {
    public:
        std::unique_ptr<platform::ViewController> makeAcountScoreVC() override {
            auto made = std::make_unique<platform::ViewController>();
            made->setObjectName(QStringLiteral("points"));
            return made;
        }
    };
    ScreenFactory::install(std::make_shared<Store>());
    EXPECT_EQ(ScreenFactory::shared().makeAcountScoreVC()->objectName(), QStringLiteral("points"));
}

} // namespace

} // namespace tabviewcontrollertest
