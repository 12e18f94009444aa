#pragma once
// The login kept in the keychain between launches: account, password, pin, the ticket with its
// creation time and lifetimes, the device GUID, and the tokens of an outside-platform login.
// Each item is one UTF-8 text under a service and an account; keychain failures read as absent.

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

class UQLoginKeychainStore {
public:
    static constexpr char kLoginService[] = "com.QV.UQLoginService";
    static constexpr char kGUIDService[] = "com.QV.UQLogin.GUID";
    static constexpr char kWXQQService[] = "com.QV.UQLogin.WXQQ.Service";

    // Writes each of the seven login items whose value is there (non-empty text or ticket, a
    // valid date, an interval of 1 or more); the others keep what they hold.
    static void saveAccount(const QString& account, const QString& password, const QString& pin,
                            const QByteArray& a2, const QDateTime& a2CreateTime,
                            qint32 a2ExpiredInterval, qint32 a2RefreshInterval);
    static void saveAccessToken(const QString& accessToken, qint32 expireTime,
                                const QString& refreshToken, const QString& openID,
                                const QString& scope);

    static QString getAccount();
    static QString getPassword();
    static QString getPIN();
    static QByteArray getA2();
    static std::optional<QDateTime> getA2CreateTime();
    static qint32 getA2ExpiredInterval();
    static qint32 getA2RefreshInterval();
    // Made and stored on first use.
    static QString getGUID();
    static QString getAccessToken();
    static qint32 getExpireTime();
    static QString getRefreshToken();
    static QString getOpenID();
    static QString getScope();

    static bool removeAccount();
    static bool removePassword();
    static bool removePIN();
    static bool removeA2();
    static bool removeA2CreateTime();
    static bool removeA2ExpiredInterval();
    static bool removeA2RefreshInterval();
    static bool removeGUID();
    // Password, pin and the ticket items; the account stays.
    static bool removeAllButAccount();
    // The account and removeAllButAccount(); the GUID and the tokens stay.
    static bool removeAll();
    static bool removeAllWX();
};
