#pragma once
// Users and the session cookies the server issues to them. A request belongs to a user only
// through such a cookie; its tokens are random and never logged.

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

    // The users and sessions tables.
    static void registerTables(ApiRegistry& registry);

    // The user of the session named in a "Cookie" header, or nothing.
    static std::optional<SignedInUser> userForCookieHeader(Store& store,
                                                           const QByteArray& cookieHeader);
    // The user of that account name, made when there is none yet.
    static std::optional<SignedInUser> findOrAddUser(Store& store, const QString& pin);
    // A new session for the user: the value of a "Set-Cookie" header, or nothing.
    static std::optional<QByteArray> startSession(Store& store, const SignedInUser& user);
};

} // namespace storeserver
