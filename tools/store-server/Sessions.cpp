/*
 * Ties a request to a user through a token held both in a cookie and in the sessions table. At
 * sign-in, findOrAddUser gives the user whose id startSession writes beside a fresh token. On
 * later requests userForCookieHeader takes the token from the header and joins the two tables to
 * get the user back. The methods keep no state of their own: everything lasts in the store, whose
 * tables must exist first.
 */
#include "tools/store-server/Sessions.h"

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Store.h"

#include "platform/crypto/SecureRandom.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>

#include <algorithm>
#include <iterator>

namespace storeserver {

namespace {
// Written as hex this makes 64 characters, which must stay within kMaxTokenLength or
// userForCookieHeader would pass over the server's own tokens.
constexpr int kTokenBytes = 32;
constexpr int kMaxTokenLength = 128;
} // namespace

void Sessions::registerTables(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS users ("
                                     " id INTEGER PRIMARY KEY,"
                                     " pin TEXT NOT NULL UNIQUE,"
                                     " nick_name TEXT NOT NULL DEFAULT '')"));
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS sessions ("
                                     " token TEXT PRIMARY KEY,"
                                     " user_id INTEGER NOT NULL REFERENCES users(id),"
                                     " created REAL NOT NULL)"));
}

std::optional<QByteArray> Sessions::cookieValue(const QByteArray& cookieHeader,
                                                const QByteArray& name) {
    // With "=" in the prefix, the name "sid" does not match "sid2=x"; from "a=1; sid=ab" it gives
    // "ab".
    const QByteArray prefix = name + '=';
    for (const QByteArray& part : cookieHeader.split(';')) {
        const QByteArray cookie = part.trimmed();
        if (cookie.startsWith(prefix)) {
            return cookie.mid(prefix.size());
        }
    }
    return std::nullopt;
}

// Tries the cookies in header order and moves on when one is empty, too long or has no session
// row, so a stale cookie under one name does not hide a good one under the other.
std::optional<SignedInUser> Sessions::userForCookieHeader(Store& store,
                                                          const QByteArray& cookieHeader) {
    const QByteArray prefixes[] = {QByteArray(kCookieName) + '=',
                                   QByteArray(kLoginCookieName) + '='};
    for (const QByteArray& part : cookieHeader.split(';')) {
        const QByteArray cookie = part.trimmed();
        const auto prefix = std::find_if(std::begin(prefixes), std::end(prefixes),
                                         [&](const QByteArray& p) { return cookie.startsWith(p); });
        if (prefix == std::end(prefixes)) {
            continue;
        }
        const QByteArray token = cookie.mid(prefix->size());
        if (token.isEmpty() || token.size() > kMaxTokenLength) {
            continue;
        }
        const auto rows = store.query(
            QStringLiteral("SELECT users.id AS id, users.pin AS pin FROM sessions"
                           " JOIN users ON users.id = sessions.user_id WHERE sessions.token = ?"),
            {QString::fromLatin1(token)});
        if (!rows || rows->empty()) {
            continue;
        }
        return SignedInUser{rows->front().value(QStringLiteral("id")).toLongLong(),
                            rows->front().value(QStringLiteral("pin")).toString()};
    }
    return std::nullopt;
}

std::optional<SignedInUser> Sessions::findOrAddUser(Store& store, const QString& pin) {
    // The UNIQUE pin makes this a no-op for a known user, whose nick name stays as it is; a new
    // user's nick name starts as the pin.
    store.run(QStringLiteral("INSERT OR IGNORE INTO users (pin, nick_name) VALUES (?, ?)"),
              {pin, pin});
    // Reads the id back by pin because an ignored insert yields no new row to take it from.
    const qint64 id = store.integer(QStringLiteral("SELECT id FROM users WHERE pin = ?"), {pin});
    if (id <= 0) {
        return std::nullopt;
    }
    return SignedInUser{id, pin};
}

std::optional<QByteArray> Sessions::startSession(Store& store, const SignedInUser& user,
                                                 const char* cookieName, bool secure) {
    const auto random = platform::SecureRandom::bytes(kTokenBytes);
    if (!random) {
        return std::nullopt;
    }
    // Hex digits need no quoting in a cookie and survive the Latin-1 conversion unchanged.
    const QByteArray token = random->toHex();
    // Seconds with a fraction, to suit the REAL column: 1500 ms becomes 1.5.
    const double now = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    // The row goes in before the cookie is built, so no client gets a token the table lacks.
    if (!store.run(
            QStringLiteral("INSERT INTO sessions (token, user_id, created) VALUES (?, ?, ?)"),
            {QString::fromLatin1(token), user.id, now})) {
        return std::nullopt;
    }
    return QByteArray(cookieName) + '=' + token + "; Path=/; HttpOnly" + (secure ? "; Secure" : "");
}

} // namespace storeserver
