// A large book downloaded through the download manager (content address, length probe, four
// ranged parts, merge) from the local store server, then the same address fetched with curl;
// prints the bytes, both times, their ratio and how much the process grew meanwhile.

#include "src/account/QVUserModel.h"
#include "src/account/UserManager.h"
#include "src/app/AppManager.h"
#include "src/controller/bookshelf/read/ReaderManager.h"
#include "src/data/BookModel.h"
#include "src/download/DownloadAssistant.h"
#include "src/download/ZODOdevDownloadManager.h"
#include "src/net/ServerAddresses.h"

#include "bench/process_memory.h"
#include "bench/server_bench.h"
#include "platform/net/Reachability.h"

#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <cstdio>

namespace {

constexpr qint64 kBookID = 9901;
// The store server is asked for a file of exactly this many bytes, and both downloads are checked
// against it, so a short or overlong file is not timed as a success.
constexpr qint64 kBookSize = 200LL * 1000 * 1000;
// Ten minutes, 600,000 ms, granted separately to the manager's download and to curl.
constexpr int kTimeoutMs = 10 * 60 * 1000;

} // namespace

int main(int argc, char** argv) {
    // Declared first so that it is destroyed last: the directory, with curl's output in it, is
    // deleted only after the server and the application are gone.
    QTemporaryDir home;
    benchsupport::useHome(home);
    QApplication app(argc, argv);
    // The base folders read the app manager and the reader settings hub, as in the app.
    AppManager::installIntoApp();
    ReaderManager::installIntoApp();

    testsupport::StoreServer server;
    if (!benchsupport::serverStarted(server)) {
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
    // The model takes its size in units of 1,048,576 bytes: 200,000,000 bytes become about 190.73.
    // The cast keeps the fraction that integer division would drop.
    book->setSize(double(kBookSize) / (1 << 20));
    // Pending events run before the baseline is read, so that their memory is not counted as
    // growth from the download.
    testsupport::processEvents();
    const qint64 rssBefore = benchsupport::statusKb("VmRSS");

    QElapsedTimer timer;
    timer.start();
    ZODOdevDownloadManager::sharedInstance().addDownloadTask(book);
    // The queue also drains when a task fails, so an empty queue only ends the wait; success is
    // decided below from the state and the file's size.
    const bool finished = testsupport::waitUntil(
        [&] { return ZODOdevDownloadManager::sharedInstance().queue().operationCount() == 0; },
        kTimeoutMs);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    // VmHWM is the peak resident size, so buffers already released by now still count. It is read
    // before curl runs, which leaves that step out of the figure.
    const qint64 grown = benchsupport::statusKb("VmHWM") - rssBefore;
    const qint64 bytes = QFileInfo(book->downloadDestPath()).size();
    if (!finished || book->downloadState() != DownloadAssistant::StateFinished ||
        bytes != kBookSize) {
        std::fprintf(stderr, "the download did not finish (state %d, %lld bytes)\n",
                     book->downloadState(), bytes);
        return 1;
    }

    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    // Stays -1 when curl is not installed, and returns to -1 when its run fails; neither fails the
    // benchmark.
    double curlMs = -1;
    if (!curl.isEmpty()) {
        const QString out = home.filePath(QStringLiteral("curl.out"));
        QProcess process;
        // The process's start is timed along with curl's transfer.
        timer.restart();
        process.start(curl,
                      {QStringLiteral("-s"), QStringLiteral("--cacert"), server.caCertificatePath(),
                       QStringLiteral("-o"), out,
                       ServerAddresses::root() + QStringLiteral("/content/books/%1").arg(kBookID)});
        // False from the wait covers a timeout as well as a curl that never started; the exit code
        // is read only after a real finish.
        const bool ran = process.waitForFinished(kTimeoutMs) && process.exitCode() == 0;
        curlMs = double(timer.nsecsElapsed()) / 1e6;
        if (!ran || QFileInfo(out).size() != kBookSize) {
            std::fprintf(stderr, "curl failed: %s\n", process.readAllStandardError().constData());
            curlMs = -1;
        }
    }
    // Above 1 the manager was slower: 1500 ms against curl's 1000 ms prints ratio=1.50.
    if (curlMs > 0) {
        std::printf("bytes=%lld ms=%.0f curl_ms=%.0f ratio=%.2f rss_kb=%lld\n", bytes, ms, curlMs,
                    ms / curlMs, grown);
    } else {
        std::printf("bytes=%lld ms=%.0f curl_ms=- ratio=- rss_kb=%lld\n", bytes, ms, grown);
    }
    return 0;
}
