// A generated 300 MB book uploaded with curl to the Wi-Fi upload page's server on loopback,
// from the request to the document on the shelf; prints the bytes, the time and how much the
// process grew meanwhile (the body streams to disk, so it should not grow with the file).

#include "src/data/RXDBManager.h"
#include "src/library/wifi/DocResourceServerVC.h"

#include "bench/process_memory.h"
#include "bench/server_bench.h"
#include "platform/core/Paths.h"
#include "platform/net/Reachability.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpServer>
#include <QtWidgets/QApplication>

#include <cstdio>

namespace {

constexpr qint64 kBookSize = 300LL * 1000 * 1000;
// The book goes out in 287 writes: 286 full blocks of 1,048,576 bytes make 299,892,736, and the
// last is cut to the remaining 107,264.
constexpr qint64 kBlockSize = 1 << 20;
constexpr int kTimeoutMs = 5 * 60 * 1000;
constexpr char kBookName[] = "bench.epub";

bool writeBook(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QByteArray block(kBlockSize, Qt::Uninitialized);
    // A xorshift generator with a fixed seed, so each run uploads the same bytes. The seed must
    // not be zero: zero would stay zero through all three steps.
    quint32 state = 88172645u;
    for (qint64 written = 0; written < kBookSize; written += block.size()) {
        for (char& byte : block) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            byte = char(state);
        }
        const qint64 size = std::min<qint64>(block.size(), kBookSize - written);
        if (file.write(block.constData(), size) != size) {
            return false;
        }
    }
    return true;
}

// Listening on port 0 lets the system pick a free port; the probe closes on return, which releases
// it for the page to bind.
quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    benchsupport::useHome(home);
    QApplication app(argc, argv);
    platform::Reachability::shared().setOverride(platform::Reachability::Status::ReachableViaWiFi);

    QTemporaryDir source;
    const QString bookPath = source.filePath(QLatin1String(kBookName));
    if (!writeBook(bookPath)) {
        std::fprintf(stderr, "could not write the book\n");
        return 1;
    }
    const quint16 port = freePort();
    DocResourceServerVC page;
    page.setServerAddress(QStringLiteral("127.0.0.1"), port, false);
    page.loadViewIfNeeded();
    page.beginAppearanceTransition(true, false);
    page.endAppearanceTransition();
    if (!page.isRunning()) {
        std::fprintf(stderr, "the page's server did not start\n");
        return 1;
    }
    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(port);

    // Read after the book is written and the page's server is up, so neither counts as growth.
    const qint64 before = benchsupport::statusKb("VmRSS");
    qint64 peak = before;
    QProcess curl;
    QElapsedTimer timer;
    timer.start();
    // -F sends the file as the multipart field "newfile". The body goes to /dev/null and -w prints
    // the code, so standard output holds nothing but the HTTP status.
    curl.start(QStringLiteral("curl"),
               {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                QStringLiteral("-w"), QStringLiteral("%{http_code}"), QStringLiteral("-H"),
                QStringLiteral("Origin: ") + origin, QStringLiteral("-F"),
                QStringLiteral("newfile=@") + bookPath, origin + QStringLiteral("/files")});
    const QString target = platform::Paths::documents() + u'/' + QLatin1String(kBookName);
    // Done only when curl has ended, the file is in the documents folder and the database lists a
    // document. The server lives in this process, so each round waits at most 20 ms for curl and
    // then processes events. A failed upload leaves a condition unmet and runs into the timeout.
    while (timer.elapsed() < kTimeoutMs &&
           (curl.state() != QProcess::NotRunning || !QFileInfo::exists(target) ||
            RXDBManager::sharedInstance().allDocumentsOrderByAddDt().empty())) {
        curl.waitForFinished(20);
        QCoreApplication::processEvents();
        peak = std::max(peak, benchsupport::statusKb("VmRSS"));
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const QByteArray status = curl.readAllStandardOutput();
    const qint64 bytes = QFileInfo(target).size();
    page.beginAppearanceTransition(false, false);
    page.endAppearanceTransition();
    // The size must match exactly, so a truncated file fails even when the server answered 302.
    if (status != "302" || bytes != kBookSize) {
        std::fprintf(stderr, "the upload failed: status %s, %lld bytes\n", status.constData(),
                     bytes);
        return 1;
    }
    // Growth is the highest sampled resident size minus the baseline. For the rate, 300,000,000
    // bytes in 1500 ms give 300 / 1.5 = 200.0 MB/s.
    std::printf("bytes=%lld ms=%.0f rss_growth_kb=%lld mb_per_s=%.1f\n", bytes, ms, peak - before,
                double(bytes) / 1e6 / (ms / 1000));
    return 0;
}
