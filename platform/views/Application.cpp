/*
 * Keeps the state of the one application object and passes on what the desktop, the windows and
 * other apps send it, mostly to a delegate, with notifications and signals beside it. The life
 * cycle is a small state machine of inactive, active and background. launch starts it, and after
 * followPlatformState the desktop's state and the main window's presence both feed it through
 * applyPlatformState. Windows are kept sorted from back to front, which also places the status
 * bar. Links, files, quick actions and push messages each have their own entry that ends in a
 * delegate call. Once terminate has run, the state no longer changes.
 */
#include "platform/views/Application.h"

#include "platform/core/Clock.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"
#include "platform/core/RunLoop.h"
#include "platform/views/Screen.h"
#include "platform/views/ScreenSaverInhibitor.h"
#include "platform/views/StatusBar.h"
#include "platform/views/Window.h"
#include "platform/views/WindowPresenceWatcher.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtGui/QDesktopServices>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QGraphicsView>

#include <algorithm>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcApplication, "zozuru.application")

// What a desktop opens for the app: the web and mail. Telephone, SMS and store links have
// nothing to go to here.
const QStringList& desktopSchemes() {
    // Written in lower case, because canOpenURL lowers the scheme and then compares it here with
    // case.
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"),
                                     QStringLiteral("mailto")};
    return schemes;
}

std::unique_ptr<Application>& applicationSlot() {
    static std::unique_ptr<Application> slot;
    return slot;
}

void releaseApplicationAtShutdown() {
    // Destroys the application object while the Qt application is shutting down, and not later
    // among the static objects, when Qt is gone. The test runs once, at the first call, so the Qt
    // application has to exist by then for the routine to be registered.
    static const bool registered = [] {
        if (QCoreApplication::instance() != nullptr) {
            qAddPostRoutine([] { applicationSlot().reset(); });
        }
        return true;
    }();
    Q_UNUSED(registered);
}

DeviceProfile::Orientation toProfileOrientation(Application::Orientation orientation) {
    switch (orientation) {
    case Application::Orientation::Portrait:
        return DeviceProfile::Orientation::Portrait;
    case Application::Orientation::PortraitUpsideDown:
        return DeviceProfile::Orientation::PortraitUpsideDown;
    case Application::Orientation::LandscapeLeft:
        return DeviceProfile::Orientation::LandscapeLeft;
    case Application::Orientation::LandscapeRight:
        return DeviceProfile::Orientation::LandscapeRight;
    }
    return DeviceProfile::Orientation::Portrait;
}

// "name.ext" taken: "name-1.ext", "name-2.ext", ... as the platform names copies in the inbox.
QString freeNameIn(const QString& folder, const QString& name) {
    const QFileInfo info(name);
    // Only the last suffix is split off, so "a.tar.gz" becomes "a.tar-1.gz", and "notes" without a
    // suffix becomes "notes-1".
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString candidate = name;
    for (int n = 1; QFileInfo::exists(folder + QLatin1Char('/') + candidate); ++n) {
        candidate = base + QLatin1Char('-') + QString::number(n) + suffix;
    }
    return candidate;
}

} // namespace

// ---- ApplicationDelegate defaults ----

bool ApplicationDelegate::applicationWillFinishLaunchingWithOptions(Application&,
                                                                    const QVariantMap&) {
    // launch delivers a link, quick action or push only when both launch steps return true, so the
    // default agrees.
    return true;
}

bool ApplicationDelegate::applicationDidFinishLaunchingWithOptions(Application&,
                                                                   const QVariantMap&) {
    return true;
}

void ApplicationDelegate::applicationDidBecomeActive(Application&) {}
void ApplicationDelegate::applicationWillResignActive(Application&) {}
void ApplicationDelegate::applicationDidEnterBackground(Application&) {}
void ApplicationDelegate::applicationWillEnterForeground(Application&) {}
void ApplicationDelegate::applicationWillTerminate(Application&) {}
void ApplicationDelegate::applicationDidReceiveMemoryWarning(Application&) {}

bool ApplicationDelegate::applicationOpenURL(Application&, const QUrl&, const QString&,
                                             const QVariant&) {
    // Means "not handled", which handleOpenURL returns to its caller.
    return false;
}

void ApplicationDelegate::applicationPerformActionForShortcutItem(
    Application&, const ShortcutItem&, std::function<void(bool)> completion) {
    // Even a delegate that does not handle shortcuts has to answer, so that whoever waits for the
    // completion gets a result.
    if (completion) {
        completion(false);
    }
}

void ApplicationDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(
    Application&, const QByteArray&) {}

void ApplicationDelegate::applicationDidFailToRegisterForRemoteNotificationsWithError(
    Application&, const QString&) {}

void ApplicationDelegate::applicationDidReceiveRemoteNotification(
    Application&, const QVariantMap&, std::function<void(FetchResult)> completion) {
    // Answers for the same reason as the shortcut default, reporting that nothing was fetched.
    if (completion) {
        completion(FetchResult::NoData);
    }
}

void ApplicationDelegate::remoteControlReceivedWithEvent(Event*) {}

// ---- The application ----

void Application::setScrollViewTracking(const QObject* scrollView, bool tracking) {
    // The tracking state lives in the main run loop, and isTracking reads it back from there.
    RunLoop::main().setTracking(scrollView, tracking);
}

bool Application::isTracking() const {
    return RunLoop::main().isTracking();
}

Application& Application::shared() {
    auto& slot = applicationSlot();
    // Without an earlier install a plain Application is made on first use. A later install takes
    // over its windows and delegate.
    if (!slot) {
        slot = std::make_unique<Application>();
        releaseApplicationAtShutdown();
    }
    return *slot;
}

void Application::install(std::unique_ptr<Application> application) {
    if (!application) {
        return;
    }
    auto& slot = applicationSlot();
    // Windows, the key window and the order counter move over, and the delegate does if the new
    // object has none. Other state, such as the life cycle and registered schemes, is the new
    // object's own.
    if (slot) {
        application->windows_ = std::move(slot->windows_);
        application->keyWindow_ = slot->keyWindow_;
        // The counter has to go on from the old one, or new windows would get lower orders than
        // those taken over and sort behind them.
        application->nextOrder_ = slot->nextOrder_;
        if (!application->delegate_) {
            application->delegate_ = slot->delegate_;
        }
    }
    // The previous object is destroyed here, so a reference obtained earlier from shared() must
    // not be used after this.
    slot = std::move(application);
    releaseApplicationAtShutdown();
}

// The domain is read once, at construction. It has to be set before the first shared() call to
// count, or setBundleIdentifier used later.
Application::Application()
    : bundleIdentifier_(QCoreApplication::organizationDomain().isEmpty()
                            ? QStringLiteral("zozuru")
                            : QCoreApplication::organizationDomain()) {}

Application::~Application() = default;

void Application::setDelegate(std::shared_ptr<ApplicationDelegate> delegate) {
    delegate_ = std::move(delegate);
}

void Application::post(const char* name, const QVariantMap& userInfo) {
    NotificationCenter::defaultCenter().post(
        QString::fromLatin1(name), NotificationObject(static_cast<QObject*>(this)), userInfo);
}

// ---- Launch and life cycle ----

bool Application::launch(const QVariantMap& options) {
    // The app launches once. The flag is set before the delegate is called, so a launch from
    // inside a launch step is refused too.
    if (launched_) {
        return false;
    }
    launched_ = true;
    state_ = State::Inactive;
    // Hold the delegate: a launch step may replace it.
    const std::shared_ptr<ApplicationDelegate> delegate = delegate_;
    bool proceed = true;
    if (delegate) {
        proceed = delegate->applicationWillFinishLaunchingWithOptions(*this, options);
    }
    bool finished = true;
    // The second step runs whatever the first one answered; the first answer only decides about
    // the deliveries below.
    if (delegate) {
        finished = delegate->applicationDidFinishLaunchingWithOptions(*this, options);
    }
    post(kDidFinishLaunchingNotification, options);
    // A launch for a URL or a quick action delivers it after launching, when the delegate
    // agreed to both steps.
    if (proceed && finished) {
        // A missing option gives an empty URL, which is not valid and is skipped.
        const QUrl url = options.value(QString::fromLatin1(kLaunchOptionsURLKey)).toUrl();
        if (url.isValid()) {
            handleOpenURL(
                url,
                options.value(QString::fromLatin1(kLaunchOptionsSourceApplicationKey)).toString(),
                options.value(QString::fromLatin1(kLaunchOptionsAnnotationKey)));
        }
        const QVariant shortcut = options.value(QString::fromLatin1(kLaunchOptionsShortcutItemKey));
        if (shortcut.isValid()) {
            // Only the type travels in the options; performShortcutItem finds the title and the
            // rest in the registered items.
            performShortcutItem(shortcut.toString());
        }
        // A launch by a tapped push hands its payload over too, while still inactive.
        const QVariant push =
            options.value(QString::fromLatin1(kLaunchOptionsRemoteNotificationKey));
        if (push.typeId() == QMetaType::QVariantMap) {
            receiveRemoteNotification(push.toMap());
        }
    }
    // The app becomes active even when a step returned false, and the caller gets the second
    // step's answer alone.
    becomeActive();
    return finished;
}

void Application::becomeActive() {
    if (terminated_ || state_ == State::Active) {
        return;
    }
    // enterForeground sets the state to inactive and calls back here, so the second pass takes the
    // normal way below.
    if (state_ == State::Background) {
        enterForeground();
        return;
    }
    // Set before the delegate is told, so it already finds the app active. resignActive does it
    // the other way round.
    state_ = State::Active;
    if (delegate_) {
        delegate_->applicationDidBecomeActive(*this);
    }
    post(kDidBecomeActiveNotification);
    Q_EMIT stateChanged(state_);
}

void Application::resignActive() {
    // Does nothing unless the app is active, so enterBackground can call it from any state.
    if (terminated_ || state_ != State::Active) {
        return;
    }
    // The app is still active while it is told it will not be.
    if (delegate_) {
        delegate_->applicationWillResignActive(*this);
    }
    post(kWillResignActiveNotification);
    state_ = State::Inactive;
    Q_EMIT stateChanged(state_);
}

void Application::enterBackground() {
    if (terminated_ || state_ == State::Background) {
        return;
    }
    // An active app becomes inactive first, so the delegate hears of losing activity before it
    // hears of the background.
    resignActive();
    state_ = State::Background;
    if (delegate_) {
        delegate_->applicationDidEnterBackground(*this);
    }
    post(kDidEnterBackgroundNotification);
    Q_EMIT stateChanged(state_);
}

void Application::enterForeground() {
    if (terminated_ || state_ != State::Background) {
        return;
    }
    // Still in the background while it is told it will enter the foreground.
    if (delegate_) {
        delegate_->applicationWillEnterForeground(*this);
    }
    post(kWillEnterForegroundNotification);
    state_ = State::Inactive;
    Q_EMIT stateChanged(state_);
    // Coming back continues straight to active; applyPlatformState takes that back if the
    // desktop's focus is elsewhere.
    becomeActive();
}

void Application::terminate() {
    if (terminated_) {
        return;
    }
    // A quit passes through the background once, so what the app saves on leaving the screen
    // is saved on every quit too (a no-op when it is already there).
    enterBackground();
    // Set only after enterBackground, which would return at once if the flag were already up. From
    // here on the state changes are refused.
    terminated_ = true;
    if (delegate_) {
        delegate_->applicationWillTerminate(*this);
    }
    post(kWillTerminateNotification);
    // The app's time is up for work it asked to finish.
    expireBackgroundTasks();
}

void Application::receiveMemoryWarning() {
    if (delegate_) {
        delegate_->applicationDidReceiveMemoryWarning(*this);
    }
    post(kDidReceiveMemoryWarningNotification);
}

void Application::followPlatformState() {
    if (followingPlatform_) {
        return;
    }
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // Without a GUI application there is nothing to follow. The flag stays down, so a later call
    // can still connect.
    if (gui == nullptr) {
        return;
    }
    followingPlatform_ = true;
    connect(
        gui, &QGuiApplication::applicationStateChanged, this,
        [this](Qt::ApplicationState state) { onPlatformStateChanged(static_cast<int>(state)); });
    // terminate runs once however often it is called, so this may follow an explicit call.
    connect(gui, &QCoreApplication::aboutToQuit, this, [this] { terminate(); });
    // The desktop's state tells only focus apart on X11 and Wayland: a minimised window is
    // merely inactive there, so the window itself says when the app is in the background.
    followWindow(Screen::mainScreen().view());
}

void Application::followWindow(QWidget* window) {
    // One window is watched at a time; the old watcher goes, and its callback with it.
    delete windowWatcher_;
    if (window == nullptr) {
        // With no window to watch, the desktop's state decides alone.
        windowOnScreen_ = true;
        return;
    }
    windowWatcher_ = new WindowPresenceWatcher(
        window->window(),
        [this](bool onScreen) {
            windowOnScreen_ = onScreen;
            applyPlatformState();
        },
        this);
    // Only notes the present state. The life cycle reacts at the next report from the watcher or
    // the desktop.
    windowOnScreen_ = windowWatcher_->isOnScreen();
}

void Application::onPlatformStateChanged(int qtState) {
    // Kept so that a change of the window's presence can be judged together with the desktop's
    // last state.
    platformState_ = qtState;
    applyPlatformState();
}

// Puts the two sources together. A window off screen means background even if the desktop says
// active; a visible one is active or inactive as the desktop says. Running it again with nothing
// changed has no effect, as each transition checks the state first.
void Application::applyPlatformState() {
    const auto desktop = static_cast<Qt::ApplicationState>(platformState_);
    if (!windowOnScreen_ || desktop == Qt::ApplicationHidden ||
        desktop == Qt::ApplicationSuspended) {
        enterBackground();
        return;
    }
    // Back on screen: through the foreground to active, then inactive again while the
    // desktop keeps the focus elsewhere.
    if (state_ == State::Background) {
        enterForeground();
    }
    if (platformState_ == Qt::ApplicationInactive) {
        resignActive();
    } else {
        becomeActive();
    }
}

// ---- Events ----

void Application::sendEvent(Event* event) {
    if (event == nullptr) {
        return;
    }
    switch (event->type()) {
    case Event::Type::Touches: {
        // The windows are collected before any is called, so a window with several touches gets
        // the event once. The guarded pointers allow for a window being deleted while an earlier
        // one handles the event.
        std::vector<QPointer<Window>> windows;
        for (const Touch* touch : event->allTouches()) {
            // A finger that did not move is no reason to send its window the event.
            if (touch->phase() == Touch::Phase::Stationary) {
                continue;
            }
            auto* window = qobject_cast<Window*>(touch->window());
            if (window != nullptr &&
                std::find(windows.begin(), windows.end(), window) == windows.end()) {
                windows.emplace_back(window);
            }
        }
        for (const auto& window : windows) {
            if (window) {
                window->sendEvent(event);
            }
        }
        break;
    }
    case Event::Type::RemoteControl:
        // Events that arrive before beginReceivingRemoteControlEvents or after the matching end
        // are dropped.
        if (receivingRemoteControl_ && delegate_) {
            delegate_->remoteControlReceivedWithEvent(event);
        }
        break;
    case Event::Type::Motion:
    case Event::Type::Presses:
        break;
    }
}

void Application::sendRemoteControlEvent(Event::Subtype subtype) {
    // The event lives only for this call, so a delegate must not keep the pointer.
    Event event(Event::Type::RemoteControl, subtype);
    sendEvent(&event);
}

void Application::beginReceivingRemoteControlEvents() {
    // A flag, not a count: several begins are undone by one end, and the signal goes out only when
    // the flag changes.
    if (!receivingRemoteControl_) {
        receivingRemoteControl_ = true;
        Q_EMIT remoteControlReceivingChanged(true);
    }
}

void Application::endReceivingRemoteControlEvents() {
    if (receivingRemoteControl_) {
        receivingRemoteControl_ = false;
        Q_EMIT remoteControlReceivingChanged(false);
    }
}

Application::BackgroundTaskIdentifier
Application::beginBackgroundTaskWithExpirationHandler(std::function<void()> handler) {
    // Identifiers count up and are not used again, so an old one cannot end a newer task.
    const BackgroundTaskIdentifier identifier = nextBackgroundTask_++;
    backgroundTasks_.emplace(identifier, std::move(handler));
    return identifier;
}

void Application::endBackgroundTask(BackgroundTaskIdentifier identifier) {
    // An unknown or already ended identifier changes nothing.
    backgroundTasks_.erase(identifier);
}

void Application::expireBackgroundTasks() {
    // A handler usually ends its own task (and may begin another): run each of the tasks
    // running now once, reading the list afresh each time.
    std::vector<BackgroundTaskIdentifier> running;
    for (const auto& [identifier, handler] : backgroundTasks_) {
        running.push_back(identifier);
    }
    for (const BackgroundTaskIdentifier identifier : running) {
        // A task that an earlier handler has ended is no longer found and is skipped. Tasks begun
        // by a handler are not in the list and do not run.
        const auto found = backgroundTasks_.find(identifier);
        if (found != backgroundTasks_.end() && found->second) {
            // Copied because the handler usually ends its own task, which would destroy the stored
            // function while it runs.
            const std::function<void()> handler = found->second;
            handler();
        }
    }
}

void Application::beginIgnoringInteractionEvents() {
    // Counted, so calls may nest: after two begins and one end, interaction is still ignored.
    ++ignoringInteraction_;
}

void Application::endIgnoringInteractionEvents() {
    // An end without a begin must not take the count below zero, or the next begin would have no
    // effect.
    if (ignoringInteraction_ == 0) {
        qCWarning(lcApplication) << "endIgnoringInteractionEvents without a matching begin";
        return;
    }
    --ignoringInteraction_;
}

// ---- Windows ----

std::vector<Window*> Application::windows() const {
    std::vector<Window*> result;
    // Windows already deleted are left out; the rest come from back to front, as restackWindows
    // sorted them.
    for (const WindowEntry& entry : windows_) {
        if (entry.window) {
            result.push_back(entry.window.data());
        }
    }
    return result;
}

Window* Application::keyWindow() const {
    return keyWindow_.data();
}

void Application::addWindow(Window* window) {
    // The newest order number puts the window in front of others of its level, but not above a
    // higher level.
    windows_.push_back(WindowEntry{window, nextOrder_++});
    restackWindows();
}

void Application::removeWindow(Window* window) {
    // Entries of windows that are already gone are swept out along with the given one.
    std::erase_if(windows_, [window](const WindowEntry& entry) {
        return entry.window.isNull() || entry.window.data() == window;
    });
    if (keyWindow_.data() == window) {
        keyWindow_ = nullptr;
    }
}

void Application::orderFront(Window* window) {
    for (WindowEntry& entry : windows_) {
        if (entry.window.data() == window) {
            // The window becomes the newest of its level; its level still counts first.
            entry.order = nextOrder_++;
        }
    }
    restackWindows();
}

void Application::restackWindows() {
    // Has to come before the sort, which reads the level through each pointer.
    std::erase_if(windows_, [](const WindowEntry& entry) { return entry.window.isNull(); });
    std::stable_sort(windows_.begin(), windows_.end(),
                     [](const WindowEntry& a, const WindowEntry& b) {
                         const double la = a.window->windowLevel();
                         const double lb = b.window->windowLevel();
                         // Level decides first, order second: a level 0 window with order 9 stays
                         // behind a level 1 window with order 2.
                         return la != lb ? la < lb : a.order < b.order;
                     });
    // Ends up one past the last window below the status bar's level. With two such windows and one
    // at or above that level, the windows get 0, 1 and 2, belowBar is 2 and the bar sits at 1.5.
    // With no windows it is at -0.5.
    size_t belowBar = 0;
    for (size_t i = 0; i < windows_.size(); ++i) {
        windows_[i].window->QGraphicsItem::setZValue(static_cast<qreal>(i));
        if (windows_[i].window->windowLevel() < Window::kLevelStatusBar) {
            belowBar = i + 1;
        }
    }
    // The status bar sits above the app's windows and below alerts.
    if (StatusBar* bar = Screen::mainScreen().statusBar()) {
        bar->QGraphicsItem::setZValue(static_cast<qreal>(belowBar) - 0.5);
    }
}

void Application::setKeyWindow(Window* window) {
    if (keyWindow_.data() == window) {
        return;
    }
    const QPointer<Window> previous = keyWindow_;
    // Changed before either window is told, so both find the new key window in place. Setting the
    // same window again calls neither.
    keyWindow_ = window;
    if (previous) {
        previous->resignKeyWindow();
    }
    if (window != nullptr) {
        window->becomeKeyWindow();
    }
}

// ---- Opening URLs ----

bool Application::canOpenURL(const QUrl& url) const {
    if (!url.isValid()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme.isEmpty()) {
        return false;
    }
    if (ownSchemes_.contains(scheme, Qt::CaseInsensitive) ||
        installedSchemes_.contains(scheme, Qt::CaseInsensitive) ||
        desktopSchemes().contains(scheme)) {
        return true;
    }
    // A file link counts as openable only while the file exists.
    if (scheme == QStringLiteral("file")) {
        return QFileInfo::exists(url.toLocalFile());
    }
    return false;
}

bool Application::openURL(const QUrl& url) {
    if (!canOpenURL(url)) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (ownSchemes_.contains(scheme, Qt::CaseInsensitive)) {
        // Like the platform: the app's own link comes back on a later turn.
        const QPointer<Application> self(this);
        Clock::current().schedule(
            0,
            [self, url] {
                if (self) {
                    self->handleOpenURL(url, self->bundleIdentifier_);
                }
            },
            this);
        // True means the link was accepted for delivery; what the delegate makes of it later is
        // not reported here.
        return true;
    }
    // A set opener takes the place of the desktop for everything but the app's own schemes. Its
    // answer is returned as it is.
    if (externalOpener_) {
        return externalOpener_(url);
    }
    return QDesktopServices::openUrl(url);
}

void Application::setExternalURLOpener(std::function<bool(const QUrl&)> opener) {
    externalOpener_ = std::move(opener);
}

void Application::setInstalledAppSchemes(const QStringList& schemes) {
    // Replaces the whole list, whereas registerURLScheme adds one scheme at a time.
    installedSchemes_ = schemes;
}

void Application::registerURLScheme(const QString& scheme) {
    // Schemes differing only in case count as one, so "App" after "app" is not added.
    if (!scheme.isEmpty() && !ownSchemes_.contains(scheme, Qt::CaseInsensitive)) {
        ownSchemes_.append(scheme);
    }
}

void Application::setBundleIdentifier(const QString& identifier) {
    bundleIdentifier_ = identifier;
}

// ---- What other apps hand over ----

bool Application::handleOpenURL(const QUrl& url, const QString& sourceApplication,
                                const QVariant& annotation) {
    if (!delegate_ || !url.isValid()) {
        return false;
    }
    // Keeps the delegate alive through the call, even if it installs another one while handling
    // the link.
    const std::shared_ptr<ApplicationDelegate> delegate = delegate_;
    return delegate->applicationOpenURL(*this, url, sourceApplication, annotation);
}

// Copies the file into the inbox folder and hands the delegate a link to the copy, so the original
// is not touched. Any step that fails gives false. The copy stays in the inbox even when the
// delegate declines it.
bool Application::handleOpenFile(const QString& path, const QString& sourceApplication) {
    const QFileInfo source(path);
    if (!source.isFile() || !source.isReadable()) {
        return false;
    }
    const QString inbox =
        Paths::documents() + QLatin1Char('/') + QString::fromLatin1(kInboxFolderName);
    if (!Paths::ensureDirectory(inbox)) {
        return false;
    }
    const std::optional<QString> target =
        Paths::safeJoin(inbox, freeNameIn(inbox, source.fileName()));
    // QFile::copy does not overwrite, so if the free name has been taken in the meantime this
    // fails and the other file is left as it is.
    if (!target || !QFile::copy(source.absoluteFilePath(), *target)) {
        return false;
    }
    return handleOpenURL(QUrl::fromLocalFile(*target), sourceApplication);
}

bool Application::performShortcutItem(const QString& type) {
    if (!delegate_ || type.isEmpty()) {
        return false;
    }
    // A type that is not among the registered items is still delivered, with only its type filled
    // in.
    ShortcutItem item{type, {}, {}, {}};
    const auto it = std::find_if(shortcutItems_.begin(), shortcutItems_.end(),
                                 [&type](const ShortcutItem& s) { return s.type == type; });
    if (it != shortcutItems_.end()) {
        item = *it;
    }
    // Shared with the callback, because the delegate may keep it and call it after this method has
    // returned. The result is then false, as only an answer given during the call counts.
    const auto handled = std::make_shared<bool>(false);
    const std::shared_ptr<ApplicationDelegate> delegate = delegate_;
    delegate->applicationPerformActionForShortcutItem(*this, item,
                                                      [handled](bool ok) { *handled = ok; });
    return *handled;
}

// ---- Push registration ----

void Application::registerForRemoteNotifications() {
    // A registrar takes over the whole request and gets the application, so that it can report
    // success or failure to it.
    if (remoteRegistrar_) {
        remoteRegistrar_(*this);
        return;
    }
    const QPointer<Application> self(this);
    // Without a registrar the failure comes on a later clock turn, not inside the caller's own
    // call.
    Clock::current().schedule(
        0,
        [self] {
            if (self) {
                self->didFailToRegisterForRemoteNotifications(
                    QStringLiteral("remote notifications are not available"));
            }
        },
        this);
}

void Application::unregisterForRemoteNotifications() {
    // Only clears the local flag; neither the registrar nor the delegate is told.
    registeredForRemote_ = false;
}

void Application::setRemoteNotificationRegistrar(std::function<void(Application&)> registrar) {
    remoteRegistrar_ = std::move(registrar);
}

void Application::didRegisterForRemoteNotifications(const QByteArray& deviceToken) {
    // Set before the delegate is called, so it already finds the app registered.
    registeredForRemote_ = true;
    if (delegate_) {
        delegate_->applicationDidRegisterForRemoteNotificationsWithDeviceToken(*this, deviceToken);
    }
}

void Application::didFailToRegisterForRemoteNotifications(const QString& error) {
    registeredForRemote_ = false;
    if (delegate_) {
        delegate_->applicationDidFailToRegisterForRemoteNotificationsWithError(*this, error);
    }
}

void Application::receiveRemoteNotification(
    const QVariantMap& userInfo, std::function<void(ApplicationDelegate::FetchResult)> completion) {
    // An empty completion is replaced by one that does nothing, so the delegate can call it
    // without a check.
    if (!completion) {
        completion = [](ApplicationDelegate::FetchResult) {};
    }
    if (!delegate_) {
        // With nobody to handle the message, the sender still gets its answer, and at once.
        completion(ApplicationDelegate::FetchResult::NoData);
        return;
    }
    const std::shared_ptr<ApplicationDelegate> delegate = delegate_;
    delegate->applicationDidReceiveRemoteNotification(*this, userInfo, std::move(completion));
}

// ---- Device chrome ----

void Application::setIdleTimerDisabled(bool disabled) {
    idleTimerDisabled_ = disabled;
    // The inhibitor is made when the timer is first disabled. Enabling it before that has nothing
    // to undo.
    if (!screenSaverInhibitor_) {
        if (!disabled) {
            return;
        }
        screenSaverInhibitor_ = new ScreenSaverInhibitor(this);
    }
    screenSaverInhibitor_->setInhibited(disabled);
}

ScreenSaverInhibitor* Application::screenSaverInhibitor() const {
    return screenSaverInhibitor_.data();
}

void Application::setApplicationIconBadgeNumber(int number) {
    if (badgeNumber_ != number) {
        badgeNumber_ = number;
        Q_EMIT badgeNumberChanged(number);
    }
}

void Application::setStatusBarStyle(StatusBarStyle style, bool animated) {
    Q_UNUSED(animated);
    // Redraw and signal happen only on a real change; `animated` has no effect here.
    if (statusBarStyle_ != style) {
        statusBarStyle_ = style;
        if (StatusBar* bar = Screen::mainScreen().statusBar()) {
            bar->setNeedsDisplay();
        }
        Q_EMIT statusBarChanged();
    }
}

void Application::setStatusBarHidden(bool hidden, StatusBarAnimation animation) {
    if (statusBarHidden_ != hidden) {
        statusBarHidden_ = hidden;
        if (StatusBar* bar = Screen::mainScreen().statusBar()) {
            // The bar is told before the notification goes out, so observers are called after it
            // has been asked to follow.
            bar->followApplication(animation);
        }
        post(kDidChangeStatusBarFrameNotification);
        Q_EMIT statusBarChanged();
    }
}

QRectF Application::statusBarFrame() const {
    // A hidden bar has an empty frame, so layouts that subtract its height get 0.
    return statusBarHidden_ ? QRectF() : DeviceProfile::current().statusBarFrame();
}

void Application::setStatusBarOrientation(Orientation orientation, bool animated) {
    Q_UNUSED(animated);
    if (orientation_ == orientation) {
        return;
    }
    orientation_ = orientation;
    // The current profile is copied, turned and put back before the screen and the observers are
    // told, so whoever reacts reads the new orientation.
    DeviceProfile profile = DeviceProfile::current();
    profile.setOrientation(toProfileOrientation(orientation));
    DeviceProfile::setCurrent(profile);
    Screen::mainScreen().profileDidChange();
    post(kDidChangeStatusBarOrientationNotification);
    post(kDeviceOrientationDidChangeNotification);
    Q_EMIT statusBarChanged();
}

} // namespace platform
