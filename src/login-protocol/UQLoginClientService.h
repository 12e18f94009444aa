/*
 * Lets an app obtain the login client, set the delegate that belongs to an operation and then call
 * that operation. Delegates are held weakly, so the app has to keep them alive. An accepted
 * request leaves the busy flag set, and only setRequestBlocked(false) clears it, so whatever
 * finishes a request must call that. Values that change together sit in one state object, which
 * the commands receive too; flags that are read singly are atomics beside it. The delegates and
 * the custom info have neither lock nor atomic, which is why they stay on the main thread.
 */
#pragma once
// The one object through which the app speaks the login protocol. It owns the request state
// every command reads, the current ticket and a view of the login stored in the keychain,
// offers one operation per request, starts the matching command and lets one request run at
// a time. Answers reach the delegates on the main queue; a busy rejection reaches the
// rejected operation's delegate on the calling thread before the operation returns.
//
// Operations, delegates and accessors are for the main thread; the shared values are guarded
// by one lock, as the commands change them on their network threads.

#include "src/login-protocol/UQLoginBackToAppProtocol.h"
#include "src/login-protocol/UQLoginClientState.h"
#include "src/login-protocol/UQLoginCustomInfo.h"
#include "src/login-protocol/UQLoginGetMessageCodeProtocol.h"
#include "src/login-protocol/UQLoginGetMessagePasswordProtocol.h"
#include "src/login-protocol/UQLoginH5BackToAppProtocol.h"
#include "src/login-protocol/UQLoginJumpTokenProtocol.h"
#include "src/login-protocol/UQLoginKeychainHelper.h"
#include "src/login-protocol/UQLoginNeedAuthCodeProtocol.h"
#include "src/login-protocol/UQLoginNeedMRegisterProtocol.h"
#include "src/login-protocol/UQLoginQQLoginProtocol.h"
#include "src/login-protocol/UQLoginQRCodeCancelLoginProtocol.h"
#include "src/login-protocol/UQLoginQRCodeConfirmLoginProtocol.h"
#include "src/login-protocol/UQLoginQRCodeKeyProtocol.h"
#include "src/login-protocol/UQLoginQVQQLoginProtocol.h"
#include "src/login-protocol/UQLoginQVWXLoginProtocol.h"
#include "src/login-protocol/UQLoginQuickLoginProtocol.h"
#include "src/login-protocol/UQLoginRefreshAuthCodeProtocol.h"
#include "src/login-protocol/UQLoginRefreshRegisterAuthCodeProtocol.h"
#include "src/login-protocol/UQLoginRefreshTGTProtocol.h"
#include "src/login-protocol/UQLoginRegisterPhoneProtocol.h"
#include "src/login-protocol/UQLoginRequestCryptor.h"
#include "src/login-protocol/UQLoginSetPasswordProtocol.h"
#include "src/login-protocol/UQLoginTGTInfo.h"
#include "src/login-protocol/UQLoginTLVInfo.h"
#include "src/login-protocol/UQLoginUnbindPhoneProtocol.h"
#include "src/login-protocol/UQLoginVerificationProtocol.h"
#include "src/login-protocol/UQLoginVerifyCodeAndPhoneProtocol.h"
#include "src/login-protocol/UQLoginVerifyMessageCodeProtocol.h"
#include "src/login-protocol/UQLoginVerifyProtocol.h"
#include "src/login-protocol/UQLoginWXLoginProtocol.h"
#include "src/login-protocol/UQLoginWXQQTokenInfo.h"

#include "src/net/NetError.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <atomic>
#include <memory>
#include <optional>

// The base class lets an operation hand a command an owning pointer to this client, so that the
// client outlives the caller's own reference while a command holds it.
class UQLoginClientService : public std::enable_shared_from_this<UQLoginClientService> {
public:
    // What checkLogin() found.
    enum LoginStatus : qint32 {
        // Also the value before the first checkLogin(), so on its own it does not show that the
        // stored login was looked at.
        kNoUser = 0,
        // A user is stored without a ticket. checkLogin() starts nothing here and leaves the login
        // to the app.
        kNoTicket = 1,
        // checkLogin() answers this with a login from the account and password in the request
        // state.
        kTicketExpired = 2,
        // Not expired, but due for renewal, which checkLogin() requests.
        kTicketDue = 3,
        // Neither expired nor due, so no request is started.
        kTicketValid = 4,
    };

    // Wipes a login left by an earlier installation (once per installation), then loads the
    // stored login and fills the request state from it and from `customInfo`. Make it with
    // std::make_shared: commands hold the client while they run.
    // `random` gives the sequence number's bytes (tests pin it).
    explicit UQLoginClientService(const UQLoginCustomInfo& customInfo,
                                  const UQLoginRequestCryptor::RandomSource& random =
                                      UQLoginRequestCryptor::secureRandomSource());
    ~UQLoginClientService();
    // A copy would point to the same state_ but carry a busy flag of its own, so two requests
    // could change the same fields side by side.
    UQLoginClientService(const UQLoginClientService&) = delete;
    UQLoginClientService& operator=(const UQLoginClientService&) = delete;

    // One client for the process, made on the first call with that call's custom info.
    static std::shared_ptr<UQLoginClientService>
    sharedLoginServiceWithCustomInfo(const UQLoginCustomInfo& customInfo);

    // Takes nothing from the caller: apart from the captcha refresh flag, the request state is
    // used as it stands.
    void quickLogin();
    // Sends nothing when the account or the password is empty.
    void loginWithAccount(const QString& account, const QString& password);
    // Runs whatever the busy flag says; empty account or password reuse the stored ones.
    void loginWithAccount(const QString& account, const QString& password, const QString& authCode,
                          const QString& encryptKey);
    // The key replaces the one in the request state even when it is empty.
    void refreshAuthCodeWithEncryptKey(const QString& encryptKey);
    void refreshRegisterAuthCodeWithEncryptKey(const QString& encryptKey);
    // Either argument may be empty, which means the value already in the request state.
    void refreshTGTWithA2(const QByteArray& a2, const QString& pin);
    // Forgets the stored password, pin and ticket at once, then tells the server.
    void logout();
    void reportOnlineType(quint8 type);
    // `request` goes unchanged into the address field of the request state.
    void requestJumpToken(const QString& request);
    // Has no busy case, like reportOnlineType() and logout(): none of the three looks at the busy
    // flag.
    void needMRegister();
    void getMessagePasswordWithPhoneNumber(const QString& phoneNumber);
    void registerWithPhoneNumber(const QString& phoneNumber, const QString& messagePassword);
    void verifyPhoneNumber(const QString& phoneNumber, const QString& authCode,
                           const QString& encryptKey);
    void getMessageCodeWithPhoneNumber(const QString& phoneNumber);
    // The code comes first and the phone number second, the reverse of registerWithPhoneNumber().
    // Both are strings, so a swap compiles; setLoginPassword() has the same order as this one.
    void verifyMessageCode(const QString& messageCode, const QString& phoneNumber);
    void setLoginPassword(const QString& password, const QString& phoneNumber);
    void unbindPhoneNumber(const QString& phoneNumber);
    // Takes no account: set one in the request state before, for instance through setTlvInfo(), if
    // the loaded one is not meant.
    void needAuthCode();
    void qvwxLoginWithCode(const QString& code);
    void qvqqLoginWithOpenID(const QString& openID, const QString& accessToken);
    void backToAppWithToken(const QString& token);
    void wxLoginWithCode(const QString& code);
    void qqLoginWithOpenID(const QString& openID, const QString& accessToken);
    void confirmQRCodeScanned(const QString& qrCodeKey);
    // Call it after confirmQRCodeScanned(): it takes no key itself, and the request state still
    // holds the one given there. Ticket and pin come from the keychain.
    void confirmQRCodeLogined();
    void confirmQRCodeloginCanceled(const QString& qrCodeKey);
    void H5BackToAppWithToken(const QString& token);

    // The key of a QR-code login page address; nothing for any other text.
    static std::optional<QString> getQRCodeKeyFromUrl(const QString& text);
    // Decides from the stored login (loginStatus()) and may start a login or a renewal.
    void checkLogin();

    UQLoginCustomInfo customInfo() const { return customInfo_; }
    // Replaces only the copy that customInfo() returns. The app id, client type and similar fields
    // that the constructor put into the request state stay as they are; setTlvInfo() changes
    // those.
    void setCustomInfo(const UQLoginCustomInfo& customInfo) { customInfo_ = customInfo; }
    QString account() const;
    // Changes what account() returns and nothing else. The account that a login sends is a
    // separate field of the request state, written by loginWithAccount().
    void setAccount(const QString& account);
    // The helper is const and is replaced as a whole, so a caller can go on reading the one it got
    // after logout() has installed another.
    std::shared_ptr<const UQLoginKeychainHelper> keychainHelper() const;
    // A null helper is accepted, and checkLogin() then reports kNoUser.
    void setKeychainHelper(std::shared_ptr<const UQLoginKeychainHelper> helper);
    // A copy taken under the lock; it does not follow later changes, so ask again after a login or
    // a renewal.
    UQLoginTGTInfo a2Info() const;
    // Holds no value after logout(), but an empty record right after construction, so a value
    // being present does not prove a login.
    std::optional<UQLoginWXQQTokenInfo> wxqqTokenInfo() const;
    // A copy of the request state.
    UQLoginTLVInfo tlvInfo() const;
    void setTlvInfo(const UQLoginTLVInfo& tlvInfo);
    // Only a momentary answer. The operations do not rely on it but test and set the flag in one
    // step.
    bool requestBlocked() const { return requestBlocked_.load(); }
    // Passing false ends the running request's hold and lets the next operation in. Passing true
    // makes the operations that claim the slot fail as busy until it is cleared.
    void setRequestBlocked(bool blocked) { requestBlocked_.store(blocked); }
    bool isDevelop() const { return isDevelop_.load(); }
    void setIsDevelop(bool develop) { isDevelop_.store(develop); }
    // Reflects the last checkLogin(). Neither logout() nor the outcome of a later request changes
    // it, so call checkLogin() again for a current answer.
    qint32 loginStatus() const { return loginStatus_.load(); }

    // Here and in the getters below, lock() gives an owning pointer, or null when the delegate was
    // not set or is already destroyed, so test the result before use.
    std::shared_ptr<UQLoginVerificationProtocol> verificationDelegate() const {
        return verificationDelegate_.lock();
    }
    // The setters take the weak pointer by value and move it in. A shared_ptr converts at the
    // call, but handing over the only one leaves the delegate to expire at once.
    void setVerificationDelegate(std::weak_ptr<UQLoginVerificationProtocol> delegate) {
        verificationDelegate_ = std::move(delegate);
    }
    // Gets the busy error of the two-argument loginWithAccount(); the one with captcha text has no
    // busy case.
    std::shared_ptr<UQLoginVerifyProtocol> verifyDelegate() const { return verifyDelegate_.lock(); }
    void setVerifyDelegate(std::weak_ptr<UQLoginVerifyProtocol> delegate) {
        verifyDelegate_ = std::move(delegate);
    }
    std::shared_ptr<UQLoginQuickLoginProtocol> quickLoginDelegate() const {
        return quickLoginDelegate_.lock();
    }
    void setQuickLoginDelegate(std::weak_ptr<UQLoginQuickLoginProtocol> delegate) {
        quickLoginDelegate_ = std::move(delegate);
    }
    // Gets the busy error of both captcha refreshes, the login's and the registration's.
    std::shared_ptr<UQLoginRefreshAuthCodeProtocol> refreshAuthCodeDelegate() const {
        return refreshAuthCodeDelegate_.lock();
    }
    void setRefreshAuthCodeDelegate(std::weak_ptr<UQLoginRefreshAuthCodeProtocol> delegate) {
        refreshAuthCodeDelegate_ = std::move(delegate);
    }
    // Not asked when the registration's refresh is rejected as busy, so an app that wants to hear
    // of that needs refreshAuthCodeDelegate() set as well.
    std::shared_ptr<UQLoginRefreshRegisterAuthCodeProtocol>
    refreshRegisterAuthCodeDelegate() const {
        return refreshRegisterAuthCodeDelegate_.lock();
    }
    void setRefreshRegisterAuthCodeDelegate(
        std::weak_ptr<UQLoginRefreshRegisterAuthCodeProtocol> delegate) {
        refreshRegisterAuthCodeDelegate_ = std::move(delegate);
    }
    // May be called without a direct refreshTGTWithA2() from the app, since checkLogin() starts
    // renewals too and these can be rejected as busy.
    std::shared_ptr<UQLoginRefreshTGTProtocol> refreshTGTDelegate() const {
        return refreshTGTDelegate_.lock();
    }
    void setRefreshTGTDelegate(std::weak_ptr<UQLoginRefreshTGTProtocol> delegate) {
        refreshTGTDelegate_ = std::move(delegate);
    }
    std::shared_ptr<UQLoginJumpTokenProtocol> jumpTokenDelegate() const {
        return jumpTokenDelegate_.lock();
    }
    void setJumpTokenDelegate(std::weak_ptr<UQLoginJumpTokenProtocol> delegate) {
        jumpTokenDelegate_ = std::move(delegate);
    }
    std::shared_ptr<UQLoginGetMessagePasswordProtocol> getMessagePasswordDelegate() const {
        return getMessagePasswordDelegate_.lock();
    }
    void setGetMessagePasswordDelegate(std::weak_ptr<UQLoginGetMessagePasswordProtocol> delegate) {
        getMessagePasswordDelegate_ = std::move(delegate);
    }
    std::shared_ptr<UQLoginRegisterPhoneProtocol> registerPhoneDelegate() const {
        return registerPhoneDelegate_.lock();
    }
    void setRegisterPhoneDelegate(std::weak_ptr<UQLoginRegisterPhoneProtocol> delegate) {
        registerPhoneDelegate_ = std::move(delegate);
    }
    std::shared_ptr<UQLoginVerifyCodeAndPhoneProtocol> verifyCodeAndPhoneDelegate() const {
        return verifyCodeAndPhoneDelegate_.lock();
    }
    void setVerifyCodeAndPhoneDelegate(std::weak_ptr<UQLoginVerifyCodeAndPhoneProtocol> delegate) {
        verifyCodeAndPhoneDelegate_ = std::move(delegate);
    }
    // Separate from getMessagePasswordDelegate(), although both operations send just a phone
    // number.
    std::shared_ptr<UQLoginGetMessageCodeProtocol> getMessageCodeDelegate() const {
        return getMessageCodeDelegate_.lock();
    }
    void setGetMessageCodeDelegate(std::weak_ptr<UQLoginGetMessageCodeProtocol> delegate) {
        getMessageCodeDelegate_ = std::move(delegate);
    }
    std::shared_ptr<UQLoginVerifyMessageCodeProtocol> verifyMessageCodeDelegate() const {
        return verifyMessageCodeDelegate_.lock();
    }
    void setVerifyMessageCodeDelegate(std::weak_ptr<UQLoginVerifyMessageCodeProtocol> delegate) {
        verifyMessageCodeDelegate_ = std::move(delegate);
    }
    std::shared_ptr<UQLoginSetPasswordProtocol> setPasswordDelegate() const {
        return setPasswordDelegate_.lock();
    }
    void setSetPasswordDelegate(std::weak_ptr<UQLoginSetPasswordProtocol> delegate) {
        setPasswordDelegate_ = std::move(delegate);
    }
    std::shared_ptr<UQLoginUnbindPhoneProtocol> unbindPhoneDelegate() const {
        return unbindPhoneDelegate_.lock();
    }
    void setUnbindPhoneDelegate(std::weak_ptr<UQLoginUnbindPhoneProtocol> delegate) {
        unbindPhoneDelegate_ = std::move(delegate);
    }
    // The spelling is the same in getter, setter and field, and needAuthCode() names the getter in
    // a member pointer, so a rename has to cover them all.
    std::shared_ptr<UQLoginNeedAuthCodeProtocol> needAuthCodeDeleage() const {
        return needAuthCodeDeleage_.lock();
    }
    void setNeedAuthCodeDeleage(std::weak_ptr<UQLoginNeedAuthCodeProtocol> delegate) {
        needAuthCodeDeleage_ = std::move(delegate);
    }
    // The busy rule does not use this delegate, as needMRegister() is not subject to it.
    std::shared_ptr<UQLoginNeedMRegisterProtocol> needMRegisterDelegate() const {
        return needMRegisterDelegate_.lock();
    }
    void setNeedMRegisterDelegate(std::weak_ptr<UQLoginNeedMRegisterProtocol> delegate) {
        needMRegisterDelegate_ = std::move(delegate);
    }
    std::shared_ptr<UQLoginQVWXLoginProtocol> qvwxLoginDelegate() const {
        return qvwxLoginDelegate_.lock();
    }
    void setQvwxLoginDelegate(std::weak_ptr<UQLoginQVWXLoginProtocol> delegate) {
        qvwxLoginDelegate_ = std::move(delegate);
    }
    std::shared_ptr<UQLoginQVQQLoginProtocol> qvqqLoginDelegate() const {
        return qvqqLoginDelegate_.lock();
    }
    void setQvqqLoginDelegate(std::weak_ptr<UQLoginQVQQLoginProtocol> delegate) {
        qvqqLoginDelegate_ = std::move(delegate);
    }
    // Gets the busy error of backToAppWithToken() and of H5BackToAppWithToken().
    std::shared_ptr<UQLoginBackToAppProtocol> backToAppDelegate() const {
        return backToAppDelegate_.lock();
    }
    void setBackToAppDelegate(std::weak_ptr<UQLoginBackToAppProtocol> delegate) {
        backToAppDelegate_ = std::move(delegate);
    }
    // Not consulted for busy rejections; those of the H5 hand-back go to backToAppDelegate().
    std::shared_ptr<UQLoginH5BackToAppProtocol> h5BackToAppDelegate() const {
        return h5BackToAppDelegate_.lock();
    }
    void setH5BackToAppDelegate(std::weak_ptr<UQLoginH5BackToAppProtocol> delegate) {
        h5BackToAppDelegate_ = std::move(delegate);
    }
    std::shared_ptr<UQLoginWXLoginProtocol> wxLoginDelegate() const {
        return wxLoginDelegate_.lock();
    }
    void setWxLoginDelegate(std::weak_ptr<UQLoginWXLoginProtocol> delegate) {
        wxLoginDelegate_ = std::move(delegate);
    }
    std::shared_ptr<UQLoginQQLoginProtocol> qqLoginDelegate() const {
        return qqLoginDelegate_.lock();
    }
    void setQqLoginDelegate(std::weak_ptr<UQLoginQQLoginProtocol> delegate) {
        qqLoginDelegate_ = std::move(delegate);
    }
    // Covers the scan step only; confirming and cancelling the login each report to a delegate of
    // their own.
    std::shared_ptr<UQLoginQRCodeKeyProtocol> qrCodeKeyDelegate() const {
        return qrCodeKeyDelegate_.lock();
    }
    void setQrCodeKeyDelegate(std::weak_ptr<UQLoginQRCodeKeyProtocol> delegate) {
        qrCodeKeyDelegate_ = std::move(delegate);
    }
    std::shared_ptr<UQLoginQRCodeConfirmLoginProtocol> qrCodeConfirmLoginDelegate() const {
        return qrCodeConfirmLoginDelegate_.lock();
    }
    void setQrCodeConfirmLoginDelegate(std::weak_ptr<UQLoginQRCodeConfirmLoginProtocol> delegate) {
        qrCodeConfirmLoginDelegate_ = std::move(delegate);
    }
    std::shared_ptr<UQLoginQRCodeCancelLoginProtocol> qrCodeCancelLoginDelegate() const {
        return qrCodeCancelLoginDelegate_.lock();
    }
    void setQrCodeCancelLoginDelegate(std::weak_ptr<UQLoginQRCodeCancelLoginProtocol> delegate) {
        qrCodeCancelLoginDelegate_ = std::move(delegate);
    }

private:
    // The one-request rule: sets the busy flag, or hands the busy error to `onError` of the
    // delegate and answers false.
    template <class Protocol>
    bool beginRequest(std::shared_ptr<Protocol> (UQLoginClientService::*delegate)() const,
                      void (Protocol::*onError)(const NetError&));
    // Changes the request state under the lock.
    template <class Fn>
    void update(Fn&& fn);
    // Starts the command of `serviceType`.
    void start(qint32 serviceType);

    // The pointer is const while the values behind it change. Commands are given this same
    // pointer, so it has to name one object for the client's whole life.
    const std::shared_ptr<UQLoginClientState> state_ = std::make_shared<UQLoginClientState>();
    // Has no lock of its own, unlike the values in state_.
    UQLoginCustomInfo customInfo_;
    // Claimed by beginRequest() with a compare-exchange. It is kept outside state_ so that
    // claiming the slot does not need the lock.
    std::atomic<bool> requestBlocked_{false};
    // Starts false; as an atomic it can be read from a command's thread without the lock.
    std::atomic<bool> isDevelop_{false};
    // Written by checkLogin() alone.
    std::atomic<qint32> loginStatus_{kNoUser};
    // Weak here and below, so that a delegate which itself owns the client does not form a cycle
    // that keeps both alive.
    std::weak_ptr<UQLoginVerificationProtocol> verificationDelegate_;
    std::weak_ptr<UQLoginVerifyProtocol> verifyDelegate_;
    std::weak_ptr<UQLoginQuickLoginProtocol> quickLoginDelegate_;
    std::weak_ptr<UQLoginRefreshAuthCodeProtocol> refreshAuthCodeDelegate_;
    std::weak_ptr<UQLoginRefreshRegisterAuthCodeProtocol> refreshRegisterAuthCodeDelegate_;
    std::weak_ptr<UQLoginRefreshTGTProtocol> refreshTGTDelegate_;
    std::weak_ptr<UQLoginJumpTokenProtocol> jumpTokenDelegate_;
    std::weak_ptr<UQLoginGetMessagePasswordProtocol> getMessagePasswordDelegate_;
    std::weak_ptr<UQLoginRegisterPhoneProtocol> registerPhoneDelegate_;
    std::weak_ptr<UQLoginVerifyCodeAndPhoneProtocol> verifyCodeAndPhoneDelegate_;
    std::weak_ptr<UQLoginGetMessageCodeProtocol> getMessageCodeDelegate_;
    std::weak_ptr<UQLoginVerifyMessageCodeProtocol> verifyMessageCodeDelegate_;
    std::weak_ptr<UQLoginSetPasswordProtocol> setPasswordDelegate_;
    std::weak_ptr<UQLoginUnbindPhoneProtocol> unbindPhoneDelegate_;
    std::weak_ptr<UQLoginNeedAuthCodeProtocol> needAuthCodeDeleage_;
    std::weak_ptr<UQLoginNeedMRegisterProtocol> needMRegisterDelegate_;
    std::weak_ptr<UQLoginQVWXLoginProtocol> qvwxLoginDelegate_;
    std::weak_ptr<UQLoginQVQQLoginProtocol> qvqqLoginDelegate_;
    std::weak_ptr<UQLoginBackToAppProtocol> backToAppDelegate_;
    std::weak_ptr<UQLoginH5BackToAppProtocol> h5BackToAppDelegate_;
    std::weak_ptr<UQLoginWXLoginProtocol> wxLoginDelegate_;
    std::weak_ptr<UQLoginQQLoginProtocol> qqLoginDelegate_;
    std::weak_ptr<UQLoginQRCodeKeyProtocol> qrCodeKeyDelegate_;
    std::weak_ptr<UQLoginQRCodeConfirmLoginProtocol> qrCodeConfirmLoginDelegate_;
    std::weak_ptr<UQLoginQRCodeCancelLoginProtocol> qrCodeCancelLoginDelegate_;
};
