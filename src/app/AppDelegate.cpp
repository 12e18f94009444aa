// The launch in its fixed order, the roots, and the life-cycle and remote-control handlers.
// The hand-over from the first screen is in AppDelegate+Splash.cpp, pushes in AppDelegate+Push.cpp.

#include "app/AppDelegate.h"

#include "app/AppManager.h"
#include "app/AppRatingPrompt.h"
#include "app/MainTabBarController.h"
#include "app/MainTabBarVCForiPhone.h"
#include "app/MainTool.h"
#include "app/RemoteNotificationsManager.h"
#include "app/ShellManagers.h"
#include "app/SplashScreenVC.h"
#include "controller/bookshelf/read/ReaderStyleProvider.h"
#include "data/QVFileManager.h"
#include "data/RXDBManager.h"
#include "download/EpubUnZipperManager.h"
#include "net/ServerAddresses.h"
#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/sdk/analytics/AdvertisingIdentifier.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/sdk/messaging/MessagingPlatformClient.h"
#include "platform/sdk/store/PaymentQueue.h"
#include "platform/views/AlertController.h"
#include "platform/views/Window.h"
#include "ui/RXAppearance.h"
#include "util/BundleInfo.h"

namespace {

// Asked afresh on each call; it picks the root, the status bar style and the analytics channels.
bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

// One value for all three channels, so 252 gives (252, 252, 252). The value must lie in 0 to 255;
// QColor turns invalid outside that range.
QColor grey(int value) {
    return QColor(value, value, value);
}

} // namespace

// The keeper exists before any launch step, because the roots and the splash are created with it
// as their parent, and a root can be asked for at any time.
AppDelegate::AppDelegate()
    : keeper_(std::make_unique<QObject>()) {}

AppDelegate::~AppDelegate() {
    // The window goes before the controllers it shows.
    window_.reset();
    // Deletes the roots and the splash as children of the keeper; the QPointers to them then read
    // null.
    keeper_.reset();
}

// The cast gives null while the application has no delegate or has one of another class, so
// callers check the result.
AppDelegate* AppDelegate::current() {
    return dynamic_cast<AppDelegate*>(platform::Application::shared().delegate().get());
}

// ---- Roots ----

MainTabBarVCForiPhone* AppDelegate::tabBarVC() const {
    return tabBarVC_;
}

platform::ViewController* AppDelegate::leftSideTabBarVC() const {
    return leftSideTabBarVC_;
}

// Only the pointer of the current idiom is filled; the other stays null. The pointers are
// QPointers, so if a root were ever deleted, the next call would build a new one instead of
// returning a dangling address.
platform::ViewController* AppDelegate::rootTabBarController() {
    if (isPad()) {
        if (!leftSideTabBarVC_) {
            leftSideTabBarVC_ = new MainTabBarController(keeper_.get());
        }
        return leftSideTabBarVC_;
    }
    if (!tabBarVC_) {
        tabBarVC_ = new MainTabBarVCForiPhone(keeper_.get());
    }
    return tabBarVC_;
}

SplashScreenVC* AppDelegate::splashScreenVC() const {
    return splashScreenVC_;
}

// Goes through rootTabBarController(), so asking for the index creates the root when there is none
// yet. The two tab controller classes are tried in turn, and -1 means that the root is neither.
int AppDelegate::selectedRootTabIndex() {
    platform::ViewController* root = rootTabBarController();
    if (auto* tabs = qobject_cast<platform::TabBarController*>(root)) {
        return tabs->selectedIndex();
    }
    if (auto* tabs = qobject_cast<platform::VerticalTabBarController*>(root)) {
        return tabs->selectedIndex();
    }
    return -1;
}

// ---- Launch ----

bool AppDelegate::applicationWillFinishLaunchingWithOptions(platform::Application& application,
                                                            const QVariantMap&) {
    application.setStatusBarOrientation(platform::Application::Orientation::Portrait);
    // Every popover starts from the default look, so it is the app's before any is made.
    RXAppearance::setupDefaultPopoverAppearance();
    return true;
}

// The order matters: the window must exist before the first screen is chosen, since that step
// dereferences window_, and the root is built before the push manager or the splash can need it.
bool AppDelegate::applicationDidFinishLaunchingWithOptions(platform::Application& application,
                                                           const QVariantMap& options) {
    // Page screenshots are named by the hub's reading style and theme.
    ReadingStyleProvider::install(std::make_shared<ReaderStyleProvider>());
    // The in-app purchase store pays through the provider of the servers the app talks to.
    platform::store::PaymentQueue::setProviderBase(QUrl(ServerAddresses::storeProvider()));

    // 1-2. The window.
    application.setApplicationSupportsShakeToEdit(true);
    window_ = std::make_unique<platform::Window>();
    window_->setBackgroundColor(grey(kWindowBackgroundGrey));
    // The window is shown while it has no root controller, so until step 6 installs one only its
    // background grey can be seen.
    window_->makeKeyAndVisible();

    // 3. The root of the idiom exists (it observes from now on) but is not the root yet.
    rootTabBarController();

    // 4. The route table of the app's links.
    configureURLRoute();

    // 5. Push registration under the user's switch.
    RemoteNotificationsManager& push = RemoteNotificationsManager::sharedInstance();
    push.registerPushRemoteNotificationWithOptions(options);

    // 6. The first screen.
    const bool fromPush =
        options.contains(QLatin1String(platform::Application::kLaunchOptionsRemoteNotificationKey));
    const bool fromApp =
        options.contains(QLatin1String(platform::Application::kLaunchOptionsSourceApplicationKey));
    // Only the presence of the two keys counts, not their values. A start from a push or from
    // another app gets no splash: the push manager installs the root view and splashScreenVC_
    // stays null.
    if (fromPush || fromApp) {
        push.installationRootViewWhenRootViewNull();
        // Stays true until applicationDidBecomeActive clears it, so code running in between can
        // tell that the app is just starting.
        push.setIsAppJustActive(true);
    } else {
        platform::ViewController* root = window_->rootViewController();
        // An alert standing as the root counts as no root and is replaced by the splash. Any other
        // root is left in place, and then no splash is made.
        if (!root || qobject_cast<platform::AlertController*>(root)) {
            splashScreenVC_ = new SplashScreenVC(keeper_.get());
            // Set before the splash goes into the window, so that a report it sends while being
            // installed already finds its delegate.
            splashScreenVC_->setDelegate(this);
            MainTool::chooseRootView(window_.get(), splashScreenVC_);
        }
    }

    // 7-13. The app-wide managers and the launch work.
    ShellManagers& managers = ShellManagers::shared();
    managers.createUserManager();
    managers.createAcountScoreManager();
    AppManager& appManager = AppManager::sharedManager();
    appManager.runAppWithTarget(keeper_.get());
    appManager.getISOpenJointLogin();
    managers.createReadVoiceSettingManager();
    managers.createGiftManager();
    managers.createBookshelfSyncManager();

    // 14-17. Sample books, the rating prompt, storage and the download states.
    RXDBManager::sharedInstance().moveEpubsFromMainBundleToDocument();
    AppRatingPrompt::ratePromptWhenAppLoad();
    QVFileManager::createLocalStorageDirectory();
    managers.resetBookDownloadsState();
    managers.deleteUnusedBookDownloadsState();
    // A run stopped while it unpacked a book leaves its half-made folder; nothing else does.
    EpubUnZipperManager::sharedInstance().removeUnfinishedUnpacking();

    // 18-21. Messaging platform, the HUD, remote control, analytics.
    platform::MessagingPlatformClient::shared().registerApp(QLatin1String(kMessagingAppId));
    // 255 * 0.85 is 216.75, which rounds to 217.
    const int hudWhite = qRound(255 * kHudBackgroundWhite);
    platform::ProgressHud::setDefaultBackgroundColor(grey(hudWhite));
    becomeMusicRemoteFirstResponder();
    startSessionAnalytics();
    startUsageStatistics();
    return true;
}

// The window is tested because this may be called before launch has made it. On a phone the status
// bar style is left as it was.
void AppDelegate::configureUIAppearance() {
    auto& application = platform::Application::shared();
    if (isPad()) {
        application.setStatusBarStyle(platform::Application::StatusBarStyle::LightContent);
    }
    if (window_) {
        window_->setTintColor(grey(kTintGrey));
    }
}

void AppDelegate::becomeMusicRemoteFirstResponder() {
    platform::Application::shared().beginReceivingRemoteControlEvents();
}

void AppDelegate::startSessionAnalytics() {
    auto& client = platform::AnalyticsClient::eventsAndPages();
    // Crash reports are switched on before the client starts.
    client.setCrashReportEnabled(true);
    client.startWithAppKey(QLatin1String(kSessionAnalyticsAppKey),
                           QLatin1String(isPad() ? kSessionChannelPad : kSessionChannelPhone));
}

void AppDelegate::startUsageStatistics() {
    auto& client = platform::AnalyticsClient::pageViews();
    const QString advertisingId = platform::AdvertisingIdentifier::uuidString();
    client.setShortAppVersion(BundleInfo::shortVersion());
    client.startWithAppKey(QLatin1String(kUsageStatisticsAppId), QString());
    client.setLogSendWifiOnly(true);
    client.setAdvertisingId(advertisingId);
    client.setChannel(QLatin1String(isPad() ? kUsageChannelPad : kUsageChannelPhone));
}

// ---- Life cycle ----

void AppDelegate::applicationDidBecomeActive(platform::Application&) {
    RemoteNotificationsManager::sharedInstance().setIsAppJustActive(false);
}

// Remote-control events are requested again here, on top of the request at launch, as the app
// leaves the screen.
void AppDelegate::applicationDidEnterBackground(platform::Application&) {
    becomeMusicRemoteFirstResponder();
}

// Marks the app as just active again; applicationDidBecomeActive, which follows on a return to the
// foreground, clears the mark.
void AppDelegate::applicationWillEnterForeground(platform::Application& application) {
    RemoteNotificationsManager& push = RemoteNotificationsManager::sharedInstance();
    push.resetPushBadgeToZero(application);
    push.setIsAppJustActive(true);
    ShellManagers& managers = ShellManagers::shared();
    // Checked on every return, since what is installed can change while the app is away. Reading
    // is closed only when the service is missing and speech synthesis is open.
    if (!managers.checkServiceInstalled() && managers.isOpenSpeechSynthesis()) {
        managers.closeReadingWhenNotInstalledPlug();
    }
}

void AppDelegate::remoteControlReceivedWithEvent(platform::Event* event) {
    using Subtype = platform::Event::Subtype;
    if (!event || event->type() != platform::Event::Type::RemoteControl) {
        return;
    }
    ShellManagers& managers = ShellManagers::shared();
    // Read once before the switch, so a command that changes the state cannot alter which
    // now-playing update follows it.
    const bool readAloud = managers.isReadAloudActive();
    switch (event->subtype()) {
    case Subtype::RemoteControlPlay:
        // Play resumes reading aloud only if isReadAloudActive() still answers true while the
        // reading is paused; otherwise the current track is played.
        if (readAloud) {
            managers.resumeReadAloud();
            managers.setLockScreenNowPlayingInfo();
        } else {
            managers.playCurrentTrack();
            managers.configPlayingInfo();
        }
        break;
    case Subtype::RemoteControlPause:
        if (readAloud) {
            managers.pauseReadAloud();
            managers.setLockScreenNowPlayingInfo();
        } else {
            managers.pauseTrack();
            managers.configPlayingInfo();
        }
        break;
    // Next and previous step by sentence while reading aloud; without it they do nothing, and the
    // now-playing info stays untouched.
    case Subtype::RemoteControlNextTrack:
        if (readAloud) {
            managers.readNextSentenceByTime();
            managers.setLockScreenNowPlayingInfo();
        }
        break;
    case Subtype::RemoteControlPreviousTrack:
        if (readAloud) {
            managers.readPreviousSentenceByTime();
            managers.setLockScreenNowPlayingInfo();
        }
        break;
    default:
        break;
    }
}
