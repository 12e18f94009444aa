/*
 * Checks and builds the web addresses used around logging in. Both checks first demand a web
 * scheme and a host, then compare that host with the configured bases; port and path play no part.
 * The two builders make an HTTPS address from a base and extend a query.
 */
#include "account/StoreHosts.h"

#include "net/ServerAddresses.h"

#include <QtCore/QStringList>

#include <algorithm>

namespace {

bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

// Whole hosts are compared, so a subdomain of a base's host is no match, and a base without a host
// matches nothing.
bool sameHost(const QUrl& url, const QString& base) {
    const QUrl baseUrl(base);
    return !baseUrl.host().isEmpty() &&
           url.host().compare(baseUrl.host(), Qt::CaseInsensitive) == 0;
}

} // namespace

bool StoreHosts::isStoreAddress(const QUrl& url) {
    if (!isWebAddress(url)) {
        return false;
    }
    const QStringList bases{ServerAddresses::root(),
                            ServerAddresses::gateway(),
                            ServerAddresses::orderService(),
                            ServerAddresses::notesService(),
                            ServerAddresses::rightsService(),
                            ServerAddresses::cardService(),
                            ServerAddresses::enterpriseService(),
                            ServerAddresses::community(),
                            ServerAddresses::login(),
                            ServerAddresses::webDomain()};
    return std::any_of(bases.begin(), bases.end(),
                       [&url](const QString& base) { return sameHost(url, base); });
}

bool StoreHosts::isLoginServiceAddress(const QUrl& url) {
    return isWebAddress(url) && sameHost(url, ServerAddresses::login());
}

QUrl StoreHosts::secureAddress(const QString& base, const QString& path) {
    const QUrl baseUrl(base);
    if (baseUrl.host().isEmpty()) {
        return {};
    }
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(baseUrl.host());
    // A base without a port gives -1, which setPort takes as "none", so the HTTPS default applies.
    url.setPort(baseUrl.port());
    url.setPath(path);
    return url;
}

QUrl StoreHosts::appendingQuery(const QUrl& url, const QList<QPair<QString, QString>>& pairs) {
    // Taken fully encoded, so that an escaped %26 already in the query does not turn into a
    // separator.
    QString query = url.query(QUrl::FullyEncoded);
    for (const auto& [name, value] : pairs) {
        if (!query.isEmpty()) {
            query += u'&';
        }
        query += QString::fromLatin1(QUrl::toPercentEncoding(name)) + u'=' +
                 QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    QUrl result(url);
    // TolerantMode keeps the escapes made above; DecodedMode would escape each % again.
    result.setQuery(query, QUrl::TolerantMode);
    return result;
}
