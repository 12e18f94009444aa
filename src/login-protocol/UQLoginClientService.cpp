/*
 * Turns a login operation into a short sequence: claim the one request slot, write the arguments
 * into the shared request state, then run the command the factory makes for a service type. The
 * claim comes first so that a rejected call leaves the running request's fields untouched, and the
 * writing precedes the start so that the command finds its arguments. The constructor fills that
 * state from the keychain, the device and the app's custom info. checkLogin() sits on top and
 * picks a login or a renewal from what the keychain helper reports. A few operations, such as
 * logout(), skip the claim.
 */
#include "src/login-protocol/UQLoginClientService.h"

#include "src/login-protocol/UQLoginCustomInfoHelper.h"
#include "src/login-protocol/UQLoginError.h"
#include "src/login-protocol/UQLoginKeychainStore.h"
#include "src/login-protocol/UQLoginServiceBase.h"
#include "src/login-protocol/UQLoginServiceFactory.h"

#include "src/net/ServerAddresses.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/HttpClient.h"

#include <QtCore/QtEndian>

namespace {

// Only the presence of an entry under this key counts; the text stored there is not compared.
constexpr char kFirstRunKey[] = "UQLoginFirstRun";
constexpr char kFirstRunValue[] = "UQLogin1strun";
constexpr char kSdkVersion[] = "1.3.3";
constexpr char kVersionSeparator[] = ".";

constexpr qint16 kHeaderVersion = 0x111;
constexpr qint16 kGuidVersion = 2;
constexpr qint16 kTerminalType = 2;
constexpr qint16 kDbBufVer = 2;
constexpr qint32 kGetSig = 3;

// Service types of the commands the operations start.
enum ServiceType : qint32 {
    // The factory picks the command by these numbers, so a name may change freely but a number may
    // not.
    kOnlineReport = 2,
    kQuickLogin = 36,
    kAccountLogin = 37,
    // Used by the four-argument loginWithAccount(), which checkLogin() also calls without any
    // captcha text.
    kCaptchaLogin = 38,
    kRefreshAuthCode = 39,
    kRefreshRegisterAuthCode = 40,
    kJumpToken = 41,
    kRefreshTGT = 50,
    kLogout = 51,
    kGetMessagePassword = 65,
    kRegisterPhone = 66,
    kVerifyCodeAndPhone = 67,
    kGetMessageCode = 68,
    kVerifyMessageCode = 69,
    kSetPassword = 70,
    kUnbindPhone = 71,
    kNeedAuthCode = 72,
    kNeedMRegister = 73,
    kQVWXLogin = 81,
    kBackToApp = 84,
    kQVQQLogin = 87,
    kWXLogin = 88,
    kQQLogin = 89,
    kQRCodeScanned = 96,
    kQRCodeConfirm = 97,
    kH5BackToApp = 98,
    kQRCodeCancel = 99,
};

// The sequence number of every message of this client; replies must carry it.
qint32 randomSeq(const UQLoginRequestCryptor::RandomSource& random) {
    // A null source counts as a failed one.
    const std::optional<QByteArray> bytes = random ? random(sizeof(quint32)) : std::nullopt;
    // The size has to be tested before the conversion, which reads four bytes whatever the array
    // holds. A failing source gives the fixed number 1 rather than an error.
    if (!bytes || bytes->size() != qsizetype(sizeof(quint32))) {
        return 1;
    }
    // The remainder changes just one input: FF FF FF FF becomes 0, so the result is never -1.
    // Bytes 00 00 01 02 give 258, while 80 00 00 00 gives a negative number, as the upper half of
    // the range wraps in qint32.
    return qint32(qFromBigEndian<quint32>(bytes->constData()) % 4294967295u);
}

// Wipes the stored login of an earlier installation, once per installation of the app.
void wipeLoginOfEarlierInstall() {
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    if (defaults.objectForKey(QLatin1String(kFirstRunKey)).isValid()) {
        return;
    }
    // The marker is written after the removal, so a process that ends between the two steps wipes
    // again at its next start instead of keeping the old login.
    UQLoginKeychainStore::removeAll();
    // The value comes first and the key second; swapped, the test above would not find the marker
    // and each start would wipe the login.
    defaults.setString(QLatin1String(kFirstRunValue), QLatin1String(kFirstRunKey));
    defaults.synchronize();
}

} // namespace

// Builds a complete set of values in a local object and moves it into the shared state in one step
// at the end. The steps depend on one another: wipe, keychain helper, ticket, then the request
// fields.
UQLoginClientService::UQLoginClientService(const UQLoginCustomInfo& customInfo,
                                           const UQLoginRequestCryptor::RandomSource& random) {
    requestBlocked_.store(false);
    // The HTTP client lives on the main thread; the commands' threads only use it.
    platform::HttpClient::shared();
    // Must run before the first keychain read below, or the login of an earlier installation would
    // be loaded and used.
    wipeLoginOfEarlierInstall();

    UQLoginClientState::Values values;
    values.keychainHelper = std::make_shared<const UQLoginKeychainHelper>();
    // This one ticket record also supplies the ticket and pin of the request fields further down,
    // so both places start out equal.
    values.a2Info = values.keychainHelper->getTGTInfo();
    // An empty record, which is not the same as no record: logout() later resets the optional
    // itself.
    values.wxqqTokenInfo = UQLoginWXQQTokenInfo();

    UQLoginTLVInfo& info = values.tlvInfo;
    info.setUid(0);
    info.setPartion(0);
    // Drawn once for each client. The operations leave it alone; only setTlvInfo() can replace it
    // from within this class.
    info.setSeq(randomSeq(random));
    info.setClientIP(0);
    info.setHeaderVersion(kHeaderVersion);
    // The account and password loaded here are what a later login with empty arguments falls back
    // on.
    info.setAccount(UQLoginKeychainStore::getAccount());
    info.setPassword(UQLoginKeychainStore::getPassword());
    info.setGuidVersion(kGuidVersion);
    info.setTerminalType(kTerminalType);
    info.setOsVer(qint32(UQLoginCustomInfoHelper::getIntFromString(
        platform::DeviceProfile::current().systemVersion(), QLatin1String(kVersionSeparator))));
    info.setGuid(UQLoginKeychainStore::getGUID());
    info.setDbBufVer(kDbBufVer);
    info.setGetSig(kGetSig);
    info.setNetworkType(UQLoginCustomInfoHelper::getNetworkType());
    info.setSdkVersion(QLatin1String(kSdkVersion));
    info.setRefreshAuthCode(false);
    info.setTgtA2(values.a2Info.a2());
    info.setPin(values.a2Info.pin());
    info.setAppID(customInfo.appID());
    info.setClientType(customInfo.clientType());
    info.setClientOSVersion(customInfo.clientOSVersion());
    info.setAppClientVer(customInfo.appClientVer());
    info.setScreen(customInfo.screen());
    info.setAppName(customInfo.appName());
    info.setArea(customInfo.area());
    info.setUuid(customInfo.uuid());
    values.account = info.account();

    // The lambda moves out of `values`, so nothing may read it after this line; the account was
    // copied out of the request fields before for that reason.
    state_->with([&values](UQLoginClientState::Values& shared) { shared = std::move(values); });
}

UQLoginClientService::~UQLoginClientService() = default;

std::shared_ptr<UQLoginClientService>
UQLoginClientService::sharedLoginServiceWithCustomInfo(const UQLoginCustomInfo& customInfo) {
    // C++ runs the initialiser of a local static once, even when threads race for the first call.
    // Later calls get the same client and their custom info is ignored.
    static const std::shared_ptr<UQLoginClientService> shared =
        std::make_shared<UQLoginClientService>(customInfo);
    return shared;
}

// The getter and the handler come as member pointers and must name the same Protocol, or the call
// does not compile. The delegate is looked up only on rejection. A caller that gets false has to
// return without touching the request state.
template <class Protocol>
bool UQLoginClientService::beginRequest(
    std::shared_ptr<Protocol> (UQLoginClientService::*delegate)() const,
    void (Protocol::*onError)(const NetError&)) {
    // Test and set are one atomic step, so of two simultaneous calls only one gets true. A failed
    // exchange writes the value it found into `expected`, hence a fresh local for each call.
    bool expected = false;
    if (requestBlocked_.compare_exchange_strong(expected, true)) {
        return true;
    }
    // The shared pointer keeps the delegate alive during the call. With no delegate set, the
    // rejection passes silently.
    if (const std::shared_ptr<Protocol> target = (this->*delegate)()) {
        ((*target).*onError)(UQLoginError::busy());
    }
    return false;
}

// `fn` runs while the lock is held, so keep it to field setters. Threads that read through the
// lock see all of its changes or none.
template <class Fn>
void UQLoginClientService::update(Fn&& fn) {
    state_->with([&fn](UQLoginClientState::Values& values) { fn(values.tlvInfo); });
}

// Needs a client already owned by a shared_ptr: shared_from_this() throws std::bad_weak_ptr
// otherwise, which also rules out a call from the constructor. A type for which the factory
// returns null starts nothing.
void UQLoginClientService::start(qint32 serviceType) {
    const std::shared_ptr<UQLoginServiceBase> command =
        UQLoginServiceFactory::serviceWithType(serviceType, state_);
    if (command) {
        command->serviceWithService(shared_from_this());
    }
}

void UQLoginClientService::quickLogin() {
    if (!beginRequest(&UQLoginClientService::quickLoginDelegate,
                      &UQLoginQuickLoginProtocol::onQuickLoginError)) {
        return;
    }
    // Request fields keep their values from one operation to the next, so the flag an earlier
    // captcha refresh turned on has to be turned off here.
    update([](UQLoginTLVInfo& info) { info.setRefreshAuthCode(false); });
    start(kQuickLogin);
}

void UQLoginClientService::loginWithAccount(const QString& account, const QString& password) {
    // Tested before the claim, because a return after it would leave the slot taken with no
    // request running. The delegate hears nothing in this case.
    if (account.isEmpty() || password.isEmpty()) {
        return;
    }
    if (!beginRequest(&UQLoginClientService::verifyDelegate,
                      &UQLoginVerifyProtocol::onVerifyError)) {
        return;
    }
    update([&](UQLoginTLVInfo& info) {
        info.setAccount(account);
        info.setPassword(password);
        // Drops the captcha answer and key of an earlier attempt, which would otherwise still be
        // in the request state.
        info.setAuthCode(QString());
        info.setEncryptKey(QString());
        info.setRefreshAuthCode(false);
    });
    start(kAccountLogin);
}

// Leaves the request slot as it finds it. With the account "ann" in the request state, a call with
// an empty account and password and the captcha text "x7" keeps "ann" and her password and changes
// only the captcha fields and the refresh flag.
void UQLoginClientService::loginWithAccount(const QString& account, const QString& password,
                                            const QString& authCode, const QString& encryptKey) {
    update([&](UQLoginTLVInfo& info) {
        if (!account.isEmpty()) {
            info.setAccount(account);
        }
        if (!password.isEmpty()) {
            info.setPassword(password);
        }
        // Written even when empty, unlike the account and password above, so that no old captcha
        // answer stays behind.
        info.setAuthCode(authCode);
        info.setEncryptKey(encryptKey);
        info.setRefreshAuthCode(false);
    });
    start(kCaptchaLogin);
}

void UQLoginClientService::refreshAuthCodeWithEncryptKey(const QString& encryptKey) {
    if (!beginRequest(&UQLoginClientService::refreshAuthCodeDelegate,
                      &UQLoginRefreshAuthCodeProtocol::onRefreshAuthCodeError)) {
        return;
    }
    update([&](UQLoginTLVInfo& info) {
        info.setEncryptKey(encryptKey);
        // Stays on until an operation that writes false, such as quickLogin() or
        // verifyPhoneNumber(); several others leave it as it is.
        info.setRefreshAuthCode(true);
    });
    start(kRefreshAuthCode);
}

void UQLoginClientService::refreshRegisterAuthCodeWithEncryptKey(const QString& encryptKey) {
    // Tested as the login's captcha refresh: a busy rejection goes to its delegate.
    if (!beginRequest(&UQLoginClientService::refreshAuthCodeDelegate,
                      &UQLoginRefreshAuthCodeProtocol::onRefreshAuthCodeError)) {
        return;
    }
    update([&](UQLoginTLVInfo& info) {
        info.setEncryptKey(encryptKey);
        info.setRefreshAuthCode(true);
    });
    // The service type alone sets this apart from the login's captcha refresh; the fields written
    // are the same.
    start(kRefreshRegisterAuthCode);
}

// Each argument replaces its field only when it is not empty, so a new ticket with an empty pin
// keeps the old pin. A caller that passes nothing must first see to it that the fields hold a
// matching pair, as checkLogin() does.
void UQLoginClientService::refreshTGTWithA2(const QByteArray& a2, const QString& pin) {
    if (!beginRequest(&UQLoginClientService::refreshTGTDelegate,
                      &UQLoginRefreshTGTProtocol::onRefreshTGTError)) {
        return;
    }
    update([&](UQLoginTLVInfo& info) {
        if (!a2.isEmpty()) {
            info.setTgtA2(a2);
        }
        if (!pin.isEmpty()) {
            info.setPin(pin);
        }
        info.setRefreshAuthCode(false);
    });
    start(kRefreshTGT);
}

void UQLoginClientService::logout() {
    // The removal and the resets share one locked step, so a thread reading through the lock
    // cannot meet the old ticket between them. The account and the request fields are not reset,
    // and the command started below still finds what they held.
    state_->with([](UQLoginClientState::Values& values) {
        UQLoginKeychainStore::removeAllButAccount();
        // Replaced only after the removal, so that the new view is not built on the entries just
        // removed.
        values.keychainHelper = std::make_shared<const UQLoginKeychainHelper>();
        values.a2Info = UQLoginTGTInfo();
        values.wxqqTokenInfo.reset();
    });
    start(kLogout);
}

void UQLoginClientService::reportOnlineType(quint8 type) {
    // Written without a claim, so a report can go out beside a running request and is not rejected
    // as busy.
    update([type](UQLoginTLVInfo& info) { info.setReportType(type); });
    start(kOnlineReport);
}

void UQLoginClientService::requestJumpToken(const QString& request) {
    if (!beginRequest(&UQLoginClientService::jumpTokenDelegate,
                      &UQLoginJumpTokenProtocol::onJumpTokenError)) {
        return;
    }
    update([&](UQLoginTLVInfo& info) { info.setAppToH5Url(request); });
    start(kJumpToken);
}

void UQLoginClientService::needMRegister() {
    // Writes no field: the command works from the request state as it stands.
    start(kNeedMRegister);
}

void UQLoginClientService::getMessagePasswordWithPhoneNumber(const QString& phoneNumber) {
    if (!beginRequest(&UQLoginClientService::getMessagePasswordDelegate,
                      &UQLoginGetMessagePasswordProtocol::onGetMessagePasswordError)) {
        return;
    }
    update([&](UQLoginTLVInfo& info) { info.setPhoneNumber(phoneNumber); });
    start(kGetMessagePassword);
}

void UQLoginClientService::registerWithPhoneNumber(const QString& phoneNumber,
                                                   const QString& messagePassword) {
    if (!beginRequest(&UQLoginClientService::registerPhoneDelegate,
                      &UQLoginRegisterPhoneProtocol::onRegisterPhoneError)) {
        return;
    }
    update([&](UQLoginTLVInfo& info) {
        info.setPhoneNumber(phoneNumber);
        // The message password field serves three operations: it takes the received password here,
        // the code in verifyMessageCode() and the new password in setLoginPassword(). Each call
        // replaces what the one before left.
        info.setMessagePwd(messagePassword);
    });
    start(kRegisterPhone);
}

void UQLoginClientService::verifyPhoneNumber(const QString& phoneNumber, const QString& authCode,
                                             const QString& encryptKey) {
    if (!beginRequest(&UQLoginClientService::verifyCodeAndPhoneDelegate,
                      &UQLoginVerifyCodeAndPhoneProtocol::onVerifyCodeAndPhoneError)) {
        return;
    }
    update([&](UQLoginTLVInfo& info) {
        info.setEncryptKey(encryptKey);
        info.setAuthCode(authCode);
        info.setPhoneNumber(phoneNumber);
        // The other phone operations leave this flag alone; this one carries a captcha answer and
        // may follow a captcha refresh that turned the flag on.
        info.setRefreshAuthCode(false);
    });
    start(kVerifyCodeAndPhone);
}

void UQLoginClientService::getMessageCodeWithPhoneNumber(const QString& phoneNumber) {
    if (!beginRequest(&UQLoginClientService::getMessageCodeDelegate,
                      &UQLoginGetMessageCodeProtocol::onGetMessageCodeError)) {
        return;
    }
    // The same field as in getMessagePasswordWithPhoneNumber(); service type and delegate tell the
    // two requests apart.
    update([&](UQLoginTLVInfo& info) { info.setPhoneNumber(phoneNumber); });
    start(kGetMessageCode);
}

void UQLoginClientService::verifyMessageCode(const QString& messageCode,
                                             const QString& phoneNumber) {
    if (!beginRequest(&UQLoginClientService::verifyMessageCodeDelegate,
                      &UQLoginVerifyMessageCodeProtocol::onVerifyMessageCodeError)) {
        return;
    }
    update([&](UQLoginTLVInfo& info) {
        info.setPhoneNumber(phoneNumber);
        info.setMessagePwd(messageCode);
    });
    start(kVerifyMessageCode);
}

void UQLoginClientService::setLoginPassword(const QString& password, const QString& phoneNumber) {
    if (!beginRequest(&UQLoginClientService::setPasswordDelegate,
                      &UQLoginSetPasswordProtocol::onSetPasswordError)) {
        return;
    }
    update([&](UQLoginTLVInfo& info) {
        info.setPhoneNumber(phoneNumber);
        info.setMessagePwd(password);
    });
    start(kSetPassword);
}

void UQLoginClientService::unbindPhoneNumber(const QString& phoneNumber) {
    if (!beginRequest(&UQLoginClientService::unbindPhoneDelegate,
                      &UQLoginUnbindPhoneProtocol::onUnbindPhoneError)) {
        return;
    }
    update([&](UQLoginTLVInfo& info) { info.setPhoneNumber(phoneNumber); });
    start(kUnbindPhone);
}

void UQLoginClientService::needAuthCode() {
    if (!beginRequest(&UQLoginClientService::needAuthCodeDeleage,
                      &UQLoginNeedAuthCodeProtocol::onNeedAuthCodeError)) {
        return;
    }
    // No update() comes before this start, so the account is the one already in the request state.
    start(kNeedAuthCode);
}

void UQLoginClientService::qvwxLoginWithCode(const QString& code) {
    if (!beginRequest(&UQLoginClientService::qvwxLoginDelegate,
                      &UQLoginQVWXLoginProtocol::onQVWXLoginError)) {
        return;
    }
    // wxLoginWithCode() writes the same field; the service type, 81 here and 88 there, selects the
    // command.
    update([&](UQLoginTLVInfo& info) { info.setWxCode(code); });
    start(kQVWXLogin);
}

void UQLoginClientService::qvqqLoginWithOpenID(const QString& openID, const QString& accessToken) {
    if (!beginRequest(&UQLoginClientService::qvqqLoginDelegate,
                      &UQLoginQVQQLoginProtocol::onQVQQLoginError)) {
        return;
    }
    // The id and the token are written under one lock, so a reader cannot see the id of one login
    // with the token of another. qqLoginWithOpenID() uses the same two fields.
    update([&](UQLoginTLVInfo& info) {
        info.setQqOpenID(openID);
        info.setQqAccessToken(accessToken);
    });
    start(kQVQQLogin);
}

void UQLoginClientService::backToAppWithToken(const QString& token) {
    if (!beginRequest(&UQLoginClientService::backToAppDelegate,
                      &UQLoginBackToAppProtocol::onBackToAppError)) {
        return;
    }
    update([&](UQLoginTLVInfo& info) { info.setToken(token); });
    start(kBackToApp);
}

void UQLoginClientService::wxLoginWithCode(const QString& code) {
    if (!beginRequest(&UQLoginClientService::wxLoginDelegate,
                      &UQLoginWXLoginProtocol::onWXLoginError)) {
        return;
    }
    update([&](UQLoginTLVInfo& info) { info.setWxCode(code); });
    start(kWXLogin);
}

void UQLoginClientService::qqLoginWithOpenID(const QString& openID, const QString& accessToken) {
    if (!beginRequest(&UQLoginClientService::qqLoginDelegate,
                      &UQLoginQQLoginProtocol::onQQLoginError)) {
        return;
    }
    update([&](UQLoginTLVInfo& info) {
        info.setQqOpenID(openID);
        info.setQqAccessToken(accessToken);
    });
    start(kQQLogin);
}

void UQLoginClientService::confirmQRCodeScanned(const QString& qrCodeKey) {
    if (!beginRequest(&UQLoginClientService::qrCodeKeyDelegate,
                      &UQLoginQRCodeKeyProtocol::onQRCodeKeyError)) {
        return;
    }
    update([&](UQLoginTLVInfo& info) { info.setQrCodeKey(qrCodeKey); });
    start(kQRCodeScanned);
}

void UQLoginClientService::confirmQRCodeLogined() {
    if (!beginRequest(&UQLoginClientService::qrCodeConfirmLoginDelegate,
                      &UQLoginQRCodeConfirmLoginProtocol::onQRCodeConfirmLoginError)) {
        return;
    }
    // Read afresh, as the request state may hold an older ticket, and read before update() so that
    // the lock is not held during the keychain access.
    const QByteArray a2 = UQLoginKeychainStore::getA2();
    const QString pin = UQLoginKeychainStore::getPIN();
    update([&](UQLoginTLVInfo& info) {
        info.setTgtA2(a2);
        info.setPin(pin);
    });
    start(kQRCodeConfirm);
}

void UQLoginClientService::confirmQRCodeloginCanceled(const QString& qrCodeKey) {
    if (!beginRequest(&UQLoginClientService::qrCodeCancelLoginDelegate,
                      &UQLoginQRCodeCancelLoginProtocol::onQRCodeCancelLoginError)) {
        return;
    }
    // Brings its own key, so cancelling does not depend on an earlier confirmQRCodeScanned().
    update([&](UQLoginTLVInfo& info) { info.setQrCodeKey(qrCodeKey); });
    start(kQRCodeCancel);
}

void UQLoginClientService::H5BackToAppWithToken(const QString& token) {
    // Tested as the other hand-back: a busy rejection goes to its delegate.
    if (!beginRequest(&UQLoginClientService::backToAppDelegate,
                      &UQLoginBackToAppProtocol::onBackToAppError)) {
        return;
    }
    update([&](UQLoginTLVInfo& info) { info.setToken(token); });
    start(kH5BackToApp);
}

std::optional<QString> UQLoginClientService::getQRCodeKeyFromUrl(const QString& text) {
    const QString prefix = ServerAddresses::qrCodeLoginPrefix();
    // An empty prefix has to be refused here: startsWith() is true for it, and any text would pass
    // as a key. The comparison is case-sensitive.
    if (prefix.isEmpty() || text.isEmpty() || !text.startsWith(prefix)) {
        return std::nullopt;
    }
    // Everything after the prefix, without further parsing: with the prefix "p?k=" the text
    // "p?k=77" gives "77". A text equal to the prefix gives an empty string, not std::nullopt.
    return text.mid(prefix.size());
}

// The first test that matches decides, so an expired ticket takes the login path even if it would
// also count as due. The status is stored before any request starts.
void UQLoginClientService::checkLogin() {
    // One helper serves all the tests below, even if the shared one is replaced meanwhile.
    const std::shared_ptr<const UQLoginKeychainHelper> helper = keychainHelper();
    if (!helper || !helper->existUser()) {
        loginStatus_.store(kNoUser);
    } else if (!helper->existA2()) {
        loginStatus_.store(kNoTicket);
    } else if (helper->a2Expired()) {
        loginStatus_.store(kTicketExpired);
        // Four empty strings keep the account and password of the request state and clear the
        // captcha fields.
        loginWithAccount(QString(), QString(), QString(), QString());
    } else if (helper->a2NeedRefresh()) {
        loginStatus_.store(kTicketDue);
        // Ticket and pin are copied as a pair, because the empty arguments passed below leave both
        // fields as they are.
        state_->with([](UQLoginClientState::Values& values) {
            values.tlvInfo.setTgtA2(values.a2Info.a2());
            values.tlvInfo.setPin(values.a2Info.pin());
            values.tlvInfo.setRefreshAuthCode(false);
        });
        // If another request holds the slot, the renewal is refused with the busy error and the
        // status stays kTicketDue.
        refreshTGTWithA2(QByteArray(), QString());
    } else {
        loginStatus_.store(kTicketValid);
    }
}

QString UQLoginClientService::account() const {
    return state_->with([](UQLoginClientState::Values& values) { return values.account; });
}

void UQLoginClientService::setAccount(const QString& account) {
    state_->with([&account](UQLoginClientState::Values& values) { values.account = account; });
}

std::shared_ptr<const UQLoginKeychainHelper> UQLoginClientService::keychainHelper() const {
    return state_->with([](UQLoginClientState::Values& values) { return values.keychainHelper; });
}

void UQLoginClientService::setKeychainHelper(std::shared_ptr<const UQLoginKeychainHelper> helper) {
    state_->with([&helper](UQLoginClientState::Values& values) {
        values.keychainHelper = std::move(helper);
    });
}

UQLoginTGTInfo UQLoginClientService::a2Info() const {
    return state_->with([](UQLoginClientState::Values& values) { return values.a2Info; });
}

std::optional<UQLoginWXQQTokenInfo> UQLoginClientService::wxqqTokenInfo() const {
    return state_->with([](UQLoginClientState::Values& values) { return values.wxqqTokenInfo; });
}

UQLoginTLVInfo UQLoginClientService::tlvInfo() const {
    return state_->tlvInfo();
}

// Replaces all fields at once, the sequence number included. A caller that edits a copy from
// tlvInfo() also writes back the old values of the fields it did not mean to change.
void UQLoginClientService::setTlvInfo(const UQLoginTLVInfo& tlvInfo) {
    update([&tlvInfo](UQLoginTLVInfo& info) { info = tlvInfo; });
}
