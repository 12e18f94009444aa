// Received pushes through the application object: the history of 15 with read flags, routing
// at once when the app is not in front, and the banner while it is (held back while a book is
// read, tapped to route).

#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/QVNewsView.h"
#include "src/app/RemoteNotificationsManager.h"
#include "src/controller/bookshelf/read/ReaderManager.h"

#include "tests/app/LaunchTestSupport.h"

#include "platform/views/Application.h"

#include <gtest/gtest.h>

namespace pushbannertest {

namespace {

using Manager = RemoteNotificationsManager;

// Sends messages in at the application object and reads the outcome back from the shared push
// manager: the stored entry, the banner and the selected tab. The application state and the
// just-active flag decide between routing and a banner, and the reader's reading flag can delay
// the banner, so tests set these before a message arrives. In these payloads lx 1 and 2 lead to
// the tabs of the same index, and an id of 0 leaves the id key out. Timing checks step to one
// millisecond before a change and then onto it.
QVariantMap payload(int lx, qint64 id = 0) {
    QVariantMap message{
        {QStringLiteral("aps"), QVariantMap{{QStringLiteral("alert"), QStringLiteral("新书上架")}}},
        {QStringLiteral("lx"), lx}};
    if (id) {
        message.insert(QStringLiteral("_j_msgid"), id);
    }
    return message;
}

class PushBannerTest : public launchtest::LaunchTest {
protected:
    // Launched as from another app: the root is the window's root at once, and the app active.
    void launchToRoot() {
        launch({{QLatin1String(platform::Application::kLaunchOptionsSourceApplicationKey),
                 QStringLiteral("com.example.reader")}});
        // Runs what is due now without using up any of the time that the tests measure.
        advance(0);
    }

    void receive(const QVariantMap& message) {
        platform::Application::shared().receiveRemoteNotification(message);
    }

    static QVariantMap entry(int index) {
        // An index past the end yields an empty map, whose isRead is false. A missing entry
        // therefore looks unread, so tests that expect an unread one need another check, such as
        // the count.
        return Manager::sharedInstance().remoteArray().value(index).toMap();
    }

    static qreal bannerY() {
        const QVNewsView* banner = Manager::sharedInstance().newsView();
        // -1 means there is no banner, so a missing one cannot pass for a banner shown at 0.
        return banner ? banner->frame().y() : qreal(-1);
    }
};

TEST_F(PushBannerTest, InFrontTheBannerSlidesInOverHalfASecondAndOutAtSixSeconds) {
    launchToRoot();
    ASSERT_EQ(platform::Application::shared().applicationState(),
              platform::Application::State::Active);
    // Kept for comparison, so the test does not depend on which tab a launch selects.
    const int tab = delegate->tabBarVC()->selectedIndex();
    receive(payload(1, 42));
    EXPECT_FALSE(entry(0).value(QStringLiteral("isRead")).toBool()) << "stored unread";
    EXPECT_EQ(Manager::sharedInstance().notReadRemoteCount(), 1);
    EXPECT_EQ(delegate->tabBarVC()->selectedIndex(), tab) << "nothing is routed while in front";
    QVNewsView* banner = Manager::sharedInstance().newsView();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->superview(), delegate->window());
    EXPECT_EQ(banner->titlelabel()->text(), QStringLiteral("Quiva阅读"));
    EXPECT_EQ(banner->frame().height(), Manager::kBannerHeight);
    advance(499);
    // The flag changes when the slide ends, not when it starts: still false at 499 ms, true at
    // 500.
    EXPECT_FALSE(banner->isShowAlready());
    advance(1);
    EXPECT_TRUE(banner->isShowAlready()) << "in over 0.5 s";
    EXPECT_EQ(bannerY(), 0);
    // 500 + 5499 brings the clock to 5999 ms after the message, the last moment the banner is
    // still in; one more makes 6 s.
    advance(5499);
    EXPECT_EQ(bannerY(), 0);
    advance(1);
    EXPECT_EQ(bannerY(), -Manager::kBannerHeight) << "out at 6 s";
}

TEST_F(PushBannerTest, TappingTheBannerMarksItReadAndRoutes) {
    launchToRoot();
    receive(payload(2, 7));
    // Past the 500 ms slide, so the tap lands on a banner that is fully in.
    advance(600);
    QVNewsView* banner = Manager::sharedInstance().newsView();
    ASSERT_NE(banner, nullptr);
    tap(banner);
    EXPECT_TRUE(entry(0).value(QStringLiteral("isRead")).toBool());
    EXPECT_EQ(Manager::sharedInstance().notReadRemoteCount(), 0);
    EXPECT_EQ(delegate->tabBarVC()->selectedIndex(), 2) << "routed";
    // Barely 0.6 s have passed, so it is the tap and not the six-second limit that sends the
    // banner out.
    EXPECT_EQ(bannerY(), -Manager::kBannerHeight) << "slides out";
    // Routing goes on after the tab switch, with its cover leaving at 1.7 s. Two seconds let those
    // steps end inside this test.
    advance(2000);
}

TEST_F(PushBannerTest, WhileReadingTheBannerWaitsUntilPointThreeSecondsAfterReadingEnds) {
    launchToRoot();
    ReaderManager::sharedManager().setIsReading(true);
    receive(payload(1, 1));
    EXPECT_EQ(Manager::sharedInstance().remoteArray().size(), 1) << "still stored";
    // Four times the normal slide, so the banner is being held back and is not merely slow.
    advance(2000);
    QVNewsView* banner = Manager::sharedInstance().newsView();
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->isShowAlready());
    // The banner already exists, parked exactly its own height above the window's top edge.
    EXPECT_EQ(bannerY(), -Manager::kBannerHeight);
    ReaderManager::sharedManager().setIsReading(false);
    advance(299);
    EXPECT_EQ(bannerY(), -Manager::kBannerHeight);
    advance(1);
    // The frame takes its final place as the slide starts, while isShowAlready waits for the end,
    // another 500 ms later.
    EXPECT_EQ(bannerY(), 0) << "slides in 0.3 s after reading ends";
    advance(500);
    EXPECT_TRUE(banner->isShowAlready());
}

TEST_F(PushBannerTest, TheReadFlagAndRoutingFollowTheAppsState) {
    // The state function runs after the launch. Being inactive with the just-active flag set
    // counts as opening the message, so it is read and routed; in the background it is routed but
    // stays unread.
    const struct {
        const char* name;
        void (*state)();
        bool justActive;
        bool read;
        bool routedAtOnce;
    } cases[] = {
        {"in front", [] { platform::Application::shared().becomeActive(); }, false, false, false},
        {"opened by tapping it", [] { platform::Application::shared().resignActive(); }, true, true,
         true},
        {"in the background", [] { platform::Application::shared().enterBackground(); }, false,
         false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each row a fresh launch. The calls stay paired with gtest's own: the first
        // TearDown ends its SetUp, and its final TearDown ends the last row's.
        TearDown();
        SetUp();
        // A banner left by an earlier row would spoil the null check on newsView below.
        Manager::resetSharedInstance();
        launchToRoot();
        delegate->tabBarVC()->setSelectedIndex(0);
        c.state();
        // Set last before the message, so the row's value is the one in force when it arrives.
        Manager::sharedInstance().setIsAppJustActive(c.justActive);
        receive(payload(1));
        EXPECT_EQ(entry(0).value(QStringLiteral("isRead")).toBool(), c.read);
        EXPECT_EQ(delegate->tabBarVC()->selectedIndex(), c.routedAtOnce ? 1 : 0);
        EXPECT_EQ(Manager::sharedInstance().newsView() != nullptr, !c.routedAtOnce);
        // One message uses the flag up, so the next is not taken for one the user tapped.
        EXPECT_FALSE(Manager::sharedInstance().isAppJustActive());
        advance(2000);
    }
}

TEST_F(PushBannerTest, ALaunchByAPushRoutesItAsRead) {
    // The message travels in the launch options; receive is never called in this test.
    launch({{QLatin1String(platform::Application::kLaunchOptionsRemoteNotificationKey),
             payload(2, 3)}});
    EXPECT_EQ(delegate->window()->rootViewController(),
              static_cast<platform::ViewController*>(delegate->tabBarVC()));
    EXPECT_TRUE(entry(0).value(QStringLiteral("isRead")).toBool());
    EXPECT_EQ(delegate->tabBarVC()->selectedIndex(), 2);
    advance(2000);
}

TEST_F(PushBannerTest, TheSixteenthMessageDropsTheOldestAndTheHistoryIsKept) {
    launchToRoot();
    platform::Application::shared().enterBackground();
    for (qint64 id = 1; id <= 16; ++id) {
        // With neither lx nor alert there is nothing to route, yet the message is still stored.
        receive(QVariantMap{{QStringLiteral("_j_msgid"), id}});
    }
    const auto ids = [] {
        QList<qint64> found;
        for (const QVariant& stored : Manager::sharedInstance().remoteArray()) {
            found << stored.toMap().value(QStringLiteral("_j_msgid")).toLongLong();
        }
        return found;
    };
    QList<qint64> expected;
    // 16 down to 2 makes 15 entries, so id 1 is the one dropped.
    for (qint64 id = 16; id >= 2; --id) {
        expected << id;
    }
    EXPECT_EQ(ids(), expected) << "newest first, the oldest gone";
    // The payload had no date; storing the message adds it.
    EXPECT_TRUE(entry(0).value(QStringLiteral("date")).toDateTime().isValid());

    // The new manager has nothing in memory, so the same list can come only from storage.
    Manager::resetSharedInstance();
    EXPECT_EQ(ids(), expected) << "read back from the user's history file";
}

TEST_F(PushBannerTest, MarkingReadFindsTheFirstEntryOfTheSameIdWithNoneCountingAsZero) {
    Manager& push = Manager::sharedInstance();
    const auto unread = [](const QVariant& id) {
        QVariantMap stored{{QStringLiteral("isRead"), false}};
        if (id.isValid()) {
            stored.insert(QStringLiteral("_j_msgid"), id);
        }
        return QVariant(stored);
    };
    const auto readFlags = [&push] {
        QList<bool> flags;
        for (const QVariant& stored : push.remoteArray()) {
            flags << stored.toMap().value(QStringLiteral("isRead")).toBool();
        }
        return flags;
    };
    push.setRemoteArray({unread(5), unread(QVariant()), unread(QStringLiteral("5"))});
    // The text "5" matches the number 5, so ids are compared by value and not by type. The search
    // stops at the first match and leaves the third entry unread.
    push.changeRemoteNotificationStateWith({{QStringLiteral("_j_msgid"), QStringLiteral("5")}});
    EXPECT_EQ(readFlags(), (QList<bool>{true, false, false}));
    // No id counts as 0 on both sides, so this finds the second entry, which has no id key.
    push.changeRemoteNotificationStateWith({});
    EXPECT_EQ(readFlags(), (QList<bool>{true, true, false}));
    push.removeAllRemoteNotifications();
    EXPECT_TRUE(push.remoteArray().isEmpty());
    EXPECT_EQ(push.notReadRemoteCount(), 0);
}

} // namespace

} // namespace pushbannertest
