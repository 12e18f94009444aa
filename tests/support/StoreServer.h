#pragma once
// Runs the built store server (tools/store-server) for a test: a fresh data folder, the test
// hooks on, both ports chosen free. While it runs, ZOZURU_SERVER names its HTTPS root and
// ZOZURU_CA_CERT its test CA; both are restored and the process is stopped (SIGTERM to its
// process id) when the object goes away.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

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

    using Fields = QList<QPair<QString, QString>>;

    struct HookReply {
        int status = 0; // 0: no reply
        QByteArray body;
        QVariantMap json;     // the reply object; empty when it is not JSON
        QByteArray setCookie; // the "Set-Cookie" header, when there is one
        bool ok() const {
            return status == 200 && json.value(QStringLiteral("code")).toString() == u"0";
        }
    };

    // Calls a test hook (path below /__test) over plain HTTP, the fields as a form (POST and
    // DELETE) or query (GET), or `content` as the body when given; waits at most 10 s of real
    // time, processing events meanwhile.
    HookReply hook(const QByteArray& method, const QString& path, const Fields& fields = {},
                   const QByteArray& content = {},
                   const QByteArray& contentType = "application/octet-stream") const;

    // The test hooks by name (see tools/store-server/README.md).
    // A session for that user, made when new: the cookie as "zozuru_session=…", or empty.
    QByteArray signIn(const QString& userName) const;
    // "function" or "path", "kind", and "status", "code" or "times" as the kind needs.
    bool queueFault(const Fields& fields) const;
    int releaseHeld() const;
    bool setSwitch(const QString& name, int value) const;
    QVariantList requestLog() const;
    bool clearRequestLog() const;
    // Adds an EPUB to the catalogue; answers its book id, or 0.
    qint64 addBook(const QByteArray& epub) const;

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
