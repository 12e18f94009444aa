#pragma once
// One parsed request as a handler sees it: where it went, the device parameters, the decoded
// fields of query and form, the body object (deciphered for secure functions), the user
// whose session cookie came with it, and the origin and cookies of the request.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace storeserver {

struct SignedInUser {
    qint64 id = 0;
    QString pin; // the account name
};

struct ApiRequest {
    QString method;     // "GET", "POST", "DELETE"
    QString path;       // the route: "/follows/follow_number", or the gateway's path
    QString service;    // gateway service ("" for the general gateway)
    QString functionId; // gateway function; empty for community routes
    QVariantMap device; // the ten device parameters
    QVariantMap fields; // every other decoded query and form field, as texts
    QVariantMap body;   // the gateway's "body" object; empty for community routes
    QByteArray content; // a request body that is not a form (an upload to a test hook)
    std::optional<SignedInUser> user;
    QString sessionKey;      // the key that deciphered the body of a secure function
    QString scheme;          // "http" or "https"
    QByteArray host;         // the "Host" header
    QByteArray cookieHeader; // every "Cookie" header, joined by "; "

    // "scheme://host", for addresses on the server the client reached.
    QString origin() const { return scheme + QStringLiteral("://") + QString::fromLatin1(host); }
};

} // namespace storeserver
