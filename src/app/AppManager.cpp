/*
 * Holds the app-wide state that depends on the logged-in account and runs the launch work. Flags
 * live in memory and in the user defaults, under keys built from the account and, for the prompt
 * choice, the company, so they are read again when the account or company changes. A login leads
 * from onAccountChanged through the fetch to setTeamInfo and perhaps the welcome card, which also
 * waits for the launch hand-over. At launch, runAppWithTarget starts attribution, automatic login,
 * the user agents and the cache. Callbacks that use the manager first check its lifetime token.
 */
#include "src/app/AppManager.h"

#include "src/app/ShellManagers.h"
#include "src/data/QVTeamInfoModel.h"
#include "src/data/UserPinProvider.h"
#include "src/net/QVSecurityManager.h"
#include "src/stats/attribution/QVCPAScheme.h"
#include "src/util/QEBConstants.h"

#include "src/util/NetworkUtil.h"
#include "src/util/ObjectForKeyReturnNil.h"
#include "src/util/PrintfFormat.h"
#include "src/util/ZODOdevUtils.h"
#include "src/util/ZorovoUserAgent.h"

#include "platform/components/WebView.h"
#include "platform/core/Clock.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpDiskCache.h"
#include "platform/net/Reachability.h"
#include "platform/sdk/analytics/AdvertisingIdentifier.h"
#include "platform/views/Application.h"
#include "platform/views/Window.h"

#include <QtCore/QUuid>

#include <mutex>
#include <utility>

namespace {

constexpr char kUserKeyFormat[] = "%@+%@";
constexpr char kPromptKeyFormat[] = "%@+%ld+%@";
constexpr char kCurrentTeamVersionKey[] = "QV_current_team_vesion_key";
constexpr char kEnteredTeamVersionKey[] = "QV_is_entered_team_version_key";
constexpr char kNoLongerPromptKey[] = "QV__team_noLongerPrompt_key";
constexpr char kJointLoginKey[] = "QV_is_open_joint_login_key";
constexpr char kCustomerServiceKey[] = "QV_is_open_customer_service_key";
constexpr char kYes[] = "YES";
constexpr char kNo[] = "NO";

constexpr char kJointLoginFunction[] = "switchInfos";
constexpr char kCustomerServiceFunction[] = "checkKolkol";
constexpr char kCodeKey[] = "code";
constexpr char kSwitchStatusKey[] = "switchStatus";
constexpr char kShowKey[] = "show";
// Posted by the account subsystem after every successful login.

constexpr char kOriginAndAppAgentFormat[] = "%@ %@";
constexpr char kDownloadCacheFolder[] = "myCache";
constexpr char kPadPartnerName[] = "iPad";
constexpr char kPhonePartnerName[] = "iPhone";
constexpr char kCpaPartner[] = "apple";
// The cache keeps its entries for good; clearing the store's cache empties this folder.
constexpr char kPermanentStoreFolder[] = "PermanentStore";

QString text(const char* latin1) {
    return QString::fromLatin1(latin1);
}

platform::UserDefaults& defaults() {
    return platform::UserDefaults::standard();
}

// A reply without a code counts as failed, so a missing code is not mistaken for the success value
// 0.
bool replySucceeded(const QVariantMap& reply) {
    const QVariant code = ObjectForKeyReturnNil::objectForKeyNotNull(reply, text(kCodeKey));
    return code.isValid() && code.toLongLong() == 0;
}

} // namespace

std::unique_ptr<platform::View> AppManagerServices::makeWelcomeScreenView(const QRectF& bounds) {
    return std::make_unique<platform::View>(bounds);
}

QString AppManagerServices::webViewUserAgent() const {
    return platform::WebView::defaultUserAgent();
}

// A static inside the function is made on the first call, so services can be installed without
// depending on the initialisation order of globals.
std::shared_ptr<AppManagerServices>& AppManager::installedServices() {
    static std::shared_ptr<AppManagerServices> services;
    return services;
}

namespace {
std::unique_ptr<AppManager>& sharedInstance() {
    static std::unique_ptr<AppManager> instance;
    return instance;
}
} // namespace

// Affects only a shared manager made afterwards; one that already exists keeps the services it was
// constructed with.
void AppManager::installServices(std::shared_ptr<AppManagerServices> services) {
    installedServices() = std::move(services);
}

// Takes no lock and so relies on the main-thread rule. The instance is stored only once the
// constructor has returned, so code run by the constructor must not call this: it would find no
// instance and start making another.
AppManager& AppManager::sharedManager() {
    auto& instance = sharedInstance();
    if (!instance) {
        instance = std::make_unique<AppManager>(installedServices());
    }
    return *instance;
}

void AppManager::resetSharedManager() {
    sharedInstance().reset();
    installedServices().reset();
}

AppManager::AppManager(std::shared_ptr<AppManagerServices> services)
    : services_(services ? std::move(services) : std::make_shared<AppManagerServices>())
    , welcomeScreenKeeper_(std::make_unique<QObject>()) {
    // Uses services_, which the initialiser list has already set, falling back to the default
    // services for null.
    initCustomInfo();
    // Made now, so that the first requests of the launch (whose common parameters are kept
    // for the run) carry it.
    createLaunchIdentifier();
    // The callback holds a raw this, so it also carries a weak copy of the lifetime token and
    // tests it first. The token is the last member declared and therefore the first destroyed,
    // which makes the test fail from the start of the members' teardown. The other callbacks that
    // capture this follow the same pattern.
    std::weak_ptr<int> alive = lifetime_;
    loginObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        text(QVMsgUserLoginSuccess), nullptr, [this, alive](const platform::Notification& n) {
            if (alive.lock()) {
                onAccountChanged(n);
            }
        });
}

// Defined here because the header only forward-declares HttpDiskCache, and destroying the
// unique_ptr to it needs the complete type.
AppManager::~AppManager() = default;

// The cached team information has to be loaded before the prompt flag is read, because promptKey()
// takes the company id from it.
void AppManager::initCustomInfo() {
    isAppStartFinish_ = false;
    const auto cached = services_->cachedTeamInfoModel();
    teamInfo_ = cached.empty() ? nullptr : cached.front();
    teamInfoPin_ = services_->currentUserPin();
    currentIsTeamVesion_ = defaults().boolForKey(userKey(kCurrentTeamVersionKey));
    isTapNoLongerPrompt_ = defaults().boolForKey(promptKey());
    iSOpenJointLogin_ = readSwitch(kJointLoginKey);
    iSOpenCustomerService_ = readSwitch(kCustomerServiceKey);
}

// Joins the base key and the current account with a plus: for an account u1 the edition flag is
// stored under QV_current_team_vesion_key+u1. The account is asked for on each call, so the same
// base key leads to another entry after a login.
QString AppManager::userKey(const char* base) const {
    return PrintfFormat::format(kUserKeyFormat, {text(base), services_->currentUserPin()});
}

// Puts the company id between key and account, as in QV__team_noLongerPrompt_key+42+u1, with 0
// while no team information is held. Whoever changes teamInfo_ or the account must read the flag
// again, as setTeamInfo and switchTeamInfoToAccount do.
QString AppManager::promptKey() const {
    const qint64 companyId = teamInfo_ ? services_->companyIdOf(*teamInfo_) : 0;
    return PrintfFormat::format(kPromptKeyFormat,
                                {text(kNoLongerPromptKey), companyId, services_->currentUserPin()});
}

bool AppManager::readSwitch(const char* key) {
    // A switch never set counts as on, and is stored so.
    if (!defaults().objectForKey(text(key)).isValid()) {
        defaults().setString(text(kYes), text(key));
        defaults().synchronize();
    }
    // Only the exact text "YES" is on; any other stored text reads as off.
    return defaults().stringForKey(text(key)) == text(kYes);
}

// Writes the stored text only. The matching member has to be set by the caller, as both reply
// handlers do.
void AppManager::storeSwitch(const char* key, bool on) {
    defaults().setString(text(on ? kYes : kNo), text(key));
    defaults().synchronize();
}

// The member and the stored value are updated before the notification, so observers read the new
// edition. It is posted even when the value stays the same.
void AppManager::setCurrentIsTeamVesion(bool on) {
    currentIsTeamVesion_ = on;
    defaults().setBool(on, userKey(kCurrentTeamVersionKey));
    defaults().synchronize();
    const QString enteredKey = userKey(kEnteredTeamVersionKey);
    // The entered marker is written at the first switch to the team edition and is not taken back
    // here when the edition is switched off.
    if (on && !defaults().objectForKey(enteredKey).isValid()) {
        defaults().setString(text(kYes), enteredKey);
        defaults().synchronize();
    }
    platform::NotificationCenter::defaultCenter().post(text(QVMsgteamVesionChange));
}

// Stores the choice for the company held at this moment. The edition flag is written again along
// with it, without posting QVMsgteamVesionChange.
void AppManager::setIsTapNoLongerPrompt(bool on) {
    isTapNoLongerPrompt_ = on;
    defaults().setBool(on, promptKey());
    defaults().synchronize();
    defaults().setBool(currentIsTeamVesion_, userKey(kCurrentTeamVersionKey));
    defaults().synchronize();
}

// Returns nothing despite its name: the answer arrives later through applyJointLoginReply, and
// until then iSOpenJointLogin() gives the previous value.
void AppManager::getISOpenJointLogin() {
    std::weak_ptr<int> alive = lifetime_;
    services_->postGatewayFunction(text(kJointLoginFunction), {},
                                   [this, alive](const QVariantMap& reply) {
                                       if (alive.lock()) {
                                           applyJointLoginReply(reply);
                                       }
                                   });
}

void AppManager::getISOpenCustomerService() {
    std::weak_ptr<int> alive = lifetime_;
    services_->postGatewayFunction(text(kCustomerServiceFunction), {},
                                   [this, alive](const QVariantMap& reply) {
                                       if (alive.lock()) {
                                           applyCustomerServiceReply(reply);
                                       }
                                   });
}

void AppManager::applyJointLoginReply(const QVariantMap& reply) {
    const QVariant status =
        ObjectForKeyReturnNil::objectForKeyNotNull(reply, text(kSwitchStatusKey));
    if (!replySucceeded(reply) || !status.isValid()) {
        return;
    }
    const qint64 value = status.toLongLong();
    // With the flag on, a reply of 0 posts the change and then stores "NO", while a reply of 1
    // posts nothing and stores "YES" again.
    if (value != (iSOpenJointLogin_ ? 1 : 0)) {
        // Observers still read the old flag.
        platform::NotificationCenter::defaultCenter().post(text(QVMsgServerLoginTypeChange));
    }
    if (value == 0 || value == 1) {
        storeSwitch(kJointLoginKey, value == 1);
        iSOpenJointLogin_ = value == 1;
    }
}

// Unlike the joint-login handler, this one posts after storing, so observers read the new flag,
// and it posts even when nothing changed. A failed reply, or one without the show value, returns
// early without a notification.
void AppManager::applyCustomerServiceReply(const QVariantMap& reply) {
    const QVariant show = ObjectForKeyReturnNil::objectForKeyNotNull(reply, text(kShowKey));
    if (!replySucceeded(reply) || !show.isValid()) {
        return;
    }
    const qint64 value = show.toLongLong();
    if (value == 0 || value == 1) {
        storeSwitch(kCustomerServiceKey, value == 1);
        iSOpenCustomerService_ = value == 1;
    }
    platform::NotificationCenter::defaultCenter().post(text(QVMsgCustomerServiceTypeChange));
}

void AppManager::setTeamInfo(std::shared_ptr<QVTeamInfoModel> teamInfo) {
    // Taken before the member is replaced, since the old company can no longer be asked for
    // afterwards.
    const qint64 previousCompany = teamInfo_ ? services_->companyIdOf(*teamInfo_) : 0;
    teamInfo_ = std::move(teamInfo);
    // Null leaves the cached copy untouched; switchTeamInfoToAccount empties the cache itself.
    if (teamInfo_) {
        services_->saveTeamInfoModelToCached({teamInfo_});
    }
    // The do-not-show-again choice is kept per organisation: another one reads its own.
    if ((teamInfo_ ? services_->companyIdOf(*teamInfo_) : 0) != previousCompany) {
        isTapNoLongerPrompt_ = defaults().boolForKey(promptKey());
    }
    services_->reloadWelcomeScreen(*welcomeScreenView());
}

// The hand-over and the fetch can finish in either order. Each side sets its own flag and then
// calls showWelcomeScreenIfDue, and whichever comes second gets through.
void AppManager::setIsAppStartFinish(bool finished) {
    isAppStartFinish_ = finished;
    showWelcomeScreenIfDue();
}

void AppManager::onAccountChanged(const platform::Notification&) {
    const QString pin = services_->currentUserPin();
    // A new login of the same account keeps the held information and only fetches it afresh.
    if (pin != teamInfoPin_) {
        switchTeamInfoToAccount(pin);
    }
    fetchTeamInfo();
}

// Expects pin to be the account the services now report, because the keys below are built from
// theirs. The old information is dropped first, so the prompt flag is read for company 0 until a
// fetch brings the new company and setTeamInfo reads it again.
void AppManager::switchTeamInfoToAccount(const QString& pin) {
    teamInfoPin_ = pin;
    welcomePending_ = false;
    teamInfo_ = nullptr;
    services_->saveTeamInfoModelToCached({});
    const bool wasTeam = currentIsTeamVesion_;
    // Sets the member directly, as the value comes from the store and need not be written back.
    // The setter's notification is therefore posted further down, and only when the two accounts'
    // editions differ.
    currentIsTeamVesion_ = defaults().boolForKey(userKey(kCurrentTeamVersionKey));
    isTapNoLongerPrompt_ = defaults().boolForKey(promptKey());
    if (platform::View* card = welcomeScreenView()) {
        // The keeper object is still the card's parent, so the card outlives its removal and can
        // be reloaded. By now teamInfo_ is null.
        card->removeFromSuperview();
        services_->reloadWelcomeScreen(*card);
    }
    if (wasTeam != currentIsTeamVesion_) {
        platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
        center.post(text(QVMsgteamVesionChange));
        center.post(text(QEBAppThemeColorChangedNotification));
    }
}

void AppManager::fetchTeamInfo() {
    std::weak_ptr<int> alive = lifetime_;
    // The account is copied when the request is made, so that the reply can be matched against the
    // account that is current when it arrives.
    const QString pin = teamInfoPin_;
    services_->fetchTeamInfo([this, alive, pin](std::shared_ptr<QVTeamInfoModel> model) {
        if (alive.lock()) {
            applyFetchedTeamInfo(pin, std::move(model));
        }
    });
}

void AppManager::applyFetchedTeamInfo(const QString& pin, std::shared_ptr<QVTeamInfoModel> model) {
    // A reply for an account that is no longer the current one belongs to nobody here.
    if (!model || pin != teamInfoPin_ || pin != services_->currentUserPin()) {
        return;
    }
    // Read before the model is moved into setTeamInfo, after which the pointer here is empty.
    const bool team = model->isCompanyVersion();
    setTeamInfo(std::move(model));
    if (!team) {
        // The server refuses this account the team edition: leave it.
        if (currentIsTeamVesion_) {
            QEBConstants::reverseIsTeamVersion();
        }
        return;
    }
    welcomePending_ = true;
    showWelcomeScreenIfDue();
}

void AppManager::showWelcomeScreenIfDue() {
    if (!welcomePending_ || !isAppStartFinish_) {
        return;
    }
    // The request is used up before the remaining conditions are checked, so a card that is held
    // back is not tried again until another fetch asks for it.
    welcomePending_ = false;
    if (!teamInfo_ || !teamInfo_->isCompanyVersion() || isTapNoLongerPrompt_ ||
        welcomeShownPins_.contains(teamInfoPin_)) {
        return;
    }
    // The set lives in memory only: going from u1 to u2 and back to u1 does not show u1's card a
    // second time, but a new run starts with an empty set.
    welcomeShownPins_.insert(teamInfoPin_);
    if (platform::View* card = welcomeScreenView()) {
        services_->showWelcomeScreen(*card);
    }
}

platform::View* AppManager::welcomeScreenView() {
    // The QPointer turns null when the view is destroyed elsewhere, and the next request then
    // makes a new card.
    if (!welcomeScreenView_) {
        const platform::Window* window = platform::Application::shared().keyWindow();
        const QRectF bounds =
            window ? window->bounds() : platform::DeviceProfile::current().screenBounds();
        setWelcomeScreenView(services_->makeWelcomeScreenView(bounds));
    }
    return welcomeScreenView_;
}

void AppManager::setWelcomeScreenView(std::unique_ptr<platform::View> view) {
    // Passing the card that is already held must not release it, hence the comparison. For another
    // card the keeper gives up its claim, and deleteLater puts the deletion off to the event loop,
    // so code still using the old card in this turn is not cut short.
    if (platform::View* previous = welcomeScreenView_; previous && previous != view.get()) {
        // In a superview it stays its superview's; alone, nobody holds it any more.
        previous->setParent(nullptr);
        if (!previous->superview()) {
            previous->deleteLater();
        }
    }
    welcomeScreenView_ = view.get();
    if (view) {
        // From here the keeper owns the card as its QObject parent and deletes it with itself; the
        // QPointer member only observes.
        view.release()->setParent(welcomeScreenKeeper_.get());
    }
}

void AppManager::setPartnerNeedDownloadBooks(std::vector<std::shared_ptr<BookModel>> books) {
    partnerNeedDownloadBooks_ = std::move(books);
}

// Returns a copy made under the lock, so a caller on another thread does not touch the member
// while createLaunchIdentifier replaces it.
QString AppManager::jsd() const {
    const std::lock_guard lock(jsdMutex_);
    return jsd_;
}

void AppManager::createLaunchIdentifier() {
    // The text is made before the lock is taken, so readers wait only for the assignment.
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const std::lock_guard lock(jsdMutex_);
    jsd_ = made;
}

// Destroys the previous cache, so a pointer obtained earlier from myCache() must not be used after
// this call.
void AppManager::setMyCache(std::unique_ptr<platform::HttpDiskCache> cache) {
    myCache_ = std::move(cache);
}

void AppManager::setupMyCache() {
    const QString folder = platform::Paths::caches() + u'/' + text(kDownloadCacheFolder) + u'/' +
                           text(kPermanentStoreFolder);
    // The nested folder myCache/PermanentStore is ensured before the cache is opened on it.
    platform::Paths::ensureDirectory(folder);
    setMyCache(std::make_unique<platform::HttpDiskCache>(folder));
}

QString AppManager::zorovoUserAgent() {
    // The leading :: selects the free function; without it the method would call itself without
    // end.
    return ::zorovoUserAgent();
}

QString AppManager::originUserAgent() {
    AppManager& manager = sharedManager();
    // The first reading is kept in the shared manager, so later calls return it whatever agent has
    // been registered since.
    if (!manager.originUserAgent_) {
        manager.originUserAgent_ = manager.services_->webViewUserAgent();
    }
    return *manager.originUserAgent_;
}

void AppManager::setUserAgentToOrigin() {
    defaults().registerDefaults(
        {{text(platform::WebView::kUserAgentDefaultsKey),
          PrintfFormat::format(kOriginAndAppAgentFormat, {originUserAgent(), zorovoUserAgent()})}});
}

void AppManager::setUserAgentToZORovo() {
    // Called only for its effect: the engine's agent is read and kept before the app's agent is
    // registered, so that a later setUserAgentToOrigin can still put it in front.
    originUserAgent();
    defaults().registerDefaults(
        {{text(platform::WebView::kUserAgentDefaultsKey), zorovoUserAgent()}});
}

// Web views take their agent from the registered defaults and the HTTP client from its own
// setting, so both have to be set.
void AppManager::setupRequestClientAgent() {
    setUserAgentToZORovo();
    platform::HttpClient::shared().setUserAgent(zorovoUserAgent());
}

// ---- Launch work ----

void AppManager::runAppWithTarget(QObject* target, const QString& action) {
    // Held through a QPointer, so target() gives null once the object has been destroyed.
    target_ = target;
    action_ = action;
    // Online, automatic login waits for the attribution callback, whose result is ignored, so a
    // failed registration does not hold it up. Offline it is configured at once, which puts the
    // reachability observer in place for when the network returns.
    if (platform::Reachability::shared().isReachable()) {
        std::weak_ptr<int> alive = lifetime_;
        ShellManagers::shared().registerCPA([this, alive](bool) {
            if (alive.lock()) {
                configureAutoLogin();
            }
        });
        registerNewCPA();
        activateMobileAdChannel();
    } else {
        configureAutoLogin();
    }
    if (target && !action.isEmpty()) {
        // The lookup needs the full signature while the call takes the bare name: for an action
        // start it searches for "start()" and invokes "start". An action the target does not have
        // is skipped.
        const QByteArray signature = action.toLatin1() + "()";
        if (target->metaObject()->indexOfMethod(signature.constData()) >= 0) {
            QMetaObject::invokeMethod(target, action.toLatin1().constData());
        }
    }
    std::weak_ptr<int> alive = lifetime_;
    platform::Clock::current().schedule(0, [this, alive] {
        if (alive.lock()) {
            setupRequestClientAgent();
        }
    });
    setupMyCache();
}

// Passes the manager as the delegate, but its two callbacks are empty, so the outcome changes
// nothing here.
void AppManager::registerNewCPA() {
    const bool pad = platform::DeviceProfile::current().isPad();
    ShellManagers::shared().registerCpaWithUnionId(
        QVCPAScheme::shared().affiliateId(), text(pad ? kPadPartnerName : kPhonePartnerName),
        text(kCpaPartner), ZODOdevUtils::uuid(), QString(), this);
}

// Sends the MD5 of the advertising id instead of the id itself, and passes no callback because the
// reply is not used.
void AppManager::activateMobileAdChannel() {
    const QString idfa = ZODOdevUtils::MD5Encode(platform::AdvertisingIdentifier::uuidString());
    services_->postGatewayFunction(text(kMobileAdChannelFunction), {{text(kIdfaKey), idfa}},
                                   nullptr);
}

void AppManager::configureAutoLogin() {
    if (autoLoginConfigured_) {
        return;
    }
    // Set before anything is connected, so a repeated call cannot add a second set of observers
    // and trigger each login twice.
    autoLoginConfigured_ = true;
    std::weak_ptr<int> alive = lifetime_;
    // AppManager is no QObject, so this object serves as the connection's context; destroying it
    // ends the connection.
    reachabilityReceiver_ = std::make_unique<QObject>();
    QObject::connect(&platform::Reachability::shared(), &platform::Reachability::statusChanged,
                     reachabilityReceiver_.get(), [this, alive] {
                         if (alive.lock()) {
                             onAppStateChanged();
                         }
                     });
    activeObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        text(platform::Application::kDidBecomeActiveNotification), nullptr,
        [this, alive](const platform::Notification&) {
            if (alive.lock()) {
                onAppStateChanged();
            }
        });
    // Makes the first login attempt, while the observers above take care of later ones. The
    // callback captures nothing and so needs no lifetime check.
    QVSecurityManager::sharedManager().requestSessionKey([](bool success) {
        if (success) {
            ShellManagers::shared().autoLoginSavedUser();
        }
    });
}

void AppManager::onAppStateChanged() {
    if (!UserPinProvider::loggedIn() && NetworkUtil::IsEnableNetwork()) {
        QVSecurityManager& security = QVSecurityManager::sharedManager();
        // With a session key at hand the saved user is logged in directly; otherwise a key is
        // requested first and the login follows only if that succeeds.
        if (!security.sessionKey().isEmpty()) {
            ShellManagers::shared().autoLoginSavedUser();
            return;
        }
        security.requestSessionKey([](bool success) {
            if (success) {
                ShellManagers::shared().autoLoginSavedUser();
            }
        });
    }
    // Anything but Wi-Fi cancels the downloads, so having no network at all counts the same as a
    // mobile connection.
    if (platform::Reachability::shared().status() !=
        platform::Reachability::Status::ReachableViaWiFi) {
        ShellManagers::shared().cancelAllDownloadTasks();
    }
}
