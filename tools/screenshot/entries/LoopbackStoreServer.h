#pragma once
// The built store server next to this tool, started on loopback with its test hooks for one
// entry, and the app pointed at it (ZOZURU_SERVER, ZOZURU_CA_CERT) until the entry ends.
// Nothing is started when ZOZURU_SERVER already names a server; hooks then go there.

#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>

#include <optional>

namespace screenshot {

class LoopbackStoreServer {
public:
    static constexpr int kStartTimeoutMs = 60000;
    using Fields = QList<QPair<QString, QString>>;

    LoopbackStoreServer() {
        if (qEnvironmentVariableIsSet("ZOZURU_SERVER")) {
            root_ = qEnvironmentVariable("ZOZURU_SERVER");
            return;
        }
        const QString program = QDir(QCoreApplication::applicationDirPath())
                                    .filePath(QStringLiteral("../store-server/store-server"));
        process_.start(program,
                       {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--tls-port"),
                        QStringLiteral("0"), QStringLiteral("--data"), data_.path(),
                        QStringLiteral("--test-hooks")});
        QByteArray output;
        const QDeadlineTimer deadline(kStartTimeoutMs);
        while (!output.contains('\n') && process_.state() != QProcess::NotRunning &&
               !deadline.hasExpired()) {
            process_.waitForReadyRead(100);
            output += process_.readAllStandardOutput();
        }
        QByteArray https;
        QByteArray ca;
        for (const QByteArray& part : output.left(output.indexOf('\n')).trimmed().split(' ')) {
            if (part.startsWith("https=")) {
                https = part.mid(6);
            } else if (part.startsWith("ca=")) {
                ca = part.mid(3);
            }
        }
        if (https.isEmpty() || ca.isEmpty()) {
            QTextStream(stderr) << "screenshot: the store server did not start\n";
            return;
        }
        qputenv("ZOZURU_SERVER", https);
        qputenv("ZOZURU_CA_CERT", ca);
        started_ = true;
        root_ = QString::fromLatin1(https);
    }
    ~LoopbackStoreServer() {
        if (!started_) {
            return;
        }
        qunsetenv("ZOZURU_SERVER");
        qunsetenv("ZOZURU_CA_CERT");
        process_.terminate();
        process_.waitForFinished(5000);
    }
    LoopbackStoreServer(const LoopbackStoreServer&) = delete;
    LoopbackStoreServer& operator=(const LoopbackStoreServer&) = delete;

    // A server answers: this entry's own or the one ZOZURU_SERVER names.
    bool isReady() const { return !root_.isEmpty(); }
    // This entry started its own.
    bool started() const { return started_; }

    // A test hook (or any path) posted as a form; the reply's body, empty on failure.
    QByteArray post(const QString& path, const Fields& fields) const {
        platform::HttpRequest request(QUrl(root_ + path), platform::HttpMethod::Post);
        for (const auto& [name, value] : fields) {
            request.addFormField(name, value);
        }
        const platform::HttpResponse reply =
            platform::HttpClient::shared().sendAndWait(std::move(request));
        return reply.statusCode == 200 ? reply.body : QByteArray();
    }

private:
    QTemporaryDir data_;
    QProcess process_;
    bool started_ = false;
    QString root_;
};

} // namespace screenshot
