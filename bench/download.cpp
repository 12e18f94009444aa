// A large book downloaded through the download manager (content address, length probe, four
// ranged parts, merge) from the local store server, then the same address fetched with curl;
// prints the bytes, both times, their ratio and how much the process grew meanwhile.

#include "src/account/QVUserModel.h"
#include "src/account/UserManager.h"
#include "src/data/BookModel.h"
#include "src/download/DownloadAssistant.h"
#include "src/download/ZODOdevDownloadManager.h"
#include "src/net/ServerAddresses.h"

#include "platform/net/Reachability.h"

#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <cstdio>

namespace {

constexpr qint64 kBookID = 9901;
constexpr qint64 kBookSize = 200LL * 1000 * 1000;
constexpr int kTimeoutMs = 10 * 60 * 1000;

// A figure of /proc/self/status in KiB ("VmRSS", "VmHWM"); 0 when unreadable.
qint64 statusKb(const QByteArray& name) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(QByteArray(name + ':'))) {
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("ZOZURU_HOME", home.path().toUtf8());
    qputenv("ZOZURU_KEYCHAIN", "file");
    QApplication app(argc, argv);

    testsupport::StoreServer server;
    if (!server.isRunning()) {
        std::fprintf(stderr, "store server did not start: %s\n", qPrintable(server.startError()));
        return 1;
    }
    const auto reply = server.hook("POST", QStringLiteral("/content/file"),
                                   {{QStringLiteral("book_id"), QString::number(kBookID)},
                                    {QStringLiteral("size"), QString::number(kBookSize)}});
    if (!reply.ok()) {
        std::fprintf(stderr, "no book file: %s\n", reply.body.constData());
        return 1;
    }
    platform::Reachability::shared().setOverride(platform::Reachability::Status::ReachableViaWiFi);
    auto user = std::make_shared<QVUserModel>();
    user->setUserPin(QStringLiteral("bench"));
    UserManager::sharedUserManager().setCurrentLoginUser(user);

    auto book = std::make_shared<BookModel>();
    book->setBookID(kBookID);
    book->setBookSource(BookModel::SourceBought);
    book->setOrderID(QStringLiteral("bench-order"));
    book->setSize(double(kBookSize) / (1 << 20));
    testsupport::processEvents();
    const qint64 rssBefore = statusKb("VmRSS");

    QElapsedTimer timer;
    timer.start();
    ZODOdevDownloadManager::sharedInstance().addDownloadTask(book);
    const bool finished = testsupport::waitUntil(
        [&] { return ZODOdevDownloadManager::sharedInstance().queue().operationCount() == 0; },
        kTimeoutMs);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const qint64 grown = statusKb("VmHWM") - rssBefore;
    const qint64 bytes = QFileInfo(book->downloadDestPath()).size();
    if (!finished || book->downloadState() != DownloadAssistant::StateFinished ||
        bytes != kBookSize) {
        std::fprintf(stderr, "the download did not finish (state %d, %lld bytes)\n",
                     book->downloadState(), bytes);
        return 1;
    }

    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    double curlMs = -1;
    if (!curl.isEmpty()) {
        const QString out = home.filePath(QStringLiteral("curl.out"));
        QProcess process;
        timer.restart();
        process.start(curl,
                      {QStringLiteral("-s"), QStringLiteral("--cacert"), server.caCertificatePath(),
                       QStringLiteral("-o"), out,
                       ServerAddresses::root() + QStringLiteral("/content/books/%1").arg(kBookID)});
        const bool ran = process.waitForFinished(kTimeoutMs) && process.exitCode() == 0;
        curlMs = double(timer.nsecsElapsed()) / 1e6;
        if (!ran || QFileInfo(out).size() != kBookSize) {
            std::fprintf(stderr, "curl failed: %s\n", process.readAllStandardError().constData());
            curlMs = -1;
        }
    }
    if (curlMs > 0) {
        std::printf("bytes=%lld ms=%.0f curl_ms=%.0f ratio=%.2f rss_kb=%lld\n", bytes, ms, curlMs,
                    ms / curlMs, grown);
    } else {
        std::printf("bytes=%lld ms=%.0f curl_ms=- ratio=- rss_kb=%lld\n", bytes, ms, grown);
    }
    return 0;
}
