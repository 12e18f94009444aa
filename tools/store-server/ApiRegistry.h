#pragma once
// Every endpoint of the server, as the API areas register them: gateway functions by service
// and function id, community routes by method and path, test hooks by method and path, and
// the tables and seed rows each area needs.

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

namespace storeserver {

using Handler = std::function<ApiReply(const ApiRequest&, ServerContext&)>;

// A POST whose body is not a form: the handler reads the bytes as they came and answers bytes
// (the login protocol's Base64 messages).
struct RawRequest {
    QString path;
    QString scheme;     // "http" or "https"
    QByteArray host;    // the "Host" header
    QByteArray content; // the body, never form-decoded
};

struct RawReply {
    int httpStatus = 200;
    QByteArray content;
    QByteArray contentType = "text/plain; charset=utf-8";
    QVariantMap log; // what the request log shows of it (no secrets)
};

using RawHandler = std::function<RawReply(const RawRequest&, ServerContext&)>;
// Fills tables on the first start; false stops the start.
using Seed = std::function<bool(ServerContext&)>;

struct GatewayFunction {
    // Body and result enciphered with the device's session key.
    bool secure = false;
    Handler handler;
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
    void addRoute(const QString& method, const QString& path, Handler handler);
    void addTestHook(const QString& method, const QString& path, Handler handler);
    // A POST at a path of its own, outside the gateway and the community.
    void addRawRoute(const QString& path, RawHandler handler);

    const GatewayFunction* function(const QString& service, const QString& functionId) const;
    const Handler* route(const QString& method, const QString& path) const;
    const Handler* testHook(const QString& method, const QString& path) const;

    const std::map<QString, RawHandler>& rawRoutes() const { return rawRoutes_; }

    const std::vector<QString>& tables() const { return tables_; }
    const std::vector<Seed>& seeds() const { return seeds_; }
    const std::vector<Seed>& startTasks() const { return startTasks_; }

private:
    using Key = std::pair<QString, QString>;

    std::vector<QString> tables_;
    std::vector<Seed> seeds_;
    std::vector<Seed> startTasks_;
    std::map<Key, GatewayFunction> functions_;
    std::map<Key, Handler> routes_;
    std::map<Key, Handler> testHooks_;
    std::map<QString, RawHandler> rawRoutes_;
};

} // namespace storeserver
