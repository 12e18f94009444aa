// Note synchronisation against the local store server: 10,000 own notes of one book, 100 per
// second of their update time, fetched into an empty database (each once), then all of them
// changed on the device, pushed and the reply applied. Prints both times, the longest stall
// of the main thread and the peak memory.

#include "src/app/AppManager.h"
#include "src/controller/bookshelf/read/ReaderManager.h"
#include "src/data/BookModel.h"
#include "src/data/BookNoteItem.h"
#include "src/data/KQDatabase.h"
#include "src/data/KQDatabaseQueue.h"
#include "src/data/RXDBManager.h"
#include "src/data/UserPinProvider.h"
#include "src/notes/EbookNoteSyncManager.h"

#include "platform/core/NotificationCenter.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Reachability.h"

#include "bench/server_bench.h"
#include "tests/support/StoreServer.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace {

const QString kUser = QStringLiteral("bench");
constexpr qint64 kBook = 42;
constexpr int kNotes = 10000;
constexpr int kNotesPerSecond = 100;
constexpr double kFetchLimitSeconds = 10;
constexpr double kPushLimitSeconds = 5;
constexpr double kMemoryLimitMB = 200;

struct BenchReader : UserPinProvider {
    QString currentUserPin() const override { return kUser; }
    bool isLoggedIn() const override { return true; }
};

// The longest gap between the turns of a 1 ms timer on the main thread, beyond its interval.
class StallMeter {
public:
    StallMeter() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
    }
    void start() {
        longest_ = 0;
        clock_.start();
        last_ = 0;
        timer_.start();
    }
    double stop() {
        timer_.stop();
        return double(longest_) / 1e6;
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

qint64 number(const QString& sql) {
    qint64 value = 0;
    RXDBManager::sharedInstance().dbQueue()->inDatabase(
        [&](KQDatabase& db) { value = db.longForQuery(sql); });
    return value;
}

// Runs the event loop until `done` answers true; false after a minute without.
bool runUntil(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 60000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

int fetchRequests(const testsupport::StoreServer& server, const QString& path) {
    int count = 0;
    for (const QVariant& entry : server.requestLog()) {
        count += entry.toMap().value(QStringLiteral("path")).toString() == path ? 1 : 0;
    }
    return count;
}

} // namespace

int main(int argc, char** argv) {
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
    UserPinProvider::install(std::make_shared<BenchReader>());
    platform::Reachability::shared().setOverride(platform::Reachability::Status::ReachableViaWiFi);
    platform::HttpRequest signIn(
        QUrl(server.httpsUrl().toString() + QStringLiteral("/__test/sign-in")),
        platform::HttpMethod::Post);
    signIn.addFormField(QStringLiteral("user_name"), kUser);
    if (platform::HttpClient::shared().sendAndWait(std::move(signIn)).statusCode != 200) {
        std::fprintf(stderr, "no session\n");
        return 1;
    }
    const auto seeded =
        server.hook("POST", QStringLiteral("/notes/seed"),
                    {{QStringLiteral("user_name"), kUser},
                     {QStringLiteral("book_id"), QString::number(kBook)},
                     {QStringLiteral("count"), QString::number(kNotes)},
                     {QStringLiteral("per_second"), QString::number(kNotesPerSecond)}});
    if (!seeded.ok()) {
        std::fprintf(stderr, "seeding failed: %s\n", seeded.body.constData());
        return 1;
    }
    server.clearRequestLog();

    EbookNoteSyncManager& sync = EbookNoteSyncManager::sharedInstance();
    int notices = 0;
    const auto observer = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(EbookNoteSyncManager::kDidSyncEbookNotesNotification), nullptr,
        [&](const platform::Notification&) { ++notices; });
    BookModel book;
    book.setBookID(kBook);
    StallMeter stalls;

    // One sync of the book, start to its end: seconds and the longest stall.
    const auto measure = [&](bool fetchFirst, double* stall) {
        notices = 0;
        stalls.start();
        QElapsedTimer timer;
        timer.start();
        sync.syncEbookNotes(book, fetchFirst);
        // A fetch ends with an empty page of own notes and nothing to push: no notice, only
        // the book's queue running empty.
        const bool noticed = runUntil(
            [&] { return notices > 0 || sync.queuedRequests(book.ebookIDForDB()).empty(); });
        *stall = stalls.stop();
        return noticed ? double(timer.nsecsElapsed()) / 1e9 : -1.0;
    };

    // Fetch into the empty database.
    double fetchStall = 0;
    const double fetchSeconds = measure(true, &fetchStall);
    const qint64 rows = number(QStringLiteral("SELECT COUNT(*) FROM ebooknote"));
    const qint64 distinct =
        number(QStringLiteral("SELECT COUNT(DISTINCT server_id) FROM ebooknote"));
    const int pages = fetchRequests(server, QStringLiteral("/notes/user_book_notes.json"));

    // Every note changed on the device.
    RXDBManager& db = RXDBManager::sharedInstance();
    auto notes = db.allNotesWithEbookID(kBook, kUser);
    for (const auto& note : notes) {
        note->setNoteContent(note->noteContent() + QStringLiteral(" (changed)"));
        note->setUpdateDt(QDateTime::currentDateTimeUtc());
    }
    db.saveNotesToDatabase(notes);
    notes.clear();
    const qint64 changed =
        number(QStringLiteral("SELECT COUNT(*) FROM ebooknote WHERE modified=1"));

    // Push and apply the reply.
    double pushStall = 0;
    const double pushSeconds = measure(false, &pushStall);
    const qint64 left = number(QStringLiteral("SELECT COUNT(*) FROM ebooknote WHERE modified=1"));
    const double peak = peakMegabytes();

    std::printf(
        "fetch: %d notes in %lld rows (%lld distinct), %d requests, %.2f s (limit %.0f s)\n",
        kNotes, rows, distinct, pages, fetchSeconds, kFetchLimitSeconds);
    std::printf("push:  %lld changed, %lld still marked after the reply, %.2f s (limit %.0f s)\n",
                changed, left, pushSeconds, kPushLimitSeconds);
    std::printf("longest main-thread stall: fetch %.1f ms, push %.1f ms\n", fetchStall, pushStall);
    std::printf("peak memory: %.1f MB (limit %.0f MB)\n", peak, kMemoryLimitMB);
    const bool ok = rows == kNotes && distinct == kNotes && changed == kNotes && left == 0 &&
                    fetchSeconds >= 0 && fetchSeconds < kFetchLimitSeconds && pushSeconds >= 0 &&
                    pushSeconds < kPushLimitSeconds && peak < kMemoryLimitMB;
    std::printf("%s\n", ok ? "within the limits" : "OUTSIDE THE LIMITS");
    return ok ? 0 : 1;
}
