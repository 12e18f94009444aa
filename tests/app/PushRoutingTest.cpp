// Push routing on the phone root: the cover, the tab switched at once, modal screens closed at
// 1 s, the target opened at 1.5 s and the cover gone 0.2 s later; the kinds that open nothing;
// and the store's routing through its pages.

#include "src/app/QEBWebViewController.h"
#include "src/app/RemoteNotificationsManager.h"
#include "src/app/ScreenFactory.h"
#include "src/app/StorePagePushTarget.h"
#include "src/app/StorePushTarget.h"

#include "tests/app/RootTestSupport.h"

#include "platform/views/NavigationController.h"

#include <gtest/gtest.h>

namespace pushroutingtest {

namespace {

using Manager = RemoteNotificationsManager;

// Hands messages straight to the push manager over a phone root built by ShellFixture, then moves
// the clock to either side of each expected step. The manager lays its cover on the window,
// switches the tab and opens the target 1.5 s later. For the store it turns to the
// StorePushTarget, here a RecordingStore that passes the message back to dealWithInfo, which calls
// the page named by the area. StoreFactory must be installed before the root is built. Events are
// processed before and after each clock move, so queued work can start timers and their results
// are visible on return.
void advance(qint64 ms) {
    testsupport::processEvents();
    platform::EventInjector::advance(ms);
    testsupport::processEvents();
}

QVariantMap payload(int lx, const QVariantMap& extra = {},
                    const QString& alert = QStringLiteral("新书上架")) {
    QVariantMap message{{QStringLiteral("aps"), QVariantMap{{QStringLiteral("alert"), alert}}},
                        {QStringLiteral("lx"), lx}};
    // Keys in extra replace those set above, so a case can override even lx or aps.
    message.insert(extra);
    return message;
}

// A cover view may exist without being on the window, so its superview is checked as well.
bool coverLaid(roottest::ShellFixture& shell) {
    const platform::View* cover = Manager::sharedInstance().coverView();
    return cover && cover->superview() == shell.roots->window();
}

platform::NavigationController* tabNavigation(MainTabBarVCForiPhone* root, int index) {
    // Null when the tab holds something other than a navigation controller. The index is not
    // range-checked.
    return dynamic_cast<platform::NavigationController*>(root->viewControllers()[size_t(index)]);
}

TEST(PushRouting, ATabKindSwitchesAtOnceClosesModalsAtOneSecondAndUncoversAtOnePointSeven) {
    roottest::ShellFixture shell;
    MainTabBarVCForiPhone* root = shell.showRoot();
    root->setSelectedIndex(0);
    auto* modal = new platform::ViewController;
    root->presentViewController(modal, false);
    roottest::settle(0);
    ASSERT_EQ(root->presentedViewController(), modal);

    Manager::sharedInstance().dealWithRemoteMessageWithInfo(payload(1));
    EXPECT_EQ(root->selectedIndex(), 1) << "the tab switches at once";
    EXPECT_TRUE(coverLaid(shell));
    // Together with the next step this makes 1000 ms; at 999 the modal must still be untouched.
    advance(999);
    EXPECT_FALSE(modal->isBeingDismissed());
    advance(1);
    // Once nothing is presented the modal may already be deleted. The first test then settles the
    // answer and the pointer is not followed.
    EXPECT_TRUE(!root->presentedViewController() || modal->isBeingDismissed())
        << "modal screens close at 1 s";
    // 1000 + 699 is 1699 ms, with the cover still laid. The next millisecond reaches 1700, the
    // target's 1500 plus 200.
    advance(699);
    EXPECT_TRUE(coverLaid(shell));
    advance(1);
    EXPECT_FALSE(coverLaid(shell)) << "the cover goes 0.2 s after the target";
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST(PushRouting, TargetsOpenAtOnePointFiveSeconds) {
    // Rows start on tab 1, so the book and the web page open over the tab already shown. The
    // points page needs both the marker text and a source other than the app's own; with either
    // missing, just the tab changes.
    const struct {
        const char* name;
        QVariantMap message;
        int tab;          // the tab selected at the end
        const char* page; // the page on top of that tab's navigation; nullptr: none
    } cases[] = {
        {"a book", payload(4, {{QStringLiteral("bookid"), QStringLiteral("9007199254740993")}}), 1,
         "BookSlideVC2"},
        {"a web page", payload(5, {{QStringLiteral("url"), QStringLiteral("about:blank")}}), 1,
         "QEBWebViewController"},
        {"points from another app",
         payload(3, {{QStringLiteral("source"), QStringLiteral("com.example.other")}},
                 QStringLiteral("comeBackToAcountScore")),
         3, "AcountScoreVC"},
        {"points from the app itself only switches the tab",
         payload(3, {{QStringLiteral("source"), QString::fromLatin1(Manager::kOwnSource)}},
                 QStringLiteral("comeBackToAcountScore")),
         3, nullptr},
        {"points without the marker", payload(3, {{QStringLiteral("source"), QStringLiteral("x")}}),
         3, nullptr},
        {"the store's fifth area opens nothing", payload(0, {{QStringLiteral("area"), 5}}), 0,
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        roottest::ShellFixture shell;
        MainTabBarVCForiPhone* root = shell.showRoot();
        root->setSelectedIndex(1);
        // Drops the manager that served the previous row's root, along with any cover it still
        // refers to.
        Manager::resetSharedInstance();
        Manager::sharedInstance().dealWithRemoteMessageWithInfo(c.message);
        platform::NavigationController* navigation = tabNavigation(root, c.tab);
        ASSERT_NE(navigation, nullptr);
        advance(1499);
        // One controller is the tab's own root, so nothing has been pushed yet at 1499 ms.
        EXPECT_EQ(navigation->viewControllers().size(), 1u);
        advance(1);
        EXPECT_EQ(root->selectedIndex(), c.tab);
        if (c.page) {
            ASSERT_EQ(navigation->viewControllers().size(), 2u);
            // The object name carries the page's class name, so the check needs no header for each
            // page.
            EXPECT_EQ(navigation->topViewController()->objectName(), QString::fromLatin1(c.page));
        } else {
            EXPECT_EQ(navigation->viewControllers().size(), 1u);
        }
        advance(200);
        EXPECT_FALSE(coverLaid(shell));
        // Lets running transitions end while this row's shell still exists.
        roottest::settle();
    }
}

TEST(PushRouting, AWebPageTakesTheNoticeAsItsTitle) {
    roottest::ShellFixture shell;
    MainTabBarVCForiPhone* root = shell.showRoot();
    Manager::sharedInstance().dealWithRemoteMessageWithInfo(payload(
        5, {{QStringLiteral("url"), QStringLiteral("about:blank")}}, QStringLiteral("活动")));
    advance(1500);
    // Looks in whichever tab is selected, because a web page does not choose a tab of its own.
    auto* page = qobject_cast<QEBWebViewController*>(
        tabNavigation(root, root->selectedIndex())->topViewController());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->vcTitle(), QStringLiteral("活动"));
    EXPECT_EQ(page->urlToLoad(), QUrl(QStringLiteral("about:blank")));
    roottest::settle();
}

TEST(PushRouting, KindsOutsideTheTableAndIncompletePayloadsLeaveNoCover) {
    // For lx 7 the cover is made and taken off again within the call; without lx or an alert it is
    // never made. Either way a cover left behind would block the screen.
    const struct {
        const char* name;
        QVariantMap message;
        bool laysCover;
    } cases[] = {
        {"lx 7", payload(7), true},
        {"no lx",
         QVariantMap{
             {QStringLiteral("aps"), QVariantMap{{QStringLiteral("alert"), QStringLiteral("x")}}}},
         false},
        {"no alert", QVariantMap{{QStringLiteral("lx"), 1}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        roottest::ShellFixture shell;
        MainTabBarVCForiPhone* root = shell.showRoot();
        root->setSelectedIndex(1);
        Manager::resetSharedInstance();
        Manager::sharedInstance().dealWithRemoteMessageWithInfo(c.message);
        EXPECT_FALSE(coverLaid(shell)) << "the screen stays touchable";
        EXPECT_EQ(Manager::sharedInstance().coverView() != nullptr, c.laysCover);
        // Beyond the 1.7 s at which a normal routing ends, so no late step can still change the
        // tab.
        advance(2000);
        EXPECT_EQ(root->selectedIndex(), 1);
    }
}

// A store root with four pages that records what it is asked.
class RecordingPage : public platform::ViewController, public StorePagePushTarget {
public:
    // One line per call in the form "home s1/i1", so a single comparison checks the method, the
    // arguments and the number of calls.
    QStringList calls;
    void pushToHomePageWithType(const QVariantMap& pair) override { record("home", pair); }
    void pushToPreferentialWithType(const QVariantMap& pair) override { record("offers", pair); }
    void pushToRankWithType(const QVariantMap& pair) override { record("rank", pair); }

private:
    void record(const char* what, const QVariantMap& pair) {
        // toString lets numbers and text through alike: section 2 and item 3 are recorded as "home
        // 2/3".
        calls << QStringLiteral("%1 %2/%3")
                     .arg(QLatin1String(what), pair.value(QStringLiteral("section")).toString(),
                          pair.value(QStringLiteral("item")).toString());
    }
};

class RecordingStore : public platform::ViewController, public StorePushTarget {
public:
    // Four pages for the areas 0 to 3. The store owns them as their parent, so pages_ holds plain
    // pointers that must not be deleted separately.
    RecordingStore() {
        for (int i = 0; i < 4; ++i) {
            pages_.push_back(new RecordingPage);
            pages_.back()->setParent(this);
        }
    }
    // Passes the message on at once and adds no delay, so the times measured in the test are the
    // manager's own.
    void selectSegmentActionWithUserInfo(const QVariantMap& message) override {
        Manager::sharedInstance().dealWithInfo(message);
    }
    std::vector<platform::ViewController*> rootViewControllers() const override {
        return {pages_.begin(), pages_.end()};
    }
    RecordingPage* page(int index) const { return pages_[size_t(index)]; }

private:
    std::vector<RecordingPage*> pages_;
};

class StoreFactory : public ScreenFactory {
public:
    // The navigation controller takes the store, so this pointer does not own it and turns null
    // when the store is deleted.
    QPointer<RecordingStore> store;
    std::unique_ptr<platform::NavigationController> makeBookStoreNaviController() override {
        auto* root = new RecordingStore;
        store = root;
        return std::make_unique<platform::NavigationController>(root);
    }
};

TEST(PushRouting, TheStoreRoutesInsideThePageTheAreaNames) {
    // Both times count from the 1.5 s step. For home, the page is called at 2.5 s and the cover
    // leaves at 2.7 s. For ranking the two fall together, and offers without an item calls nothing
    // yet keeps its cover until 700 ms.
    const struct {
        const char* name;
        QVariantMap extra;
        int page;
        const char* call; // nullptr: nothing
        qint64 actionAt;  // after the final step
        qint64 uncoverAt;
    } cases[] = {
        {"home", {{"area", 0}, {"section", "s1"}, {"item", "i1"}}, 0, "home s1/i1", 1000, 1200},
        {"home from the app itself",
         {{"area", 0}, {"section", 2}, {"item", 3}, {"source", Manager::kOwnSource}},
         0,
         "home 2/3",
         1000,
         1200},
        {"offers", {{"area", 1}, {"section", "a"}, {"item", "b"}}, 1, "offers a/b", 500, 700},
        {"ranking", {{"area", 2}, {"section", "a"}, {"item", "b"}}, 2, "rank a/b", 500, 500},
        {"offers without an item", {{"area", 1}, {"section", "a"}}, 1, nullptr, 500, 700},
        {"the fourth page only", {{"area", 3}}, 3, nullptr, 0, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto factory = std::make_shared<StoreFactory>();
        // Must come before showRoot, which asks the factory for the store; the assertion on
        // factory->store confirms that it did.
        ScreenFactory::install(factory);
        roottest::ShellFixture shell;
        MainTabBarVCForiPhone* root = shell.showRoot();
        ASSERT_NE(factory->store, nullptr);
        Manager::resetSharedInstance();
        Manager::sharedInstance().dealWithRemoteMessageWithInfo(payload(0, c.extra));
        EXPECT_EQ(root->selectedIndex(), 0);
        advance(1500);
        RecordingPage* page = factory->store->page(c.page);
        // The fourth page has no action to wait for, and a step of 0 - 1 would move the clock
        // backwards.
        if (c.actionAt > 0) {
            advance(c.actionAt - 1);
            EXPECT_TRUE(page->calls.isEmpty());
            advance(1);
        }
        EXPECT_EQ(page->calls, c.call ? QStringList{QString::fromUtf8(c.call)} : QStringList());
        // Skipped for ranking, where both times are 500 and the cover is already gone. For home it
        // steps 199 ms with the cover still laid, then one more.
        if (c.uncoverAt > c.actionAt) {
            advance(c.uncoverAt - c.actionAt - 1);
            EXPECT_TRUE(coverLaid(shell));
            advance(1);
        }
        EXPECT_FALSE(coverLaid(shell));
        // Removes the recording factory, so that a root built later does not get this row's store.
        ScreenFactory::install(nullptr);
        roottest::settle();
    }
}

} // namespace

} // namespace pushroutingtest
