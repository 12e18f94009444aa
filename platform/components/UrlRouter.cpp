/*
 * Turns a link into a list of components, host first and then path, and walks a table of patterns
 * in priority order until a handler answers true. The static calls pick the table by the link's
 * scheme and may go on to the global one; the InTable calls stay in a single table. Both ways end
 * in Private::route(), which merges the parameters and runs the handlers. Links given as text pass
 * through hostAsWritten(), because QUrl lower-cases the host and a parameter captured from it
 * would lose its letter case.
 */
#include "platform/components/UrlRouter.h"

#include <QtCore/QStringList>
#include <QtCore/QUrlQuery>

#include <algorithm>
#include <map>
#include <optional>

namespace platform {

const QString UrlRouter::kPatternKey = QStringLiteral("RoutePattern");
const QString UrlRouter::kUrlKey = QStringLiteral("RouteURL");
const QString UrlRouter::kSchemeKey = QStringLiteral("RouteScheme");
const QString UrlRouter::kWildcardKey = QStringLiteral("RouteWildcardComponents");

namespace {

const QChar kParameterMark = QLatin1Char(':');
const QString kWildcard = QStringLiteral("*");

// Empty parts are dropped, so "/book//12/" and "book/12" both give "book", "12". Patterns and link
// paths go through this same split, which keeps them comparable.
QStringList splitPath(const QString& path) {
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// The host as written in `text` (QUrl lower-cases it), or empty when the text has none.
QString hostAsWritten(const QString& text) {
    const qsizetype schemeEnd = text.indexOf(QStringLiteral("://"));
    if (schemeEnd < 0) {
        return {};
    }
    const qsizetype start = schemeEnd + 3;
    qsizetype end = start;
    while (end < text.size() && text[end] != QLatin1Char('/') && text[end] != QLatin1Char('?') &&
           text[end] != QLatin1Char('#')) {
        ++end;
    }
    QString authority = text.mid(start, end - start);
    // Without an "@" lastIndexOf() gives -1 and mid(0) keeps the whole text. From "user@Book:80"
    // this leaves "Book:80", and the port cut below leaves "Book".
    authority = authority.mid(authority.lastIndexOf(QLatin1Char('@')) + 1);
    const qsizetype port = authority.lastIndexOf(QLatin1Char(':'));
    // A bracketed IPv6 host such as "[::1]" has colons of its own; an ending "]" means that no
    // port follows, so nothing is cut.
    if (port >= 0 && !authority.endsWith(QLatin1Char(']'))) {
        authority.truncate(port);
    }
    return QUrl::fromPercentEncoding(authority.toUtf8());
}

// The components a pattern is matched against: the host first (links of the app's schemes
// put the route's first word there), then the path's components.
QStringList linkComponents(const QUrl& url, const QString& hostAsWritten) {
    QStringList components;
    const QString host = hostAsWritten.isEmpty() ? url.host(QUrl::FullyDecoded) : hostAsWritten;
    if (!host.isEmpty()) {
        components << host;
    }
    components << splitPath(url.path(QUrl::FullyDecoded));
    return components;
}

struct Route {
    QString pattern;
    QStringList components;
    UrlRouter::Handler handler;
    int priority = 0;
};

// The parameters a route takes from the link's components, or nothing when it does not match.
std::optional<QVariantMap> match(const Route& route, const QStringList& components) {
    QVariantMap parameters;
    const QStringList& pattern = route.components;
    const bool wildcard = !pattern.isEmpty() && pattern.last() == kWildcard;
    const qsizetype fixed = wildcard ? pattern.size() - 1 : pattern.size();
    if (wildcard ? components.size() < fixed : components.size() != fixed) {
        return std::nullopt;
    }
    for (qsizetype i = 0; i < fixed; ++i) {
        const QString& part = pattern[i];
        if (part.startsWith(kParameterMark) && part.size() > 1) {
            parameters.insert(part.mid(1), components[i]);
        } else if (part.compare(components[i], Qt::CaseInsensitive) != 0) {
            return std::nullopt;
        }
    }
    if (wildcard) {
        parameters.insert(UrlRouter::kWildcardKey, QStringList(components.mid(fixed)));
    }
    return parameters;
}

} // namespace

struct UrlRouter::Private {
    QString scheme;
    bool fallback = false;
    std::vector<Route> routes; // kept in trying order

    bool route(const QUrl& url, const QString& host, const QVariantMap& extra) const {
        const QStringList components = linkComponents(url, host);
        QVariantMap query;
        for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
            query.insert(key, value);
        }
        // A handler may add or remove routes; the walk goes over the table as it was.
        const std::vector<Route> snapshot = routes;
        for (const Route& candidate : snapshot) {
            const std::optional<QVariantMap> captured = match(candidate, components);
            if (!captured) {
                continue;
            }
            // Built anew for each match, so what a declining route captured does not reach the
            // next one. Later inserts replace earlier ones: the query overrides extra, captures
            // override the query, and the three keys below override them all, so a query item
            // named "RouteURL" cannot hide the link.
            QVariantMap parameters = extra;
            parameters.insert(query);
            parameters.insert(*captured);
            parameters.insert(kPatternKey, candidate.pattern);
            parameters.insert(kUrlKey, url);
            parameters.insert(kSchemeKey, url.scheme());
            // An empty handler counts as declining; calling an empty std::function would throw.
            if (candidate.handler && candidate.handler(parameters)) {
                return true;
            }
        }
        return false;
    }
};

// Makes the scheme's table on the first request and keeps it until the process ends, so the
// returned reference stays good. The key is lower-cased: "App" and "app" share one table.
UrlRouter& UrlRouter::routesForScheme(const QString& scheme) {
    static std::map<QString, std::unique_ptr<UrlRouter>> tables;
    const QString key = scheme.toLower();
    auto found = tables.find(key);
    if (found == tables.end()) {
        found = tables.emplace(key, std::make_unique<UrlRouter>(key)).first;
    }
    return *found->second;
}

UrlRouter& UrlRouter::globalRoutes() {
    static UrlRouter table;
    return table;
}

// The global table also gets its turn when routes matched but their handlers all declined, since
// the scheme's table answers false then too.
bool UrlRouter::routeURL(const QUrl& url, const QVariantMap& extraParameters) {
    UrlRouter& table = routesForScheme(url.scheme());
    if (table.routeURLInTable(url, extraParameters)) {
        return true;
    }
    return table.shouldFallbackToGlobalRoutes() &&
           globalRoutes().routeURLInTable(url, extraParameters);
}

bool UrlRouter::routeURLText(const QString& text, const QVariantMap& extraParameters) {
    const QUrl url(text);
    UrlRouter& table = routesForScheme(url.scheme());
    if (table.routeURLTextInTable(text, extraParameters)) {
        return true;
    }
    return table.shouldFallbackToGlobalRoutes() &&
           globalRoutes().routeURLTextInTable(text, extraParameters);
}

UrlRouter::UrlRouter(QString scheme)
    : d_(std::make_unique<Private>()) {
    d_->scheme = std::move(scheme);
}

UrlRouter::~UrlRouter() = default;

QString UrlRouter::scheme() const {
    return d_->scheme;
}

bool UrlRouter::shouldFallbackToGlobalRoutes() const {
    return d_->fallback;
}

void UrlRouter::setShouldFallbackToGlobalRoutes(bool fallback) {
    d_->fallback = fallback;
}

// Keeps the table sorted by descending priority: with priorities 10, 5, 5, 0 a new 5 goes in just
// before the 0. Adding a pattern again does not replace the earlier route.
void UrlRouter::addRoute(const QString& pattern, Handler handler, int priority) {
    Route route{pattern, splitPath(pattern), std::move(handler), priority};
    // After every route of the same or a higher priority, so equal priorities keep their order.
    const auto place = std::find_if(d_->routes.begin(), d_->routes.end(),
                                    [priority](const Route& r) { return r.priority < priority; });
    d_->routes.insert(place, std::move(route));
}

// Compares the text as it was added: "/book" and "book" match the same links, yet removing one
// leaves the other.
void UrlRouter::removeRoute(const QString& pattern) {
    std::erase_if(d_->routes, [&pattern](const Route& r) { return r.pattern == pattern; });
}

void UrlRouter::removeAllRoutes() {
    d_->routes.clear();
}

qsizetype UrlRouter::routeCount() const {
    return qsizetype(d_->routes.size());
}

bool UrlRouter::canRouteURL(const QUrl& url) const {
    const QStringList components = linkComponents(url, {});
    return std::any_of(d_->routes.begin(), d_->routes.end(),
                       [&components](const Route& r) { return match(r, components).has_value(); });
}

bool UrlRouter::routeURLInTable(const QUrl& url, const QVariantMap& extraParameters) const {
    if (!url.isValid()) {
        return false;
    }
    return d_->route(url, {}, extraParameters);
}

bool UrlRouter::routeURLTextInTable(const QString& text, const QVariantMap& extraParameters) const {
    const QUrl url(text);
    if (!url.isValid()) {
        return false;
    }
    return d_->route(url, hostAsWritten(text), extraParameters);
}

} // namespace platform
