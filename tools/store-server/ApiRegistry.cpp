/*
 * Keeps handlers in maps keyed by service and function id, by method and path, or by path alone,
 * while stream routes go into a list. Registration fills these containers and the lookups then
 * read them, returning pointers to the stored entries or null. Registering a map key again
 * replaces its handler without an error. Community routes and pages are looked up by exact path
 * first, then by the prefix that ends at the last slash.
 */
#include "tools/store-server/ApiRegistry.h"

namespace storeserver {

namespace {

// The pointer leads into the map itself. std::map keeps its nodes in place, so the pointer
// survives later insertions, but registering the same key again changes the object behind it.
template <class Map>
const typename Map::mapped_type* find(const Map& map, const QString& first, const QString& second) {
    const auto it = map.find({first, second});
    return it == map.end() ? nullptr : &it->second;
}

} // namespace

const QStringList& ApiRegistry::services() {
    static const QStringList names{QStringLiteral("order"), QStringLiteral("notes"),
                                   QStringLiteral("rights"), QStringLiteral("card"),
                                   QStringLiteral("enterprise")};
    return names;
}

// Shares one map with addSecureFunction, so the last registration of an id decides whether it is
// secure. The whole entry is replaced, which also resets its content limit and device parameter
// setting to the defaults.
void ApiRegistry::addFunction(const QString& service, const QString& functionId, Handler handler) {
    functions_[{service, functionId}] = GatewayFunction{false, std::move(handler)};
}

void ApiRegistry::addSecureFunction(const QString& service, const QString& functionId,
                                    Handler handler) {
    functions_[{service, functionId}] = GatewayFunction{true, std::move(handler)};
}

void ApiRegistry::addRoute(const QString& method, const QString& path, Handler handler,
                           RouteOptions options) {
    routes_[{method, path}] = CommunityRoute{std::move(handler), options};
}

// The prefix must end with "/", because route() looks it up with the slash included; "/orders"
// would never match.
void ApiRegistry::addRouteBelow(const QString& method, const QString& prefix, Handler handler,
                                RouteOptions options) {
    routesBelow_[{method, prefix}] = CommunityRoute{std::move(handler), options};
}

void ApiRegistry::addPage(const QString& method, const QString& path, Handler handler) {
    pages_[{method, path}] = std::move(handler);
}

void ApiRegistry::addPageBelow(const QString& prefix, Handler handler) {
    pagesBelow_[prefix] = std::move(handler);
}

// Call this after the function is registered: an unknown id is ignored silently. Using find rather
// than [] avoids creating an entry with an empty handler.
void ApiRegistry::setContentLimit(const QString& service, const QString& functionId,
                                  qsizetype limit) {
    const auto it = functions_.find({service, functionId});
    if (it != functions_.end()) {
        it->second.maxContent = limit;
    }
}

void ApiRegistry::allowSomeDeviceParameters(const QString& service, const QString& functionId) {
    const auto it = functions_.find({service, functionId});
    if (it != functions_.end()) {
        it->second.someDeviceParameters = true;
    }
}

void ApiRegistry::addTestHook(const QString& method, const QString& path, Handler handler) {
    testHooks_[{method, path}] = std::move(handler);
}

void ApiRegistry::addRawRoute(const QString& path, RawHandler handler) {
    rawRoutes_[path] = std::move(handler);
}

// Unlike the maps, this list keeps registration order and holds a repeated pattern twice.
void ApiRegistry::addStreamRoute(const QString& pattern, StreamHandler handler) {
    streamRoutes_.emplace_back(pattern, std::move(handler));
}

void ApiRegistry::addUploadRoute(const QString& path, UploadHandler handler) {
    uploadRoutes_[path] = std::move(handler);
}

const GatewayFunction* ApiRegistry::function(const QString& service,
                                             const QString& functionId) const {
    return find(functions_, service, functionId);
}

const CommunityRoute* ApiRegistry::route(const QString& method, const QString& path) const {
    if (const CommunityRoute* own = find(routes_, method, path)) {
        return own;
    }
    // For "/orders/15" the last slash is at 7, so the key is "/orders/". "/orders/15/items" looks
    // under "/orders/15/" instead, which keeps the match to one segment.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // A path without a slash, or with nothing after the last one, has no segment for the handler
    // to read.
    if (slash < 0 || slash + 1 == path.size()) {
        return nullptr;
    }
    return find(routesBelow_, method, path.left(slash + 1));
}

const Handler* ApiRegistry::page(const QString& method, const QString& path) const {
    if (const Handler* own = find(pages_, method, path)) {
        return own;
    }
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // Prefix pages are stored without a method, so other methods must be turned away here.
    if (method != QLatin1String("GET") || slash < 0 || slash + 1 == path.size()) {
        return nullptr;
    }
    const auto it = pagesBelow_.find(path.left(slash + 1));
    return it == pagesBelow_.end() ? nullptr : &it->second;
}

// Copies the prefixes in the map's sorted order, not in registration order.
std::vector<QString> ApiRegistry::pagePrefixes() const {
    std::vector<QString> prefixes;
    for (const auto& [prefix, handler] : pagesBelow_) {
        prefixes.push_back(prefix);
    }
    return prefixes;
}

std::vector<std::pair<QString, QString>> ApiRegistry::pagePaths() const {
    std::vector<std::pair<QString, QString>> paths;
    for (const auto& [key, handler] : pages_) {
        paths.push_back(key);
    }
    return paths;
}

const Handler* ApiRegistry::testHook(const QString& method, const QString& path) const {
    return find(testHooks_, method, path);
}

} // namespace storeserver
