#pragma once
// The one session object of the app: who the current account is (its pin keys every per-user
// row, file and setting), whether it is logged in, its community profile, the saved account
// kept across launches (user defaults, "setup" and the keychain), the one login-service
// client, the login cookie it watches, and every way of logging in with the outcome it
// publishes (QVMsgUserLoginSuccess, QVMsgUserLoginFailed, QVMsgUserLoginCallback).
//
// Main thread only, but for the pin, the id and isLoggedIn, which any thread may read.
//
// Each login attempt runs on one road, fixed when it starts: the login service (the default,
// while the app manager's joint-login switch is on) or the gateway's "unionLoginNew"; its
// outcome is handled on that road even when the switch flips meanwhile, and every attempt ends
// in exactly one outcome.

#include "src/account/QVUserModel.h"

#include "src/login-protocol/UQLoginBackToAppProtocol.h"
#include "src/login-protocol/UQLoginCustomInfo.h"
#include "src/login-protocol/UQLoginH5BackToAppProtocol.h"
#include "src/login-protocol/UQLoginQVWXLoginProtocol.h"
#include "src/login-protocol/UQLoginRefreshTGTProtocol.h"
#include "src/login-protocol/UQLoginVerificationProtocol.h"
#include "src/net/NetError.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>
#include <QtNetwork/QNetworkCookie>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QObject;
class RXUser;
class UQLoginClientService;

class UserManager : public std::enable_shared_from_this<UserManager>,
                    public UQLoginRefreshTGTProtocol,
                    public UQLoginVerificationProtocol,
                    public UQLoginH5BackToAppProtocol,
                    public UQLoginQVWXLoginProtocol,
                    public UQLoginBackToAppProtocol {
public:
    // The completion of a gateway login: (reply, null error) on success, (reply or empty,
    // error) on failure.
    using LoginCompletion = std::function<void(const QVariantMap& reply, const NetError& error)>;

    // The road a login attempt takes.
    enum class LoginRoad { LoginService, Gateway };

    // User-defaults keys of the saved account and the keychain service of its password.
    static constexpr char kUserPinKey[] = "user.userPin";
    static constexpr char kUserNameKey[] = "user.userName";
    static constexpr char kUserIDKey[] = "user.userID";
    static constexpr char kRXUserJsonKey[] = "rxuser_json";
    static constexpr char kSyncZestCardOverKey[] = "isSyncZestCardOver";
    static constexpr char kKeychainService[] = "KeychainService";
    // The login cookies: the login service's ticket and the gateway's session.
    static constexpr char kWskeyCookie[] = "wskey";
    static constexpr char kAppLoginCookie[] = "_applogin_";
    // The app's numeric id with the login service.
    static constexpr qint16 kLoginServiceAppID = 601;

    // ---- The shared instance ----
    // Made on the first call (safe against concurrent first callers), kept for the process.
    static UserManager& sharedUserManager();
    static std::shared_ptr<UserManager> sharedUserManagerPtr();
    // Forgets the shared instance, so the next call makes a new one as a new process would
    // (tests).
    static void resetSharedUserManager();
    // Installs the account into the app: the pin provider, the shell's account hooks (the
    // automatic login after the session key, the re-login after a lost cookie, the user id),
    // the account services with the requests a login starts, and the account's screens.
    static void installIntoApp();

    // ---- The saved account ----
    // The current (or last saved) account's pin; "" when there is none. Any thread.
    static QString currentUserPin();
    // Its community id; 0 when there is none. Any thread.
    static qint64 currentUserID();
    // Writes "user.userPin" then "user.userName" (a null text removes the key).
    static void saveUserPin(const QString& pin, const QString& userName);
    static void saveUserID(qint64 userID);
    // Stores the profile's JSON text; an empty text changes nothing.
    static void saveRXUserInfoWithJsonStr(const QString& json);

    // ---- The login cookie ----
    // The address the login cookie belongs to: the store's web domain, root path.
    static QString loginCookieURL();
    // The first cookie `name` the shared store holds for `url`; nothing when none.
    static std::optional<QNetworkCookie> getCookieByCookiesForURL(const QString& url,
                                                                  const QString& name);
    // Deletes every cookie `name` the shared store holds for `url`.
    static void clearnCookieByCookiesForURL(const QString& url, const QString& name);
    // Stores the login service's current ticket as the session cookie `name` for `url`:
    // Secure for an https address, host-only for an IP host, never for a plain-http address
    // other than the loopback one. False when it was not stored.
    bool setCookieByCookiesForURL(const QString& url, const QString& name);

    UserManager();
    ~UserManager() override;
    UserManager(const UserManager&) = delete;
    UserManager& operator=(const UserManager&) = delete;

    // ---- State ----
    // A login was published in this process and not invalidated since. Any thread.
    bool isLoggedIn() const { return isLoggedIn_.load(); }
    // The current account; rebuilt from the user defaults when none is in memory; null when
    // nobody ever logged in. Read it, do not change it: other threads read its pin, so the
    // manager replaces the whole account (changeCurrentLoginUser) instead.
    std::shared_ptr<QVUserModel> currentLoginUser();
    void setCurrentLoginUser(std::shared_ptr<QVUserModel> user);
    // Replaces the current account by a copy with `change` applied; nothing without one.
    void changeCurrentLoginUser(const std::function<void(QVUserModel&)>& change);
    // The current account's community profile; rebuilt from "rxuser_json" when none is in
    // memory.
    std::shared_ptr<RXUser> rxUserInfo();
    // Replaces the profile in memory only.
    void setRxUserInfo(std::shared_ptr<RXUser> user);
    std::shared_ptr<UQLoginClientService> loginService() const { return loginService_; }
    void setLoginService(std::shared_ptr<UQLoginClientService> service);
    const UQLoginCustomInfo& customInfo() const { return customInfo_; }
    void setCustomInfo(const UQLoginCustomInfo& info) { customInfo_ = info; }
    bool autoLoginFailed() const { return autoLoginFailed_; }
    void setAutoLoginFailed(bool failed) { autoLoginFailed_ = failed; }
    // The attempt in flight (a copy of its account); nothing when none.
    std::optional<QVUserModel> tempUser() const { return tempUser_; }
    // The road of the attempt in flight.
    std::optional<LoginRoad> tempUserRoad() const { return tempUserRoad_; }
    bool cookieErrorHappened() const { return cookieErrorHappened_; }
    bool isHasPerformAutoLogined() const { return isHasPerformAutoLogined_; }

    // The cookie watcher, on every change of the shared cookie store.
    void onSharedCookiesChanged();
    // Ends the session: logged out, the current account forgotten in memory (the saved pin
    // stays), its saved password, the login cookies and the HTTP session's cookies deleted.
    void logout();

    // ---- Logging in ----
    // Account and password over the gateway. Dropped (the completion is not called) when an
    // equal attempt is in flight.
    void loginWithUser(const QVUserModel& user, LoginCompletion complete = {});
    // Account and password through the login service; the outcome arrives as notifications.
    // Dropped when an equal attempt is in flight.
    void jointLoginWithUser(const QVUserModel& user);
    // Asks the messaging platform for an authorisation ("snsapi_userinfo") with a fresh random
    // state; nothing is pending when the request could not go out.
    void weiXinLogin();
    // The messaging platform's answer to weiXinLogin (its answer handler, which the shared
    // instance installs): logs in with `code` when `errorCode` is 0 and `state` is the one
    // last asked for. Answers whether it started a login.
    bool onMessagingAuthorization(int errorCode, const QString& code, const QString& state);
    // The state of the authorisation in flight; "" when none.
    QString pendingAuthorizationState() const { return authorizationState_; }
    // The automatic login of the saved account; YES when a login was started.
    bool autoLoginSavedUser();
    // After a lost login cookie: re-arms and starts the automatic login; YES when started.
    bool checkAndHandleLocalCookieError();
    // Completes a login-service login: the "wskey" cookie, then "SyncLoginInfo".
    void syncJointLoginSuccessInfo();
    // Asks "userBasicInfo" for the school credit flag of the current account.
    void getUserBasicInfo();

    // ---- Answers of the requests a login starts ----
    void didLearnRXUserID(qint64 userID);
    // Accepted when its pin is the current pin, or else its id the current id.
    void didLoadRXUserProfile(const QVariantMap& rxuser);
    void didFinishSyncZestCard(const QVariantMap& userInfo);
    void didFailSyncZestCard(const QVariantMap& userInfo);

    // ---- Login-service answers ----
    void onVerificationSuccess() override;
    void onVerificationFailed(qint32 status, const QString& errorMessage) override;
    void onVerificationError(const NetError& error) override;
    void showVerificationPicData(const QByteArray& picData, const QString& encryptKey,
                                 qint32 errorCode) override;
    void verificaitonRequestAuthCodeTooFast(const QString& errorMessage) override;
    void verificationLimitTime(qint32 limitTime, const QString& errorMessage) override;
    void verificationRiskWithBindedPhone(const QString& bindedPhone, const QString& jumpUrl,
                                         const QString& errorMessage, quint64 errorNumber) override;
    void verificationAccountLockedFindbackPwd(const QString& url,
                                              const QString& errorMessage) override;
    void onRefreshTGTSuccess() override;
    void onRefreshTGTFailed(qint32 status, const QString& errorMessage) override;
    void onRefreshTGTError(const NetError& error) override;
    void onH5BackToAppSuccess() override;
    void onH5BackToAppFailed(qint32 status, const QString& errorMessage) override;
    void onH5BackToAppError(const NetError& error) override;
    void onQVWXLoginSuccess() override;
    void onQVWXLoginFailed(qint32 status, const QString& errorMessage) override;
    void onQVWXLoginError(const NetError& error) override;
    void onQVWXJumpBind(const QString& token, const QString& url) override;
    void onBackToAppSuccess() override;
    void onBackToAppFailed(qint32 status, const QString& errorMessage) override;
    void onBackToAppError(const NetError& error) override;

private:
    // How a failed attempt treats the saved password of its account.
    enum class SavedPassword { Keep, Forget };

    void initCustomInfo();
    void registerOnLoginService();
    // Takes the messaging platform's authorisation answers.
    void listenToMessagingPlatform();
    void beginAttempt(const QVUserModel& user, LoginRoad road);
    // A login-service success: published when the client holds a pin and a ticket.
    void loginServiceSucceeded();
    // A login-service failure with `message` as its "errorMessage".
    void loginServiceFailed(const QString& message, SavedPassword password);
    void handleLoginSuccessResponse(LoginRoad road, const std::optional<QVariantMap>& reply);
    void handleLoginFailureResponse(LoginRoad road, const std::optional<QVariantMap>& reply,
                                    const NetError& error, SavedPassword password);
    void startPostLoginRequests(bool firstLoginOnDevice);
    void markFirstOutcome(bool success);
    void postLoginCallback(qint64 code, const QVariantMap& response);
    // An account login's failure: its outcome, then the captcha the same answer carried.
    void accountLoginFailed(const QString& message, SavedPassword password);
    void finishPendingCaptcha();

    // A captcha picture of the account login's answer, until the answer's other callback
    // (its refusal) or the next turn of the main loop ends the attempt.
    struct Captcha {
        QByteArray picData;
        QString encryptKey;
        qint32 code = 0;
    };

    mutable std::mutex userMutex_;
    std::shared_ptr<QVUserModel> currentLoginUser_;
    std::shared_ptr<RXUser> rxUserInfo_;
    std::shared_ptr<UQLoginClientService> loginService_;
    UQLoginCustomInfo customInfo_;
    std::optional<QVUserModel> tempUser_;
    std::optional<LoginRoad> tempUserRoad_;
    std::atomic<bool> isLoggedIn_{false};
    bool cookieErrorHappened_ = false;
    bool isHasPerformAutoLogined_ = false;
    bool firstOutcomeSeen_ = false;
    bool autoLoginFailed_ = false;
    QString authorizationState_;
    std::optional<Captcha> pendingCaptcha_;
    // Receives the cookie store's signal and owns the delayed calls.
    std::unique_ptr<QObject> receiver_;
};
