/*
 * Turns the callbacks of the login client into lines of text that a test can compare. Each
 * recording class implements one delegate interface and appends an entry to a shared log: its
 * prefix, the callback's name, then the arguments with one blank before each. RecordingDelegates
 * creates one log and one recorder for each delegate property, and attach() hands the recorders to
 * a client. Since they share the log, the entries also show the order of callbacks across
 * different delegates.
 */
#pragma once
// Delegates of every kind of login-client answer that write each callback they get, with its
// arguments, into one log (pictures as the hex of their first 8 bytes, errors as their codes).

#include "src/login-protocol/UQLoginBackToAppProtocol.h"
#include "src/login-protocol/UQLoginClientService.h"
#include "src/login-protocol/UQLoginGetMessageCodeProtocol.h"
#include "src/login-protocol/UQLoginGetMessagePasswordProtocol.h"
#include "src/login-protocol/UQLoginH5BackToAppProtocol.h"
#include "src/login-protocol/UQLoginJumpTokenProtocol.h"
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
#include "src/login-protocol/UQLoginSetPasswordProtocol.h"
#include "src/login-protocol/UQLoginUnbindPhoneProtocol.h"
#include "src/login-protocol/UQLoginVerificationProtocol.h"
#include "src/login-protocol/UQLoginVerifyCodeAndPhoneProtocol.h"
#include "src/login-protocol/UQLoginVerifyMessageCodeProtocol.h"
#include "src/login-protocol/UQLoginVerifyProtocol.h"
#include "src/login-protocol/UQLoginWXLoginProtocol.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <ostream>

// Texts in test messages as themselves.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace loginprotocol {

// Holds the entries in the order in which they were added. The recorders reach it through shared
// pointers, so it lives as long as any one of them. No lock guards the list, so callbacks must not
// arrive on several threads at once.
class CallbackLog {
public:
    void add(const QString& entry) { entries.append(entry); }
    // Entries that start with `prefix`.
    QStringList starting(const QString& prefix) const {
        // The result is a copy in the original order, and later callbacks do not change it.
        QStringList found;
        for (const QString& entry : entries) {
            // The match is case-sensitive and starts at the recorder's prefix. "onGetMessage"
            // finds the entries for both message passwords and message codes, while
            // "onRefreshAuthCode" does not find "register:onRefreshAuthCodeFailed 6 bad".
            if (entry.startsWith(prefix)) {
                found.append(entry);
            }
        }
        return found;
    }
    // Open to the tests, which can compare the whole list, for example to show that nothing else
    // was called.
    QStringList entries;
};

// Records the answers to a verification. The shapes differ from callback to callback, so a test
// has to follow the argument order of the one it expects: a failure has the number before the
// message, the risk answer has its number last.
class RecordingVerification : public UQLoginVerificationProtocol {
public:
    // The prefix is put in front as it is, without a separator, so it has to bring its own, as
    // "register:" does. Explicit, because the default prefix would otherwise let a bare log
    // pointer convert to a recorder.
    explicit RecordingVerification(std::shared_ptr<CallbackLog> log, QString prefix = {})
        : log(std::move(log))
        , prefix(std::move(prefix)) {}
    void onVerificationSuccess() override {
        log->add(prefix + QStringLiteral("onVerificationSuccess"));
    }
    // Status 6 with the message "bad" becomes "onVerificationFailed 6 bad". An empty message
    // leaves the blank at the end, which an exact comparison must include.
    void onVerificationFailed(qint32 status, const QString& errorMessage) override {
        log->add(prefix + QStringLiteral("onVerificationFailed") + u' ' + QString::number(status) +
                 u' ' + errorMessage);
    }
    // Of the error just the code is kept, so two errors that differ in other details give equal
    // entries.
    void onVerificationError(const NetError& error) override {
        log->add(prefix + QStringLiteral("onVerificationError") + u' ' +
                 QString::number(error.code));
    }
    void showVerificationPicData(const QByteArray& picData, const QString& encryptKey,
                                 qint32 errorCode) override {
        // Eight bytes are enough to tell test pictures apart and keep entries short: at most 16
        // hex digits. Picture 89 50 4e, key k1 and code 6 give "showVerificationPicData 89504e k1
        // 6"; an empty picture leaves two blanks before the key.
        log->add(prefix + QStringLiteral("showVerificationPicData") + u' ' +
                 QString::fromLatin1(picData.left(8).toHex()) + u' ' + encryptKey + u' ' +
                 QString::number(errorCode));
    }
    void verificaitonRequestAuthCodeTooFast(const QString& errorMessage) override {
        // The entry repeats the method name letter for letter, so a test must search for
        // "verificaiton" in just this spelling.
        log->add(prefix + QStringLiteral("verificaitonRequestAuthCodeTooFast") + u' ' +
                 errorMessage);
    }
    void verificationLimitTime(qint32 limitTime, const QString& errorMessage) override {
        // The time comes before the message: 30 and "wait" give "verificationLimitTime 30 wait".
        log->add(prefix + QStringLiteral("verificationLimitTime") + u' ' +
                 QString::number(limitTime) + u' ' + errorMessage);
    }
    void verificationRiskWithBindedPhone(const QString& bindedPhone, const QString& jumpUrl,
                                         const QString& errorMessage,
                                         quint64 errorNumber) override {
        // Empty arguments keep their place. With phone "1", no URL, message "risk" and number 5
        // there are two blanks between "1" and "risk". The number is unsigned with 64 bits and is
        // written in full.
        log->add(prefix + QStringLiteral("verificationRiskWithBindedPhone") + u' ' + bindedPhone +
                 u' ' + jumpUrl + u' ' + errorMessage + u' ' + QString::number(errorNumber));
    }
    void verificationAccountLockedFindbackPwd(const QString& url,
                                              const QString& errorMessage) override {
        // The URL comes first and the message last, so blanks inside the message do not shift the
        // URL.
        log->add(prefix + QStringLiteral("verificationAccountLockedFindbackPwd") + u' ' + url +
                 u' ' + errorMessage);
    }
    // Shared with the other recorders of a set, so this recorder may outlive the object that
    // created it and still write.
    std::shared_ptr<CallbackLog> log;
    // Empty unless given. It is needed where two recorders write the same callback names into one
    // log.
    QString prefix;
};

// Records the answers to a verify call. Its names begin with "onVerify", and so do those of the
// recorders for code-and-phone and for message codes. A search for "onVerify" alone therefore
// mixes the three, while "onVerifyFailed" or "onVerifySuccess" picks out this one.
class RecordingVerify : public UQLoginVerifyProtocol {
public:
    explicit RecordingVerify(std::shared_ptr<CallbackLog> log, QString prefix = {})
        : log(std::move(log))
        , prefix(std::move(prefix)) {}
    void onVerifySuccess() override { log->add(prefix + QStringLiteral("onVerifySuccess")); }
    void onVerifyFailed(qint32 status, const QString& errorMessage) override {
        log->add(prefix + QStringLiteral("onVerifyFailed") + u' ' + QString::number(status) + u' ' +
                 errorMessage);
    }
    void onVerifyError(const NetError& error) override {
        log->add(prefix + QStringLiteral("onVerifyError") + u' ' + QString::number(error.code));
    }
    void showVerifyPicData(const QByteArray& picData, const QString& encryptKey,
                           qint32 errorCode) override {
        // The order is picture, key, code, as in showVerificationPicData: 89 50 4e, k1 and 6 give
        // "showVerifyPicData 89504e k1 6".
        log->add(prefix + QStringLiteral("showVerifyPicData") + u' ' +
                 QString::fromLatin1(picData.left(8).toHex()) + u' ' + encryptKey + u' ' +
                 QString::number(errorCode));
    }
    void verifyLimitTime(qint32 limitTime, const QString& errorMessage) override {
        // A time of 30 and the message "wait" give "verifyLimitTime 30 wait"; the number is
        // written as it comes, with no unit.
        log->add(prefix + QStringLiteral("verifyLimitTime") + u' ' + QString::number(limitTime) +
                 u' ' + errorMessage);
    }
    void verifyRequestAuthCodeTooFast(const QString& errorMessage) override {
        log->add(prefix + QStringLiteral("verifyRequestAuthCodeTooFast") + u' ' + errorMessage);
    }
    std::shared_ptr<CallbackLog> log;
    QString prefix;
};

// Records the outcome of a quick login in its three forms. Success has no arguments, so its entry
// is the bare name, with no blank after it.
class RecordingQuickLogin : public UQLoginQuickLoginProtocol {
public:
    explicit RecordingQuickLogin(std::shared_ptr<CallbackLog> log, QString prefix = {})
        : log(std::move(log))
        , prefix(std::move(prefix)) {}
    void onQuickLoginSuccess() override {
        log->add(prefix + QStringLiteral("onQuickLoginSuccess"));
    }
    void onQuickLoginFailed(qint32 status, const QString& errorMessage) override {
        // The status is written in decimal with its sign, so -1 and "bad" give "onQuickLoginFailed
        // -1 bad".
        log->add(prefix + QStringLiteral("onQuickLoginFailed") + u' ' + QString::number(status) +
                 u' ' + errorMessage);
    }
    void onQuickLoginError(const NetError& error) override {
        log->add(prefix + QStringLiteral("onQuickLoginError") + u' ' + QString::number(error.code));
    }
    std::shared_ptr<CallbackLog> log;
    QString prefix;
};

// Records the answers to a refresh of the picture code. The recorder for the register variant
// writes the same four callback names, so in a shared log the prefix is all that tells them apart.
class RecordingRefreshAuthCode : public UQLoginRefreshAuthCodeProtocol {
public:
    explicit RecordingRefreshAuthCode(std::shared_ptr<CallbackLog> log, QString prefix = {})
        : log(std::move(log))
        , prefix(std::move(prefix)) {}
    void onRefreshAuthCodeSuccessWithEncryptKey(const QString& encryptKey,
                                                const QByteArray& picData) override {
        // Here the key comes before the picture, the other way round from the show...PicData
        // callbacks: k1 and 89 50 4e give "onRefreshAuthCodeSuccessWithEncryptKey k1 89504e".
        log->add(prefix + QStringLiteral("onRefreshAuthCodeSuccessWithEncryptKey") + u' ' +
                 encryptKey + u' ' + QString::fromLatin1(picData.left(8).toHex()));
    }
    void onRefreshAuthCodeFailed(qint32 status, const QString& errorMessage) override {
        log->add(prefix + QStringLiteral("onRefreshAuthCodeFailed") + u' ' +
                 QString::number(status) + u' ' + errorMessage);
    }
    void onRefreshAuthCodeError(const NetError& error) override {
        log->add(prefix + QStringLiteral("onRefreshAuthCodeError") + u' ' +
                 QString::number(error.code));
    }
    void refreshRequestAuthCodeTooFast(const QString& errorMessage) override {
        // No status is passed with this callback, so the message follows the name directly.
        log->add(prefix + QStringLiteral("refreshRequestAuthCodeTooFast") + u' ' + errorMessage);
    }
    std::shared_ptr<CallbackLog> log;
    QString prefix;
};

// Writes the same texts as RecordingRefreshAuthCode but implements a different interface, so that
// a client can hold both at once. Given the prefix "register:", a failure with 6 and "bad" reads
// "register:onRefreshAuthCodeFailed 6 bad".
class RecordingRefreshRegisterAuthCode : public UQLoginRefreshRegisterAuthCodeProtocol {
public:
    explicit RecordingRefreshRegisterAuthCode(std::shared_ptr<CallbackLog> log, QString prefix = {})
        : log(std::move(log))
        , prefix(std::move(prefix)) {}
    void onRefreshAuthCodeSuccessWithEncryptKey(const QString& encryptKey,
                                                const QByteArray& picData) override {
        // Must stay in step with the entry of RecordingRefreshAuthCode, so that the two differ by
        // the prefix and nothing else.
        log->add(prefix + QStringLiteral("onRefreshAuthCodeSuccessWithEncryptKey") + u' ' +
                 encryptKey + u' ' + QString::fromLatin1(picData.left(8).toHex()));
    }
    void onRefreshAuthCodeFailed(qint32 status, const QString& errorMessage) override {
        log->add(prefix + QStringLiteral("onRefreshAuthCodeFailed") + u' ' +
                 QString::number(status) + u' ' + errorMessage);
    }
    void onRefreshAuthCodeError(const NetError& error) override {
        log->add(prefix + QStringLiteral("onRefreshAuthCodeError") + u' ' +
                 QString::number(error.code));
    }
    void refreshRequestAuthCodeTooFast(const QString& errorMessage) override {
        log->add(prefix + QStringLiteral("refreshRequestAuthCodeTooFast") + u' ' + errorMessage);
    }
    std::shared_ptr<CallbackLog> log;
    QString prefix;
};

// Records the outcome of a ticket refresh. The success callback hands over no ticket, so a test
// that wants to check the new one has to look elsewhere than in the log.
class RecordingRefreshTGT : public UQLoginRefreshTGTProtocol {
public:
    explicit RecordingRefreshTGT(std::shared_ptr<CallbackLog> log, QString prefix = {})
        : log(std::move(log))
        , prefix(std::move(prefix)) {}
    void onRefreshTGTSuccess() override {
        log->add(prefix + QStringLiteral("onRefreshTGTSuccess"));
    }
    void onRefreshTGTFailed(qint32 status, const QString& errorMessage) override {
        // Searching for "onRefresh" would also find the picture-code entries; "onRefreshTGT" is
        // the shortest prefix that keeps them out.
        log->add(prefix + QStringLiteral("onRefreshTGTFailed") + u' ' + QString::number(status) +
                 u' ' + errorMessage);
    }
    void onRefreshTGTError(const NetError& error) override {
        log->add(prefix + QStringLiteral("onRefreshTGTError") + u' ' + QString::number(error.code));
    }
    std::shared_ptr<CallbackLog> log;
    QString prefix;
};

// Records the answer to a request for a jump token. Token and URL are logged in full, so a test
// can check the exact text handed to the caller.
class RecordingJumpToken : public UQLoginJumpTokenProtocol {
public:
    explicit RecordingJumpToken(std::shared_ptr<CallbackLog> log, QString prefix = {})
        : log(std::move(log))
        , prefix(std::move(prefix)) {}
    void onJumpTokenSuccess(const QString& jumpToken, const QString& url) override {
        // Token "AAN" and URL "u" give "onJumpTokenSuccess AAN u". An empty token would leave two
        // blanks before the URL.
        log->add(prefix + QStringLiteral("onJumpTokenSuccess") + u' ' + jumpToken + u' ' + url);
    }
    void onJumpTokenFailed(qint32 status, const QString& errorMessage) override {
        log->add(prefix + QStringLiteral("onJumpTokenFailed") + u' ' + QString::number(status) +
                 u' ' + errorMessage);
    }
    void onJumpTokenError(const NetError& error) override {
        log->add(prefix + QStringLiteral("onJumpTokenError") + u' ' + QString::number(error.code));
    }
    std::shared_ptr<CallbackLog> log;
    QString prefix;
};

// Records the answers to a request for a message password. A time limit has a callback of its own
// here, unlike in the message-code recorder, where the limit is one of the arguments of a failure.
class RecordingGetMessagePassword : public UQLoginGetMessagePasswordProtocol {
public:
    explicit RecordingGetMessagePassword(std::shared_ptr<CallbackLog> log, QString prefix = {})
        : log(std::move(log))
        , prefix(std::move(prefix)) {}
    void onGetMessagePasswordSuccessWithExpireTime(qint32 expireTime) override {
        // The one argument is the expiry time: 60 gives "onGetMessagePasswordSuccessWithExpireTime
        // 60".
        log->add(prefix + QStringLiteral("onGetMessagePasswordSuccessWithExpireTime") + u' ' +
                 QString::number(expireTime));
    }
    void onGetMessagePasswordLimitTime(qint32 limitTime, const QString& errorMessage) override {
        // Same shape as a failure, number and then message, so the callback name alone says
        // whether the number is a limit or a status.
        log->add(prefix + QStringLiteral("onGetMessagePasswordLimitTime") + u' ' +
                 QString::number(limitTime) + u' ' + errorMessage);
    }
    void onGetMessagePasswordFailed(qint32 status, const QString& errorMessage) override {
        log->add(prefix + QStringLiteral("onGetMessagePasswordFailed") + u' ' +
                 QString::number(status) + u' ' + errorMessage);
    }
    void onGetMessagePasswordError(const NetError& error) override {
        log->add(prefix + QStringLiteral("onGetMessagePasswordError") + u' ' +
                 QString::number(error.code));
    }
    std::shared_ptr<CallbackLog> log;
    QString prefix;
};

// Records the outcome of registering a phone. The number itself is not part of any of the three
// callbacks, so the log cannot show which phone was meant.
class RecordingRegisterPhone : public UQLoginRegisterPhoneProtocol {
public:
    explicit RecordingRegisterPhone(std::shared_ptr<CallbackLog> log, QString prefix = {})
        : log(std::move(log))
        , prefix(std::move(prefix)) {}
    void onRegisterPhoneSuccess() override {
        log->add(prefix + QStringLiteral("onRegisterPhoneSuccess"));
    }
    void onRegisterPhoneFailed(qint32 status, const QString& errorMessage) override {
        // With status 6 and no message the entry is "onRegisterPhoneFailed 6 " with a blank at the
        // end.
        log->add(prefix + QStringLiteral("onRegisterPhoneFailed") + u' ' + QString::number(status) +
                 u' ' + errorMessage);
    }
    void onRegisterPhoneError(const NetError& error) override {
        log->add(prefix + QStringLiteral("onRegisterPhoneError") + u' ' +
                 QString::number(error.code));
    }
    std::shared_ptr<CallbackLog> log;
    QString prefix;
};

// Records the answers to a check of code and phone together. The failure carries everything the
// client may need to go on, a new picture and two times included, and so has the longest entry of
// its kind.
class RecordingVerifyCodeAndPhone : public UQLoginVerifyCodeAndPhoneProtocol {
public:
    explicit RecordingVerifyCodeAndPhone(std::shared_ptr<CallbackLog> log, QString prefix = {})
        : log(std::move(log))
        , prefix(std::move(prefix)) {}
    void onVerifyCodeAndPhoneSuccess() override {
        log->add(prefix + QStringLiteral("onVerifyCodeAndPhoneSuccess"));
    }
    void onVerifyCodeAndPhoneFailed(qint32 status, const QString& errorMessage,
                                    const QString& encryptedKey, const QByteArray& picData,
                                    qint32 expireTime, qint32 limitTime) override {
        // The order is status, message, key, picture, expiry, limit. 6, "bad", k1, 89 50 4e, 60
        // and 0 give "onVerifyCodeAndPhoneFailed 6 bad k1 89504e 60 0". Without key and picture
        // three blanks stand between "bad" and "60".
        log->add(prefix + QStringLiteral("onVerifyCodeAndPhoneFailed") + u' ' +
                 QString::number(status) + u' ' + errorMessage + u' ' + encryptedKey + u' ' +
                 QString::fromLatin1(picData.left(8).toHex()) + u' ' + QString::number(expireTime) +
                 u' ' + QString::number(limitTime));
    }
    void onVerifyCodeAndPhoneError(const NetError& error) override {
        log->add(prefix + QStringLiteral("onVerifyCodeAndPhoneError") + u' ' +
                 QString::number(error.code));
    }
    std::shared_ptr<CallbackLog> log;
    QString prefix;
};

// Records the answers to a request for a message code. Success brings the expiry time alone; a
// failure brings expiry and limit, both written even when they are 0.
class RecordingGetMessageCode : public UQLoginGetMessageCodeProtocol {
public:
    explicit RecordingGetMessageCode(std::shared_ptr<CallbackLog> log, QString prefix = {})
        : log(std::move(log))
        , prefix(std::move(prefix)) {}
    void onGetMessageCodeSuccessWithExpireTime(qint32 expireTime) override {
        log->add(prefix + QStringLiteral("onGetMessageCodeSuccessWithExpireTime") + u' ' +
                 QString::number(expireTime));
    }
    void onGetMessageCodeFailed(qint32 status, const QString& errorMessage, qint32 expireTime,
                                qint32 limitTime) override {
        // The two times follow the message: 6, "slow", 60 and 30 give "onGetMessageCodeFailed 6
        // slow 60 30". Swapping them would change the entry, so a test with two different values
        // catches a mix-up.
        log->add(prefix + QStringLiteral("onGetMessageCodeFailed") + u' ' +
                 QString::number(status) + u' ' + errorMessage + u' ' +
                 QString::number(expireTime) + u' ' + QString::number(limitTime));
    }
    void onGetMessageCodeError(const NetError& error) override {
        log->add(prefix + QStringLiteral("onGetMessageCodeError") + u' ' +
                 QString::number(error.code));
    }
    std::shared_ptr<CallbackLog> log;
    QString prefix;
};

// Records the outcome of checking a message code. The names share the start "onVerifyMessageCode",
// which keeps them apart from the plain verify and the code-and-phone entries.
class RecordingVerifyMessageCode : public UQLoginVerifyMessageCodeProtocol {
public:
    explicit RecordingVerifyMessageCode(std::shared_ptr<CallbackLog> log, QString prefix = {})
        : log(std::move(log))
        , prefix(std::move(prefix)) {}
    void onVerifyMessageCodeSuccess() override {
        log->add(prefix + QStringLiteral("onVerifyMessageCodeSuccess"));
    }
    void onVerifyMessageCodeFailed(qint32 status, const QString& errorMessage) override {
        // Status and message make up the whole entry; this callback has no times or picture,
        // unlike the code-and-phone failure.
        log->add(prefix + QStringLiteral("onVerifyMessageCodeFailed") + u' ' +
                 QString::number(status) + u' ' + errorMessage);
    }
    void onVerifyMessageCodeError(const NetError& error) override {
        log->add(prefix + QStringLiteral("onVerifyMessageCodeError") + u' ' +
                 QString::number(error.code));
    }
    std::shared_ptr<CallbackLog> log;
    QString prefix;
};

// Records the outcome of setting a password. No callback passes the password, so it does not get
// into the log this way.
class RecordingSetPassword : public UQLoginSetPasswordProtocol {
public:
    explicit RecordingSetPassword(std::shared_ptr<CallbackLog> log, QString prefix = {})
        : log(std::move(log))
        , prefix(std::move(prefix)) {}
    void onSetPasswordSuccess() override {
        log->add(prefix + QStringLiteral("onSetPasswordSuccess"));
    }
    void onSetPasswordFailed(qint32 status, const QString& errorMessage) override {
        // A message that holds blanks goes in unchanged: 6 and "too short" give
        // "onSetPasswordFailed 6 too short". Entries should be compared whole and not split at
        // blanks.
        log->add(prefix + QStringLiteral("onSetPasswordFailed") + u' ' + QString::number(status) +
                 u' ' + errorMessage);
    }
    void onSetPasswordError(const NetError& error) override {
        log->add(prefix + QStringLiteral("onSetPasswordError") + u' ' +
                 QString::number(error.code));
    }
    std::shared_ptr<CallbackLog> log;
    QString prefix;
};

// Records the answers to unbinding a phone. Unlike registering one, success here carries an expiry
// time, and a failure carries both an expiry and a limit time.
class RecordingUnbindPhone : public UQLoginUnbindPhoneProtocol {
public:
    explicit RecordingUnbindPhone(std::shared_ptr<CallbackLog> log, QString prefix = {})
        : log(std::move(log))
        , prefix(std::move(prefix)) {}
    void onUnbindPhoneSuccessWithExpireTime(qint32 expireTime) override {
        log->add(prefix + QStringLiteral("onUnbindPhoneSuccessWithExpireTime") + u' ' +
                 QString::number(expireTime));
    }
    void onUnbindPhoneFailed(qint32 status, const QString& errorMessage, qint32 expireTime,
                             qint32 limitTime) override {
        // Laid out like onGetMessageCodeFailed: 6, "bad", 60 and 30 give "onUnbindPhoneFailed 6
        // bad 60 30".
        log->add(prefix + QStringLiteral("onUnbindPhoneFailed") + u' ' + QString::number(status) +
                 u' ' + errorMessage + u' ' + QString::number(expireTime) + u' ' +
                 QString::number(limitTime));
    }
    void onUnbindPhoneError(const NetError& error) override {
        log->add(prefix + QStringLiteral("onUnbindPhoneError") + u' ' +
                 QString::number(error.code));
    }
    std::shared_ptr<CallbackLog> log;
    QString prefix;
};

// Records whether a picture code is called for. There are two good outcomes, one without arguments
// and one with key and picture, so a test must name the one it expects and not just the absence of
// a failure.
class RecordingNeedAuthCode : public UQLoginNeedAuthCodeProtocol {
public:
    explicit RecordingNeedAuthCode(std::shared_ptr<CallbackLog> log, QString prefix = {})
        : log(std::move(log))
        , prefix(std::move(prefix)) {}
    void onNoNeedAuthCode() override { log->add(prefix + QStringLiteral("onNoNeedAuthCode")); }
    void onNeedAuthCodeSuccessWithEncryptKey(const QString& encryptKey,
                                             const QByteArray& picData) override {
        // Key first, then picture, as in the refresh callbacks. A picture longer than 8 bytes is
        // cut, so pictures that differ further on look equal in the log.
        log->add(prefix + QStringLiteral("onNeedAuthCodeSuccessWithEncryptKey") + u' ' +
                 encryptKey + u' ' + QString::fromLatin1(picData.left(8).toHex()));
    }
    void onNeedAuthCodeFailed(qint32 status, const QString& errorMessage) override {
        log->add(prefix + QStringLiteral("onNeedAuthCodeFailed") + u' ' + QString::number(status) +
                 u' ' + errorMessage);
    }
    void onNeedAuthCodeError(const NetError& error) override {
        log->add(prefix + QStringLiteral("onNeedAuthCodeError") + u' ' +
                 QString::number(error.code));
    }
    std::shared_ptr<CallbackLog> log;
    QString prefix;
};

// Records the answer on whether a mobile registration is needed. Its failure callback has no
// status and no message, so a test can see that it came but not why.
class RecordingNeedMRegister : public UQLoginNeedMRegisterProtocol {
public:
    explicit RecordingNeedMRegister(std::shared_ptr<CallbackLog> log, QString prefix = {})
        : log(std::move(log))
        , prefix(std::move(prefix)) {}
    void onNeedMRegisterSuccessWithJumpurl(const QString& jumpUrl) override {
        // The URL is the last thing in the entry; an empty one leaves just the name and a blank.
        log->add(prefix + QStringLiteral("onNeedMRegisterSuccessWithJumpurl") + u' ' + jumpUrl);
    }
    void onNeedMRegisterfail() override {
        // Spelled with a small f as in the method name. The search in the log is case-sensitive,
        // so "onNeedMRegisterFail" would find nothing.
        log->add(prefix + QStringLiteral("onNeedMRegisterfail"));
    }
    void onNeedMRegisterError(const NetError& error) override {
        log->add(prefix + QStringLiteral("onNeedMRegisterError") + u' ' +
                 QString::number(error.code));
    }
    std::shared_ptr<CallbackLog> log;
    QString prefix;
};

// Records the outcome of a QVWX login. Besides success, failure and error there is a fourth
// outcome, the jump to a binding page, which carries data the caller needs to go on.
class RecordingQVWXLogin : public UQLoginQVWXLoginProtocol {
public:
    explicit RecordingQVWXLogin(std::shared_ptr<CallbackLog> log, QString prefix = {})
        : log(std::move(log))
        , prefix(std::move(prefix)) {}
    void onQVWXLoginSuccess() override { log->add(prefix + QStringLiteral("onQVWXLoginSuccess")); }
    void onQVWXLoginFailed(qint32 status, const QString& errorMessage) override {
        log->add(prefix + QStringLiteral("onQVWXLoginFailed") + u' ' + QString::number(status) +
                 u' ' + errorMessage);
    }
    void onQVWXLoginError(const NetError& error) override {
        log->add(prefix + QStringLiteral("onQVWXLoginError") + u' ' + QString::number(error.code));
    }
    void onQVWXJumpBind(const QString& token, const QString& url) override {
        // Token and URL in the same order as in onJumpTokenSuccess: "t" and "u" give
        // "onQVWXJumpBind t u".
        log->add(prefix + QStringLiteral("onQVWXJumpBind") + u' ' + token + u' ' + url);
    }
    std::shared_ptr<CallbackLog> log;
    QString prefix;
};

// The counterpart of RecordingQVWXLogin for QVQQ, with the same four outcomes. The names differ in
// every callback, so both can write into one log without a prefix.
class RecordingQVQQLogin : public UQLoginQVQQLoginProtocol {
public:
    explicit RecordingQVQQLogin(std::shared_ptr<CallbackLog> log, QString prefix = {})
        : log(std::move(log))
        , prefix(std::move(prefix)) {}
    void onQVQQLoginSuccess() override { log->add(prefix + QStringLiteral("onQVQQLoginSuccess")); }
    void onQVQQLoginFailed(qint32 status, const QString& errorMessage) override {
        log->add(prefix + QStringLiteral("onQVQQLoginFailed") + u' ' + QString::number(status) +
                 u' ' + errorMessage);
    }
    void onQVQQLoginError(const NetError& error) override {
        log->add(prefix + QStringLiteral("onQVQQLoginError") + u' ' + QString::number(error.code));
    }
    void onQVQQJumpBind(const QString& token, const QString& url) override {
        // An entry from here instead of onQVWXJumpBind shows which of the two delegates was
        // called, even if token and URL are equal.
        log->add(prefix + QStringLiteral("onQVQQJumpBind") + u' ' + token + u' ' + url);
    }
    std::shared_ptr<CallbackLog> log;
    QString prefix;
};

// Records the outcome of going back to an app. Entries start with "onBackToApp"; those of the H5
// variant start with "onH5BackToApp", so neither search finds the other.
class RecordingBackToApp : public UQLoginBackToAppProtocol {
public:
    explicit RecordingBackToApp(std::shared_ptr<CallbackLog> log, QString prefix = {})
        : log(std::move(log))
        , prefix(std::move(prefix)) {}
    void onBackToAppSuccess() override { log->add(prefix + QStringLiteral("onBackToAppSuccess")); }
    void onBackToAppFailed(qint32 status, const QString& errorMessage) override {
        // Status 6 and "bad" give "onBackToAppFailed 6 bad".
        log->add(prefix + QStringLiteral("onBackToAppFailed") + u' ' + QString::number(status) +
                 u' ' + errorMessage);
    }
    void onBackToAppError(const NetError& error) override {
        log->add(prefix + QStringLiteral("onBackToAppError") + u' ' + QString::number(error.code));
    }
    std::shared_ptr<CallbackLog> log;
    QString prefix;
};

// Records the same three outcomes for the H5 variant. It is a separate class because the client
// takes it through a property of its own, and the log then shows which of the two was answered.
class RecordingH5BackToApp : public UQLoginH5BackToAppProtocol {
public:
    explicit RecordingH5BackToApp(std::shared_ptr<CallbackLog> log, QString prefix = {})
        : log(std::move(log))
        , prefix(std::move(prefix)) {}
    void onH5BackToAppSuccess() override {
        log->add(prefix + QStringLiteral("onH5BackToAppSuccess"));
    }
    void onH5BackToAppFailed(qint32 status, const QString& errorMessage) override {
        log->add(prefix + QStringLiteral("onH5BackToAppFailed") + u' ' + QString::number(status) +
                 u' ' + errorMessage);
    }
    void onH5BackToAppError(const NetError& error) override {
        log->add(prefix + QStringLiteral("onH5BackToAppError") + u' ' +
                 QString::number(error.code));
    }
    std::shared_ptr<CallbackLog> log;
    QString prefix;
};

// Records the outcome of a WX login. Unlike the QVWX one, success here hands over a text and a
// type, and there is no binding callback.
class RecordingWXLogin : public UQLoginWXLoginProtocol {
public:
    explicit RecordingWXLogin(std::shared_ptr<CallbackLog> log, QString prefix = {})
        : log(std::move(log))
        , prefix(std::move(prefix)) {}
    void onWXLoginSuccess(const QString& userInfo, qint32 type) override {
        // The type comes last, after a text of any length and content. Text "info" and type 1 give
        // "onWXLoginSuccess info 1"; with an empty text two blanks precede the 1.
        log->add(prefix + QStringLiteral("onWXLoginSuccess") + u' ' + userInfo + u' ' +
                 QString::number(type));
    }
    void onWXLoginFailed(qint32 status, const QString& errorMessage) override {
        log->add(prefix + QStringLiteral("onWXLoginFailed") + u' ' + QString::number(status) +
                 u' ' + errorMessage);
    }
    void onWXLoginError(const NetError& error) override {
        log->add(prefix + QStringLiteral("onWXLoginError") + u' ' + QString::number(error.code));
    }
    std::shared_ptr<CallbackLog> log;
    QString prefix;
};

// Records the outcome of a QQ login, shaped like the WX one. "onQQLogin" does not match
// "onQVQQLogin", so the two kinds stay apart in a search.
class RecordingQQLogin : public UQLoginQQLoginProtocol {
public:
    explicit RecordingQQLogin(std::shared_ptr<CallbackLog> log, QString prefix = {})
        : log(std::move(log))
        , prefix(std::move(prefix)) {}
    void onQQLoginSuccess(const QString& userInfo, qint32 type) override {
        // Text and then type, as for WX, so a test can expect the same arguments and change just
        // the name.
        log->add(prefix + QStringLiteral("onQQLoginSuccess") + u' ' + userInfo + u' ' +
                 QString::number(type));
    }
    void onQQLoginFailed(qint32 status, const QString& errorMessage) override {
        log->add(prefix + QStringLiteral("onQQLoginFailed") + u' ' + QString::number(status) +
                 u' ' + errorMessage);
    }
    void onQQLoginError(const NetError& error) override {
        log->add(prefix + QStringLiteral("onQQLoginError") + u' ' + QString::number(error.code));
    }
    std::shared_ptr<CallbackLog> log;
    QString prefix;
};

// Records the answers after a QR code was scanned. Tips are passed on success and on failure, but
// on failure they come after status and message.
class RecordingQRCodeKey : public UQLoginQRCodeKeyProtocol {
public:
    explicit RecordingQRCodeKey(std::shared_ptr<CallbackLog> log, QString prefix = {})
        : log(std::move(log))
        , prefix(std::move(prefix)) {}
    void onQRCodeKeyScannedSuccess(const QString& tips, const QString& buttionTips,
                                   quint8 type) override {
        // The type is a quint8, which is promoted to int here and so written as a number and not
        // as a character: "t", "ok" and 2 give "onQRCodeKeyScannedSuccess t ok 2".
        log->add(prefix + QStringLiteral("onQRCodeKeyScannedSuccess") + u' ' + tips + u' ' +
                 buttionTips + u' ' + QString::number(type));
    }
    void onQRCodeKeyFailed(qint32 status, const QString& errorMessage,
                           const QString& qrCodeScannedTips, quint8 type) override {
        // Status and type are both numbers, at the two ends of the arguments: 6, "bad", "t" and 2
        // give "onQRCodeKeyFailed 6 bad t 2".
        log->add(prefix + QStringLiteral("onQRCodeKeyFailed") + u' ' + QString::number(status) +
                 u' ' + errorMessage + u' ' + qrCodeScannedTips + u' ' + QString::number(type));
    }
    void onQRCodeKeyError(const NetError& error) override {
        log->add(prefix + QStringLiteral("onQRCodeKeyError") + u' ' + QString::number(error.code));
    }
    std::shared_ptr<CallbackLog> log;
    QString prefix;
};

// Records the outcome of confirming a login by QR code. Tips and type come with a failure alone;
// success has no arguments.
class RecordingQRCodeConfirmLogin : public UQLoginQRCodeConfirmLoginProtocol {
public:
    explicit RecordingQRCodeConfirmLogin(std::shared_ptr<CallbackLog> log, QString prefix = {})
        : log(std::move(log))
        , prefix(std::move(prefix)) {}
    void onQRCodeConfirmLoginSuccess() override {
        log->add(prefix + QStringLiteral("onQRCodeConfirmLoginSuccess"));
    }
    void onQRCodeConfirmLoginFailed(qint32 status, const QString& errorMessage, const QString& tips,
                                    quint8 type) override {
        // Without tips there are two blanks between message and type: 6, "bad", no tips and 2 end
        // in "6 bad  2".
        log->add(prefix + QStringLiteral("onQRCodeConfirmLoginFailed") + u' ' +
                 QString::number(status) + u' ' + errorMessage + u' ' + tips + u' ' +
                 QString::number(type));
    }
    void onQRCodeConfirmLoginError(const NetError& error) override {
        log->add(prefix + QStringLiteral("onQRCodeConfirmLoginError") + u' ' +
                 QString::number(error.code));
    }
    std::shared_ptr<CallbackLog> log;
    QString prefix;
};

// Records the outcome of cancelling a login by QR code, with the same arguments as the confirming
// one. Just the names tell whether a reply was routed to the confirm or to the cancel delegate.
class RecordingQRCodeCancelLogin : public UQLoginQRCodeCancelLoginProtocol {
public:
    explicit RecordingQRCodeCancelLogin(std::shared_ptr<CallbackLog> log, QString prefix = {})
        : log(std::move(log))
        , prefix(std::move(prefix)) {}
    void onQRCodeCancelLoginSuccess() override {
        log->add(prefix + QStringLiteral("onQRCodeCancelLoginSuccess"));
    }
    void onQRCodeCancelLoginFailed(qint32 status, const QString& errorMessage, const QString& tips,
                                   quint8 type) override {
        // The order is status, message, tips, type; keep it equal to the confirm entry, so that
        // expectations can be carried over by changing the name.
        log->add(prefix + QStringLiteral("onQRCodeCancelLoginFailed") + u' ' +
                 QString::number(status) + u' ' + errorMessage + u' ' + tips + u' ' +
                 QString::number(type));
    }
    void onQRCodeCancelLoginError(const NetError& error) override {
        log->add(prefix + QStringLiteral("onQRCodeCancelLoginError") + u' ' +
                 QString::number(error.code));
    }
    std::shared_ptr<CallbackLog> log;
    QString prefix;
};

// One recording delegate per property, all writing into `log`.
struct RecordingDelegates {
    // Has to stay the first member: members are initialised in the order of their declaration, and
    // the recorders below take this pointer while they are being created. Declared later, it would
    // be read before it exists.
    std::shared_ptr<CallbackLog> log = std::make_shared<CallbackLog>();
    std::shared_ptr<RecordingVerification> verificationDelegate =
        std::make_shared<RecordingVerification>(log);
    std::shared_ptr<RecordingVerify> verifyDelegate = std::make_shared<RecordingVerify>(log);
    std::shared_ptr<RecordingQuickLogin> quickLoginDelegate =
        std::make_shared<RecordingQuickLogin>(log);
    std::shared_ptr<RecordingRefreshAuthCode> refreshAuthCodeDelegate =
        std::make_shared<RecordingRefreshAuthCode>(log);
    // The prefix is needed here because this recorder shares its callback names with
    // refreshAuthCodeDelegate and its log with all the others.
    std::shared_ptr<RecordingRefreshRegisterAuthCode> refreshRegisterAuthCodeDelegate =
        std::make_shared<RecordingRefreshRegisterAuthCode>(log, QStringLiteral("register:"));
    std::shared_ptr<RecordingRefreshTGT> refreshTGTDelegate =
        std::make_shared<RecordingRefreshTGT>(log);
    std::shared_ptr<RecordingJumpToken> jumpTokenDelegate =
        std::make_shared<RecordingJumpToken>(log);
    std::shared_ptr<RecordingGetMessagePassword> getMessagePasswordDelegate =
        std::make_shared<RecordingGetMessagePassword>(log);
    std::shared_ptr<RecordingRegisterPhone> registerPhoneDelegate =
        std::make_shared<RecordingRegisterPhone>(log);
    std::shared_ptr<RecordingVerifyCodeAndPhone> verifyCodeAndPhoneDelegate =
        std::make_shared<RecordingVerifyCodeAndPhone>(log);
    std::shared_ptr<RecordingGetMessageCode> getMessageCodeDelegate =
        std::make_shared<RecordingGetMessageCode>(log);
    std::shared_ptr<RecordingVerifyMessageCode> verifyMessageCodeDelegate =
        std::make_shared<RecordingVerifyMessageCode>(log);
    std::shared_ptr<RecordingSetPassword> setPasswordDelegate =
        std::make_shared<RecordingSetPassword>(log);
    std::shared_ptr<RecordingUnbindPhone> unbindPhoneDelegate =
        std::make_shared<RecordingUnbindPhone>(log);
    // The member is spelled like the client's setter, setNeedAuthCodeDeleage, which attach() calls
    // with it.
    std::shared_ptr<RecordingNeedAuthCode> needAuthCodeDeleage =
        std::make_shared<RecordingNeedAuthCode>(log);
    std::shared_ptr<RecordingNeedMRegister> needMRegisterDelegate =
        std::make_shared<RecordingNeedMRegister>(log);
    std::shared_ptr<RecordingQVWXLogin> qvwxLoginDelegate =
        std::make_shared<RecordingQVWXLogin>(log);
    std::shared_ptr<RecordingQVQQLogin> qvqqLoginDelegate =
        std::make_shared<RecordingQVQQLogin>(log);
    std::shared_ptr<RecordingBackToApp> backToAppDelegate =
        std::make_shared<RecordingBackToApp>(log);
    std::shared_ptr<RecordingH5BackToApp> h5BackToAppDelegate =
        std::make_shared<RecordingH5BackToApp>(log);
    std::shared_ptr<RecordingWXLogin> wxLoginDelegate = std::make_shared<RecordingWXLogin>(log);
    std::shared_ptr<RecordingQQLogin> qqLoginDelegate = std::make_shared<RecordingQQLogin>(log);
    std::shared_ptr<RecordingQRCodeKey> qrCodeKeyDelegate =
        std::make_shared<RecordingQRCodeKey>(log);
    std::shared_ptr<RecordingQRCodeConfirmLogin> qrCodeConfirmLoginDelegate =
        std::make_shared<RecordingQRCodeConfirmLogin>(log);
    std::shared_ptr<RecordingQRCodeCancelLogin> qrCodeCancelLoginDelegate =
        std::make_shared<RecordingQRCodeCancelLogin>(log);

    // Hands each recorder to the client, replacing nothing in this struct, which keeps its own
    // references. Call it before the requests whose answers are to be logged. Attaching two
    // clients to one set mixes their callbacks in one log, with nothing in the entries to tell
    // them apart. A new recorder needs a member above and a line here, or its callbacks will be
    // missing from the log.
    void attach(UQLoginClientService& client) const {
        client.setVerificationDelegate(verificationDelegate);
        client.setVerifyDelegate(verifyDelegate);
        client.setQuickLoginDelegate(quickLoginDelegate);
        client.setRefreshAuthCodeDelegate(refreshAuthCodeDelegate);
        // Next to the plain refresh delegate but a different property: passing the wrong recorder
        // would not compile, as the two implement different interfaces.
        client.setRefreshRegisterAuthCodeDelegate(refreshRegisterAuthCodeDelegate);
        client.setRefreshTGTDelegate(refreshTGTDelegate);
        client.setJumpTokenDelegate(jumpTokenDelegate);
        client.setGetMessagePasswordDelegate(getMessagePasswordDelegate);
        client.setRegisterPhoneDelegate(registerPhoneDelegate);
        client.setVerifyCodeAndPhoneDelegate(verifyCodeAndPhoneDelegate);
        client.setGetMessageCodeDelegate(getMessageCodeDelegate);
        client.setVerifyMessageCodeDelegate(verifyMessageCodeDelegate);
        client.setSetPasswordDelegate(setPasswordDelegate);
        client.setUnbindPhoneDelegate(unbindPhoneDelegate);
        client.setNeedAuthCodeDeleage(needAuthCodeDeleage);
        client.setNeedMRegisterDelegate(needMRegisterDelegate);
        client.setQvwxLoginDelegate(qvwxLoginDelegate);
        client.setQvqqLoginDelegate(qvqqLoginDelegate);
        client.setBackToAppDelegate(backToAppDelegate);
        client.setH5BackToAppDelegate(h5BackToAppDelegate);
        client.setWxLoginDelegate(wxLoginDelegate);
        client.setQqLoginDelegate(qqLoginDelegate);
        client.setQrCodeKeyDelegate(qrCodeKeyDelegate);
        client.setQrCodeConfirmLoginDelegate(qrCodeConfirmLoginDelegate);
        client.setQrCodeCancelLoginDelegate(qrCodeCancelLoginDelegate);
    }
};

} // namespace loginprotocol
