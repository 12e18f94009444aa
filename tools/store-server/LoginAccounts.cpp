/*
 * Keeps login accounts in one database table and checks passwords against a salted, iterated hash.
 * The lookups share one helper that turns a row into a LoginAccount; it leaves the password
 * columns out, and only the password check reads them. Creating an account and changing its
 * password hash alike, MD5 hex first and then PBKDF2 with a new salt, which the check relies on.
 * The table has to exist before the other database calls can succeed.
 */
#include "tools/store-server/LoginAccounts.h"

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Store.h"

#include "platform/crypto/Digest.h"
#include "platform/crypto/SecureRandom.h"

#include <QtCore/QDateTime>

#include <openssl/evp.h>

namespace storeserver {

namespace {

constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// Stored beside each hash and read back from there by the check, so changing it affects only
// passwords set afterwards.
constexpr int kIterations = 20000;

// A condition is appended to this text. COALESCE turns a NULL phone into an empty one, so callers
// see no difference between missing and empty.
constexpr char kColumns[] =
    "SELECT id, name, pin, COALESCE(phone, '') AS phone, failed_logins, risk, locked"
    " FROM accounts WHERE ";

// PBKDF2 with HMAC-SHA256. An empty result means the derivation failed: callers that store a hash
// must test for it, while constantTimeEquals refuses it by itself.
QByteArray slowHash(const QByteArray& secret, const QByteArray& salt, int iterations) {
    QByteArray hash(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), kHashBytes,
                          reinterpret_cast<unsigned char*>(hash.data())) != 1) {
        return {};
    }
    return hash;
}

// `where` becomes part of the SQL, so pass only fixed text with one placeholder; the value travels
// separately. A failed query and an absent account both return nothing and cannot be told apart.
std::optional<LoginAccount> first(Store& store, const char* where, const QVariant& value) {
    const auto rows =
        store.query(QString::fromLatin1(kColumns) + QString::fromLatin1(where), {value});
    if (!rows || rows->empty()) {
        return std::nullopt;
    }
    const QVariantMap& row = rows->front();
    LoginAccount account;
    account.id = row.value(QStringLiteral("id")).toLongLong();
    account.name = row.value(QStringLiteral("name")).toString();
    account.pin = row.value(QStringLiteral("pin")).toString();
    account.phone = row.value(QStringLiteral("phone")).toString();
    account.failedLogins = row.value(QStringLiteral("failed_logins")).toInt();
    account.risk = row.value(QStringLiteral("risk")).toInt();
    account.locked = row.value(QStringLiteral("locked")).toInt() != 0;
    return account;
}

// Goes through all bytes even after a mismatch, so the time taken does not tell how many leading
// bytes agree. Empty input counts as unequal, otherwise a failed derivation would match an empty
// stored hash.
bool constantTimeEquals(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size() || a.isEmpty()) {
        return false;
    }
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // Differing bits accumulate: 0x41 against 0x43 leaves 0x02, and no later equal byte can
        // clear it.
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    }
    return difference == 0;
}

} // namespace

void LoginAccounts::registerTables(ApiRegistry& registry) {
    // phone and open_id are unique but may be NULL, which many rows can share. An existing table
    // is left as it is, so a column added here does not reach older databases.
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS accounts ("
                                     " id INTEGER PRIMARY KEY,"
                                     " name TEXT NOT NULL UNIQUE,"
                                     " pin TEXT NOT NULL UNIQUE,"
                                     " phone TEXT UNIQUE,"
                                     " open_id TEXT UNIQUE,"
                                     " password_salt BLOB NOT NULL,"
                                     " password_hash BLOB NOT NULL,"
                                     " password_iterations INTEGER NOT NULL,"
                                     " failed_logins INTEGER NOT NULL DEFAULT 0,"
                                     " risk INTEGER NOT NULL DEFAULT 0,"
                                     " locked INTEGER NOT NULL DEFAULT 0,"
                                     " created REAL NOT NULL)"));
}

QString LoginAccounts::md5Hex(const QString& text) {
    return platform::Digest::hex(platform::DigestAlgorithm::Md5, text.toUtf8());
}

std::optional<LoginAccount> LoginAccounts::add(Store& store, const QString& name,
                                               const QString& password, const QString& phone) {
    const auto salt = platform::SecureRandom::bytes(kSaltBytes);
    if (!salt || name.isEmpty()) {
        return std::nullopt;
    }
    const QByteArray hash = slowHash(md5Hex(password).toLatin1(), *salt, kIterations);
    if (hash.isEmpty()) {
        return std::nullopt;
    }
    // The name is stored as the pin too, so it must be free in both columns. A missing phone goes
    // in as NULL because a second empty text would break the unique rule. The creation time is in
    // seconds with a fraction: 1500 ms is stored as 1.5.
    const auto id = store.run(
        QStringLiteral("INSERT INTO accounts (name, pin, phone, password_salt, password_hash,"
                       " password_iterations, created) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {name, name, phone.isEmpty() ? QVariant() : QVariant(phone), *salt, hash, kIterations,
         QDateTime::currentMSecsSinceEpoch() / 1000.0});
    // Reading the row back fills in the column defaults, such as zero failed logins.
    return id ? byId(store, *id) : std::nullopt;
}

std::optional<LoginAccount> LoginAccounts::byName(Store& store, const QString& name) {
    return first(store, "name = ?", name);
}

std::optional<LoginAccount> LoginAccounts::byPin(Store& store, const QString& pin) {
    return first(store, "pin = ?", pin);
}

std::optional<LoginAccount> LoginAccounts::byPhone(Store& store, const QString& phone) {
    return first(store, "phone = ?", phone);
}

std::optional<LoginAccount> LoginAccounts::byId(Store& store, qint64 id) {
    return first(store, "id = ?", id);
}

std::optional<LoginAccount> LoginAccounts::byOpenID(Store& store, const QString& openID) {
    return first(store, "open_id = ?", openID);
}

// The stored hash covers the MD5 hex, not the clear password. `given` is therefore tried first as
// that hex and then as clear text, so a wrong password costs two slow derivations. The
// failed-login count is not touched here; callers keep it.
bool LoginAccounts::checkPassword(Store& store, qint64 id, const QString& given) {
    const auto rows = store.query(QStringLiteral("SELECT password_salt, password_hash,"
                                                 " password_iterations FROM accounts WHERE id = ?"),
                                  {id});
    // An unknown account, a failed query and an empty password are refused before any hashing.
    if (!rows || rows->empty() || given.isEmpty()) {
        return false;
    }
    const QByteArray salt = rows->front().value(QStringLiteral("password_salt")).toByteArray();
    const QByteArray hash = rows->front().value(QStringLiteral("password_hash")).toByteArray();
    const int iterations = rows->front().value(QStringLiteral("password_iterations")).toInt();
    if (constantTimeEquals(slowHash(given.toUtf8(), salt, iterations), hash)) {
        return true;
    }
    // For a clear password "abc" the first try hashed "abc" itself and failed; this one hashes its
    // MD5 hex, as add and setPassword did.
    return constantTimeEquals(slowHash(md5Hex(given).toLatin1(), salt, iterations), hash);
}

// Salt, hash and iteration count change in a single UPDATE, because a hash paired with another
// salt or count would match no password.
bool LoginAccounts::setPassword(Store& store, qint64 id, const QString& clearPassword) {
    const auto salt = platform::SecureRandom::bytes(kSaltBytes);
    if (!salt) {
        return false;
    }
    const QByteArray hash = slowHash(md5Hex(clearPassword).toLatin1(), *salt, kIterations);
    return !hash.isEmpty() &&
           store
               .run(QStringLiteral("UPDATE accounts SET password_salt = ?, password_hash = ?,"
                                   " password_iterations = ? WHERE id = ?"),
                    {*salt, hash, kIterations, id})
               .has_value();
}

// Sets an absolute count, so the caller works out the increment or passes 0 to reset. A failed
// write is not reported.
void LoginAccounts::setFailedLogins(Store& store, qint64 id, int count) {
    store.run(QStringLiteral("UPDATE accounts SET failed_logins = ? WHERE id = ?"), {count, id});
}

// Both marks are overwritten together; to change one, pass the other's current value.
bool LoginAccounts::setMarks(Store& store, qint64 id, int risk, bool locked) {
    return store
        .run(QStringLiteral("UPDATE accounts SET risk = ?, locked = ? WHERE id = ?"),
             {risk, locked ? 1 : 0, id})
        .has_value();
}

// The column is unique, so a number held by another account makes this fail; releasePhone frees it
// first.
bool LoginAccounts::setPhone(Store& store, qint64 id, const QString& phone) {
    return store.run(QStringLiteral("UPDATE accounts SET phone = ? WHERE id = ?"), {phone, id})
        .has_value();
}

bool LoginAccounts::setOpenID(Store& store, qint64 id, const QString& openID) {
    return store.run(QStringLiteral("UPDATE accounts SET open_id = ? WHERE id = ?"), {openID, id})
        .has_value();
}

// NULL, unlike an empty text, may stand in many rows. When no account has the number, nothing
// changes.
void LoginAccounts::releasePhone(Store& store, const QString& phone) {
    store.run(QStringLiteral("UPDATE accounts SET phone = NULL WHERE phone = ?"), {phone});
}

} // namespace storeserver
