#pragma once
// Users and the session cookies the server issues to them. A request belongs to a user only
// through such a cookie: the server's own, or the gateway login's "_applogin_", which carries a
// session token the same way. Tokens are random and never logged.

#include "tools/store-server/ApiRequest.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace storeserver {

class ApiRegistry;
class Store;

class Sessions {
public:
    static constexpr char kCookieName[] = "zozuru_session";
    static constexpr char kLoginCookieName[] = "_applogin_";

    // The users and sessions tables.
    static void registerTables(ApiRegistry& registry);

    // The value of the first cookie of that name in a "Cookie" header, or nothing.
    static std::optional<QByteArray> cookieValue(const QByteArray& cookieHeader,
                                                 const QByteArray& name);
    // The user of the session named in a "Cookie" header, or nothing.
    static std::optional<SignedInUser> userForCookieHeader(Store& store,
                                                           const QByteArray& cookieHeader);
    // The user of that account name, made when there is none yet.
    static std::optional<SignedInUser> findOrAddUser(Store& store, const QString& pin);
    // A new session for the user: the value of a "Set-Cookie" header, or nothing. The cookie
    // has no expiry (it lasts the client's session) and is Secure when `secure`.
    static std::optional<QByteArray> startSession(Store& store, const SignedInUser& user,
                                                  const char* cookieName = kCookieName,
                                                  bool secure = false);
};

} // namespace storeserver
