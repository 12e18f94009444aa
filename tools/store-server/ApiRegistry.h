#pragma once
// Every endpoint of the server, as the API areas register them: gateway functions by service
// and function id, community routes, web pages and test hooks by method and path, and the
// tables and seed rows each area needs.

#include "tools/store-server/ApiReply.h"
#include "tools/store-server/ApiRequest.h"
#include "tools/store-server/ServerContext.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace httplib {
class ContentReader;
struct Request;
struct Response;
} // namespace httplib

namespace storeserver {

using Handler = std::function<ApiReply(const ApiRequest&, ServerContext&)>;

// A POST whose body is not a form: the handler reads the bytes as they came and answers bytes
// (the login protocol's Base64 messages).
struct RawRequest {
    QString path;
    QString scheme;         // "http" or "https"
    QByteArray host;        // the "Host" header
    QByteArray content;     // the body, never form-decoded
    QByteArray query;       // the query of the address, as sent (without "?")
    QByteArray userAgent;   // the "User-Agent" header
    QByteArray contentType; // the "Content-Type" header
};

struct RawReply {
    int httpStatus = 200;
    QByteArray content;
    QByteArray contentType = "text/plain; charset=utf-8";
    QVariantMap log; // what the request log shows of it (no secrets)
    // Closes the connection instead of answering, after the handler has done its work (a
    // reply lost on the way back).
    bool dropConnection = false;
};

using RawHandler = std::function<RawReply(const RawRequest&, ServerContext&)>;
// A GET that answers a file itself (ranges, streaming): it gets the library's request and
// reply and the scheme ("http" or "https"). It runs beside every other request, without the
// handlers' lock, so it must not touch the store.
using StreamHandler = std::function<void(const httplib::Request&, httplib::Response&,
                                         ServerContext&, const QString& scheme)>;
// A POST that reads its body itself as it arrives (a multipart upload streamed to disk): it
// gets the library's request, reply and content reader and the scheme. Like a stream handler
// it runs beside every other request, without the handlers' lock.
using UploadHandler =
    std::function<void(const httplib::Request&, httplib::Response&, const httplib::ContentReader&,
                       ServerContext&, const QString& scheme)>;
// Fills tables on the first start; false stops the start.
using Seed = std::function<bool(ServerContext&)>;

struct GatewayFunction {
    // Body and result enciphered with the device's session key.
    bool secure = false;
    Handler handler;
    // The largest request body taken; 0: the gateway's usual limit.
    qsizetype maxContent = 0;
    // The device parameters that come are checked, but not all ten need to: addresses built
    // by hand carry only some of them.
    bool someDeviceParameters = false;
};

// How a community route reads what the client sends.
struct RouteOptions {
    // A key given twice is taken when both values are equal (clients that add the user field
    // and the device parameters both in the request and again as parameters).
    bool repeatedKeys = false;
    // A "qv_user_name" without a session is ignored when a "device_id" comes along: the call
    // is answered for the device as a visitor, never for the named user.
    bool visitorByDevice = false;
    // The largest request body taken; 0: the community's usual limit.
    qsizetype maxContent = 0;
};

struct CommunityRoute {
    Handler handler;
    RouteOptions options;
};

class ApiRegistry {
public:
    // The gateway's services besides the general one (""), each at /<service>/client.action.
    static const QStringList& services();

    void addTable(const QString& createStatement) { tables_.push_back(createStatement); }
    void addSeed(Seed seed) { seeds_.push_back(std::move(seed)); }
    // Runs on every start (after the first start's seeds), e.g. to pick up new files.
    void addStartTask(Seed task) { startTasks_.push_back(std::move(task)); }

    void addFunction(const QString& service, const QString& functionId, Handler handler);
    void addSecureFunction(const QString& service, const QString& functionId, Handler handler);
    void addRoute(const QString& method, const QString& path, Handler handler,
                  RouteOptions options = {});
    // A community route for every path one segment below `prefix` ("/orders/" and an id): the
    // handler reads the segment from the request's path. A route of its own path comes first.
    void addRouteBelow(const QString& method, const QString& prefix, Handler handler,
                       RouteOptions options = {});
    // A web page at a path of its own (GET, or POST of a form): no device parameters, no
    // envelope; the handler answers `ApiReply::raw` with the page or a redirect.
    void addPage(const QString& method, const QString& path, Handler handler);
    // A GET page for every path one segment below `prefix` ("/m/ebook/" and "12.html"): the
    // handler reads the segment from the request's path. A page of its own path comes first.
    void addPageBelow(const QString& prefix, Handler handler);
    // Lets a gateway function take a request body of up to `limit` bytes (an upload).
    void setContentLimit(const QString& service, const QString& functionId, qsizetype limit);
    // Lets a gateway function be called with only some of the device parameters.
    void allowSomeDeviceParameters(const QString& service, const QString& functionId);
    void addTestHook(const QString& method, const QString& path, Handler handler);
    // A POST at a path of its own, outside the gateway and the community.
    void addRawRoute(const QString& path, RawHandler handler);
    // A GET whose path matches `pattern` (a regular expression of the whole path), answered
    // by a stream handler; these routes come before the community's.
    void addStreamRoute(const QString& pattern, StreamHandler handler);
    // A POST at `path` whose body is read by the upload handler; bodies up to the server's
    // payload limit.
    void addUploadRoute(const QString& path, UploadHandler handler);

    const GatewayFunction* function(const QString& service, const QString& functionId) const;
    const CommunityRoute* route(const QString& method, const QString& path) const;
    const Handler* page(const QString& method, const QString& path) const;
    // Every page's method and path, for the listening servers to route.
    std::vector<std::pair<QString, QString>> pagePaths() const;
    // The prefixes of addPageBelow.
    std::vector<QString> pagePrefixes() const;
    const Handler* testHook(const QString& method, const QString& path) const;

    const std::map<QString, RawHandler>& rawRoutes() const { return rawRoutes_; }
    const std::vector<std::pair<QString, StreamHandler>>& streamRoutes() const {
        return streamRoutes_;
    }
    const std::map<QString, UploadHandler>& uploadRoutes() const { return uploadRoutes_; }

    const std::vector<QString>& tables() const { return tables_; }
    const std::vector<Seed>& seeds() const { return seeds_; }
    const std::vector<Seed>& startTasks() const { return startTasks_; }

private:
    using Key = std::pair<QString, QString>;

    std::vector<QString> tables_;
    std::vector<Seed> seeds_;
    std::vector<Seed> startTasks_;
    std::map<Key, GatewayFunction> functions_;
    std::map<Key, CommunityRoute> routes_;
    std::map<Key, CommunityRoute> routesBelow_;
    std::map<Key, Handler> pages_;
    std::map<QString, Handler> pagesBelow_;
    std::map<Key, Handler> testHooks_;
    std::map<QString, RawHandler> rawRoutes_;
    std::vector<std::pair<QString, StreamHandler>> streamRoutes_;
    std::map<QString, UploadHandler> uploadRoutes_;
};

} // namespace storeserver
