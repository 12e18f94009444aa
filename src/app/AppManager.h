#pragma once
// The app-wide state: the enterprise-edition flag of the current user and its enterprise
// information, the two server switches (joint login, online customer service), whether the
// launch hand-over has finished, the link context, the books a partner app handed over, the
// per-launch request id, the user agents and the request download cache.
//
// Main thread only, but for jsd(). The edition and prompt flags are read once, at creation, for the
// user who is current then; changes are stored, not re-read.

#include "src/app/AppManagerServices.h"
#include "src/app/QVCpaDelegate.h"

#include "platform/core/Notification.h"
#include "platform/core/NotificationCenter.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class BookModel;
class QVTeamInfoModel;

namespace platform {
class HttpDiskCache;
class View;
} // namespace platform

// Posted (no object) by setCurrentIsTeamVesion, synchronously.
inline constexpr char QVMsgteamVesionChange[] = "QVMsgteamVesionChange";
// Posted (no object) when the joint-login switch reply differs from the flag, before storing.
inline constexpr char QVMsgServerLoginTypeChange[] = "QVMsgServerLoginTypeChange";
// Posted (no object) after every customer-service switch reply.
inline constexpr char QVMsgCustomerServiceTypeChange[] = "QVMsgCustomerServiceTypeChange";

class AppManager : public QVCpaDelegate {
public:
    static constexpr char kMobileAdChannelFunction[] = "mobileAdChannel";
    static constexpr char kIdfaKey[] = "idfa";

    // The shared instance, made on first use with the installed services.
    static AppManager& sharedManager();
    // The services the shared instance is made with; install before its first use.
    static void installServices(std::shared_ptr<AppManagerServices> services);
    // Drops the shared instance and the installed services, so the next use starts as in a
    // new process (tests).
    static void resetSharedManager();
    // Lets the base folders read the shared manager's edition, per-launch id and download
    // cache (AppStateProvider); the process entry calls it first.
    static void installIntoApp();

    // A manager over `services` (null: the defaults); runs the creation steps.
    explicit AppManager(std::shared_ptr<AppManagerServices> services);
    ~AppManager() override;
    AppManager(const AppManager&) = delete;
    AppManager& operator=(const AppManager&) = delete;

    // The enterprise edition is active for the current user. The setter stores it for the
    // user, marks the user as having entered the enterprise edition the first time it is
    // switched on, and posts QVMsgteamVesionChange.
    bool currentIsTeamVesion() const { return currentIsTeamVesion_; }
    void setCurrentIsTeamVesion(bool on);
    // The user chose not to see the enterprise welcome card again for the current company.
    bool isTapNoLongerPrompt() const { return isTapNoLongerPrompt_; }
    void setIsTapNoLongerPrompt(bool on);
    // The launch hand-over has finished.
    bool isAppStartFinish() const { return isAppStartFinish_; }
    // Finishing shows the welcome card when a fetch asked for it meanwhile.
    void setIsAppStartFinish(bool finished);

    // The two server switches, stored as "YES"/"NO" and "YES" when never set.
    bool iSOpenJointLogin() const { return iSOpenJointLogin_; }
    void setISOpenJointLogin(bool on) { iSOpenJointLogin_ = on; }
    bool iSOpenCustomerService() const { return iSOpenCustomerService_; }
    void setISOpenCustomerService(bool on) { iSOpenCustomerService_ = on; }
    // Ask the gateway for the switches ("switchInfos", "checkKolkol") and apply the reply.
    void getISOpenJointLogin();
    void getISOpenCustomerService();

    // The user's enterprise information. The setter caches a present model as a one-element
    // list and reloads the welcome card (made first when there is none).
    std::shared_ptr<QVTeamInfoModel> teamInfo() const { return teamInfo_; }
    void setTeamInfo(std::shared_ptr<QVTeamInfoModel> teamInfo);
    // The account the held enterprise information belongs to: at start the saved user's (the
    // cached copy counts as theirs), then the account of the last login.
    const QString& teamInfoPin() const { return teamInfoPin_; }

    // The enterprise welcome card, made on first request with the bounds of the key window
    // (the screen's without one). The manager keeps it while it is set, also when it is
    // taken out of a superview; setting another (or none) lets the previous one go.
    platform::View* welcomeScreenView();
    void setWelcomeScreenView(std::unique_ptr<platform::View> view);

    // The link context of incoming links, empty at creation.
    QVariantMap& handleOpenURLContext() { return handleOpenURLContext_; }
    void setHandleOpenURLContext(const QVariantMap& context) { handleOpenURLContext_ = context; }

    // ---- Links of the app's own scheme (AppManager+OpenURL.cpp) ----
    // The context key of the link's function name.
    static constexpr char kFunctionIDKey[] = "HandleOpenURL_FunctionID";
    // What starts the app's links: its scheme and separator.
    static constexpr char kAppLinkPrefix[] = "zurozad.oruzoza://";
    // Parses a link of the app's scheme into the link context (emptied first, always): its
    // function name and the entries of its one JSON parameter. False for no link, a text shorter
    // than 20 or longer than 1000 characters, or one without the scheme.
    bool handleOpenURL(const QUrl& url);
    // Acts on the link context: a "communication" link switches the root tab, hands a partner's
    // books over for download, or opens a book's detail page through the push router.
    void handleLaunching();
    // The books of a partner's "bookList" entries, in order; none for anything but a list.
    static std::vector<std::shared_ptr<BookModel>> booksFromPartnerList(const QVariant& list);
    // Hands a payload to the push router (through the services).
    void dealWithRemoteMessageWithInfo(const QVariantMap& info);
    // Books handed over by a partner link.
    const std::vector<std::shared_ptr<BookModel>>& partnerNeedDownloadBooks() const {
        return partnerNeedDownloadBooks_;
    }
    void setPartnerNeedDownloadBooks(std::vector<std::shared_ptr<BookModel>> books);

    // The per-launch request id, made with the manager. Any thread (the common request
    // parameters read it).
    QString jsd() const;
    // Makes a new per-launch id: a UUID text of 36 upper-case characters.
    void createLaunchIdentifier();

    // The request download cache; null until the launch work makes it.
    platform::HttpDiskCache* myCache() const { return myCache_.get(); }
    void setMyCache(std::unique_ptr<platform::HttpDiskCache> cache);
    // Makes the download cache in the folder "myCache" of the caches folder, entries in its
    // "PermanentStore" (launch step 5).
    void setupMyCache();

    // The app's own agent (src/util/ZorovoUserAgent.h).
    static QString zorovoUserAgent();
    // The web engine's own agent, read once per process (through the shared manager).
    static QString originUserAgent();
    // Registers "UserAgent" as the origin agent followed by the app's.
    static void setUserAgentToOrigin();
    // Registers "UserAgent" as the app's agent alone (reading the origin agent first).
    static void setUserAgentToZORovo();
    // Registers the app's agent and makes it the HTTP client's default user agent.
    void setupRequestClientAgent();

    // ---- Launch work ----
    // The launch work the application delegate hands over, once at launch: attribution, the
    // advertising-channel report and the automatic login when online (else the automatic login
    // at once), `action` of `target` (an invokable member without arguments; empty: none), the
    // request client's agent on a later turn, and the download cache. The per-launch id made
    // with the manager is kept.
    void runAppWithTarget(QObject* target, const QString& action = {});
    QObject* target() const { return target_; }
    QString action() const { return action_; }
    // Registers a new install with the attribution kit.
    void registerNewCPA();
    // Reports the advertising channel ("mobileAdChannel" with the MD5 of the advertising id).
    void activateMobileAdChannel();
    // Whether the automatic-login configuration has run (it runs at most once per process).
    bool isAutoLoginConfigured() const { return autoLoginConfigured_; }
    // The automatic-login re-trigger, on every reachability change and every activation: logs
    // the saved user in when nobody is logged in and a network is there; cancels the downloads
    // unless on Wi-Fi.
    void onAppStateChanged();

    void cpaDidSuccess() override {}
    void cpaDidError(const QString& error, qint64 errorType) override {}

    // Observer of the login notification (the automatic login's too). Another account than
    // the one the held enterprise information belongs to drops that information (memory and
    // cache), reads the new account's edition and prompt flags and empties the welcome card;
    // every login then fetches the account's enterprise information. The fetched information
    // is handed to setTeamInfo while that account is still the current one (a failure keeps
    // what is held); when it says no team edition while the team edition is on, the personal
    // edition comes back; when it says team edition, the welcome card shows once per run and
    // account, after the launch hand-over, unless "不再显示" is stored for that organisation
    // and account.
    void onAccountChanged(const platform::Notification& notification);

private:
    static std::shared_ptr<AppManagerServices>& installedServices();
    void configureAutoLogin();
    void initCustomInfo();
    QString userKey(const char* base) const;
    QString promptKey() const;
    static bool readSwitch(const char* key);
    void storeSwitch(const char* key, bool on);
    void applyJointLoginReply(const QVariantMap& reply);
    void applyCustomerServiceReply(const QVariantMap& reply);
    void switchTeamInfoToAccount(const QString& pin);
    void fetchTeamInfo();
    void applyFetchedTeamInfo(const QString& pin, std::shared_ptr<QVTeamInfoModel> model);
    void showWelcomeScreenIfDue();

    std::shared_ptr<AppManagerServices> services_;
    QPointer<QObject> target_;
    QString action_;
    bool autoLoginConfigured_ = false;
    std::shared_ptr<platform::NotificationCenter::ObserverToken> activeObserver_;
    std::unique_ptr<QObject> reachabilityReceiver_;
    QVariantMap handleOpenURLContext_;
    bool currentIsTeamVesion_ = false;
    bool isTapNoLongerPrompt_ = false;
    bool isAppStartFinish_ = false;
    bool iSOpenJointLogin_ = true;
    bool iSOpenCustomerService_ = true;
    std::shared_ptr<QVTeamInfoModel> teamInfo_;
    QString teamInfoPin_;
    // A fetch said team edition; the card shows once the hand-over has finished.
    bool welcomePending_ = false;
    // The accounts the welcome card was shown for in this run.
    QSet<QString> welcomeShownPins_;
    // Claims the welcome card as its QObject parent (see View's ownership).
    std::unique_ptr<QObject> welcomeScreenKeeper_;
    QPointer<platform::View> welcomeScreenView_;
    std::optional<QString> originUserAgent_;
    std::vector<std::shared_ptr<BookModel>> partnerNeedDownloadBooks_;
    mutable std::mutex jsdMutex_;
    QString jsd_;
    std::unique_ptr<platform::HttpDiskCache> myCache_;
    std::shared_ptr<platform::NotificationCenter::ObserverToken> loginObserver_;
    // Replies that arrive after the manager is gone are dropped.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};
