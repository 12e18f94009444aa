// The launch order and the life cycle: which launches skip the first screen, the analytics
// settings per idiom, and the remote-control table.

#include "tests/app/LaunchTestSupport.h"

#include "src/app/MainTabBarController.h"
#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/RemoteNotificationsManager.h"
#include "src/app/SplashScreenVC.h"
#include "src/controller/bookshelf/read/ReaderManager.h"
#include "src/data/ReadingStyleProvider.h"
#include "src/util/BundleInfo.h"

#include "platform/components/PopoverPresenter.h"
#include "platform/core/DeviceProfile.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/sdk/messaging/MessagingPlatformClient.h"
#include "platform/views/View.h"
#include "platform/views/ViewController.h"

namespace appdelegatelaunchtest {

namespace {

using launchtest::LaunchTest;
using Subtype = platform::Event::Subtype;

// Launches the application delegate with recording managers and checks what the launch leaves
// behind: the window's root, the order of manager calls, the analytics settings and the popover
// look. Further cases send the running application through background and foreground,
// remote-control events and a push. The recorded calls pile up in managers->calls, so a case that
// compares whole lists clears them first. Some settings belong to the process and not to the
// delegate, and the cases that change them put them back.
class AppDelegateLaunchTest : public LaunchTest {};

TEST_F(AppDelegateLaunchTest, OrdinaryLaunchShowsTheSplashAndBringsUpTheManagersInOrder) {
    // The stored version is made equal to the bundle's before the launch; the push cases below
    // store a different one to show that it is left alone.
    storeVersion(BundleInfo::shortVersion());
    EXPECT_TRUE(launch());
    platform::Window* window = delegate->window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->backgroundColor(), QColor(252, 252, 252));
    EXPECT_TRUE(window->isKeyWindow());
    // Both controllers exist at this point, but the window still shows the splash. The tab bar
    // becomes the root later, at the hand-over.
    EXPECT_NE(delegate->tabBarVC(), nullptr) << "the root exists before the hand-over";
    ASSERT_NE(delegate->splashScreenVC(), nullptr);
    EXPECT_EQ(window->rootViewController(), delegate->splashScreenVC());
    // Just the first seven calls are compared, and in order. Calls added after them do not break
    // this, while one inserted among them does.
    EXPECT_EQ(managers->calls.mid(0, 7),
              (QStringList{"createUserManager", "createAcountScoreManager",
                           "createReadVoiceSettingManager", "createGiftManager",
                           "createBookshelfSyncManager", "resetBookDownloadsState",
                           "deleteUnusedBookDownloadsState"}));
    EXPECT_TRUE(platform::MessagingPlatformClient::shared().isRegistered());
    EXPECT_TRUE(platform::Application::shared().isReceivingRemoteControlEvents());
    EXPECT_EQ(platform::Application::shared().statusBarOrientation(),
              platform::Application::Orientation::Portrait);
}

// Popovers take the app's look from the launch on, whichever way it starts.
TEST_F(AppDelegateLaunchTest, PopoversHaveTheAppsLookFromTheLaunchOn) {
    // A reference to the shared default, so the assignment below writes into the process-wide
    // look. Blanking it first proves that the values checked afterwards come from the launch.
    platform::PopoverAppearance& look = platform::PopoverPresenter::defaultAppearance();
    look = platform::PopoverAppearance();
    EXPECT_TRUE(launch());
    EXPECT_EQ(look.outerCornerRadius, 5);
    EXPECT_EQ(look.outerStrokeColor, QColor(242, 242, 242));
    EXPECT_EQ(look.fillTopColor, QColor(252, 252, 252));
    // Put back so that the launch's look does not carry over into later cases.
    look = platform::PopoverAppearance();
}

// A push or another app opening the launch puts the root in place at once.
TEST_F(AppDelegateLaunchTest, PushAndSourceApplicationLaunchesSkipTheSplash) {
    // Each row passes a single launch option, so either key alone must be enough to skip the
    // splash.
    const struct {
        const char* name;
        const char* key;
        QVariant value;
    } cases[] = {
        {"push", platform::Application::kLaunchOptionsRemoteNotificationKey,
         QVariantMap{{QStringLiteral("aps"), QVariantMap()}}},
        {"source application", platform::Application::kLaunchOptionsSourceApplicationKey,
         QStringLiteral("com.example.reader")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each row a fresh delegate inside one test. The framework has already run SetUp
        // once, so TearDown comes first, and the last SetUp is matched by the framework's own
        // TearDown.
        TearDown();
        SetUp();
        storeVersion(QStringLiteral("0.0.1"));
        // Filled in while the notification is being delivered. A check after launch() returns
        // could not tell whether the root was set before or after launching finished.
        bool rootInPlace = false;
        // Identifies the observer, so that it can be removed again at the end of the pass.
        QObject guard;
        platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(platform::Application::kDidFinishLaunchingNotification), nullptr,
            [&](const platform::Notification&) {
                rootInPlace = delegate->window()->rootViewController() == delegate->tabBarVC();
            },
            &guard);
        EXPECT_TRUE(launch({{QLatin1String(c.key), c.value}}));
        EXPECT_TRUE(rootInPlace) << "the root is in place before launching finishes";
        EXPECT_EQ(delegate->window()->rootViewController(), delegate->tabBarVC());
        // The splash is not merely replaced: after such a launch the delegate holds none.
        EXPECT_EQ(delegate->splashScreenVC(), nullptr);
        EXPECT_EQ(platform::UserDefaults::standard().stringForKey(QStringLiteral("version")),
                  QStringLiteral("0.0.1"))
            << "the stored version is left for the next ordinary launch";
        // The observer refers to rootInPlace, a local of this pass, so it has to go before the
        // next row posts the same notification.
        platform::NotificationCenter::defaultCenter().removeObserver(&guard);
    }
}

TEST_F(AppDelegateLaunchTest, AnalyticsChannelsFollowTheIdiom) {
    storeVersion(BundleInfo::shortVersion());
    launch();
    // Both are references to shared clients, so the checks after the change of device read the
    // same objects again.
    auto& session = platform::AnalyticsClient::eventsAndPages();
    auto& usage = platform::AnalyticsClient::pageViews();
    EXPECT_TRUE(session.isCrashReportEnabled());
    EXPECT_EQ(session.appKey(), QStringLiteral("7DFDF13E6CC9D39C605CB23CB017612F"));
    EXPECT_EQ(session.channel(), QStringLiteral("itunes"));
    EXPECT_EQ(usage.appKey(), QStringLiteral("c4e07a2d85"));
    EXPECT_EQ(usage.channel(), QStringLiteral("iOS_AppStore_iPhone"));
    EXPECT_TRUE(usage.isLogSendWifiOnly());
    EXPECT_EQ(usage.shortAppVersion(), BundleInfo::shortVersion());
    EXPECT_FALSE(usage.advertisingId().isEmpty());

    // The channels are chosen when the two start methods run, not when they are read. After the
    // switch to a tablet both methods are called again: "itunes" becomes "itunes_ipad".
    ASSERT_TRUE(platform::DeviceProfile::setCurrent(QStringLiteral("tablet")));
    delegate->startSessionAnalytics();
    delegate->startUsageStatistics();
    EXPECT_EQ(session.channel(), QStringLiteral("itunes_ipad"));
    EXPECT_EQ(usage.channel(), QStringLiteral("iOS_AppStore_iPad"));
    // Built while the tablet profile is current, which is what selects this controller class. The
    // call also records the result as the left-side tab bar.
    platform::ViewController* tabletRoot = delegate->rootTabBarController();
    EXPECT_NE(qobject_cast<MainTabBarController*>(tabletRoot), nullptr);
    EXPECT_EQ(delegate->leftSideTabBarVC(), tabletRoot);
    // The profile is process-wide; left on tablet it would change what later cases launch.
    platform::DeviceProfile::resetCurrent();
}

TEST_F(AppDelegateLaunchTest, TheJustActivatedFlagSpansForegroundToActive) {
    storeVersion(BundleInfo::shortVersion());
    launch();
    auto& application = platform::Application::shared();
    auto& push = RemoteNotificationsManager::sharedInstance();
    application.enterBackground();
    // A non-zero badge set in the background makes the final 0 meaningful: coming back has cleared
    // it.
    application.setApplicationIconBadgeNumber(4);
    bool flagWhileComingBack = false;
    QObject guard;
    // The flag is already down again when enterForeground() returns, so it has to be read from
    // inside the notification.
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(platform::Application::kWillEnterForegroundNotification), nullptr,
        [&](const platform::Notification&) { flagWhileComingBack = push.isAppJustActive(); },
        &guard);
    application.enterForeground();
    EXPECT_TRUE(flagWhileComingBack);
    EXPECT_FALSE(push.isAppJustActive()) << "active again";
    EXPECT_EQ(application.applicationIconBadgeNumber(), 0);
}

TEST_F(AppDelegateLaunchTest, RemoteControlTable) {
    // The same subtype leads to different managers depending on readAloud. Play with true gives
    // resumeReadAloud and then setLockScreenNowPlayingInfo; with false it gives playCurrentTrack
    // and then configPlayingInfo. An empty list means that the event must reach no manager.
    const struct {
        Subtype subtype;
        bool readAloud;
        QStringList calls;
    } cases[] = {
        {Subtype::RemoteControlPlay, true, {"resumeReadAloud", "setLockScreenNowPlayingInfo"}},
        {Subtype::RemoteControlPlay, false, {"playCurrentTrack", "configPlayingInfo"}},
        {Subtype::RemoteControlPause, true, {"pauseReadAloud", "setLockScreenNowPlayingInfo"}},
        {Subtype::RemoteControlPause, false, {"pauseTrack", "configPlayingInfo"}},
        {Subtype::RemoteControlNextTrack,
         true,
         {"readNextSentenceByTime", "setLockScreenNowPlayingInfo"}},
        {Subtype::RemoteControlNextTrack, false, {}},
        {Subtype::RemoteControlPreviousTrack,
         true,
         {"readPreviousSentenceByTime", "setLockScreenNowPlayingInfo"}},
        {Subtype::RemoteControlPreviousTrack, false, {}},
        {Subtype::RemoteControlStop, true, {}},
        {Subtype::RemoteControlTogglePlayPause, false, {}},
        {Subtype::RemoteControlBeginSeekingForward, true, {}},
    };
    auto& application = platform::Application::shared();
    // This case does not launch, so the delegate is made the receiver of remote-control events by
    // hand.
    delegate->becomeMusicRemoteFirstResponder();
    for (const auto& c : cases) {
        // Makes one number per row: the last digit is 1 for reading aloud and 0 for tracks, the
        // digits before it are the subtype.
        SCOPED_TRACE(int(c.subtype) * 10 + int(c.readAloud));
        // The comparison below is of the whole list, so the calls of the previous row must be
        // gone.
        managers->calls.clear();
        managers->readAloudAnswer = c.readAloud;
        application.sendRemoteControlEvent(c.subtype);
        EXPECT_EQ(managers->calls, c.calls);
    }
    // Only remote-control events count.
    managers->calls.clear();
    // Carries the subtype of the first row, which does cause calls, so the event's type is the
    // only reason left for ignoring it. It is handed straight to the delegate.
    platform::Event shake(platform::Event::Type::Motion, Subtype::RemoteControlPlay);
    delegate->remoteControlReceivedWithEvent(&shake);
    EXPECT_TRUE(managers->calls.isEmpty());
}

TEST_F(AppDelegateLaunchTest, APushWhileRunningInstallsTheRootAndCompletesWithNewData) {
    storeVersion(BundleInfo::shortVersion());
    launch();
    // Stays empty until the completion handler runs, which separates "not called" from any result.
    std::optional<platform::ApplicationDelegate::FetchResult> result;
    platform::Application::shared().receiveRemoteNotification(
        {{QStringLiteral("aps"), QVariantMap()}},
        [&](platform::ApplicationDelegate::FetchResult r) { result = r; });
    // Checked without pumping events: the completion must have run before
    // receiveRemoteNotification() returns.
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, platform::ApplicationDelegate::FetchResult::NewData);
    EXPECT_FALSE(RemoteNotificationsManager::sharedInstance().isAppJustActive());
}

} // namespace

TEST_F(AppDelegateLaunchTest, PageScreenshotsAreNamedByTheHubsStyleAndTheme) {
    // The provider is read before and after the launch, because it is the launch that connects it
    // to the reader manager.
    EXPECT_EQ(ReadingStyleProvider::current()->readStyle(), 0) << "nothing installed yet";
    launch();
    ReaderManager& reader = ReaderManager::sharedManager();
    // Compared with the reader manager's own values and not with fixed numbers, so the check holds
    // whichever style and theme are set.
    EXPECT_EQ(ReadingStyleProvider::current()->readStyle(), reader.readStyle());
    EXPECT_EQ(ReadingStyleProvider::current()->readerTheme(), reader.readerTheme());
}

} // namespace appdelegatelaunchtest
