#pragma once
// The store server: its data folder (credentials, SQLite file, covers, EPUBs), the endpoints
// of every API area, and one plain and one TLS listener on 127.0.0.1, each on its own thread.

#include "tools/store-server/ServerOptions.h"

#include <QtCore/QString>

#include <memory>
#include <thread>

namespace storeserver {

class StoreServer {
public:
    explicit StoreServer(ServerOptions options);
    ~StoreServer();

    StoreServer(const StoreServer&) = delete;
    StoreServer& operator=(const StoreServer&) = delete;

    // Prepares the folder and starts listening; false with the reason in `error`.
    bool start(QString& error);
    // Stops both listeners and releases held replies; waits for the listener threads.
    void stop();

    int httpPort() const { return httpPort_; }
    int httpsPort() const { return httpsPort_; }
    QString caCertificatePath() const;

private:
    struct State;

    bool prepareStore(QString& error);
    bool listen(QString& error);

    ServerOptions options_;
    std::unique_ptr<State> state_;
    int httpPort_ = 0;
    int httpsPort_ = 0;
    std::thread httpThread_;
    std::thread httpsThread_;
};

} // namespace storeserver
