#pragma once
// The app's single contact with remote notifications. Towards the push service: registration
// at launch under the user's push switch, the device token, the badge, and the tags and alias
// that address a user and an edition. Towards the user: every received payload is kept in a
// per-user history of 15 entries with a read flag; in the background it is routed at once, in
// front a banner slides in and routes it when tapped. Routing lays a touch-swallowing cover over
// the window, switches the root tab, closes modal screens and opens the target (a store page, a
// book's detail page, a web page or the points screen). The guard that puts the main interface
// in place before anything is routed lives here too. Main thread only.

#include "src/app/QVNewsView.h"

#include "platform/views/View.h"

#include <QtCore/QByteArray>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>

class QObject;

namespace platform {
class Application;
class ViewController;
} // namespace platform

class RemoteNotificationsManager {
public:
    // Posted (no object) after every recount of the unread notifications.
    static constexpr char kDidUpdateTimelineNotification[] =
        "ZOZuru did update timeline notification";

    // ---- Payload and history keys ----
    static constexpr char kApsKey[] = "aps";
    static constexpr char kAlertKey[] = "alert";
    static constexpr char kLxKey[] = "lx";
    static constexpr char kAreaKey[] = "area";
    static constexpr char kSectionKey[] = "section";
    static constexpr char kItemKey[] = "item";
    static constexpr char kSourceKey[] = "source";
    static constexpr char kBookIdKey[] = "bookid";
    static constexpr char kUrlKey[] = "url";
    static constexpr char kMessageIdKey[] = "_j_msgid";
    static constexpr char kDateKey[] = "date";
    static constexpr char kIsReadKey[] = "isRead";
    static constexpr int kHistoryLimit = 15;

    // ---- Registration ----
    // "ON", "OFF", or absent (never decided).
    static constexpr char kPushSwitchKey[] = "remotePushSwitchState";
    static constexpr char kSwitchOn[] = "ON";
    static constexpr char kSwitchOff[] = "OFF";
    static constexpr char kAppKey[] = "5c7a2f91d46b3e08a1c59f27";
    static constexpr char kChannel[] = "APP Store";
    static constexpr bool kProduction = true;
    // Badge, sound and alert.
    static constexpr int kNotificationTypes = 7;
    static constexpr char kCompanyTag[] = "tob";
    static constexpr char kPersonTag[] = "person";

    // ---- Banner and routing ----
    static constexpr char kBannerTitle[] = "Quiva阅读";
    static constexpr qreal kBannerHeight = 64;
    static constexpr double kBannerSlideSeconds = 0.3;
    static constexpr qint64 kBannerOutDelayMs = 6000;
    // Each routing stage waits this long.
    static constexpr qint64 kStageDelayMs = 500;
    static constexpr qint64 kCoverOutDelayMs = 200;
    static constexpr qint64 kStatusBarDelayMs = 500;
    static constexpr qint64 kStoreHomeDelayMs = 1000;
    // The app's own identifier as a link's or push's source.
    static constexpr char kOwnSource[] = "com.qvmall.folian";
    static constexpr char kPointsMarker[] = "comeBackToAcountScore";
    static constexpr char kBuyCardMarker[] = "buyZestReadCard";
    static constexpr char kCardDetailMarker[] = "openZestReadCardDetail";
    static constexpr char kBookMarker[] = "bookid";
    static constexpr char kReadCardPage[] = "readCardInfo.html";
    static constexpr char kReadCardTitle[] = "购买Zest卡";
    // Tab indices in the root's complete tab list.
    static constexpr int kStoreTab = 0;
    static constexpr int kShelfTab = 1;
    static constexpr int kPhonePersonalTab = 3;
    static constexpr int kPadPersonalTab = 4;

    static RemoteNotificationsManager& sharedInstance();
    // Drops the shared instance (tests).
    static void resetSharedInstance();

    ~RemoteNotificationsManager();
    RemoteNotificationsManager(const RemoteNotificationsManager&) = delete;
    RemoteNotificationsManager& operator=(const RemoteNotificationsManager&) = delete;

    // ---- Towards the push service ----
    // Under "remotePushSwitchState" read now: "ON" or absent registers (types 7, then the set-up
    // with the options, key, channel and production); "OFF" unregisters the application; any
    // other value only stops.
    void registerPushRemoteNotificationWithOptions(const QVariantMap& launchOptions);
    // Hands the token to the client; a switch never decided becomes "ON".
    void registerDeviceToken(const QByteArray& deviceToken);
    // Badge 0 at the service and on the application icon.
    void resetPushBadgeToZero(platform::Application& application);
    void handleRemoteNotification(const QVariantMap& payload);
    // Tags {edition tag, pin} and alias pin at the service, then the history of the current
    // user reloaded and recounted. Observes the edition change.
    void setTagAndAliasAfterLogin();
    // The service's answer to the tags and alias; not looked at.
    static void tagsAliasCallback(int resultCode, const QSet<QString>& tags, const QString& alias);
    // "tob" when the user's enterprise information says company version and the enterprise
    // edition is on; else "person".
    static QString editionTag();

    // When the window has no root screen, or an alert or the splash as root: shows the status
    // bar, runs the hand-over end steps with no splash and makes the root tab controller the
    // window's root. Otherwise nothing.
    void installationRootViewWhenRootViewNull();

    // ---- Receiving and routing ----
    // Stores the payload (read when the app was just activated) and routes it at once when the
    // app is not active, else shows the banner (held back while a book is being read).
    void receivedRemoteMessageWithInfo(const QVariantMap& payload);
    // Routes by "lx" under the cover; a payload without alert or "lx" does nothing.
    void dealWithRemoteMessageWithInfo(const QVariantMap& payload);
    // The delayed second stage: modal screens closed, then the target opened.
    void guideUsersToModuleWithInfo(const QVariantMap& payload);
    // Routing inside the store by "area", after the store selected the page.
    void dealWithInfo(const QVariantMap& payload);

    // ---- History ----
    const QVariantList& remoteArray() const { return remoteArray_; }
    void setRemoteArray(const QVariantList& entries) { remoteArray_ = entries; }
    int notReadRemoteCount() const { return notReadRemoteCount_; }
    void setNotReadRemoteCount(int count) { notReadRemoteCount_ = count; }
    // Counts the entries whose "isRead" is not true (missing counts as unread), keeps the count,
    // posts kDidUpdateTimelineNotification and answers it.
    int notReadRemoteNotificationCount();
    // Marks the first stored entry with the entry's message id (0 when missing) read, and
    // stores the list in any case.
    void changeRemoteNotificationStateWith(const QVariantMap& entry);
    void saveRemoteCachesNotificationWith(const QVariantList& entries);
    void removeAllRemoteNotifications();

    // True between entering the foreground (or a launch from a push or another app) and becoming
    // active; a notification arriving then is stored as read.
    bool isAppJustActive() const { return isAppJustActive_; }
    void setIsAppJustActive(bool active) { isAppJustActive_ = active; }

    // ---- Screens ----
    // The front-most screen under the root tab controller, and under `root`.
    platform::ViewController* topViewController();
    static platform::ViewController*
    topViewControllerWithRootViewController(platform::ViewController* root);
    // Closes every presented screen (the reading screen through the shelf) and pops the
    // front-most navigation to its root.
    void closeModalView();
    // Closes the shelf's menu and the review screen of a book detail in front.
    void closeExtraView();
    // The shelf screen: the first screen of the shelf tab.
    platform::ViewController* bookshelfVC2();

    // The cover while routing runs, and the banner; both made once and kept.
    platform::View* coverView() const { return coverView_; }
    QVNewsView* newsView() const { return newsView_; }
    // Whether the banner exists and waits, not shown (read when a book closes).
    bool hasWaitingBanner() const;
    void removeCoverView();

private:
    RemoteNotificationsManager();

    void layCover();
    void removeCoverLater(qint64 delayMs);
    void after(qint64 delayMs, std::function<void()> step);
    void showBanner(const QVariantMap& entry, const QString& alert);
    void openTarget(const QVariantMap& payload);
    void openPointsScreen();
    void revealFromFront(std::unique_ptr<platform::ViewController> page);
    void revealFromStoreTab(std::unique_ptr<platform::ViewController> page);
    platform::ViewController* rootTabBarController() const;
    platform::ViewController* tabAt(int index) const;
    void selectTab(int index);
    void reloadHistory();

    // Holds the cover and the banner while they are out of the window, and bounds the
    // lifetime of the delayed routing steps.
    std::unique_ptr<QObject> keeper_;
    std::shared_ptr<void> editionObserver_;
    QVariantList remoteArray_;
    int notReadRemoteCount_ = 0;
    bool isAppJustActive_ = false;
    QPointer<platform::View> coverView_;
    QPointer<QVNewsView> newsView_;
};
