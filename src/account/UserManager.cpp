/*
 * Keeps the logged-in account and drives the ways of logging in: a password sent to the gateway,
 * or the login service with a password, a messaging-platform code or a ticket it already holds.
 * Outcomes meet in handleLoginSuccessResponse and handleLoginFailureResponse; a success of the
 * login service first passes through syncJointLoginSuccessInfo, which tells the gateway. The
 * success handler publishes the account, saves it and starts the follow-up requests. tempUser_ and
 * tempUserRoad_ mark the attempt in progress, while autoLoginFailed_ and cookieErrorHappened_
 * decide whether the saved login may be tried again.
 */
#include "src/account/UserManager.h"

#include "src/account/AccountNotifications.h"
#include "src/account/AccountServices.h"
#include "src/app/AppManager.h"
#include "src/app/QVConfigManager.h"
#include "src/data/BookModel.h"
#include "src/data/RXDBManager.h"
#include "src/data/RXUser.h"
#include "src/login-protocol/UQLoginClientService.h"
#include "src/login-protocol/UQLoginError.h"
#include "src/net/ServerAddresses.h"
#include "src/net/ZODOdevAPIClient.h"
#include "src/util/UIDeviceAddition.h"
#include "src/util/ZODOdevUtils.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DelayedCalls.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/crypto/Base64.h"
#include "platform/crypto/Keychain.h"
#include "platform/crypto/SecureRandom.h"
#include "platform/net/CookieStore.h"
#include "platform/sdk/messaging/MessagingPlatformClient.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>
#include <QtCore/QUrl>
#include <QtNetwork/QHostAddress>

#include <algorithm>
#include <utility>

namespace {

// Gateway functions and their fields.
constexpr char kUnionLoginFunction[] = "unionLoginNew";
constexpr char kSyncLoginInfoFunction[] = "SyncLoginInfo";
constexpr char kUserBasicInfoFunction[] = "userBasicInfo";
constexpr char kLoginNameKey[] = "loginname";
constexpr char kLoginPasswordKey[] = "loginpwd";
constexpr char kGiftCardInfoKey[] = "giftCardInfo";
constexpr char kGiftCardInfoValue[] = "promotionVersion";
constexpr char kValidateCodeKey[] = "validateCode";
constexpr char kReplyPinKey[] = "pin";
constexpr char kListPinKey[] = "listPin";
constexpr char kSchoolCreditKey[] = "isSchoolKreLineUser";
constexpr char kErrorMessageKey[] = "errorMessage";
constexpr char kReplyCodeKey[] = "code";
// The one gateway code for which loginWithUser has the saved password removed.
constexpr int kWrongPasswordCode = 52;

// What the login client is told about the app.
constexpr char kClientType[] = "apple";

// Texts of the outcomes.
constexpr char kLoginFailedText[] = "登录失败";
constexpr char kMessagingLoginFailedText[] = "微信联合登录失败！";
constexpr char kCardSyncSucceededText[] = "游客模式已购商品同步成功";
constexpr char kCardSyncFailedText[] = "游客模式已购商品同步失败\n请重新启动App同步";
constexpr char kYes[] = "YES";
constexpr double kCardSyncHudSeconds = 3;

// The first-outcome window.
constexpr qint64 kFirstOutcomeWindowMs = 2000;
constexpr char kFirstOutcomeCall[] = "firstOutcome";

// The messaging-platform authorisation: its scope and the bytes of its random state.
constexpr char kAuthorizationScope[] = "snsapi_userinfo";
// 16 bytes become 32 hexadecimal characters in the state that is sent.
constexpr int kAuthorizationStateBytes = 16;

// Decodes UTF-8, as the outcome texts above are Chinese and would be garbled by fromLatin1.
QString text(const char* latin) {
    return QString::fromUtf8(latin);
}

// Missing, or nothing but white space.
bool isBlank(const QString& value) {
    // all_of is true for an empty range, so null and empty strings count as blank too.
    return std::all_of(value.cbegin(), value.cend(), [](QChar c) { return c.isSpace(); });
}

// The message of a login-service failure, or the fallback when it is empty.
QString orFallback(const QString& message, const char* fallback = kLoginFailedText) {
    return message.isEmpty() ? text(fallback) : message;
}

// The login client's own failures: no request, transport, undecodable reply, busy. None of
// them says anything about the password.
bool isClientFailure(const NetError& error) {
    // Relies on the client's own codes forming one range from kBusy up to kNoRequest. A client
    // failure with a code outside it would make onVerificationError forget the saved password.
    return error.code >= UQLoginError::kBusy && error.code <= UQLoginError::kNoRequest;
}

// Accepts the name localhost or a literal loopback address. Other names are not resolved:
// QHostAddress stays null for them and the answer is false.
bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

platform::NotificationCenter& center() {
    return platform::NotificationCenter::defaultCenter();
}

// Tells a reply that is a map from one that is not, which toMap would turn into an empty map. The
// failure handler looks for a server message only when there is a value.
std::optional<QVariantMap> mapOf(const QVariant& reply) {
    if (reply.metaType().id() == QMetaType::QVariantMap) {
        return reply.toMap();
    }
    return std::nullopt;
}

// The mutex guards the making and dropping of the shared manager, not the calls made on it.
struct Shared {
    std::mutex mutex;
    std::shared_ptr<UserManager> manager;
};

// A function-local static is built on first use, and by one thread only, so callers do not depend
// on the order in which globals are initialised.
Shared& sharedState() {
    static Shared state;
    return state;
}

} // namespace

// ---- The shared instance ----

std::shared_ptr<UserManager> UserManager::sharedUserManagerPtr() {
    Shared& state = sharedState();
    const std::lock_guard lock(state.mutex);
    if (!state.manager) {
        state.manager = std::make_shared<UserManager>();
        // Registering needs shared_from_this, which does not work inside the constructor, hence
        // this second step. It runs under the lock so that no caller gets an unregistered manager.
        // Nothing reached from the constructor or these two calls may ask for the shared manager,
        // as the mutex is not recursive.
        state.manager->registerOnLoginService();
        state.manager->listenToMessagingPlatform();
    }
    return state.manager;
}

// The reference does not keep the manager alive after resetSharedUserManager; code that holds on
// to it for longer should take sharedUserManagerPtr.
UserManager& UserManager::sharedUserManager() {
    return *sharedUserManagerPtr();
}

void UserManager::resetSharedUserManager() {
    std::shared_ptr<UserManager> old;
    {
        Shared& state = sharedState();
        const std::lock_guard lock(state.mutex);
        // Moved out so that the manager is released at the end of the function, after the lock. A
        // destructor that led back to sharedUserManagerPtr would otherwise deadlock.
        old = std::move(state.manager);
    }
}

UserManager::UserManager()
    : receiver_(std::make_unique<QObject>()) {
    // The cookie watcher and the delayed steps run on the main thread, whoever asked first.
    if (const QCoreApplication* app = QCoreApplication::instance()) {
        receiver_->moveToThread(app->thread());
    }
    // Must come before the service is made, since the service takes customInfo_ in its
    // constructor.
    initCustomInfo();
    loginService_ = std::make_shared<UQLoginClientService>(customInfo_);
    // receiver_ is the context object: the connection ends when it is destroyed with the manager,
    // and a change signalled on another thread is queued to receiver_'s thread.
    QObject::connect(&platform::CookieStore::shared(), &platform::CookieStore::cookiesChanged,
                     receiver_.get(), [this] { onSharedCookiesChanged(); });
}

UserManager::~UserManager() = default;

void UserManager::initCustomInfo() {
    customInfo_ = UQLoginCustomInfo();
    customInfo_.setAppID(kLoginServiceAppID);
    customInfo_.setClientType(text(kClientType));
    customInfo_.setClientOSVersion(UIDeviceAddition::OSVersion());
    customInfo_.setAppClientVer(UIDeviceAddition::clientVersion());
    customInfo_.setAppName(QCoreApplication::applicationName());
    customInfo_.setScreen(UIDeviceAddition::resolution());
    customInfo_.setUuid(ZODOdevUtils::uuid());
}

// One manager plays all five delegate parts. It must already be owned by a shared_ptr, or
// shared_from_this throws std::bad_weak_ptr.
void UserManager::registerOnLoginService() {
    const std::shared_ptr<UserManager> self = shared_from_this();
    loginService_->setRefreshTGTDelegate(std::static_pointer_cast<UQLoginRefreshTGTProtocol>(self));
    loginService_->setVerificationDelegate(
        std::static_pointer_cast<UQLoginVerificationProtocol>(self));
    loginService_->setH5BackToAppDelegate(
        std::static_pointer_cast<UQLoginH5BackToAppProtocol>(self));
    loginService_->setQvwxLoginDelegate(std::static_pointer_cast<UQLoginQVWXLoginProtocol>(self));
    loginService_->setBackToAppDelegate(std::static_pointer_cast<UQLoginBackToAppProtocol>(self));
    loginService_->setIsDevelop(false);
}

void UserManager::listenToMessagingPlatform() {
    // The messaging client is shared and may outlive the manager, so its handler holds a weak
    // pointer; an answer that comes after the manager is gone is dropped.
    const std::weak_ptr<UserManager> weak = weak_from_this();
    platform::MessagingPlatformClient::shared().setAuthResponseHandler(
        [weak](const platform::MessagingPlatformClient::AuthResponse& response) {
            if (const auto self = weak.lock()) {
                self->onMessagingAuthorization(response.errCode, response.code, response.state);
            }
        });
}

// A replacement service gets the same delegates as the first. setCookieByCookiesForURL copes with
// a null service, but the login-service road uses the pointer directly, so one must be set before
// a login starts there.
void UserManager::setLoginService(std::shared_ptr<UQLoginClientService> service) {
    loginService_ = std::move(service);
    if (loginService_) {
        registerOnLoginService();
    }
}

// ---- The saved account ----

QString UserManager::currentUserPin() {
    // No account and a null pin both give an empty, non-null string, so callers need no check of
    // their own.
    const std::shared_ptr<QVUserModel> user = sharedUserManager().currentLoginUser();
    return user && !user->userPin().isNull() ? user->userPin() : QStringLiteral("");
}

qint64 UserManager::currentUserID() {
    const std::shared_ptr<QVUserModel> user = sharedUserManager().currentLoginUser();
    return user ? user->userID() : 0;
}

void UserManager::saveUserPin(const QString& pin, const QString& userName) {
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // A null string is passed on as an invalid QVariant, distinct from empty text, because
    // currentLoginUser takes a valid entry under kUserPinKey as the sign of a saved account.
    defaults.setObject(pin.isNull() ? QVariant() : QVariant(pin), text(kUserPinKey));
    defaults.setObject(userName.isNull() ? QVariant() : QVariant(userName), text(kUserNameKey));
    defaults.synchronize();
}

void UserManager::saveUserID(qint64 userID) {
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    defaults.setInteger(userID, text(kUserIDKey));
    defaults.synchronize();
}

void UserManager::saveRXUserInfoWithJsonStr(const QString& json) {
    // An empty text is ignored, so the profile saved last stays in place.
    if (json.isEmpty()) {
        return;
    }
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    defaults.setString(json, text(kRXUserJsonKey));
    defaults.synchronize();
}

// Answers from memory, else rebuilds the user from the saved pin, name and ID. The lock covers
// both the check and the filling, so threads that ask at once share one object. Without a saved
// pin the result is null, and the settings are read again on the next call.
std::shared_ptr<QVUserModel> UserManager::currentLoginUser() {
    const std::lock_guard lock(userMutex_);
    if (!currentLoginUser_) {
        const platform::UserDefaults& defaults = platform::UserDefaults::standard();
        if (defaults.objectForKey(text(kUserPinKey)).isValid()) {
            auto user = std::make_shared<QVUserModel>();
            user->setUserName(defaults.stringForKey(text(kUserNameKey)));
            user->setUserPin(defaults.stringForKey(text(kUserPinKey)));
            user->setUserID(defaults.integerForKey(text(kUserIDKey)));
            currentLoginUser_ = std::move(user);
        }
    }
    return currentLoginUser_;
}

void UserManager::setCurrentLoginUser(std::shared_ptr<QVUserModel> user) {
    const std::lock_guard lock(userMutex_);
    currentLoginUser_ = std::move(user);
}

// Changes a copy and then swaps it in, because other threads may still be reading the object they
// got from currentLoginUser. Without an account, change is not called. Reading and swapping are
// separate steps, so changes should come from one thread.
void UserManager::changeCurrentLoginUser(const std::function<void(QVUserModel&)>& change) {
    const std::shared_ptr<QVUserModel> current = currentLoginUser();
    if (!current) {
        return;
    }
    auto changed = std::make_shared<QVUserModel>(*current);
    change(*changed);
    setCurrentLoginUser(std::move(changed));
}

std::shared_ptr<RXUser> UserManager::rxUserInfo() {
    if (!rxUserInfo_) {
        const QString json = platform::UserDefaults::standard().stringForKey(text(kRXUserJsonKey));
        if (!json.isEmpty()) {
            // A text that does not parse leaves rxUserInfo_ null, and the next call tries the
            // saved text again.
            const auto parsed = platform::Json::parseObject(json.toUtf8());
            if (parsed.ok()) {
                rxUserInfo_ = RXUser::initWithUserInfoDict(parsed.value);
            }
        }
    }
    return rxUserInfo_;
}

void UserManager::setRxUserInfo(std::shared_ptr<RXUser> user) {
    rxUserInfo_ = std::move(user);
}

// ---- The login cookie ----

QString UserManager::loginCookieURL() {
    const QString domain = ServerAddresses::webDomain();
    if (domain.isEmpty()) {
        return {};
    }
    // Path, query and fragment are replaced, so that setting, finding and clearing the login
    // cookies all use one address, whatever page the configured domain names.
    QUrl url(domain);
    url.setPath(QStringLiteral("/"));
    url.setQuery(QString());
    url.setFragment(QString());
    return url.toString();
}

std::optional<QNetworkCookie> UserManager::getCookieByCookiesForURL(const QString& url,
                                                                    const QString& name) {
    // QNetworkCookie keeps names as bytes, so the comparison is exact and case matters.
    const QByteArray wanted = name.toUtf8();
    for (const QNetworkCookie& cookie : platform::CookieStore::shared().cookies(QUrl(url))) {
        if (cookie.name() == wanted) {
            return cookie;
        }
    }
    return std::nullopt;
}

void UserManager::clearnCookieByCookiesForURL(const QString& url, const QString& name) {
    platform::CookieStore& store = platform::CookieStore::shared();
    const QByteArray wanted = name.toUtf8();
    // Goes on after a match, since cookies of one name can exist side by side for different
    // domains or paths.
    for (const QNetworkCookie& cookie : store.cookies(QUrl(url))) {
        if (cookie.name() == wanted) {
            store.deleteCookie(cookie);
        }
    }
}

// Puts the service's a2 ticket into the shared store under the given name. It returns false and
// stores nothing when the host, the service or the ticket is missing, or when the scheme is not
// allowed.
bool UserManager::setCookieByCookiesForURL(const QString& url, const QString& name) {
    const QUrl address(url);
    const QString host = address.host();
    if (!address.isValid() || host.isEmpty() || !loginService_) {
        return false;
    }
    const QString scheme = address.scheme().toLower();
    const bool secure = scheme == u"https";
    // The ticket never travels in the clear beyond this machine.
    if (!secure && !(scheme == u"http" && isLoopbackHost(host))) {
        return false;
    }
    const QByteArray ticket = loginService_->a2Info().a2();
    if (ticket.isEmpty()) {
        return false;
    }
    // No expiry date is set, which makes this a session cookie, the kind onSharedCookiesChanged
    // demands of a live login. The URL-safe Base64 form keeps raw ticket bytes such as ";" from
    // breaking up the cookie.
    QNetworkCookie cookie(name.toUtf8(), platform::Base64::encodeUrlSafe(ticket).toLatin1());
    // A dotted address is no cookie domain: such a cookie stays with its host.
    if (QHostAddress(host).isNull()) {
        // The leading dot lets subdomains of the host receive the cookie as well.
        cookie.setDomain(QLatin1Char('.') + host);
    }
    cookie.setPath(QStringLiteral("/"));
    // Follows the scheme, because a Secure cookie would not go out over the plain HTTP allowed for
    // loopback.
    cookie.setSecure(secure);
    return platform::CookieStore::shared().setCookie(cookie, address);
}

void UserManager::onSharedCookiesChanged() {
    // The joint-login switch decides which cookie stands for the login: kWskeyCookie when it is
    // on, kAppLoginCookie when it is off.
    const char* watched =
        AppManager::sharedManager().iSOpenJointLogin() ? kWskeyCookie : kAppLoginCookie;
    const std::optional<QNetworkCookie> cookie =
        getCookieByCookiesForURL(loginCookieURL(), text(watched));
    // A watched cookie that is gone, or has gained an expiry date, ends a login in force.
    // cookieErrorHappened_ then lets checkAndHandleLocalCookieError log in again. Changes while
    // logged out are ignored.
    if ((!cookie || !cookie->isSessionCookie()) && isLoggedIn_.load()) {
        isLoggedIn_.store(false);
        cookieErrorHappened_ = true;
    }
}

void UserManager::logout() {
    // Cleared before the cookies go: their removal can trigger onSharedCookiesChanged, which would
    // otherwise take this logout for a lost session and prepare a new automatic login.
    isLoggedIn_.store(false);
    const std::shared_ptr<QVUserModel> user = currentLoginUser();
    // Read before the account is dropped, as the keychain entry is filed under this name.
    const QString userName = user ? user->userName() : QString();
    setCurrentLoginUser(nullptr);
    if (!userName.isEmpty()) {
        platform::Keychain::shared().remove(text(kKeychainService), userName);
    }
    const QString url = loginCookieURL();
    clearnCookieByCookiesForURL(url, text(kAppLoginCookie));
    clearnCookieByCookiesForURL(url, text(kWskeyCookie));
    // The HTTP client's session goes with the account: every session cookie (the client keeps
    // no other credentials).
    platform::CookieStore& store = platform::CookieStore::shared();
    for (const QNetworkCookie& cookie : store.storedCookies()) {
        if (cookie.isSessionCookie()) {
            store.deleteCookie(cookie);
        }
    }
}

// ---- Logging in ----

void UserManager::beginAttempt(const QVUserModel& user, LoginRoad road) {
    // Remembers who is being logged in and by which road. The outcome handlers compare the road,
    // so an answer on one road does not close an attempt made on the other.
    tempUser_ = user.copy();
    tempUserRoad_ = road;
}

void UserManager::loginWithUser(const QVUserModel& user, LoginCompletion complete) {
    // A call for the user already being tried returns at once, and its complete is not called. A
    // different user replaces the remembered attempt.
    if (tempUser_ && tempUser_->isEqual(user)) {
        return;
    }
    beginAttempt(user, LoginRoad::Gateway);
    QVariantMap body;
    body.insert(text(kLoginNameKey), user.userName());
    // The gateway gets the MD5 digest; the password itself stays in tempUser_ until the success
    // handler can store it in the keychain.
    body.insert(text(kLoginPasswordKey), ZODOdevUtils::MD5Encode(user.password()));
    body.insert(text(kGiftCardInfoKey), text(kGiftCardInfoValue));
    // encryptKey wins when both codes are set. With neither, the field is left out of the body.
    const QString validateCode = !user.encryptKey().isEmpty() ? user.encryptKey() : user.authCode();
    if (!validateCode.isEmpty()) {
        body.insert(text(kValidateCodeKey), validateCode);
    }
    // The reply may arrive after the manager is gone; it is then dropped and complete is not
    // called.
    const std::weak_ptr<UserManager> weak = weak_from_this();
    ZODOdevAPIClient::defaultClient().SecurePOST(
        text(kUnionLoginFunction), ServerAddresses::gateway(), body,
        [weak, complete](const QVariant& reply) {
            if (const auto self = weak.lock()) {
                const QVariantMap map = reply.toMap();
                // Runs before complete, so the caller's completion already finds the new account
                // current.
                self->handleLoginSuccessResponse(LoginRoad::Gateway, map);
                if (complete) {
                    complete(map, NetError());
                }
            }
        },
        [weak, complete](const NetError& error, const QVariant& reply) {
            if (const auto self = weak.lock()) {
                // Both tests are needed: code 52 means a wrong password only in an API error.
                // Another kind of failure that happens to carry 52 keeps the saved password.
                const bool rejected = error.isQVEAPIError() && error.code == kWrongPasswordCode;
                self->handleLoginFailureResponse(LoginRoad::Gateway, mapOf(reply), error,
                                                 rejected ? SavedPassword::Forget
                                                          : SavedPassword::Keep);
                if (complete) {
                    complete(reply.toMap(), error);
                }
            }
        });
}

void UserManager::jointLoginWithUser(const QVUserModel& user) {
    if (tempUser_ && tempUser_->isEqual(user)) {
        return;
    }
    beginAttempt(user, LoginRoad::LoginService);
    // Empty codes are passed as null strings, so the service sees a single form of "not given".
    // The outcome comes back through the verification delegate methods, not through a completion.
    loginService_->loginWithAccount(user.userName(), ZODOdevUtils::MD5Encode(user.password()),
                                    user.authCode().isEmpty() ? QString() : user.authCode(),
                                    user.encryptKey().isEmpty() ? QString() : user.encryptKey());
}

void UserManager::weiXinLogin() {
    // Each request gets a new state, so a late answer to an earlier request no longer matches.
    const std::optional<QByteArray> state = platform::SecureRandom::bytes(kAuthorizationStateBytes);
    // Without randomness there is no state to trust an answer by: nothing is asked.
    authorizationState_ = state ? QString::fromLatin1(state->toHex()) : QString();
    // The platform client may have been reset since this manager was made: the answer of this
    // request must reach onMessagingAuthorization whatever handler was there before.
    listenToMessagingPlatform();
    // The state is tested first, so nothing is sent without one. If sending fails, the state is
    // cleared and no later answer can be accepted.
    if (authorizationState_.isEmpty() ||
        !platform::MessagingPlatformClient::shared().sendAuthRequest(
            {text(kAuthorizationScope), authorizationState_})) {
        authorizationState_.clear();
    }
}

bool UserManager::onMessagingAuthorization(int errorCode, const QString& code,
                                           const QString& state) {
    // The empty test stands on its own because, with no request open, an answer with an empty
    // state would equal authorizationState_. A refused answer leaves the state in place, so the
    // right one can still come.
    if (errorCode != 0 || authorizationState_.isEmpty() || state != authorizationState_) {
        return false;
    }
    // Used up before the code is passed on, so that a repeated answer cannot start a second login.
    authorizationState_.clear();
    loginService_->qvwxLoginWithCode(code);
    return true;
}

// Returns true when something was started, not when the user is logged in; the outcome arrives
// later through the handlers. autoLoginFailed_ blocks further tries. It is set here when the name
// or password is blank, and by markFirstOutcome after an early failure.
bool UserManager::autoLoginSavedUser() {
    if (autoLoginFailed_) {
        return false;
    }
    QVUserModel account;
    const std::optional<QVariantMap> configs = QVConfigManager::sharedManager().configs();
    const QString userName =
        configs ? configs->value(text(QVConfigManager::kUserNameKey)).toString() : QString();
    account.setUserName(userName);
    if (!userName.isEmpty()) {
        // Asked only under a known name. Without an entry the password stays empty, which makes
        // the account blank below.
        const platform::KeychainResult saved =
            platform::Keychain::shared().read(text(kKeychainService), userName);
        if (saved) {
            account.setPassword(QString::fromUtf8(saved.data()));
        }
    }
    const bool blank = isBlank(account.userName()) || isBlank(account.password());

    if (AppManager::sharedManager().iSOpenJointLogin()) {
        const auto helper = loginService_->keychainHelper();
        // A missing or expired ticket needs the saved password. A ticket due for renewal is
        // refreshed, and a current one only has to be synced with the gateway. Blank credentials
        // therefore matter in the first case alone.
        if (!helper || !helper->existA2() || helper->a2Expired()) {
            if (blank) {
                autoLoginFailed_ = true;
                return false;
            }
            jointLoginWithUser(account);
            return true;
        }
        if (helper->a2NeedRefresh()) {
            const UQLoginTGTInfo ticket = loginService_->a2Info();
            loginService_->refreshTGTWithA2(ticket.a2(), ticket.pin());
            return true;
        }
        syncJointLoginSuccessInfo();
        return true;
    }
    if (blank) {
        autoLoginFailed_ = true;
        return false;
    }
    loginWithUser(account);
    return true;
}

bool UserManager::checkAndHandleLocalCookieError() {
    if (!cookieErrorHappened_) {
        return false;
    }
    // Both flags are reset before the try: autoLoginSavedUser would return at once while
    // autoLoginFailed_ is set, and clearing the cookie error makes one lost cookie lead to one new
    // login.
    autoLoginFailed_ = false;
    cookieErrorHappened_ = false;
    return autoLoginSavedUser();
}

void UserManager::syncJointLoginSuccessInfo() {
    // Stored before the request starts, so that the session cookie is there for the POST to carry.
    setCookieByCookiesForURL(loginCookieURL(), text(kWskeyCookie));
    const std::weak_ptr<UserManager> weak = weak_from_this();
    ZODOdevAPIClient::defaultClient().POST(
        text(kSyncLoginInfoFunction), QVariant(),
        [weak](const QVariant&) {
            if (const auto self = weak.lock()) {
                // No reply is passed, because on this road the pin and name come from
                // loginService_.
                self->handleLoginSuccessResponse(LoginRoad::LoginService, std::nullopt);
            }
        },
        [weak](const NetError&, const QVariant& reply) {
            if (const auto self = weak.lock()) {
                // A sync that fails says nothing about the password, so it is kept.
                self->handleLoginFailureResponse(LoginRoad::LoginService, mapOf(reply), NetError(),
                                                 SavedPassword::Keep);
            }
        });
}

void UserManager::getUserBasicInfo() {
    const std::weak_ptr<UserManager> weak = weak_from_this();
    // Shared by both callbacks, so a failed request counts as false and observers are notified in
    // either case. Without a current account the flag goes nowhere, but the notification is still
    // posted.
    const auto answer = [weak](bool isSchoolCredit) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        self->changeCurrentLoginUser(
            [isSchoolCredit](QVUserModel& user) { user.setIsCollegeKrelineUser(isSchoolCredit); });
        center().post(text(QVMsgUserChangeUserisKreLineUser));
    };
    ZODOdevAPIClient::defaultClient().POST(
        text(kUserBasicInfoFunction), QVariantMap{{text(kListPinKey), currentUserPin()}},
        [answer](const QVariant& reply) {
            answer(platform::Json::objectForKeyNotNull(reply.toMap(), text(kSchoolCreditKey))
                       .toBool());
        },
        [answer](const NetError&, const QVariant&) { answer(false); });
}

// ---- Outcomes ----

void UserManager::handleLoginSuccessResponse(LoginRoad road,
                                             const std::optional<QVariantMap>& reply) {
    // 1-3. Logged in; the account of the attempt becomes current.
    isLoggedIn_.store(true);
    // Must be read before the new account is published. Afterwards it would be the new pin, and a
    // first login could no longer be told from a later one.
    const QString previousPin = currentUserPin();
    // Only an answer on the attempt's own road may use its user. If a ticket sync succeeds while a
    // gateway attempt is open, the handler works on the current account and leaves tempUser_ for
    // the gateway's answer.
    const bool ownAttempt = tempUser_ && tempUserRoad_ == road;
    const std::shared_ptr<QVUserModel> current = currentLoginUser();
    QVUserModel account = ownAttempt ? *tempUser_ : current ? *current : QVUserModel();

    // 4. Who logged in, as the road says. The account is published whole, as other threads
    // read its pin.
    if (road == LoginRoad::LoginService) {
        const QString pin = loginService_->a2Info().pin();
        const QString name = loginService_->account();
        account.setUserPin(pin);
        // The pin stands in for a missing name, since an empty user name would skip the whole
        // saving step below.
        account.setUserName(name.isEmpty() ? pin : name);
    } else if (reply) {
        const QString pin = reply->value(text(kReplyPinKey)).toString();
        account.setUserPin(pin);
        // The name the user logged in with is kept; the pin fills in only when there is none.
        if (account.userName().isEmpty()) {
            account.setUserName(pin);
        }
    }
    // Taken out before the account is published, so that the current user handed to the rest of
    // the app does not carry it.
    const QString password = account.password();
    account.setPassword(QString());
    setCurrentLoginUser(std::make_shared<QVUserModel>(account));
    // Posted after the account became current, so an observer that asks for the pin gets the new
    // one.
    if (road == LoginRoad::LoginService) {
        postLoginCallback(kLoginCallbackSuccessCode, {});
    }

    // 5-6. The saved account; the password goes to the keychain only.
    if (!account.userName().isEmpty()) {
        saveUserPin(account.userPin(), account.userName());
        QVConfigManager& config = QVConfigManager::sharedManager();
        // Starts from the existing settings, so that setConfigs does not lose the other keys.
        QVariantMap configs = config.configs().value_or(QVariantMap());
        configs.insert(text(QVConfigManager::kAutoLoginKey), true);
        configs.insert(text(QVConfigManager::kUserNameKey), account.userName());
        config.setConfigs(configs);
        config.save();
        if (!password.isEmpty()) {
            platform::Keychain& keychain = platform::Keychain::shared();
            // The add covers a name that has no entry to update yet.
            if (!keychain.update(text(kKeychainService), account.userName(), password.toUtf8())) {
                keychain.add(text(kKeychainService), account.userName(), password.toUtf8());
            }
        }
    }

    // 7-13. What follows a login.
    startPostLoginRequests(previousPin.isEmpty());

    // 14. Books a partner app asked for, when they are this account's.
    AppManager& appManager = AppManager::sharedManager();
    const std::vector<std::shared_ptr<BookModel>> partnerBooks =
        appManager.partnerNeedDownloadBooks();
    if (!partnerBooks.empty()) {
        const std::shared_ptr<BookModel>& last = partnerBooks.back();
        // The last book's pin decides for the whole list. The list is emptied whether or not it
        // matched, so books of another account are not kept for a later login.
        if (last && last->userPin() == currentUserPin()) {
            for (const std::shared_ptr<BookModel>& book : partnerBooks) {
                AccountServices::shared().addDownloadTask(book);
            }
        }
        appManager.setPartnerNeedDownloadBooks({});
    }

    // 15-17.
    if (ownAttempt) {
        // Cleared before the notification goes out; an observer that logs in with the same user
        // would otherwise be turned away as a repeat.
        tempUser_.reset();
        tempUserRoad_.reset();
    }
    markFirstOutcome(true);
    center().post(text(QVMsgUserLoginSuccess), platform::NotificationObject(shared_from_this()));
}

// The account must already be current, because the pin sent here and in getUserBasicInfo is read
// from it. The first block needs a device where no pin was known before; the requests after it go
// out on each login.
void UserManager::startPostLoginRequests(bool firstLoginOnDevice) {
    AccountServices& services = AccountServices::shared();
    const std::weak_ptr<UserManager> weak = weak_from_this();
    if (firstLoginOnDevice) {
        // What was read as a guest stays readable under the account: positions and the
        // recently read list (before the shelf loads the account's shelf).
        RXDBManager::sharedInstance().takeOverGuestReadingWithUserPin(currentUserPin());
        services.requestbindThumbOrders();
        services.syncAnonymousCartItems();
        services.syncZestCard(
            [weak](const QVariantMap& userInfo) {
                if (const auto self = weak.lock()) {
                    self->didFinishSyncZestCard(userInfo);
                }
            },
            [weak](const QVariantMap& userInfo) {
                if (const auto self = weak.lock()) {
                    self->didFailSyncZestCard(userInfo);
                }
            });
    }
    // The ID and the profile are asked for separately and may be answered in either order, which
    // didLoadRXUserProfile allows for.
    services.requestRXUserID([weak](qint64 userID) {
        if (const auto self = weak.lock()) {
            self->didLearnRXUserID(userID);
        }
    });
    services.requestRXUserPublic(currentUserPin(), [weak](const QVariantMap& rxuser) {
        if (const auto self = weak.lock()) {
            self->didLoadRXUserProfile(rxuser);
        }
    });
    getUserBasicInfo();
    services.reloadAllCartItems();
    services.updateTimelineNotification();
    AppManager& appManager = AppManager::sharedManager();
    appManager.getISOpenJointLogin();
    appManager.getISOpenCustomerService();
}

void UserManager::handleLoginFailureResponse(LoginRoad road,
                                             const std::optional<QVariantMap>& reply,
                                             const NetError& /*error*/, SavedPassword password) {
    // Without an attempt on this road there is no name to look up, so SavedPassword::Forget then
    // removes nothing. A failed ticket refresh at start is such a case.
    const bool ownAttempt = tempUser_ && tempUserRoad_ == road;
    // 1. A rejected password is forgotten; a failure to talk to the server keeps it.
    if (password == SavedPassword::Forget && ownAttempt && !tempUser_->userName().isEmpty()) {
        platform::Keychain::shared().remove(text(kKeychainService), tempUser_->userName());
    }
    // Shown only once the first-outcome window has closed, so a failing automatic login at start
    // stays silent. Gateway failures are not shown here; their caller gets them through complete.
    if (road == LoginRoad::LoginService && reply && isHasPerformAutoLogined_) {
        const QVariant message =
            platform::Json::objectForKeyNotNull(*reply, text(kErrorMessageKey));
        if (message.isValid()) {
            platform::ProgressHud::showErrorWithStatus(message.toString());
        }
    }
    // 2-5.
    AppManager::sharedManager().getISOpenJointLogin();
    // As on success, an attempt on the other road stays open, and this one is cleared before
    // observers are told.
    if (ownAttempt) {
        tempUser_.reset();
        tempUserRoad_.reset();
    }
    markFirstOutcome(false);
    center().post(text(QVMsgUserLoginFailed), platform::NotificationObject(shared_from_this()));
}

// The first outcome opens a window of 2000 ms in which each outcome rewrites autoLoginFailed_: a
// failure at 0 ms and a success at 1500 ms leave it false. After that isHasPerformAutoLogined_
// makes this method do nothing. Only the first outcome schedules the closing, so later ones do not
// lengthen the window.
void UserManager::markFirstOutcome(bool success) {
    if (isHasPerformAutoLogined_) {
        return;
    }
    autoLoginFailed_ = !success;
    if (!firstOutcomeSeen_) {
        firstOutcomeSeen_ = true;
        platform::DelayedCalls::perform(receiver_.get(), text(kFirstOutcomeCall),
                                        kFirstOutcomeWindowMs,
                                        [this] { isHasPerformAutoLogined_ = true; });
    }
}

void UserManager::postLoginCallback(qint64 code, const QVariantMap& response) {
    QVariantMap userInfo{{text(kLoginCallbackCodeKey), code}};
    // With nothing to add, as on success, the response key is left out and observers get the code
    // alone.
    if (!response.isEmpty()) {
        userInfo.insert(text(kLoginCallbackResponseKey), response);
    }
    center().post(text(QVMsgUserLoginCallback), platform::NotificationObject(shared_from_this()),
                  userInfo);
}

// ---- Answers of the requests a login starts ----

void UserManager::didLearnRXUserID(qint64 userID) {
    changeCurrentLoginUser([userID](QVUserModel& user) { user.setUserID(userID); });
    // Saved as well, so that currentLoginUser can restore the ID after a restart.
    saveUserID(userID);
}

void UserManager::didLoadRXUserProfile(const QVariantMap& rxuser) {
    const std::shared_ptr<RXUser> profile = RXUser::initWithUserInfoDict(rxuser);
    if (!profile) {
        return;
    }
    const QString pin = currentUserPin();
    const qint64 userID = currentUserID();
    // The answer may arrive after a change of account, so the profile must belong to the current
    // one. Either match is enough, because the ID may not be known yet. An empty pin or an ID of 0
    // never matches, or two unknown values would pass as equal.
    const bool samePin = !pin.isEmpty() && profile->userPin() == pin;
    const bool sameID = userID != 0 && profile->userID() == userID;
    if (!samePin && !sameID) {
        return;
    }
    setRxUserInfo(profile);
    // A profile that cannot be serialized is still used and announced; only the saved text stays
    // as it was.
    if (const auto json = platform::Json::serialize(rxuser); json.ok()) {
        saveRXUserInfoWithJsonStr(QString::fromUtf8(json.value));
    }
    center().post(text(QVMsgUserChangeUserInfoLogined));
}

void UserManager::didFinishSyncZestCard(const QVariantMap& userInfo) {
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    bool isNumber = false;
    const qint64 code = userInfo.value(text(kReplyCodeKey)).toLongLong(&isNumber);
    // toLongLong gives 0 for a missing or non-numeric code, which would look like success, so
    // isNumber is tested too. The stored YES makes this message appear once and also silences
    // later failures in didFailSyncZestCard.
    if (!isNumber || code != 0 || defaults.stringForKey(text(kSyncZestCardOverKey)) == u"YES") {
        return;
    }
    platform::ProgressHud::showSuccessWithStatus(text(kCardSyncSucceededText));
    platform::ProgressHud::dismissWithDelay(kCardSyncHudSeconds);
    defaults.setString(text(kYes), text(kSyncZestCardOverKey));
    defaults.synchronize();
}

void UserManager::didFailSyncZestCard(const QVariantMap& /*userInfo*/) {
    if (platform::UserDefaults::standard().stringForKey(text(kSyncZestCardOverKey)) == u"YES") {
        return;
    }
    platform::ProgressHud::showErrorWithStatus(text(kCardSyncFailedText));
    platform::ProgressHud::dismissWithDelay(kCardSyncHudSeconds);
}

// ---- Login-service answers ----

void UserManager::loginServiceSucceeded() {
    const UQLoginTGTInfo ticket = loginService_->a2Info();
    if (ticket.pin().isEmpty() || ticket.a2().isEmpty()) {
        // A success without a ticket cannot be published; it still ends the attempt.
        loginServiceFailed(QString(), SavedPassword::Keep);
        return;
    }
    // The service's success is not yet a login: isLoggedIn_ changes only when the gateway has
    // answered this sync.
    syncJointLoginSuccessInfo();
}

void UserManager::loginServiceFailed(const QString& message, SavedPassword password) {
    // The message is wrapped like a server reply, so the failure handler reads it the same way as
    // one from the gateway.
    handleLoginFailureResponse(LoginRoad::LoginService,
                               QVariantMap{{text(kErrorMessageKey), message}}, NetError(),
                               password);
}

void UserManager::onVerificationSuccess() {
    loginServiceSucceeded();
}

void UserManager::accountLoginFailed(const QString& message, SavedPassword password) {
    // Taken out first, so that the queued finishPendingCaptcha finds nothing and the attempt is
    // not ended twice. The picture is then posted after the failure has been handled.
    const std::optional<Captcha> captcha = std::exchange(pendingCaptcha_, std::nullopt);
    loginServiceFailed(message, password);
    if (captcha) {
        postLoginCallback(captcha->code,
                          {{text(kLoginCallbackPicDataKey), captcha->picData},
                           {text(kLoginCallbackEncryptKeyKey), captcha->encryptKey}});
    }
}

void UserManager::finishPendingCaptcha() {
    const std::optional<Captcha> captcha = std::exchange(pendingCaptcha_, std::nullopt);
    if (!captcha) {
        return;
    }
    // Reached when the picture came without a refusal. The attempt ends with no message on screen
    // and the password kept, and the picture follows in the callback.
    handleLoginFailureResponse(LoginRoad::LoginService, std::nullopt, NetError(),
                               SavedPassword::Keep);
    postLoginCallback(captcha->code, {{text(kLoginCallbackPicDataKey), captcha->picData},
                                      {text(kLoginCallbackEncryptKeyKey), captcha->encryptKey}});
}

void UserManager::onVerificationFailed(qint32, const QString& errorMessage) {
    // A refusal by the service forgets the password of the attempt, as does a locked account.
    accountLoginFailed(orFallback(errorMessage), SavedPassword::Forget);
}

void UserManager::onVerificationError(const NetError& error) {
    // An error can come from the client itself or from the service, so the code decides: only one
    // outside the client's own range costs the saved password.
    accountLoginFailed(orFallback(error.localizedDescription),
                       isClientFailure(error) ? SavedPassword::Keep : SavedPassword::Forget);
}

void UserManager::showVerificationPicData(const QByteArray& picData, const QString& encryptKey,
                                          qint32 errorCode) {
    // The same answer may go on with its refusal (a wrong password, a locked account): the
    // attempt ends once, with that refusal, when it does.
    pendingCaptcha_ = Captcha{picData, encryptKey, errorCode};
    // Queued rather than called, so that a refusal delivered in the same pass of the event loop is
    // handled first and can take the picture with it.
    QMetaObject::invokeMethod(
        receiver_.get(), [this] { finishPendingCaptcha(); }, Qt::QueuedConnection);
}

void UserManager::verificaitonRequestAuthCodeTooFast(const QString& errorMessage) {
    // Being asked to wait is no verdict on the password, so it is kept, as it is in
    // verificationLimitTime.
    accountLoginFailed(orFallback(errorMessage), SavedPassword::Keep);
}

void UserManager::verificationLimitTime(qint32, const QString& errorMessage) {
    accountLoginFailed(orFallback(errorMessage), SavedPassword::Keep);
}

void UserManager::verificationRiskWithBindedPhone(const QString& bindedPhone,
                                                  const QString& jumpUrl, const QString&,
                                                  quint64 errorNumber) {
    // The risk page replaces any picture of the same answer.
    pendingCaptcha_.reset();
    // No reply is passed, so no error is shown; the callback below tells observers where the login
    // goes on.
    handleLoginFailureResponse(LoginRoad::LoginService, std::nullopt, NetError(),
                               SavedPassword::Keep);
    postLoginCallback(static_cast<qint64>(errorNumber),
                      {{text(kLoginCallbackJumpTokenKey), bindedPhone},
                       {text(kLoginCallbackJumpUrlKey), jumpUrl}});
}

void UserManager::verificationAccountLockedFindbackPwd(const QString&,
                                                       const QString& errorMessage) {
    accountLoginFailed(orFallback(errorMessage), SavedPassword::Forget);
}

void UserManager::onRefreshTGTSuccess() {
    loginServiceSucceeded();
}

void UserManager::onRefreshTGTFailed(qint32, const QString& errorMessage) {
    // The Failed callbacks from here on ask to forget the password and the Error callbacks keep
    // it. Forgetting takes effect only if a password attempt on the login-service road is still
    // open.
    loginServiceFailed(orFallback(errorMessage), SavedPassword::Forget);
}

void UserManager::onRefreshTGTError(const NetError& error) {
    loginServiceFailed(orFallback(error.localizedDescription), SavedPassword::Keep);
}

void UserManager::onH5BackToAppSuccess() {
    loginServiceSucceeded();
}

void UserManager::onH5BackToAppFailed(qint32, const QString& errorMessage) {
    loginServiceFailed(orFallback(errorMessage), SavedPassword::Forget);
}

void UserManager::onH5BackToAppError(const NetError& error) {
    loginServiceFailed(orFallback(error.localizedDescription), SavedPassword::Keep);
}

void UserManager::onQVWXLoginSuccess() {
    loginServiceSucceeded();
}

void UserManager::onQVWXLoginFailed(qint32, const QString& errorMessage) {
    // Unlike orFallback, this replaces only a null message; an empty one is passed on as it is.
    loginServiceFailed(errorMessage.isNull() ? text(kMessagingLoginFailedText) : errorMessage,
                       SavedPassword::Forget);
}

void UserManager::onQVWXLoginError(const NetError& error) {
    loginServiceFailed(orFallback(error.localizedDescription), SavedPassword::Keep);
}

void UserManager::onQVWXJumpBind(const QString& token, const QString& url) {
    // Neither outcome handler runs here. weiXinLogin remembers no tempUser_, so there is no
    // attempt to close, and observers only get the token and the address to go on with.
    postLoginCallback(kLoginCallbackUnboundCode, {{text(kLoginCallbackJumpTokenKey), token},
                                                  {text(kLoginCallbackJumpUrlKey), url}});
}

void UserManager::onBackToAppSuccess() {
    loginServiceSucceeded();
}

void UserManager::onBackToAppFailed(qint32, const QString& errorMessage) {
    loginServiceFailed(orFallback(errorMessage), SavedPassword::Forget);
}

// Keeps the password for each error, whatever its code, where onVerificationError tells client
// failures from the service's own.
void UserManager::onBackToAppError(const NetError& error) {
    loginServiceFailed(orFallback(error.localizedDescription), SavedPassword::Keep);
}
