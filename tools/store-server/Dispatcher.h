#pragma once
// Turns HTTP requests into handler calls and handler replies into the JSON envelope: it reads
// and size-limits bodies, decodes query and form once, checks the device parameters, the
// session cookie and the names that must match it, deciphers the body of secure functions and
// enciphers their result, applies the faults tests queued, and logs what it answered.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/ApiReply.h"
#include "tools/store-server/ApiRequest.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <mutex>
#include <optional>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace storeserver {

class ApiRegistry;
struct RawRequest;
struct GatewayFunction;
struct ServerContext;

class Dispatcher {
public:
    // The ten device parameters every gateway and community call carries.
    static const QStringList& deviceParameterNames();

    Dispatcher(const ApiRegistry& registry, ServerContext& context);

    // Installs the routes and the JSON error replies on one listening server, which serves
    // `scheme` ("http" or "https").
    void install(httplib::Server& server, const char* scheme);

private:
    enum class Kind { Gateway, Community, Page, TestHook };
    struct Incoming;

    void serve(const httplib::Request& request, httplib::Response& response, Kind kind,
               const char* scheme, const QString& service, const QString& path,
               const QByteArray& content, bool tooLarge);
    // The body limit of a request to the gateway, a page, the community (a route at `path`)
    // or a hook.
    qsizetype contentLimit(const httplib::Request& request, Kind kind, const QString& service,
                           const QString& path) const;
    // The reply for a request, or nothing when the connection was dropped.
    std::optional<ApiReply> answer(Incoming& incoming);
    std::optional<ApiReply> parse(Incoming& incoming);
    std::optional<ApiReply> readBody(Incoming& incoming, const GatewayFunction& function);
    std::optional<ApiReply> checkNames(Incoming& incoming) const;
    void serveRaw(const httplib::Request& request, httplib::Response& response, const QString& path,
                  const RawHandler& handler, const char* scheme, const QByteArray& content,
                  bool tooLarge);
    void write(const Incoming& incoming, const ApiReply& reply, httplib::Response& response);
    void log(const Incoming& incoming, const ApiReply& reply, int status);

    const ApiRegistry& registry_;
    ServerContext& context_;
    // Handlers run one at a time: they share one SQLite connection and its transactions.
    std::mutex handlerMutex_;
};

} // namespace storeserver
