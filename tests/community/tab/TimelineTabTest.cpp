// The community tab's root against the store server: the link policy as a table, the bar
// entries by device and login, compose while logged out and the compose menu's choices, the
// list dropped by a memory warning while the tab is hidden, and the re-tap while offline.

#include "src/app/CommunityLinkPolicy.h"
#include "src/app/ScreenFactory.h"
#include "src/community/feed/HomeTimelineViewController.h"
#include "src/community/feed/TimelineVC.h"
#include "src/net/ServerReply.h"
#include "src/ui/NaviBarItem.h"

#include "platform/components/BlockAlertView.h"
#include "platform/net/Reachability.h"
#include "platform/views/Application.h"
#include "platform/views/NavigationItem.h"

#include "tests/community/lists/ListsTestSupport.h"

namespace timelinetabtest {

using liststest::settle;

// Records the screens the tab opens; the rest are the defaults.
class RecordingScreens : public ScreenFactory {
public:
    // URLs in the order they were opened. They add up until a test clears them.
    QList<QUrl> webPages;
    int composers = 0;
    int menus = 0;
    // The handler the tab gives its menu, kept so that a test can choose an entry by its title
    // without touching the menu's views.
    std::function<void(const QString&)> menuHandler;
    std::unique_ptr<platform::ViewController>
    makeQEBWebViewController(const QUrl& url, platform::ViewController*) override {
        // The URL is noted and an empty page is returned, so the tab has something to show while
        // no address is loaded.
        webPages << url;
        return makeEmptyPage("QEBWebViewController", QString());
    }
    std::unique_ptr<platform::ViewController> makeAddNewTweetVC(AddNewTweetDelegate*) override {
        ++composers;
        return makeEmptyPage("AddNewTweetVC", QString());
    }
    std::unique_ptr<platform::ViewController>
    makeTimelineMenuVC(std::function<void(const QString&)> handler) override {
        ++menus;
        menuHandler = std::move(handler);
        // The tab's handler has been moved into `menuHandler`, so the default menu gets an empty
        // one. Choices reach the tab only when a test calls the kept handler.
        return ScreenFactory::makeTimelineMenuVC({});
    }
};

// The tab root in a navigation controller of a key window.
struct ShownTab {
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    // Not deleted by this struct; the QPointer only watches it. It is declared after the window
    // and so is created second, before the constructor body joins the two.
    QPointer<TimelineVC> root = new TimelineVC();
    ShownTab() {
        window->setRootViewController(new NKNavigationController(root, window.get()));
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        settle();
    }
    ~ShownTab() {
        // The message goes first, then a second passes with the window still alive, so that
        // delayed work of the tab meets live objects.
        platform::ProgressHud::dismiss();
        settle(1000);
    }
};

class TimelineTabTest : public liststest::ListsTest {
protected:
    // The recording screens are installed before a test creates its TimelineVC. Reporting Wi-Fi
    // keeps the results independent of the network of the machine running the tests.
    void SetUp() override {
        ListsTest::SetUp();
        screens_ = std::make_shared<RecordingScreens>();
        ScreenFactory::install(screens_);
        platform::Reachability::shared().setOverride(
            platform::Reachability::Status::ReachableViaWiFi);
    }
    // The screen factory and the reachability override are process-wide, so both are put back
    // here; otherwise later tests would run with this fixture's settings.
    void TearDown() override {
        ScreenFactory::install(nullptr);
        platform::Reachability::shared().setOverride(std::nullopt);
        ListsTest::TearDown();
    }
    std::shared_ptr<RecordingScreens> screens_;
};

TEST_F(TimelineTabTest, LinksFollowTheCommunityPolicy) {
    QList<QUrl> external;
    platform::Application& application = platform::Application::shared();
    // The opener answers true, as if the system had taken the link, and keeps the URL, so a link
    // that slips through shows up in `external`.
    application.setExternalURLOpener([&](const QUrl& url) {
        external << url;
        return true;
    });
    // Both schemes count as installed. The last two rows of the table are therefore refused by the
    // policy itself and not for want of an app.
    application.setInstalledAppSchemes(
        {QStringLiteral("weixin"), QStringLiteral("zurozad.oruzoza")});
    ShownTab tab;
    // A row with both flags false expects the tap to do nothing: no page, no dialog and nothing
    // handed to the system.
    const struct {
        const char* url;
        bool webPage;
        bool mailDialog;
    } links[] = {
        {"http://example.org/a", true, false},           {"https://example.org/b", true, false},
        {"mailto:someone@example.org", false, true},     {"file:///etc/passwd", false, false},
        {"data:text/html,<p>x</p>", false, false},       {"javascript:alert(1)", false, false},
        {"zurozad.oruzoza://open?book=1", false, false}, {"weixin://dl/chat", false, false},
    };
    for (const auto& link : links) {
        SCOPED_TRACE(link.url);
        // The recorder adds up, so it is emptied for each row, and the list can then be compared
        // with exactly one URL or none.
        screens_->webPages.clear();
        const QUrl url(QString::fromLatin1(link.url));
        tab.root->onHyperLinkPressed(url);
        settle();
        EXPECT_EQ(screens_->webPages, link.webPage ? QList<QUrl>{url} : QList<QUrl>{});
        platform::BlockAlertView* alert = nullptr;
        // The dialog is looked for among the window's direct subviews; it is not part of the tab's
        // own view.
        for (platform::View* view : tab.window->subviews()) {
            if (auto* found = qobject_cast<platform::BlockAlertView*>(view)) {
                alert = found;
            }
        }
        EXPECT_EQ(alert != nullptr, link.mailDialog);
        if (alert) {
            EXPECT_TRUE(alert->message().contains(QStringLiteral("someone@example.org")));
            // Button 0 declines. The dialog has to be gone before the next row, which would
            // otherwise find this one and take it for its own.
            alert->dismissWithClickedButtonIndex(0, false);
            settle();
        }
        // Nothing reaches the system: the mail dialog was declined.
        EXPECT_TRUE(external.isEmpty());
    }
    // The opener holds `external` by reference, so it is taken out before that list goes out of
    // scope.
    application.setExternalURLOpener({});
    application.setInstalledAppSchemes({});
}

TEST_F(TimelineTabTest, PhoneBarHasSearchAndComposeOnlyOnceLoggedInAndALoginRefreshesFriends) {
    // The device is set before the tab is built, because the bar's entries depend on it.
    liststest::Device phone("phone");
    signIn(QString());
    ShownTab tab;
    platform::NavigationItem* item = tab.root->navigationItem();
    EXPECT_EQ(item->title(), QString::fromUtf8("社区"));
    EXPECT_EQ(item->leftBarButtonItem(), nullptr);
    EXPECT_EQ(item->rightBarButtonItem(), nullptr);
    // A visitor gets the list too, and it starts on the friends page.
    ASSERT_NE(tab.root->mineVC(), nullptr);
    EXPECT_EQ(tab.root->mineVC()->currentPageIndex(), HomeTimelineViewController::kFriendsPage);

    signIn(name(QStringLiteral("me")));
    // Emptied before the notification is posted, so the wait for "/entities" cannot be met by a
    // request made when the tab was first shown.
    server().clearRequestLog();
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QVMsgUserLoginSuccess));
    // No wait comes between the post and these checks, so both entries must be in place by the
    // time post() returns.
    EXPECT_EQ(item->leftBarButtonItem(), tab.root->leftItem());
    EXPECT_EQ(item->rightBarButtonItem(), tab.root->rightItem());
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return !requestsTo(QStringLiteral("/entities")).isEmpty(); }, 15000));
}

TEST_F(TimelineTabTest, TabletBarHasComposeRightmostThenSearchWhateverTheLogin) {
    liststest::Device pad("tablet");
    signIn(QString());
    ShownTab tab;
    const std::vector<platform::BarButtonItem*> items =
        tab.root->navigationItem()->rightBarButtonItems();
    // Asserted because the next lines index the entries. They run from the right edge inwards:
    // compose, a space, search.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], tab.root->rightItem());
    EXPECT_TRUE(items[1]->isSpace());
    EXPECT_EQ(items[2], tab.root->leftItem());
}

TEST_F(TimelineTabTest, ComposeAsksForALoginThenTheMenuOpensItsComposer) {
    liststest::Device phone("phone");
    signIn(QString());
    ShownTab tab;
    liststest::Posts needLogin(QVMsgUserNeedLogin);
    tab.root->onAddNewTweetPressed();
    // A visitor's tap gives both a message and one login notification, and the menu is not even
    // made.
    EXPECT_EQ(liststest::hudText(), QString::fromUtf8("请先登录Quiva阅读账号"));
    EXPECT_EQ(needLogin.received.size(), 1u);
    EXPECT_EQ(screens_->menus, 0);

    signIn(name(QStringLiteral("me")));
    // The bar is set up again after the login so that it holds the logged-in entries before the
    // menu replaces them.
    tab.root->setupTopBar();
    tab.root->onAddNewTweetPressed();
    settle(500);
    ASSERT_EQ(screens_->menus, 1);
    EXPECT_TRUE(tab.root->isMenuOpen());
    // While the menu is open the search entry goes and the close entry takes the place of compose.
    // Closing the menu brings compose back, as checked below.
    EXPECT_EQ(tab.root->navigationItem()->leftBarButtonItem(), nullptr);
    EXPECT_EQ(tab.root->navigationItem()->rightBarButtonItem(), tab.root->rightCloseItem());

    // Another title closes the menu and opens nothing; "随便说说" opens the post composer.
    screens_->menuHandler(QStringLiteral("other"));
    settle(500);
    EXPECT_FALSE(tab.root->isMenuOpen());
    EXPECT_EQ(screens_->composers, 0);
    EXPECT_EQ(tab.root->navigationItem()->rightBarButtonItem(), tab.root->rightItem());
    // The second opening makes no new menu, so `menuHandler` is still the handler from the first
    // one and has to keep working.
    tab.root->onAddNewTweetPressed();
    // The choice is matched by the entry's title, so this text must equal the menu's own.
    screens_->menuHandler(QString::fromUtf8("随便说说"));
    settle(500);
    EXPECT_EQ(screens_->menus, 1) << "the menu is made once";
    EXPECT_EQ(screens_->composers, 1);
}

TEST_F(TimelineTabTest, AMemoryWarningWhileHiddenDropsTheListAndShowingRebuildsIt) {
    signIn(name(QStringLiteral("me")));
    ShownTab tab;
    // The QPointer tells a list that was really destroyed from one the tab has merely stopped
    // pointing to.
    QPointer<HomeTimelineViewController> first = tab.root->mineVC();
    ASSERT_NE(first, nullptr);
    // Shown: the warning keeps the list.
    tab.root->receiveMemoryWarning();
    EXPECT_EQ(tab.root->mineVC(), first.data());
    // Another tab shows: the tab's view leaves the window.
    platform::View* shown = tab.root->view();
    // Remembered now, because the view has no superview once it is removed and the test must put
    // it back in the same place.
    platform::View* parent = shown->superview();
    // The view leaves the window between the begin and end calls, the order a container follows
    // when it hides a child.
    tab.root->beginAppearanceTransition(false, false);
    shown->removeFromSuperview();
    tab.root->endAppearanceTransition();
    tab.root->receiveMemoryWarning();
    settle();
    // The tab has dropped its pointer and the list object itself is gone. The settle before this
    // leaves time for a deferred deletion.
    EXPECT_EQ(tab.root->mineVC(), nullptr);
    EXPECT_TRUE(first.isNull());
    // The view is back in the window before the appearance calls, and after them the tab has a
    // list again.
    parent->addSubview(shown);
    tab.root->beginAppearanceTransition(true, false);
    tab.root->endAppearanceTransition();
    settle();
    ASSERT_NE(tab.root->mineVC(), nullptr);
    // The rebuilt list starts on the friends page, as a new one does.
    EXPECT_EQ(tab.root->mineVC()->currentPageIndex(), HomeTimelineViewController::kFriendsPage);
}

TEST_F(TimelineTabTest, ARetapScrollsTheFriendsPageUpAndRefreshesOnlyOnlineAndLoggedIn) {
    signIn(name(QStringLiteral("me")));
    ShownTab tab;
    // The first friends request has to end before the log is cleared, so that what is logged later
    // comes from the re-tap.
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return !tab.root->mineVC()->circleFriendsRequest(); }, 15000));
    platform::TableView* friends = tab.root->mineVC()->tableViewTwo();
    platform::Reachability::shared().setOverride(platform::Reachability::Status::NotReachable);
    server().clearRequestLog();
    // Scrolled down by 200 so that the re-tap has a distance to cover. Offline it still scrolls to
    // the top, and only the refresh is left out.
    friends->setContentOffset(QPointF(0, 200));
    tab.root->scrollToTopAndUpdate();
    settle(500);
    EXPECT_EQ(friends->contentOffset(), QPointF(0, 0));
    EXPECT_TRUE(requestsTo(QStringLiteral("/entities")).isEmpty());

    // Only the reachability changes between the two re-taps, so the request that now appears is
    // due to being online.
    platform::Reachability::shared().setOverride(platform::Reachability::Status::ReachableViaWiFi);
    tab.root->scrollToTopAndUpdate();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return !requestsTo(QStringLiteral("/entities")).isEmpty(); }, 15000));
}

} // namespace timelinetabtest
