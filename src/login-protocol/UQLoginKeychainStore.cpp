/*
 * Keeps the login, a set of outside tokens and a generated identifier in the platform keychain,
 * grouped by service. Every value is stored as UTF-8 text: ticket bytes as Base64, the creation
 * time as a formatted date, intervals as decimal numbers. Saving a login or tokens skips empty or
 * unusable values and so leaves the earlier item in place, while a failed read comes back as an
 * empty or zero value. Nothing is cached here, so each getter goes to the keychain, and the one
 * for the identifier may also write.
 */
#include "src/login-protocol/UQLoginKeychainStore.h"

#include "src/login-protocol/UQLoginBase64.h"
#include "src/login-protocol/UQLoginCustomInfoHelper.h"

#include "platform/core/Clock.h"
#include "platform/crypto/Digest.h"
#include "platform/crypto/Keychain.h"

#include <QtCore/QUuid>

namespace {

// These names find the items again, so renaming one leaves the values already stored under the old
// name unread.
constexpr char kAccount[] = "UQLoginAccount";
constexpr char kPassword[] = "UQLoginPasswd";
constexpr char kPin[] = "UQLoginPIN";
constexpr char kA2[] = "UQLoginA2";
constexpr char kA2CreateTime[] = "UQLoginA2CreateTime";
// Despite the names, this item and the next hold intervals in seconds, not points in time.
constexpr char kA2ExpiredTime[] = "UQLoginA2ExpiredTime";
constexpr char kA2RefreshTime[] = "UQLoginA2RefreshTime";
constexpr char kGUID[] = "UQLoginGUID";
constexpr char kAccessToken[] = "UQLoginWXQQAccessToken";
constexpr char kExpireTime[] = "UQLoginWXQQExpireTime";
constexpr char kRefreshToken[] = "UQLoginWXQQRefreshToken";
constexpr char kOpenID[] = "UQLoginWXQQOpenID";
constexpr char kScope[] = "UQLoginWXQQScope";

// A save replaces: the old item goes, then the new one is added.
void save(const char* service, const char* account, const QString& value) {
    auto& keychain = platform::Keychain::shared();
    const QString serviceName = QLatin1String(service);
    const QString accountName = QLatin1String(account);
    keychain.remove(serviceName, accountName);
    keychain.add(serviceName, accountName, value.toUtf8());
}

// An empty value means "not given" and keeps what is stored; clearing an item takes its remove
// method.
void saveText(const char* service, const char* account, const QString& value) {
    if (!value.isEmpty()) {
        save(service, account, value);
    }
}

// Zero and negative values are not written, so an earlier interval survives them.
void saveSeconds(const char* service, const char* account, qint32 value) {
    if (value >= 1) {
        save(service, account, QString::number(value));
    }
}

// A failed read and an empty item look the same to callers.
QString read(const char* service, const char* account) {
    const platform::KeychainResult result =
        platform::Keychain::shared().read(QLatin1String(service), QLatin1String(account));
    return result.isOk() ? QString::fromUtf8(result.data()) : QString();
}

// The leading decimal integer of the item, 0 when there is none.
qint32 readInteger(const char* service, const char* account) {
    // " 3600s" is trimmed, the scan stops at the "s", and 3600 is returned.
    const QString text = read(service, account).trimmed();
    qsizetype end = 0;
    if (end < text.size() && (text[end] == u'-' || text[end] == u'+')) {
        ++end;
    }
    while (end < text.size() && text[end].isDigit()) {
        ++end;
    }
    bool ok = false;
    // The conversion fails, and 0 is returned, when no digits were found, as for "abc" or a lone
    // "-", or when the number does not fit 32 bits, as for "99999999999".
    const qint32 value = text.left(end).toInt(&ok);
    return ok ? value : 0;
}

bool remove(const char* service, const char* account) {
    return platform::Keychain::shared()
        .remove(QLatin1String(service), QLatin1String(account))
        .isOk();
}

} // namespace

// Each field is written on its own, so a caller can renew just the ticket by passing empty
// account, password and PIN texts, and those three keep their stored values.
void UQLoginKeychainStore::saveAccount(const QString& account, const QString& password,
                                       const QString& pin, const QByteArray& a2,
                                       const QDateTime& a2CreateTime, qint32 a2ExpiredInterval,
                                       qint32 a2RefreshInterval) {
    saveText(kLoginService, kAccount, account);
    saveText(kLoginService, kPassword, password);
    saveText(kLoginService, kPin, pin);
    if (!a2.isEmpty()) {
        // The default Base64 flags here must match those getA2 decodes with.
        save(kLoginService, kA2, UQLoginBase64::base64StringFromData(a2));
    }
    if (a2CreateTime.isValid()) {
        // The text holds whole seconds in local time without a zone. Milliseconds are dropped, so
        // a ticket read back can seem up to a second older, and the text is read in the zone in
        // force at that time.
        save(kLoginService, kA2CreateTime, UQLoginCustomInfoHelper::stringFromDate(a2CreateTime));
    }
    saveSeconds(kLoginService, kA2ExpiredTime, a2ExpiredInterval);
    saveSeconds(kLoginService, kA2RefreshTime, a2RefreshInterval);
}

// Follows the same rule as saveAccount: an empty text or an expiry below 1 leaves the stored item
// alone.
void UQLoginKeychainStore::saveAccessToken(const QString& accessToken, qint32 expireTime,
                                           const QString& refreshToken, const QString& openID,
                                           const QString& scope) {
    saveText(kWXQQService, kAccessToken, accessToken);
    saveSeconds(kWXQQService, kExpireTime, expireTime);
    saveText(kWXQQService, kRefreshToken, refreshToken);
    saveText(kWXQQService, kOpenID, openID);
    saveText(kWXQQService, kScope, scope);
}

QString UQLoginKeychainStore::getAccount() {
    return read(kLoginService, kAccount);
}

QString UQLoginKeychainStore::getPassword() {
    return read(kLoginService, kPassword);
}

QString UQLoginKeychainStore::getPIN() {
    return read(kLoginService, kPin);
}

QByteArray UQLoginKeychainStore::getA2() {
    const QString text = read(kLoginService, kA2);
    return text.isEmpty() ? QByteArray() : UQLoginBase64::dataFromBase64String(text);
}

// Nothing both when the item is missing and when its text does not parse as a date.
std::optional<QDateTime> UQLoginKeychainStore::getA2CreateTime() {
    return UQLoginCustomInfoHelper::dateFromString(read(kLoginService, kA2CreateTime));
}

qint32 UQLoginKeychainStore::getA2ExpiredInterval() {
    return readInteger(kLoginService, kA2ExpiredTime);
}

qint32 UQLoginKeychainStore::getA2RefreshInterval() {
    return readInteger(kLoginService, kA2RefreshTime);
}

// The first call makes the identifier and stores it, and later calls return the stored one. After
// removeGUID the next call makes a different one.
QString UQLoginKeychainStore::getGUID() {
    const QString stored = read(kGUIDService, kGUID);
    if (!stored.isEmpty()) {
        return stored;
    }
    // Id128 is the form without braces or hyphens, so the result is 32 upper-case hex digits.
    QString made = QString::fromLatin1(QUuid::createUuid().toByteArray(QUuid::Id128)).toUpper();
    if (made.isEmpty()) {
        const QByteArray now =
            QByteArray::number(platform::Clock::current().timeIntervalSince1970(), 'f', 6);
        // The fallback hashes the current time; an MD5 in upper-case hex is also 32 digits, so
        // both ways give the same shape.
        made = platform::Digest::hexUpper(platform::DigestAlgorithm::Md5, now);
    }
    save(kGUIDService, kGUID, made);
    return made;
}

QString UQLoginKeychainStore::getAccessToken() {
    return read(kWXQQService, kAccessToken);
}

qint32 UQLoginKeychainStore::getExpireTime() {
    return readInteger(kWXQQService, kExpireTime);
}

QString UQLoginKeychainStore::getRefreshToken() {
    return read(kWXQQService, kRefreshToken);
}

QString UQLoginKeychainStore::getOpenID() {
    return read(kWXQQService, kOpenID);
}

QString UQLoginKeychainStore::getScope() {
    return read(kWXQQService, kScope);
}

bool UQLoginKeychainStore::removeAccount() {
    return remove(kLoginService, kAccount);
}

bool UQLoginKeychainStore::removePassword() {
    return remove(kLoginService, kPassword);
}

bool UQLoginKeychainStore::removePIN() {
    return remove(kLoginService, kPin);
}

bool UQLoginKeychainStore::removeA2() {
    return remove(kLoginService, kA2);
}

bool UQLoginKeychainStore::removeA2CreateTime() {
    return remove(kLoginService, kA2CreateTime);
}

bool UQLoginKeychainStore::removeA2ExpiredInterval() {
    return remove(kLoginService, kA2ExpiredTime);
}

bool UQLoginKeychainStore::removeA2RefreshInterval() {
    return remove(kLoginService, kA2RefreshTime);
}

bool UQLoginKeychainStore::removeGUID() {
    return remove(kGUIDService, kGUID);
}

// Each removal is tried whatever became of the one before, so a missing item does not stop the
// rest. The account name stays, so a new UQLoginKeychainHelper can still report a user when there
// is no ticket.
bool UQLoginKeychainStore::removeAllButAccount() {
    removePassword();
    removePIN();
    removeA2();
    removeA2CreateTime();
    removeA2ExpiredInterval();
    removeA2RefreshInterval();
    return true;
}

// Clears the login items only; the outside tokens and the identifier stay.
bool UQLoginKeychainStore::removeAll() {
    removeAccount();
    return removeAllButAccount();
}

// Clears the outside tokens and leaves the login items alone, so a full logout needs removeAll or
// removeAllButAccount as well.
bool UQLoginKeychainStore::removeAllWX() {
    remove(kWXQQService, kAccessToken);
    remove(kWXQQService, kExpireTime);
    remove(kWXQQService, kRefreshToken);
    remove(kWXQQService, kOpenID);
    remove(kWXQQService, kScope);
    return true;
}
