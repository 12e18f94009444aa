/*
 * Brings the local store server up and down. Starting goes in a fixed order: folders, credentials,
 * database with its tables and seeds, then an HTTP and an HTTPS listener, each on its own thread
 * and both served through one dispatcher. Each step uses what the earlier ones left in the shared
 * State, and the first failure ends the start with a text in `error`. Stopping ends the listeners,
 * drops open connections and joins the threads.
 */
#include "tools/store-server/StoreServer.h"

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/ConnectionDropper.h"
#include "tools/store-server/ContentFaults.h"
#include "tools/store-server/ContentFiles.h"
#include "tools/store-server/Dispatcher.h"
#include "tools/store-server/FaultQueue.h"
#include "tools/store-server/RequestLog.h"
#include "tools/store-server/ServerCredentials.h"
#include "tools/store-server/SessionKeys.h"
#include "tools/store-server/Sessions.h"
#include "tools/store-server/Store.h"

#include <httplib.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <chrono>
#include <optional>

namespace storeserver {

namespace {
// Loopback only: both listeners bind to this address, so other machines cannot reach the server.
constexpr char kHost[] = "127.0.0.1";
constexpr char kStoreFile[] = "store.sqlite";
constexpr auto kListenTimeout = std::chrono::seconds(10);
} // namespace

// The order of the members matters. They are built from top to bottom, so the four parts given to
// testControls exist before it, and they are destroyed from bottom to top, so the servers go
// before the dispatcher installed on them, and the context before the store it was made from.
struct StoreServer::State {
    ServerFolders folders;
    std::optional<ServerCredentials> credentials;
    std::unique_ptr<Store> store;
    SessionKeys sessionKeys;
    FaultQueue faults;
    RequestLog log;
    ContentFiles contentFiles;
    ContentFaults contentFaults;
    TestControls testControls{faults, log, contentFiles, contentFaults};
    ApiRegistry registry;
    std::unique_ptr<ServerContext> context;
    std::unique_ptr<Dispatcher> dispatcher;
    std::unique_ptr<httplib::Server> http;
    std::unique_ptr<httplib::SSLServer> https;
};

StoreServer::StoreServer(ServerOptions options)
    : options_(std::move(options))
    , state_(std::make_unique<State>()) {}

// The threads must be joined before their std::thread members are destroyed, since destroying a
// joinable one ends the program.
StoreServer::~StoreServer() {
    stop();
}

// Empty until start() has loaded the credentials.
QString StoreServer::caCertificatePath() const {
    return state_->credentials ? state_->credentials->caCertificatePath() : QString();
}

bool StoreServer::start(QString& error) {
    State& state = *state_;
    state.folders.data = QDir(options_.dataFolder).absolutePath();
    // An empty folder option stays empty; passed through QDir it would turn into the current
    // directory.
    state.folders.books =
        options_.booksFolder.isEmpty() ? QString() : QDir(options_.booksFolder).absolutePath();
    for (const QString& folder :
         {state.folders.data, state.folders.covers(), state.folders.epubs()}) {
        if (!QDir().mkpath(folder)) {
            error = QStringLiteral("cannot make ") + folder;
            return false;
        }
    }
    // Access is narrowed to the owner before the credentials are loaded from this folder or
    // created in it.
    QFile::setPermissions(state.folders.data,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    state.credentials = ServerCredentials::loadOrCreate(state.folders.data, error);
    if (!state.credentials) {
        return false;
    }
    return prepareStore(error) && listen(error);
}

bool StoreServer::prepareStore(QString& error) {
    State& state = *state_;
    state.store =
        Store::open(QDir(state.folders.data).filePath(QString::fromLatin1(kStoreFile)), error);
    if (!state.store) {
        return false;
    }
    // Without the testHooks option the context carries a null pointer in place of the test
    // controls, so code that uses them has to check for it.
    state.context = std::make_unique<ServerContext>(
        ServerContext{*state.store, state.sessionKeys, *state.credentials, state.folders,
                      options_.testHooks ? &state.testControls : nullptr});
    // Registration fills the registry with the tables, seeds and start tasks that the rest of this
    // method goes through, so it has to come first.
    Sessions::registerTables(state.registry);
    registerAreas(state.registry);

    Store& store = *state.store;
    // Made apart from the registered tables because the start itself depends on it: the test for
    // earlier seeding reads it, and start tasks may keep their own markers there.
    store.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS server_state ("
                              " name TEXT PRIMARY KEY, value TEXT NOT NULL)"));
    for (const QString& table : state.registry.tables()) {
        if (!store.exec(table)) {
            error = QStringLiteral("schema: ") + store.lastError();
            return false;
        }
    }
    const bool seeded =
        store.integer(QStringLiteral("SELECT COUNT(*) FROM server_state WHERE name = 'seeded'")) >
        0;
    if (!seeded) {
        // All seeds or none, so a failed first start seeds again on the next.
        store.exec(QStringLiteral("BEGIN"));
        for (const Seed& seed : state.registry.seeds()) {
            if (!seed(*state.context)) {
                store.exec(QStringLiteral("ROLLBACK"));
                error = QStringLiteral("seeding failed: ") + store.lastError();
                return false;
            }
        }
        store.run(QStringLiteral("INSERT INTO server_state (name, value) VALUES ('seeded', '1')"));
        store.exec(QStringLiteral("COMMIT"));
    }
    // Unlike the seeds, these run at every start and must bear repeating. They come after the
    // COMMIT, so a task can open its own transaction, which SQLite would refuse inside another,
    // and can count on the seeded rows.
    for (const Seed& task : state.registry.startTasks()) {
        if (!task(*state.context)) {
            error = QStringLiteral("start task failed: ") + store.lastError();
            return false;
        }
    }
    return true;
}

bool StoreServer::listen(QString& error) {
    State& state = *state_;
    state.dispatcher = std::make_unique<Dispatcher>(state.registry, *state.context);
    state.http = std::make_unique<httplib::Server>();
    state.https = std::make_unique<httplib::SSLServer>(
        QFile::encodeName(state.credentials->tlsCertificatePath()).constData(),
        QFile::encodeName(state.credentials->tlsKeyPath()).constData());
    if (!state.https->is_valid()) {
        error = QStringLiteral("the TLS certificate does not load");
        return false;
    }
    // Both servers get the same dispatcher, each with its scheme, and must have it before they
    // begin to listen.
    state.dispatcher->install(*state.http, "http");
    state.dispatcher->install(*state.https, "https");
    // Replies go out at once: with Nagle's algorithm a small reply waits for the client's
    // delayed acknowledgement, about 40 ms per request on loopback.
    state.http->set_tcp_nodelay(true);
    state.https->set_tcp_nodelay(true);

    // Gives one result for both cases: the port in use, or a negative number on failure. Port 0
    // lets the system choose, and the number it chose is returned; a fixed port such as 8080
    // returns 8080, or -1 when it cannot be bound.
    const auto bind = [](httplib::Server& server, int port) {
        if (port == 0) {
            return server.bind_to_any_port(kHost);
        }
        return server.bind_to_port(kHost, port) ? port : -1;
    };
    httpPort_ = bind(*state.http, options_.port);
    httpsPort_ = bind(*state.https, options_.tlsPort);
    if (httpPort_ <= 0 || httpsPort_ <= 0) {
        error = QStringLiteral("cannot listen on the ports asked for");
        return false;
    }
    // The ports are already bound, so their numbers are known before either thread runs.
    // listen_after_bind() blocks until the server is stopped, hence a thread for each. The threads
    // hold plain references, so the servers must outlive them; stop() sees to that by joining.
    httpThread_ = std::thread([&server = *state.http] { server.listen_after_bind(); });
    httpsThread_ = std::thread([&server = *state.https] { server.listen_after_bind(); });
    // A stop() before a listener runs would be lost and leave it accepting for ever, so the
    // server counts as started only once both run.
    const auto deadline = std::chrono::steady_clock::now() + kListenTimeout;
    // A listener that fails to run would never report itself as running, so the wait is limited by
    // the deadline.
    while (!state.http->is_running() || !state.https->is_running()) {
        if (std::chrono::steady_clock::now() > deadline) {
            error = QStringLiteral("the listeners did not start");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Can be called again, and after a start that failed part way: servers never made are skipped, and
// only joinable threads are joined. The joins come last, because each waits for its listener to
// return.
void StoreServer::stop() {
    state_->faults.stop();
    if (state_->http) {
        state_->http->stop();
    }
    if (state_->https) {
        state_->https->stop();
    }
    // The listeners accept no more; the kept-alive connections would each hold a worker, and
    // so the stop, until their idle time-out.
    if (httpPort_ > 0 || httpsPort_ > 0) {
        ConnectionDropper::dropAll({httpPort_, httpsPort_});
    }
    if (httpThread_.joinable()) {
        httpThread_.join();
    }
    if (httpsThread_.joinable()) {
        httpsThread_.join();
    }
}

} // namespace storeserver
