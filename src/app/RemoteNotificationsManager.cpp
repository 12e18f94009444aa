/*
 * Keeps the history of received push messages, shows a banner for them and leads the user to the
 * screen that a message names. A message goes into the history first; it is then routed at once
 * when the application is not active, or when the user confirms the banner. Routing runs in timed
 * stages under a transparent cover: dealWithRemoteMessageWithInfo selects the tab,
 * guideUsersToModuleWithInfo closes modal screens, openTarget opens the screen, and dealWithInfo
 * does the last step for the store's pages. The delays let one stage settle before the next, so
 * their order matters. keeper_ stands for the manager's lifetime in the delayed steps and the
 * banner's handler.
 */
#include "src/app/RemoteNotificationsManager.h"

#include "src/app/AppDelegateRoots.h"
#include "src/app/AppManager.h"
#include "src/app/QEBWebViewController.h"
#include "src/app/QVNewsView.h"
#include "src/app/QVSplitViewController.h"
#include "src/app/RXRightSlide.h"
#include "src/app/ScreenFactory.h"
#include "src/app/ShellManagers.h"
#include "src/app/StorePagePushTarget.h"
#include "src/app/StorePushTarget.h"
#include "src/controller/bookshelf/read/ReadBookVCContainer.h"
#include "src/controller/bookshelf/read/ReaderManager.h"
#include "src/data/QVTeamInfoModel.h"
#include "src/data/RXDBManager.h"
#include "src/data/UserPinProvider.h"
#include "src/net/ServerAddresses.h"
#include "src/util/ObjectForKeyReturnNil.h"

#include "platform/components/RichTextLabel.h"
#include "platform/components/VerticalTabBarController.h"
#include "platform/core/Clock.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/sdk/push/PushClient.h"
#include "platform/views/AlertController.h"
#include "platform/views/Application.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Screen.h"
#include "platform/views/TabBarController.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"

#include <QtCore/QSet>

#include <optional>
#include <utility>

namespace {

// The splash's class: a first screen that the routing guard replaces like a missing one.
constexpr char kSplashScreenClass[] = "SplashScreenVC";
// The book-detail screen, whose review screen closeExtraView closes.
constexpr char kBookDetailClass[] = "BookSlideVC2";
constexpr char kDismissReviewCall[] = "dismissReviewVC";

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A unique_ptr rather than a plain static object, so that resetSharedInstance can destroy the
// manager and the next sharedInstance call makes a new one.
std::unique_ptr<RemoteNotificationsManager>& instance() {
    static std::unique_ptr<RemoteNotificationsManager> manager;
    return manager;
}

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

QVariant value(const QVariantMap& payload, const char* key) {
    return ObjectForKeyReturnNil::objectForKeyNotNull(payload, text(key));
}

// A number that may arrive as a number or as text; nothing when absent or not a number.
std::optional<qint64> integer(const QVariantMap& payload, const char* key) {
    const QVariant found = value(payload, key);
    if (!found.isValid()) {
        return std::nullopt;
    }
    bool ok = false;
    // The text form is tried first, so 5, "5" and " 5 " all give 5. A fraction such as 2.7 fails
    // there and is cut to 2 by way of the double; "abc" fails both and gives nothing.
    const qint64 number = found.toString().trimmed().toLongLong(&ok);
    if (ok) {
        return number;
    }
    const double real = found.toDouble(&ok);
    return ok ? std::optional<qint64>(qint64(real)) : std::nullopt;
}

// The notice text under "aps" → "alert"; nothing when absent.
std::optional<QString> alertOf(const QVariantMap& payload) {
    const QVariant aps = value(payload, RemoteNotificationsManager::kApsKey);
    if (aps.typeId() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    const QVariant alert = value(aps.toMap(), RemoteNotificationsManager::kAlertKey);
    if (!alert.isValid()) {
        return std::nullopt;
    }
    // An alert without a text form, such as a map, becomes an empty string: the notice still
    // counts as present for routing, but no marker is found in it.
    return alert.toString();
}

// The section and item pair a store page opens, when the payload has both keys.
std::optional<QVariantMap> sectionAndItem(const QVariantMap& payload) {
    const QString section = text(RemoteNotificationsManager::kSectionKey);
    const QString item = text(RemoteNotificationsManager::kItemKey);
    // Presence of the keys is enough; their values are passed on untested, even when null.
    if (!payload.contains(section) || !payload.contains(item)) {
        return std::nullopt;
    }
    return QVariantMap{{section, payload.value(section)}, {item, payload.value(item)}};
}

platform::Window* appWindow() {
    AppDelegateRoots* roots = AppDelegateRoots::current();
    return roots ? roots->window() : nullptr;
}

void showStatusBar() {
    platform::Application::shared().setStatusBarHidden(false);
}

} // namespace

RemoteNotificationsManager& RemoteNotificationsManager::sharedInstance() {
    auto& manager = instance();
    if (!manager) {
        // The pointer is still null while the constructor runs, so nothing in the constructor may
        // call sharedInstance(), which would start a second construction.
        manager.reset(new RemoteNotificationsManager());
    }
    return *manager;
}

void RemoteNotificationsManager::resetSharedInstance() {
    instance().reset();
}

RemoteNotificationsManager::RemoteNotificationsManager()
    : keeper_(std::make_unique<QObject>()) {
    remoteArray_ = RXDBManager::sharedInstance().getRemoteNotificationCaches();
    // The handler looks the manager up when the notification comes instead of capturing it; it
    // sends the tags again because editionTag depends on the edition in use.
    editionObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        text(QVMsgteamVesionChange), nullptr,
        [](const platform::Notification&) { sharedInstance().setTagAndAliasAfterLogin(); });
}

RemoteNotificationsManager::~RemoteNotificationsManager() {
    // Goes first, because its handler calls sharedInstance(): reset() has already cleared the
    // pointer by now, so a notification during the destruction would make a new manager.
    editionObserver_.reset();
    // The cover and the banner go with the manager, wherever they are.
    delete coverView_.data();
    // A deleted QObject leaves its parent's list of children, so keeper_ does not delete the cover
    // or the banner a second time.
    delete newsView_.data();
}

// ---- Towards the push service ----

void RemoteNotificationsManager::registerPushRemoteNotificationWithOptions(
    const QVariantMap& launchOptions) {
    const QVariant stored = platform::UserDefaults::standard().objectForKey(text(kPushSwitchKey));
    platform::PushClient& client = platform::PushClient::shared();
    // No stored choice counts as on, so the first launch registers. A stored value other than on
    // or off neither registers nor unregisters.
    if (!stored.isValid() || stored.toString() == QLatin1String(kSwitchOn)) {
        client.registerForRemoteNotificationTypes(kNotificationTypes);
        client.setupWithOption(launchOptions, text(kAppKey), text(kChannel), kProduction);
        return;
    }
    if (stored.toString() == QLatin1String(kSwitchOff)) {
        platform::Application::shared().unregisterForRemoteNotifications();
    }
}

void RemoteNotificationsManager::registerDeviceToken(const QByteArray& deviceToken) {
    platform::PushClient::shared().registerDeviceToken(deviceToken);
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // Only a missing choice is filled in; a token that arrives after the user has switched push
    // off must not switch it on again.
    if (!defaults.objectForKey(text(kPushSwitchKey)).isValid()) {
        defaults.setString(text(kSwitchOn), text(kPushSwitchKey));
        defaults.synchronize();
    }
}

void RemoteNotificationsManager::resetPushBadgeToZero(platform::Application& application) {
    platform::PushClient& client = platform::PushClient::shared();
    client.setBadge(0);
    client.resetBadge();
    application.setApplicationIconBadgeNumber(0);
}

void RemoteNotificationsManager::handleRemoteNotification(const QVariantMap& payload) {
    platform::PushClient::shared().handleRemoteNotification(payload);
}

QString RemoteNotificationsManager::editionTag() {
    const AppManager& appManager = AppManager::sharedManager();
    const std::shared_ptr<QVTeamInfoModel> team = appManager.teamInfo();
    // A member of a company team who is using the personal edition at the moment gets the person
    // tag, since the edition in use counts as well as the team's kind.
    const bool company = team && team->isCompanyVersion() && appManager.currentIsTeamVesion();
    return text(company ? kCompanyTag : kPersonTag);
}

void RemoteNotificationsManager::setTagAndAliasAfterLogin() {
    const QString pin = UserPinProvider::current();
    // The pin serves both as the alias and as a tag beside the edition, so the service can address
    // one user or a whole edition.
    platform::PushClient::shared().setTagsAlias({editionTag(), pin}, pin,
                                                &RemoteNotificationsManager::tagsAliasCallback);
    reloadHistory();
}

void RemoteNotificationsManager::tagsAliasCallback(int, const QSet<QString>&, const QString&) {}

void RemoteNotificationsManager::reloadHistory() {
    // Replacing the list in memory drops no change, because the methods that alter it hand it to
    // the database before they return. The count that follows also tells the observers.
    remoteArray_ = RXDBManager::sharedInstance().getRemoteNotificationCaches();
    notReadRemoteNotificationCount();
}

void RemoteNotificationsManager::installationRootViewWhenRootViewNull() {
    AppDelegateRoots* roots = AppDelegateRoots::current();
    platform::Window* window = roots ? roots->window() : nullptr;
    if (!window) {
        return;
    }
    const platform::ViewController* root = window->rootViewController();
    // inherits() compares class names and accepts derived classes too. Any root other than none,
    // an alert or the splash is left alone, so a call while the tabs are already up does not
    // rebuild the interface.
    const bool replaceable = !root || dynamic_cast<const platform::AlertController*>(root) ||
                             root->inherits(kSplashScreenClass);
    if (!replaceable) {
        return;
    }
    showStatusBar();
    roots->splashScreenVC(nullptr, true);
    window->setRootViewController(roots->rootTabBarController());
    roots->onDidSplashViewFadeOut();
}

// ---- Receiving ----

void RemoteNotificationsManager::receivedRemoteMessageWithInfo(const QVariantMap& payload) {
    QVariantMap entry = payload;
    entry.insert(text(kDateKey), platform::Clock::current().now());
    // A message that arrives while isAppJustActive_ is set is stored as read and never adds to the
    // unread count.
    entry.insert(text(kIsReadKey), isAppJustActive_);
    remoteArray_.prepend(entry);
    // New entries go to the front, so trimming from the end drops the oldest ones.
    while (remoteArray_.size() > kHistoryLimit) {
        remoteArray_.removeLast();
    }
    saveRemoteCachesNotificationWith(remoteArray_);
    notReadRemoteNotificationCount();

    if (platform::Application::shared().applicationState() !=
        platform::Application::State::Active) {
        // Outside the active state there is no banner to confirm, so the routing starts directly.
        dealWithRemoteMessageWithInfo(payload);
        return;
    }
    // The banner gets the entry with its date and read mark, not the bare payload, because
    // confirming writes this very copy back into the history.
    showBanner(entry, alertOf(payload).value_or(QString()));
}

void RemoteNotificationsManager::showBanner(const QVariantMap& entry, const QString& alert) {
    // keeper_ dies with the manager. Without this check, confirming a banner after
    // resetSharedInstance would make a new manager through sharedInstance() and route an old
    // message.
    const QPointer<QObject> alive(keeper_.get());
    QVNewsView::Block confirm = [alive, entry] {
        if (!alive) {
            return;
        }
        RemoteNotificationsManager& manager = sharedInstance();
        // Marked as read before the count, so that the count posted to the observers already
        // leaves this message out.
        manager.changeRemoteNotificationStateWith(entry);
        manager.notReadRemoteNotificationCount();
        manager.dealWithRemoteMessageWithInfo(entry);
    };
    // One banner serves all messages: a new one replaces the text and the handler of the last,
    // whose message can then be reached only through the history.
    if (newsView_) {
        newsView_->setIsShowAlready(false);
        newsView_->titlelabel()->setText(text(kBannerTitle));
        newsView_->contentlabel()->setText(alert);
        newsView_->setSureBlock(std::move(confirm));
    } else {
        // The frame starts one banner height above the window, so its lower edge lies at y = 0 and
        // the banner is out of sight until it slides in.
        const QRectF frame(0, -kBannerHeight, platform::Screen::mainScreen().bounds().width(),
                           kBannerHeight);
        auto* banner = new QVNewsView(frame, text(kBannerTitle), alert, std::move(confirm), [] {});
        // Without a parent item the new banner has no owner yet, so keeper_ takes it.
        if (!banner->parentItem()) {
            banner->setParent(keeper_.get());
        }
        newsView_ = banner;
        newsView_->setIsShowAlready(false);
    }
    // The banner comes over everything else in the window.
    if (platform::Window* window = appWindow()) {
        window->addSubview(newsView_);
    }
    // During reading the banner is put in the window but does not slide in over the book;
    // hasWaitingBanner lets others find out that it is there.
    if (!ReaderManager::sharedManager().isReading()) {
        newsView_->showWithTime(kBannerSlideSeconds);
    }
    // The step holds a QPointer, since the banner may be destroyed before the delay has passed.
    const QPointer<QVNewsView> banner(newsView_);
    after(kBannerOutDelayMs, [banner] {
        if (banner) {
            banner->disMissWithTime(kBannerSlideSeconds);
        }
    });
}

bool RemoteNotificationsManager::hasWaitingBanner() const {
    // Goes by the banner's own mark, which showBanner clears for each message, and not by its
    // place on the screen.
    return newsView_ && !newsView_->isShowAlready();
}

// ---- Routing ----

void RemoteNotificationsManager::dealWithRemoteMessageWithInfo(const QVariantMap& payload) {
    const std::optional<qint64> lx = integer(payload, kLxKey);
    // A message without a notice or without a numeric lx is dropped before the cover is laid, so
    // there is nothing to take away here.
    if (!alertOf(payload) || !lx) {
        return;
    }
    // The cover comes before the tab change, so that it spans the whole run; an lx outside 0 to 5
    // takes it off again at once.
    layCover();
    switch (*lx) {
    case 0:
    case 1:
    case 2:
        // For 0 to 2 the value is itself the tab's index. 3 means the personal tab, whose index
        // differs between tablet and phone, while 4 and 5 open over the front screen and so leave
        // the tab as it is.
        selectTab(int(*lx));
        break;
    case 3:
        selectTab(isPad() ? kPadPersonalTab : kPhonePersonalTab);
        break;
    case 4:
    case 5:
        break;
    default:
        removeCoverView();
        return;
    }
    after(kStageDelayMs, [payload] { sharedInstance().guideUsersToModuleWithInfo(payload); });
}

void RemoteNotificationsManager::guideUsersToModuleWithInfo(const QVariantMap& payload) {
    const qint64 lx = integer(payload, kLxKey).value_or(-1);
    // Counted from dealWithRemoteMessageWithInfo, the target opens after three stage delays: one
    // before this method, one before the modal screens close and one before openTarget. For lx 4
    // and 5 the modal screens stay, because the page is revealed from the screen in front.
    after(kStageDelayMs, [payload, lx] {
        RemoteNotificationsManager& manager = sharedInstance();
        if (lx != 4 && lx != 5) {
            manager.closeModalView();
        }
        manager.after(kStageDelayMs, [payload] { sharedInstance().openTarget(payload); });
    });
}

void RemoteNotificationsManager::openTarget(const QVariantMap& payload) {
    showStatusBar();
    const qint64 lx = integer(payload, kLxKey).value_or(-1);
    const QString alert = alertOf(payload).value_or(QString());
    switch (lx) {
    case 0: {
        // dealWithInfo opens nothing for areas above 3, so the run ends here; a missing area
        // counts as 0.
        if (integer(payload, kAreaKey).value_or(0) > 3) {
            removeCoverView();
            return;
        }
        platform::ViewController* storeRoot = tabAt(kStoreTab);
        // The store is the first controller of its stack, not the visible one, so pages pushed
        // over it do not hide it from the cast.
        if (auto* navigation = dynamic_cast<platform::NavigationController*>(storeRoot)) {
            const auto controllers = navigation->viewControllers();
            storeRoot = controllers.empty() ? nullptr : controllers.front();
        }
        if (auto* store = dynamic_cast<StorePushTarget*>(storeRoot)) {
            // The method returns after this call without scheduling the cover's removal; for the
            // store that removal lies in dealWithInfo.
            store->selectSegmentActionWithUserInfo(payload);
        } else {
            removeCoverView();
        }
        return;
    }
    case 3: {
        const QVariant source = value(payload, kSourceKey);
        // A message with no source, or with the own one, stops at the personal tab that was
        // selected earlier; the points screen needs a foreign source and the marker in the notice.
        if (source.isValid() && source.toString() != QLatin1String(kOwnSource) &&
            !alert.isEmpty() && alert.contains(QLatin1String(kPointsMarker))) {
            openPointsScreen();
        }
        break;
    }
    case 4:
        revealFromFront(
            ScreenFactory::shared().makeBookSlideVC2(integer(payload, kBookIdKey).value_or(0)));
        break;
    case 5:
        revealFromFront(
            std::make_unique<QEBWebViewController>(value(payload, kUrlKey).toString(), alert));
        break;
    default:
        break;
    }
    // Reached by every lx except 0, also when no screen was opened, so the cover does not stay
    // over the window.
    removeCoverLater(kCoverOutDelayMs);
}

void RemoteNotificationsManager::openPointsScreen() {
    // The unique_ptr is released only where a host takes the screen over; on the other paths the
    // screen is destroyed with it.
    std::unique_ptr<platform::ViewController> points = ScreenFactory::shared().makeAcountScoreVC();
    if (isPad()) {
        auto* tabs = dynamic_cast<platform::VerticalTabBarController*>(rootTabBarController());
        // Relies on the personal tab still being selected from the first stage, because the panel
        // is revealed on whichever tab is selected now.
        platform::ViewController* personal = tabs ? tabs->selectedViewController() : nullptr;
        if (personal) {
            RXRightSlide::revealSlideVC(*personal, points.release());
        }
        return;
    }
    if (auto* navigation =
            dynamic_cast<platform::NavigationController*>(tabAt(kPhonePersonalTab))) {
        navigation->pushViewController(points.release(), true);
    }
}

void RemoteNotificationsManager::dealWithInfo(const QVariantMap& payload) {
    const qint64 area = integer(payload, kAreaKey).value_or(0);
    StorePagePushTarget* page = nullptr;
    platform::ViewController* storeRoot = tabAt(kStoreTab);
    if (auto* navigation = dynamic_cast<platform::NavigationController*>(storeRoot)) {
        const auto controllers = navigation->viewControllers();
        storeRoot = controllers.empty() ? nullptr : controllers.front();
    }
    if (const auto* store = dynamic_cast<StorePushTarget*>(storeRoot)) {
        const auto pages = store->rootViewControllers();
        // area is both the index of the store's page and the case chosen below. An index out of
        // range leaves the page null, so nothing is pushed but the cover is still removed.
        if (area >= 0 && area < qint64(pages.size())) {
            page = dynamic_cast<StorePagePushTarget*>(pages[size_t(area)]);
        }
    }
    // QPointer can only follow a QObject, so the page is held as a ViewController and cast back in
    // the delayed step, where it may be gone.
    const QPointer<platform::ViewController> pageController(
        page ? dynamic_cast<platform::ViewController*>(page) : nullptr);
    const auto pair = sectionAndItem(payload);
    switch (area) {
    case 0:
        after(kStoreHomeDelayMs, [this, payload, pageController, pair] {
            const QVariant source = value(payload, kSourceKey);
            const QString alert = alertOf(payload).value_or(QString());
            // A missing source is treated like the own one and opens the section and item. For a
            // foreign source the notice's words decide, card markers before the book marker, so a
            // notice with both opens the card page.
            if (!source.isValid() || source.toString() == QLatin1String(kOwnSource)) {
                auto* target = dynamic_cast<StorePagePushTarget*>(pageController.data());
                if (pair && target) {
                    target->pushToHomePageWithType(*pair);
                }
            } else if (!alert.isEmpty() && (alert.contains(QLatin1String(kBuyCardMarker)) ||
                                            alert.contains(QLatin1String(kCardDetailMarker)))) {
                const QUrl page(ServerAddresses::webDomain() + QLatin1Char('/') +
                                text(kReadCardPage));
                revealFromStoreTab(ScreenFactory::shared().makeReadCardIntroduceVC(
                    page, text(kReadCardTitle), alert));
            } else if (!alert.isEmpty() && alert.contains(QLatin1String(kBookMarker))) {
                // In this case the source field carries the book's number: "1234" opens book 1234,
                // and text that is not a number gives 0.
                revealFromStoreTab(ScreenFactory::shared().makeBookSlideVC2(
                    integer(payload, kSourceKey).value_or(0)));
                showStatusBar();
            }
            removeCoverLater(kCoverOutDelayMs);
        });
        break;
    case 1:
    case 2:
        after(kStageDelayMs, [this, area, pageController, pair] {
            auto* target = dynamic_cast<StorePagePushTarget*>(pageController.data());
            if (pair && target) {
                if (area == 1) {
                    target->pushToPreferentialWithType(*pair);
                } else {
                    target->pushToRankWithType(*pair);
                }
            }
            removeCoverLater(kCoverOutDelayMs);
        });
        // Area 2 has two removals scheduled; the later one finds the cover without a superview and
        // does nothing.
        if (area == 2) {
            removeCoverLater(kStageDelayMs);
        }
        break;
    case 3:
        removeCoverLater(kStageDelayMs);
        break;
    default:
        removeCoverView();
        break;
    }
}

// ---- History ----

int RemoteNotificationsManager::notReadRemoteNotificationCount() {
    int unread = 0;
    for (const QVariant& entry : remoteArray_) {
        if (!entry.toMap().value(text(kIsReadKey)).toBool()) {
            ++unread;
        }
    }
    notReadRemoteCount_ = unread;
    platform::NotificationCenter::defaultCenter().post(text(kDidUpdateTimelineNotification));
    return unread;
}

void RemoteNotificationsManager::changeRemoteNotificationStateWith(const QVariantMap& entry) {
    const qint64 id = integer(entry, kMessageIdKey).value_or(0);
    for (QVariant& stored : remoteArray_) {
        if (integer(stored.toMap(), kMessageIdKey).value_or(0) == id) {
            // The first entry with the same id is replaced as a whole, so the passed entry must
            // carry everything that the history should keep, its date included. The count is not
            // renewed here; the caller does that, as the banner's handler shows.
            QVariantMap read = entry;
            read.insert(text(kIsReadKey), true);
            stored = read;
            break;
        }
    }
    saveRemoteCachesNotificationWith(remoteArray_);
}

void RemoteNotificationsManager::saveRemoteCachesNotificationWith(const QVariantList& entries) {
    RXDBManager::sharedInstance().saveRemoteCachesNotificationWith(entries);
}

void RemoteNotificationsManager::removeAllRemoteNotifications() {
    remoteArray_.clear();
    // The empty list is saved too, otherwise the next reloadHistory would bring the old entries
    // back.
    saveRemoteCachesNotificationWith(remoteArray_);
    notReadRemoteNotificationCount();
}

// ---- Screens ----

platform::ViewController* RemoteNotificationsManager::rootTabBarController() const {
    AppDelegateRoots* roots = AppDelegateRoots::current();
    return roots ? roots->rootTabBarController() : nullptr;
}

platform::ViewController* RemoteNotificationsManager::tabAt(int index) const {
    // The root is a vertical tab bar or a plain one; with another root or none the list stays
    // empty and each index gives null, so callers must check the result.
    std::vector<platform::ViewController*> tabs;
    platform::ViewController* root = rootTabBarController();
    if (auto* vertical = dynamic_cast<platform::VerticalTabBarController*>(root)) {
        tabs = vertical->viewControllers();
    } else if (auto* bar = dynamic_cast<platform::TabBarController*>(root)) {
        tabs = bar->viewControllers();
    }
    return index >= 0 && index < int(tabs.size()) ? tabs[size_t(index)] : nullptr;
}

void RemoteNotificationsManager::selectTab(int index) {
    platform::ViewController* root = rootTabBarController();
    if (auto* vertical = dynamic_cast<platform::VerticalTabBarController*>(root)) {
        vertical->setSelectedIndex(index);
    } else if (auto* bar = dynamic_cast<platform::TabBarController*>(root)) {
        bar->setSelectedIndex(index);
    }
}

platform::ViewController* RemoteNotificationsManager::topViewController() {
    return topViewControllerWithRootViewController(rootTabBarController());
}

// Goes down step by step: from a tab bar to its selected tab, from a stack to its visible screen,
// from a screen to the one it presents. For tabs holding a stack whose page presents a dialog, the
// answer is the dialog. A container with nothing inside answers with itself, so only a null root
// gives null.
platform::ViewController* RemoteNotificationsManager::topViewControllerWithRootViewController(
    platform::ViewController* root) {
    if (!root) {
        return nullptr;
    }
    if (auto* vertical = dynamic_cast<platform::VerticalTabBarController*>(root)) {
        platform::ViewController* selected = vertical->selectedViewController();
        return selected ? topViewControllerWithRootViewController(selected) : root;
    }
    if (auto* bar = dynamic_cast<platform::TabBarController*>(root)) {
        platform::ViewController* selected = bar->selectedViewController();
        return selected ? topViewControllerWithRootViewController(selected) : root;
    }
    // A tablet tab's split container (exactly that class) answers with its menu column.
    if (root->metaObject() == &QVSplitViewController::staticMetaObject) {
        platform::ViewController* menu =
            static_cast<QVSplitViewController*>(root)->menuViewController();
        return menu ? topViewControllerWithRootViewController(menu) : root;
    }
    if (auto* navigation = dynamic_cast<platform::NavigationController*>(root)) {
        platform::ViewController* visible = navigation->visibleViewController();
        // A stack that names itself as visible would make the recursion endless, hence the
        // comparison with root.
        return visible && visible != root ? topViewControllerWithRootViewController(visible) : root;
    }
    if (platform::ViewController* presented = root->presentedViewController()) {
        return topViewControllerWithRootViewController(presented);
    }
    return root;
}

void RemoteNotificationsManager::closeModalView() {
    platform::ViewController* start = topViewController();
    // Climbs to the screen at the bottom of the chain of presentations. If A presents B and B
    // presents C, start moves from C over B to A, and A's presented screen is B, so the closing
    // below begins at the first modal screen and not at the last.
    while (start && start->presentingViewController()) {
        start = start->presentingViewController();
    }
    const auto completion = [] {
        platform::Clock::current().schedule(kStatusBarDelayMs, [] { showStatusBar(); });
    };
    if (start) {
        platform::ViewController* presented = start->presentedViewController();
        // An open book is closed through ShellManagers, which also gets the shelf, instead of
        // being dismissed like other modal screens.
        if (dynamic_cast<ReadBookVCContainer*>(presented)) {
            ShellManagers::shared().closeCurrentReadingWithCompletionBlock(bookshelfVC2(),
                                                                           completion);
        } else if (presented) {
            start->dismissViewControllerAnimated(true, completion);
        } else {
            // With nothing to close no one else would call the completion, and the status bar has
            // to come back in this case too.
            completion();
        }
    }
    // Asked for again, since the closing above may have changed the front screen.
    platform::ViewController* front = topViewController();
    if (platform::NavigationController* navigation =
            front ? front->navigationController() : nullptr) {
        navigation->popToRootViewControllerAnimated(false);
    }
}

void RemoteNotificationsManager::closeExtraView() {
    if (platform::ViewController* shelf = bookshelfVC2()) {
        // Called by name, so this code does not need the shelf's class. Renaming the method there,
        // or making it no longer a slot or invokable, is not caught by the compiler; the call
        // would merely fail at run time.
        QMetaObject::invokeMethod(shelf, "closeMenu");
    }
    platform::ViewController* front = topViewController();
    // The name must match exactly, so a class derived from the book-detail screen is passed over,
    // unlike with inherits().
    if (front &&
        QLatin1String(front->metaObject()->className()) == QLatin1String(kBookDetailClass)) {
        QMetaObject::invokeMethod(front, kDismissReviewCall);
    }
}

platform::ViewController* RemoteNotificationsManager::bookshelfVC2() {
    platform::ViewController* shelfTab = tabAt(kShelfTab);
    if (auto* navigation = dynamic_cast<platform::NavigationController*>(shelfTab)) {
        const auto controllers = navigation->viewControllers();
        // The first controller of the stack is the shelf, even while other pages lie over it.
        return controllers.empty() ? nullptr : controllers.front();
    }
    return shelfTab;
}

void RemoteNotificationsManager::revealFromFront(std::unique_ptr<platform::ViewController> page) {
    platform::ViewController* front = topViewController();
    if (!front || !page) {
        return;
    }
    platform::ViewController* host = front->navigationController();
    // The stack is preferred as host, and the page itself serves only when it has none. release()
    // passes the ownership on; on the early return above, the unique_ptr destroys the page.
    RXRightSlide::revealSlideVC(host ? *host : *front, page.release());
}

void RemoteNotificationsManager::revealFromStoreTab(
    std::unique_ptr<platform::ViewController> page) {
    platform::ViewController* store = tabAt(kStoreTab);
    if (!store || !page) {
        return;
    }
    // A tablet shows the page in a panel beside the store, a phone pushes it onto the store's
    // stack; a phone tab that is not a stack drops the page.
    if (isPad()) {
        RXRightSlide::revealSlideVC(*store, page.release());
    } else if (auto* navigation = dynamic_cast<platform::NavigationController*>(store)) {
        navigation->pushViewController(page.release(), true);
    }
}

// ---- The cover ----

void RemoteNotificationsManager::layCover() {
    // One cover is made on the first run and put back into the window on later ones; keeper_ owns
    // it until it has a place there.
    if (!coverView_) {
        auto* cover = new platform::View(platform::Screen::mainScreen().bounds());
        cover->setBackgroundColor(Qt::transparent);
        cover->setParent(keeper_.get());
        coverView_ = cover;
    }
    if (platform::Window* window = appWindow()) {
        window->addSubview(coverView_);
    }
}

void RemoteNotificationsManager::removeCoverView() {
    // Several stages may ask for the removal, so a call with no cover, or with one already taken
    // out, has to be harmless.
    if (!coverView_ || !coverView_->superview()) {
        return;
    }
    coverView_->removeFromSuperview();
    // Kept for the next run.
    coverView_->setParent(keeper_.get());
}

void RemoteNotificationsManager::removeCoverLater(qint64 delayMs) {
    after(delayMs, [] { sharedInstance().removeCoverView(); });
}

void RemoteNotificationsManager::after(qint64 delayMs, std::function<void()> step) {
    // keeper_ goes along as the step's context, which ties the waiting steps to the manager; the
    // steps in dealWithInfo capture this and depend on it.
    platform::Clock::current().schedule(delayMs, std::move(step), keeper_.get());
}
