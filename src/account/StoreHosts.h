#pragma once
// Which web addresses belong to the store's own servers (the bases of ServerAddresses), so
// that login tokens and login cookies are only ever handed to them.

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QUrl>

class StoreHosts {
public:
    // An http or https address whose host is the host of one of the store's bases.
    static bool isStoreAddress(const QUrl& url);
    // An http or https address on the login service's host.
    static bool isLoginServiceAddress(const QUrl& url);
    // `path` on the host (and port) of `base`, over HTTPS; empty when `base` has no host.
    static QUrl secureAddress(const QString& base, const QString& path);
    // `url` with the pairs added to its query (after "&" when it has one, else as the query);
    // names and values are escaped whole, so no value can end its pair or start another.
    static QUrl appendingQuery(const QUrl& url, const QList<QPair<QString, QString>>& pairs);
};
