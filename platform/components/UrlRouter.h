#pragma once
// A table of URL routes: patterns such as "/openBookDetail" or "/book/:bookId/*" matched
// against a link's host and path, each with a handler that takes the link's parameters and
// answers whether it handled the link.

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class UrlRouter {
public:
    // The link's parameters: its query items (percent-decoded texts), the pattern's named
    // parts (these win over query items of the same name), the wildcard's rest as a list of
    // texts, and the keys below.
    using Handler = std::function<bool(const QVariantMap& parameters)>;

    static const QString kPatternKey;  // the pattern that matched
    static const QString kUrlKey;      // the link itself, as a QUrl
    static const QString kSchemeKey;   // the link's scheme
    static const QString kWildcardKey; // the components a trailing "*" matched

    // The table for links of `scheme` (case-insensitive); one per scheme for the process, used
    // from the main thread.
    static UrlRouter& routesForScheme(const QString& scheme);
    // The table that schemes without a route of their own fall back to.
    static UrlRouter& globalRoutes();
    // Routes `url` through its scheme's table, then through the global one when the scheme's
    // table takes it nowhere and `shouldFallbackToGlobalRoutes` is set on it.
    static bool routeURL(const QUrl& url, const QVariantMap& extraParameters = {});
    // The same for the link's raw text, which keeps the letter case of its host.
    static bool routeURLText(const QString& text, const QVariantMap& extraParameters = {});

    explicit UrlRouter(QString scheme = {});
    ~UrlRouter();
    UrlRouter(const UrlRouter&) = delete;
    UrlRouter& operator=(const UrlRouter&) = delete;

    QString scheme() const;
    bool shouldFallbackToGlobalRoutes() const;
    void setShouldFallbackToGlobalRoutes(bool fallback);

    // Adds a route. Patterns are "/"-separated components: literal text (matched without
    // regard to letter case, since URL hosts are lower-cased when parsed), ":name" for one
    // component taken as a parameter, and a last "*" for any further components. Routes are
    // tried by descending priority, and in the order they were added within one priority;
    // a handler that answers false passes the link on to the next matching route.
    void addRoute(const QString& pattern, Handler handler, int priority = 0);
    // Removes every route of that exact pattern.
    void removeRoute(const QString& pattern);
    void removeAllRoutes();
    qsizetype routeCount() const;

    // Whether some route's pattern matches the link (no handler runs).
    bool canRouteURL(const QUrl& url) const;
    // Runs the handlers of the matching routes until one answers true.
    bool routeURLInTable(const QUrl& url, const QVariantMap& extraParameters = {}) const;
    bool routeURLTextInTable(const QString& text, const QVariantMap& extraParameters = {}) const;

private:
    struct Private;
    std::unique_ptr<Private> d_;
};

} // namespace platform
