#pragma once
// Runs the built store server (tools/store-server) for a test: a fresh data folder, the test
// hooks on, both ports chosen free. While it runs, ZOZURU_SERVER names its HTTPS root and
// ZOZURU_CA_CERT its test CA; both are restored and the process is stopped (SIGTERM to its
// process id) when the object goes away.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <memory>
#include <optional>

class QProcess;
class QTemporaryDir;

namespace testsupport {

class StoreServer {
public:
    struct Options {
        QString booksFolder; // passed as --books when not empty
        QString dataFolder;  // a folder to reuse; empty: a fresh temporary one
        bool setEnvironment = true;
    };

    StoreServer();
    explicit StoreServer(const Options& options);
    ~StoreServer();

    StoreServer(const StoreServer&) = delete;
    StoreServer& operator=(const StoreServer&) = delete;

    // The path of the built server.
    static QString executablePath();

    bool isRunning() const;
    // Why it did not start (its standard error), when it did not.
    const QString& startError() const { return startError_; }

    QUrl httpUrl() const { return httpUrl_; }
    QUrl httpsUrl() const { return httpsUrl_; }
    QString caCertificatePath() const { return caPath_; }
    QString dataFolder() const { return dataFolder_; }
    qint64 processId() const;

    // Stops the process now (SIGTERM, then SIGKILL after 10 s); true when it exited cleanly.
    bool stop();
    // Closes the server's standard input, which also ends it; true when it exited cleanly.
    bool closeInput();

private:
    void restoreEnvironment();

    std::unique_ptr<QTemporaryDir> temporary_;
    std::unique_ptr<QProcess> process_;
    QString dataFolder_;
    QUrl httpUrl_;
    QUrl httpsUrl_;
    QString caPath_;
    QString startError_;
    bool environmentSet_ = false;
    std::optional<QByteArray> previousServer_;
    std::optional<QByteArray> previousCaCert_;
};

} // namespace testsupport
