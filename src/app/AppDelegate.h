#pragma once
// The application's delegate: runs the launch in its fixed order (window, root tab controller,
// first screen, managers, storage, analytics), keeps the window and the root tab controller of
// the idiom, hands the window over from the splash (or the new-feature pages) to the root once
// the fonts are warm and the splash's time is over, then runs one after-launch prompt; and
// answers the life-cycle events, pushes and remote-control commands. Made once, lives as long
// as the process. Main thread only.

#include "app/AppDelegateRoots.h"
#include "app/SplashScreenDelegate.h"

#include "platform/sdk/messaging/MessagingPlatformClient.h"
#include "platform/views/Application.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>

#include <memory>

class MainTabBarController;
class SplashScreenVC;

class AppDelegate : public platform::ApplicationDelegate,
                    public AppDelegateRoots,
                    public SplashScreenDelegate,
                    public platform::MessagingPlatformClient::Delegate {
public:
    // Launch settings.
    static constexpr int kWindowBackgroundGrey = 252;
    static constexpr int kTintGrey = 146;
    static constexpr double kHudBackgroundWhite = 0.85;
    static constexpr double kFadeOutSeconds = 0.5;
    // The first analytics client: its key and the channel per idiom.
    static constexpr char kSessionAnalyticsAppKey[] = "7D2E94AC06B15F83E7C29D410A6FB38C";
    static constexpr char kSessionChannelPad[] = "itunes_ipad";
    static constexpr char kSessionChannelPhone[] = "itunes";
    // The second analytics client: its app id and the channel per idiom.
    static constexpr char kUsageStatisticsAppId[] = "c4e07a2d85";
    static constexpr char kUsageChannelPad[] = "iOS_AppStore_iPad";
    static constexpr char kUsageChannelPhone[] = "iOS_AppStore_iPhone";
    // The app's identifier with the messaging platform (a deployment value).
    static constexpr char kMessagingAppId[] = "wxzozuru0000000000";
    // The key of the link that arrived while the splash showed, in the root's
    // kAutoOpenSlideViewForUrlNotification.
    static constexpr char kUrlKey[] = "url";

    // The after-launch dialogs.
    static constexpr char kPromptTitle[] = "提示";
    static constexpr char kUpgradeMessage[] = "当前不是最新版本，是否去升级？";
    static constexpr char kCancelTitle[] = "取消";
    static constexpr char kUpgradeTitle[] = "去升级";
    static constexpr char kSendBooksMessage[] = "好评送书，壕礼免费拿！";
    static constexpr char kSendBooksDoneTitle[] = "查看活动";
    // How often the send-book dialog was cancelled, as decimal text.
    static constexpr char kSendBooksPromptCountKey[] = "isClickSendBooksPromptBox";
    static constexpr int kSendBooksPromptLimit = 3;
    static constexpr qint64 kActivityOpenDelayMs = 500;

    AppDelegate();
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // The application's delegate when it is this class; null otherwise.
    static AppDelegate* current();

    // ---- Roots ----
    platform::Window* window() const override { return window_.get(); }
    MainTabBarVCForiPhone* tabBarVC() const override;
    platform::ViewController* leftSideTabBarVC() const override;
    // The root of the idiom, made on the first call and kept: the tablet root on a tablet, the
    // phone root on a phone.
    platform::ViewController* rootTabBarController() override;
    SplashScreenVC* splashScreenVC() const;

    // A book link that arrived while the splash showed; opened after the hand-over.
    QUrl toOpenPageURL() const { return toOpenPageURL_; }
    void setToOpenPageURL(const QUrl& url) { toOpenPageURL_ = url; }
    bool wxShareNotSentScore() const { return wxShareNotSentScore_; }
    void setWxShareNotSentScore(bool notSent) { wxShareNotSentScore_ = notSent; }

    // The hand-over flags; each goes from false to true at most once per launch.
    bool isEnteringMain() const { return isEnteringMain_; }
    bool hasSetupMainVCs() const { return hasSetupMainVCs_; }
    bool isSettingMainTabVC() const { return isSettingMainTabVC_; }

    // ---- Launch and life cycle ----
    bool applicationWillFinishLaunchingWithOptions(platform::Application& application,
                                                   const QVariantMap& options) override;
    bool applicationDidFinishLaunchingWithOptions(platform::Application& application,
                                                  const QVariantMap& options) override;
    void applicationDidBecomeActive(platform::Application& application) override;
    void applicationDidEnterBackground(platform::Application& application) override;
    void applicationWillEnterForeground(platform::Application& application) override;
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(
        platform::Application& application, const QByteArray& deviceToken) override;
    void
    applicationDidReceiveRemoteNotification(platform::Application& application,
                                            const QVariantMap& userInfo,
                                            std::function<void(FetchResult)> completion) override;
    void remoteControlReceivedWithEvent(platform::Event* event) override;

    // On a tablet a light status bar; the window's tint grey 146.
    void configureUIAppearance();
    // Remote-control commands reach this delegate from now on.
    void becomeMusicRemoteFirstResponder();
    bool canBecomeFirstResponder() const { return true; }
    void startSessionAnalytics();
    void startUsageStatistics();

    // ---- Hand-over (as the splash's delegate) ----
    void splashScreenVCViewDidAppear(SplashScreenVC* splash, bool animated) override;
    void splashScreenVCDidEndAnimation(SplashScreenVC* splash, bool finished) override;
    // The push manager's installation runs the same first step with no splash.
    void splashScreenVC(platform::ViewController* splash, bool viewDidAppear) override;
    // The splash has faded out: the waiting link opens, the start is finished, and unless the
    // shelf guide is due, the upgrade dialog or the after-launch prompts follow.
    void onDidSplashViewFadeOut() override;
    // The first after-launch prompt that applies: gift pack, send-book dialog, login invitation.
    void appDealWithBounced();
    // The new-feature pages' start button: the root of the idiom takes the window; the shelf
    // guide follows when the shelf tab is selected.
    void changeRootVCWhenStartZORovo();
    // Where the upgrade dialog's "去升级" and the rating prompt send the user: the user default
    // "AppStorePage", else the web domain's app page.
    static QUrl appStorePageURL();
    static constexpr char kAppStorePageKey[] = "AppStorePage";

    // The selected tab of the idiom's root; -1 without one.
    int selectedRootTabIndex();

    // ---- Links, files and quick actions (AppDelegate+OpenURL.cpp) ----
    // The app's own link scheme, its one route and the route's parameter.
    static constexpr char kAppScheme[] = "zurozad.oruzoza";
    static constexpr char kOpenBookDetailRoute[] = "/openBookDetail";
    static constexpr char kBookIdKey[] = "bookId";
    // The home-screen quick actions: the personal tab, the store tab.
    static constexpr char kMineShortcutType[] = "zev.oveduv.evarivo";
    static constexpr char kBookStoreShortcutType[] = "vav.ivoduz.bookStore";
    // Registers the app scheme's route table (once per process; again replaces it), and tells
    // the application its identifier and its two link schemes.
    static void configureURLRoute();
    static constexpr char kBookLinkScheme[] = "zozuru";
    // Routes a link or a file handed to the app by its scheme; answers whether it was handled.
    bool applicationOpenURL(platform::Application& application, const QUrl& url,
                            const QString& sourceApplication, const QVariant& annotation) override;
    void applicationPerformActionForShortcutItem(platform::Application& application,
                                                 const platform::ShortcutItem& item,
                                                 std::function<void(bool)> completion) override;
    // The messaging platform's requests (a file sent from it) and share responses.
    void onReq(const platform::MessagingPlatformClient::Request& request) override;
    void onResp(const platform::MessagingPlatformClient::Response& response) override;
    // The share parameters of a link: the pieces after the last scheme marker (and after its
    // function name's "?"), split at "&", each a key and a percent-decoded value.
    static QVariantMap shareParametersOfLink(const QString& link);

private:
    void enterMainScreen(SplashScreenVC* splash, bool fromEndReport);
    void warmFonts(SplashScreenVC* splash);
    void afterFontsWarm(SplashScreenVC* splash);
    void showUpgradeDialog();
    void showSendBooksDialog();
    void openActivityPage();
    // The app scheme's links: the route table, the app manager, then the links that are
    // routed like pushes or share.
    bool openAppSchemeURL(const QUrl& url, const QString& sourceApplication);
    void shareFromLink(const QString& link);

    // Holds the controllers the delegate keeps (roots, splash), so that a window root swap
    // does not let them go, and serves as the launch work's target.
    std::unique_ptr<QObject> keeper_;
    std::unique_ptr<platform::Window> window_;
    QPointer<MainTabBarVCForiPhone> tabBarVC_;
    QPointer<MainTabBarController> leftSideTabBarVC_;
    QPointer<SplashScreenVC> splashScreenVC_;
    QUrl toOpenPageURL_;
    bool wxShareNotSentScore_ = false;
    bool isEnteringMain_ = false;
    bool hasSetupMainVCs_ = false;
    bool isSettingMainTabVC_ = false;
    // The new-feature pages' end report arrived before the fonts were warm.
    bool endReportedEarly_ = false;
    // Work that comes back on a later turn does nothing once the delegate is gone.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};
