#pragma once
// The application object: launch and the life-cycle states with their delegate calls and
// notifications, event delivery (touches to windows, remote-control commands), windows and the
// key window, opening URLs (outgoing) and handling URLs, files and quick actions handed to the
// app (incoming), the idle timer, the status bar, the icon badge, ignoring interaction, and the
// push-registration hooks. One per process; everything runs on the main thread. Tests inject
// every platform event through these calls (or EventInjector).

#include "platform/views/Event.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QWidget;

namespace platform {

class Application;
class ScreenSaverInhibitor;
class Window;
class WindowPresenceWatcher;

// A home-screen quick action.
struct ShortcutItem {
    QString type;
    QString localizedTitle;
    QString localizedSubtitle;
    QVariantMap userInfo;

    friend bool operator==(const ShortcutItem&, const ShortcutItem&) = default;
};

// What the app answers to the application's events; every call is optional. Named as the app's
// delegate names them, so the app's delegate overrides them one for one.
class ApplicationDelegate {
public:
    enum class FetchResult { NewData, NoData, Failed };

    virtual ~ApplicationDelegate() = default;

    virtual bool applicationWillFinishLaunchingWithOptions(Application& application,
                                                           const QVariantMap& options);
    virtual bool applicationDidFinishLaunchingWithOptions(Application& application,
                                                          const QVariantMap& options);
    virtual void applicationDidBecomeActive(Application& application);
    virtual void applicationWillResignActive(Application& application);
    virtual void applicationDidEnterBackground(Application& application);
    virtual void applicationWillEnterForeground(Application& application);
    virtual void applicationWillTerminate(Application& application);
    virtual void applicationDidReceiveMemoryWarning(Application& application);
    // A URL handed to the app; answers whether it was handled.
    virtual bool applicationOpenURL(Application& application, const QUrl& url,
                                    const QString& sourceApplication, const QVariant& annotation);
    // The default calls `completion` with false.
    virtual void applicationPerformActionForShortcutItem(Application& application,
                                                         const ShortcutItem& item,
                                                         std::function<void(bool)> completion);
    virtual void
    applicationDidRegisterForRemoteNotificationsWithDeviceToken(Application& application,
                                                                const QByteArray& deviceToken);
    virtual void
    applicationDidFailToRegisterForRemoteNotificationsWithError(Application& application,
                                                                const QString& error);
    // The default calls `completion` with NoData.
    virtual void
    applicationDidReceiveRemoteNotification(Application& application, const QVariantMap& userInfo,
                                            std::function<void(FetchResult)> completion);
    // Remote-control commands, while the application receives them.
    virtual void remoteControlReceivedWithEvent(Event* event);
};

class Application : public QObject {
    Q_OBJECT

public:
    enum class State { Active, Inactive, Background };
    enum class StatusBarStyle { Default = 0, LightContent = 1 };
    enum class StatusBarAnimation { None, Fade, Slide };
    enum class Orientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

    // Life-cycle notifications (object: the application).
    static constexpr const char* kDidFinishLaunchingNotification =
        "UIApplicationDidFinishLaunchingNotification";
    static constexpr const char* kDidBecomeActiveNotification =
        "UIApplicationDidBecomeActiveNotification";
    static constexpr const char* kWillResignActiveNotification =
        "UIApplicationWillResignActiveNotification";
    static constexpr const char* kDidEnterBackgroundNotification =
        "UIApplicationDidEnterBackgroundNotification";
    static constexpr const char* kWillEnterForegroundNotification =
        "UIApplicationWillEnterForegroundNotification";
    static constexpr const char* kWillTerminateNotification =
        "UIApplicationWillTerminateNotification";
    static constexpr const char* kDidReceiveMemoryWarningNotification =
        "UIApplicationDidReceiveMemoryWarningNotification";
    static constexpr const char* kDidChangeStatusBarOrientationNotification =
        "UIApplicationDidChangeStatusBarOrientationNotification";
    static constexpr const char* kDidChangeStatusBarFrameNotification =
        "UIApplicationDidChangeStatusBarFrameNotification";
    // Posted with the orientation change that setStatusBarOrientation makes.
    static constexpr const char* kDeviceOrientationDidChangeNotification =
        "UIDeviceOrientationDidChangeNotification";

    // Launch option keys.
    static constexpr const char* kLaunchOptionsURLKey = "UIApplicationLaunchOptionsURLKey";
    static constexpr const char* kLaunchOptionsSourceApplicationKey =
        "UIApplicationLaunchOptionsSourceApplicationKey";
    static constexpr const char* kLaunchOptionsAnnotationKey =
        "UIApplicationLaunchOptionsAnnotationKey";
    static constexpr const char* kLaunchOptionsRemoteNotificationKey =
        "UIApplicationLaunchOptionsRemoteNotificationKey";
    static constexpr const char* kLaunchOptionsShortcutItemKey =
        "UIApplicationLaunchOptionsShortcutItemKey";

    // The folder of the documents folder where files handed to the app are copied.
    static constexpr const char* kInboxFolderName = "Inbox";

    // The application object, made on first use unless install() gave one.
    static Application& shared();
    // Puts an application of the app's own class in place (before the first shared() call,
    // or to replace the one in use). Windows and delegates stay as they are.
    static void install(std::unique_ptr<Application> application);

    Application();
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate);

    // ---- Run-loop mode ----
    // A scroll view reports that the user drags it or it glides (true) and that this ended;
    // the main run loop is in the tracking mode while any of them tracks.
    void setScrollViewTracking(const QObject* scrollView, bool tracking);
    bool isTracking() const;

    // ---- Launch and life cycle ----
    // Launches once: will-finish, did-finish (with `options`), then the URL or quick action the
    // options carry, then becomes active. Answers what the delegate's did-finish answered;
    // false for a second call.
    bool launch(const QVariantMap& options = {});
    bool hasLaunched() const { return launched_; }
    State applicationState() const { return state_; }
    // Each moves through the states in between, with the delegate calls and the notifications
    // of every step; a call for the state already reached does nothing. The delegate is told
    // before the state changes (will-resign while still active, will-enter-foreground while
    // still in the background) and after it changed (did-become-active, did-enter-background).
    void becomeActive();
    void resignActive();
    void enterBackground();
    // From the background to active, as the app comes back on screen.
    void enterForeground();
    // Passes through the background first (did-enter-background once), then will-terminate.
    void terminate();
    void receiveMemoryWarning();
    // From now on follows the desktop: focus and minimising drive the states, quitting
    // terminates. The app calls it at start; tests do not, and inject the states.
    void followPlatformState();
    // Counts `window` leaving the screen (minimised, hidden, unmapped) as entering the
    // background and its return as entering the foreground; followPlatformState() watches the
    // main screen's window so.
    void followWindow(QWidget* window);

    // ---- Events ----
    // Delivers an event: touches go to the windows of their touches, remote-control commands
    // to the delegate while remote-control events are received. Apps override it to watch
    // every event (call the base first).
    virtual void sendEvent(Event* event);
    // A remote-control command (headset, lock screen, media keys) as an event.
    void sendRemoteControlEvent(Event::Subtype subtype);
    void beginReceivingRemoteControlEvents();
    void endReceivingRemoteControlEvents();
    bool isReceivingRemoteControlEvents() const { return receivingRemoteControl_; }

    // ---- Background tasks ----
    // Work the app asks to finish while in the background. Ids are never
    // kBackgroundTaskInvalid. The desktop never suspends the app, so a task runs until it is
    // ended; its expiry handler runs when expireBackgroundTasks() is called (tests) or the app
    // terminates.
    using BackgroundTaskIdentifier = quint64;
    static constexpr BackgroundTaskIdentifier kBackgroundTaskInvalid = 0;
    BackgroundTaskIdentifier
    beginBackgroundTaskWithExpirationHandler(std::function<void()> handler);
    // Ends a running task; unknown ids are ignored.
    void endBackgroundTask(BackgroundTaskIdentifier identifier);
    // Runs the expiry handler of every running task (each once); the tasks stay until ended.
    void expireBackgroundTasks();
    std::size_t backgroundTaskCount() const { return backgroundTasks_.size(); }

    // Nested: touches that begin while any begin is unmatched are dropped.
    void beginIgnoringInteractionEvents();
    // An unmatched end is ignored.
    void endIgnoringInteractionEvents();
    bool isIgnoringInteractionEvents() const { return ignoringInteraction_ > 0; }

    // ---- Windows ----
    // Back to front: by level, then by the order they were last made visible.
    std::vector<Window*> windows() const;
    Window* keyWindow() const;

    // ---- Opening URLs ----
    // Asks the system to open `url` elsewhere (a browser, the mail client); the app's own
    // schemes come back to the app's delegate. False for what nothing here can open
    // (telephone and SMS links on a desktop, partner apps that are not installed).
    bool openURL(const QUrl& url);
    bool canOpenURL(const QUrl& url) const;
    // Where openURL sends what the desktop opens; the default is QDesktopServices. Tests set one
    // that records.
    void setExternalURLOpener(std::function<bool(const QUrl&)> opener);
    // Schemes other apps here answer to (partner apps a test pretends are installed).
    void setInstalledAppSchemes(const QStringList& schemes);
    // The app's own URL schemes.
    void registerURLScheme(const QString& scheme);
    QStringList registeredURLSchemes() const { return ownSchemes_; }
    // The app's identifier, which openURL gives as the source application of its own links.
    QString bundleIdentifier() const { return bundleIdentifier_; }
    void setBundleIdentifier(const QString& identifier);

    // ---- What other apps hand over ----
    // A URL opened by another app (or a second start of this one); answers the delegate's
    // answer, false without delegate.
    bool handleOpenURL(const QUrl& url, const QString& sourceApplication = {},
                       const QVariant& annotation = {});
    // A file handed over: copied into Documents/Inbox (a free name is chosen when the name is
    // taken), then its file URL goes to handleOpenURL. False when it cannot be read or copied.
    bool handleOpenFile(const QString& path, const QString& sourceApplication = {});
    // A quick action chosen: the dynamic item of that type, else an item with only the type.
    // Answers whether the delegate handled it (through its completion, when called at once).
    bool performShortcutItem(const QString& type);
    std::vector<ShortcutItem> shortcutItems() const { return shortcutItems_; }
    void setShortcutItems(std::vector<ShortcutItem> items) { shortcutItems_ = std::move(items); }

    // ---- Push registration ----
    // Registration goes to the push layer's registrar, which answers through
    // didRegisterForRemoteNotifications or didFailToRegisterForRemoteNotifications. Without one
    // registration fails at the next clock turn.
    void registerForRemoteNotifications();
    void unregisterForRemoteNotifications();
    bool isRegisteredForRemoteNotifications() const { return registeredForRemote_; }
    void setRemoteNotificationRegistrar(std::function<void(Application&)> registrar);
    void didRegisterForRemoteNotifications(const QByteArray& deviceToken);
    void didFailToRegisterForRemoteNotifications(const QString& error);
    // A push payload arriving.
    void receiveRemoteNotification(
        const QVariantMap& userInfo,
        std::function<void(ApplicationDelegate::FetchResult)> completion = {});

    // ---- Device chrome ----
    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    // While disabled, the desktop session's screen saver is inhibited (when there is one).
    virtual void setIdleTimerDisabled(bool disabled);
    // What keeps the screen saver off; null until the idle timer is first disabled.
    ScreenSaverInhibitor* screenSaverInhibitor() const;
    int applicationIconBadgeNumber() const { return badgeNumber_; }
    void setApplicationIconBadgeNumber(int number);
    bool isNetworkActivityIndicatorVisible() const { return networkActivityVisible_; }
    void setNetworkActivityIndicatorVisible(bool visible) { networkActivityVisible_ = visible; }
    bool applicationSupportsShakeToEdit() const { return shakeToEdit_; }
    void setApplicationSupportsShakeToEdit(bool supports) { shakeToEdit_ = supports; }

    StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyle(StatusBarStyle style, bool animated = false);
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden, StatusBarAnimation animation = StatusBarAnimation::None);
    // The status bar's frame in screen coordinates; empty while it is hidden.
    QRectF statusBarFrame() const;
    Orientation statusBarOrientation() const { return orientation_; }
    // Turns the device profile and the screen (and so the windows) to `orientation`.
    void setStatusBarOrientation(Orientation orientation, bool animated = false);

Q_SIGNALS:
    void stateChanged(platform::Application::State state);
    void statusBarChanged();
    void badgeNumberChanged(int number);
    // Remote-control events began (true) or ended (false) being received.
    void remoteControlReceivingChanged(bool receiving);

private:
    friend class Window;
    void addWindow(Window* window);
    void removeWindow(Window* window);
    void orderFront(Window* window);
    void restackWindows();
    void setKeyWindow(Window* window);
    void post(const char* name, const QVariantMap& userInfo = {});
    void onPlatformStateChanged(int qtState);
    void applyPlatformState();

    std::shared_ptr<ApplicationDelegate> delegate_;
    State state_ = State::Inactive;
    bool launched_ = false;
    bool terminated_ = false;
    bool receivingRemoteControl_ = false;
    std::map<BackgroundTaskIdentifier, std::function<void()>> backgroundTasks_;
    BackgroundTaskIdentifier nextBackgroundTask_ = 1;
    int ignoringInteraction_ = 0;
    bool registeredForRemote_ = false;
    std::function<void(Application&)> remoteRegistrar_;
    std::function<bool(const QUrl&)> externalOpener_;
    QStringList installedSchemes_;
    QStringList ownSchemes_;
    QString bundleIdentifier_;
    std::vector<ShortcutItem> shortcutItems_;
    bool idleTimerDisabled_ = false;
    QPointer<ScreenSaverInhibitor> screenSaverInhibitor_;
    int badgeNumber_ = 0;
    bool networkActivityVisible_ = false;
    bool shakeToEdit_ = true;
    StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
    bool statusBarHidden_ = false;
    Orientation orientation_ = Orientation::Portrait;
    // Back to front; the order counter tells windows of one level apart.
    struct WindowEntry {
        QPointer<Window> window;
        quint64 order = 0;
    };
    std::vector<WindowEntry> windows_;
    quint64 nextOrder_ = 1;
    QPointer<Window> keyWindow_;
    bool followingPlatform_ = false;
    // What the desktop said last (a Qt::ApplicationState) and whether the watched window is
    // on screen; together they give the app's state.
    int platformState_ = -1;
    bool windowOnScreen_ = true;
    QPointer<WindowPresenceWatcher> windowWatcher_;
};

} // namespace platform
