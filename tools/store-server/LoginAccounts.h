#pragma once
// The accounts of the login service, one table that the gateway's login shares: a name, the
// pin the protocol names the account by, an optional phone number and messaging-platform open
// id, the password as a salted PBKDF2 of the lower-case MD5 hex the app sends, the count of
// wrong passwords in a row and the marks tests set (risk status, locked).

#include <QtCore/QString>

#include <optional>

namespace storeserver {

class ApiRegistry;
class Store;

struct LoginAccount {
    qint64 id = 0;
    QString name;
    QString pin;
    QString phone;
    int failedLogins = 0;
    int risk = 0; // 0, or the status 128..143 a login of this account answers
    bool locked = false;
};

class LoginAccounts {
public:
    static void registerTables(ApiRegistry& registry);

    // A new account; nothing when the name, pin or phone is taken or the store fails.
    // `password` is the clear password.
    static std::optional<LoginAccount> add(Store& store, const QString& name,
                                           const QString& password, const QString& phone = {});
    static std::optional<LoginAccount> byName(Store& store, const QString& name);
    static std::optional<LoginAccount> byPin(Store& store, const QString& pin);
    static std::optional<LoginAccount> byPhone(Store& store, const QString& phone);
    static std::optional<LoginAccount> byId(Store& store, qint64 id);
    static std::optional<LoginAccount> byOpenID(Store& store, const QString& openID);

    // True when `given` is the password: either the lower-case MD5 hex of it (what the app
    // sends) or the clear password (what it resends after a registration).
    static bool checkPassword(Store& store, qint64 id, const QString& given);
    static bool setPassword(Store& store, qint64 id, const QString& clearPassword);
    static void setFailedLogins(Store& store, qint64 id, int count);
    static bool setMarks(Store& store, qint64 id, int risk, bool locked);
    static bool setPhone(Store& store, qint64 id, const QString& phone);
    static bool setOpenID(Store& store, qint64 id, const QString& openID);
    // Removes the phone number from whichever account has it.
    static void releasePhone(Store& store, const QString& phone);

    static QString md5Hex(const QString& text);
};

} // namespace storeserver
