// The reading-session upload against the local store server with 10,000 sessions waiting (a
// reader of many books who was offline a long time), over 20 books and 5 documents. It prints
// one line per run:
//
//   sessions= batches= stall_ms= longest_turn_ms= upload_ms= marked=
//
// stall_ms: the main thread inside syncStatistic() (target: under 100 ms); the sessions are
//   read and the batches built on a background queue.
// longest_turn_ms: the longest turn of the main event loop while the upload runs (the batches
//   queued, each answer's rows marked); it stays under the same target.
// upload_ms: from the call until the queue ran empty, every batch sent, stored by the server
//   and its rows marked (target: under 10 s).
// marked: the rows marked uploaded afterwards (all of them when nothing failed).

#include "tests/support/StoreServer.h"

#include "data/KQDatabase.h"
#include "data/KQDatabaseQueue.h"
#include "data/RXDBManager.h"
#include "data/UserPinProvider.h"
#include "stats/BookReadStatsSyncDelegate.h"

#include "bench/event_loop.h"
#include "bench/server_bench.h"

#include "platform/core/Clock.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>

namespace reading_upload {

constexpr int kSessions = 10000;
constexpr int kBooks = 20;
constexpr int kDocuments = 5;
constexpr int kRuns = 3;
constexpr int kTimeoutMs = 60000;
constexpr qint64 kSessionSeconds = 300;
constexpr char kReader[] = "statsbenchreader";

class Reader : public UserPinProvider {
public:
    QString currentUserPin() const override { return QString::fromLatin1(kReader); }
    bool isLoggedIn() const override { return true; }
};

// `count` pending sessions ending before now, a fifth of them of bound documents.
bool seedSessions(int count, int run) {
    bool ok = true;
    const QString pin = QString::fromLatin1(kReader);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    RXDBManager::sharedInstance().dbQueue()->inDatabase([&](KQDatabase& db) {
        db.beginTransaction();
        for (int document = 1; run == 0 && document <= kDocuments; ++document) {
            ok = db.executeUpdate(QStringLiteral("INSERT INTO docbind (doc_id,user_pin,"
                                                 "server_id) VALUES (?,?,?)"),
                                  {document, pin, 9000 + document}) &&
                 ok;
        }
        for (int i = 0; i < count; ++i) {
            const qint64 start =
                now - qint64(run + 1) * kSessions * kSessionSeconds + qint64(i) * kSessionSeconds;
            const bool document = i % 5 == 4;
            ok = db.executeUpdate(
                     QStringLiteral("INSERT INTO readstats (user_pin,book_id,document_id,start_dt,"
                                    "end_dt,length,start_chapter,end_chapter,start_para_idx,"
                                    "end_para_idx,start_page,end_page) VALUES "
                                    "(?,?,?,?,?,?,?,?,?,?,0,0)"),
                     {pin, document ? 0 : 1 + i % kBooks, document ? 1 + i % kDocuments : 0,
                      double(start), double(start + kSessionSeconds - 10),
                      double(kSessionSeconds - 10), QStringLiteral("chapter-3"),
                      QStringLiteral("chapter-4"), i % 40, i % 50}) &&
                 ok;
        }
        ok = db.commit() && ok;
    });
    return ok;
}

qint64 markedRows() {
    qint64 rows = 0;
    RXDBManager::sharedInstance().dbQueue()->inDatabase([&](KQDatabase& db) {
        rows = db.longForQuery(QStringLiteral("SELECT COUNT(*) FROM readstats WHERE sync = 1"));
    });
    return rows;
}

} // namespace reading_upload

int main(int argc, char** argv) {
    using namespace reading_upload;
    QTemporaryDir home;
    if (!home.isValid()) {
        return 2;
    }
    benchsupport::useHome(home);
    QApplication app(argc, argv);
    testsupport::StoreServer server;
    if (!benchsupport::serverStarted(server)) {
        return 1;
    }
    UserPinProvider::install(std::make_shared<Reader>());
    if (!benchsupport::signedIn(server, QString::fromLatin1(kReader))) {
        return 1;
    }
    BookReadStatsSyncDelegate& uploader = BookReadStatsSyncDelegate::sharedInstance();
    // One session first, untimed: the app's first request to the server (reading the system's
    // certificate authorities, the connection) is a cost of its start, not of an upload.
    if (!seedSessions(1, kRuns) || !uploader.syncStatistic() ||
        !benchsupport::runUntil([&] { return !uploader.isPushing(); }, kTimeoutMs)) {
        std::fprintf(stderr, "the first upload did not run\n");
        return 1;
    }
    for (int run = 0; run < kRuns; ++run) {
        if (!seedSessions(kSessions, run)) {
            std::fprintf(stderr, "could not store the sessions\n");
            return 1;
        }
        const qint64 before = markedRows();
        const qint64 pending =
            RXDBManager::sharedInstance().notSyncedStatisticCount(QString::fromLatin1(kReader));
        QElapsedTimer timer;
        timer.start();
        const bool started = uploader.syncStatistic();
        const double stallMs = double(timer.nsecsElapsed()) / 1e6;
        // Every turn of the main event loop while the upload runs (the batches arriving from
        // their queue, each answer marking its rows).
        double longestTurnMs = 0;
        while (started && uploader.isPushing() && timer.elapsed() < kTimeoutMs) {
            QElapsedTimer turn;
            turn.start();
            benchsupport::runEvents();
            longestTurnMs = std::max(longestTurnMs, double(turn.nsecsElapsed()) / 1e6);
        }
        if (!started || uploader.isPushing()) {
            std::fprintf(stderr, "the upload did not run out\n");
            return 1;
        }
        const double uploadMs = double(timer.nsecsElapsed()) / 1e6;
        std::printf("sessions=%lld batches=%lld stall_ms=%.1f longest_turn_ms=%.1f upload_ms=%.0f "
                    "marked=%lld\n",
                    static_cast<long long>(pending),
                    static_cast<long long>((pending + BookReadStatsSyncDelegate::kBatchSize - 1) /
                                           BookReadStatsSyncDelegate::kBatchSize),
                    stallMs, longestTurnMs, uploadMs,
                    static_cast<long long>(markedRows() - before));
    }
    return 0;
}
