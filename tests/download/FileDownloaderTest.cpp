// The shared whole-file downloader against the store server's font files: one download per
// address, taken over or continued by a second add, ended by an error answer, a broken
// transfer, a cancel or a stall, and the file put in place.

#include "download/QEBFileDownloader.h"

#include "download/ReaderFontDownloader.h"
#include "tests/download/ZipFixture.h"
#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace filedownloadertest {

using State = QEBFileDownloadTask::State;

namespace {

// The font file the tests fetch, as the store server keeps it and as its faults name it.
constexpr qint64 kFontId = 2;
// Must name the same font as kFontId: the id gives the address that is downloaded, while this name
// selects the faults, the log entries and the expected bytes. If the two differ, a queued fault
// would hit no request.
constexpr char kFontFile[] = "FZKT_GB18030.TTF";

// What one caller of the downloader heard.
struct Caller {
    std::vector<double> progress;
    // A count and not a flag, so that a second completion for one download shows up.
    int completions = 0;
    // Filled from the latest completion. A finished download sets the path and leaves the error
    // empty; a failed or cancelled one does the reverse.
    std::optional<QString> path;
    std::optional<DownloadError> error;

    // Both blocks point back to this Caller, so it has to stay in place for as long as its
    // download can still report.
    QEBFileDownloadTask::ProgressBlock progressBlock() {
        return [this](QEBFileDownloadTask&, double percentage) { progress.push_back(percentage); };
    }
    QEBFileDownloadTask::CompleteBlock completeBlock() {
        return [this](QEBFileDownloadTask& task, const std::optional<QString>& finished) {
            ++completions;
            path = finished;
            // Read during the call, because a task that has ended is no longer listed by the
            // downloader afterwards.
            error = task.error();
        };
    }
    bool heardNothing() const { return progress.empty() && completions == 0; }
};

class FileDownloaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.isRunning()) << qPrintable(server.startError());
        body = ziptest::readAll(server.dataFolder() + QStringLiteral("/fontstore/reader/") +
                                QLatin1String(kFontFile));
        // Every successful download is compared with these bytes, so without a font to serve the
        // tests are skipped and not failed.
        if (body.isEmpty()) {
            ZOZURU_SKIP_WITHOUT_FONT("the store server found no font to serve");
        }
    }
    // Cancels before letting held answers go, so that released bytes find no running download.
    // Processing events comes last because a cancel reports on a later turn.
    void TearDown() override {
        downloader.cancelAllDownloadTasks();
        server.releaseHeld();
        testsupport::processEvents();
    }

    // The folder in the name is not created here, so a download that succeeds also shows that the
    // downloader makes missing folders itself.
    QString dest(const char* name = "fonts/a.ttf") const { return dir.filePath(name); }
    static QUrl url() { return *ReaderFontDownloader::downloadURLOfFont(kFontId); }

    // The address is the same in every call; just the destination and the listener change. Two
    // adds in one test therefore meet at the same download.
    void add(const QString& destination, Caller& caller) {
        downloader.addDownloadTaskWithURL(url(), destination, caller.progressBlock(),
                                          caller.completeBlock());
    }
    // Returns on any completion, a failure included, so callers check the error themselves.
    static bool waitFor(const Caller& caller) {
        return testsupport::waitUntil([&] { return caller.completions > 0; });
    }
    // The next answer of the font file goes wrong as `kind` says ("bytes": where it stops).
    void queueFault(const char* kind, qint64 bytes = 0, const char* file = kFontFile) const {
        // A fault is used up by one answer, which is why a retry after it gets the real file. A
        // failed ASSERT in here leaves this helper but not the test that called it.
        ASSERT_TRUE(
            server
                .hook("POST", QStringLiteral("/content/faults"),
                      {{QStringLiteral("kind"), QString::fromLatin1(kind)},
                       {QStringLiteral("content"), QStringLiteral("reader/") + QLatin1String(file)},
                       {QStringLiteral("bytes"), QString::number(bytes)}})
                .ok());
    }
    // The requests of the font file in the server's log.
    QVariantList fontRequests() const {
        // Matches the end of the path, so requests for other fonts are left out. The log order is
        // kept, which lets tests take the back of the list as the latest request.
        QVariantList found;
        for (const QVariant& entry : server.requestLog()) {
            if (entry.toMap()
                    .value(QStringLiteral("path"))
                    .toString()
                    .endsWith(QLatin1String(kFontFile))) {
                found << entry;
            }
        }
        return found;
    }
    // Empty when the request carried no range, meaning that the whole file was asked for.
    static QString rangeOf(const QVariant& request) {
        return request.toMap().value(QStringLiteral("range")).toString();
    }

    testsupport::StoreServer server;
    QTemporaryDir dir;
    // Declared after the server and the folder, so it is destroyed before both and does not
    // outlive what it reads from or writes to.
    QEBFileDownloader downloader;
    QByteArray body;
};

TEST_F(FileDownloaderTest, AFileArrivesWithItsProgressAndOneCompletion) {
    Caller caller;
    add(dest(), caller);
    EXPECT_EQ(caller.completions, 0) << "never inside the add";
    ASSERT_TRUE(waitFor(caller));
    // One more turn after the first completion, so that a repeated one would be counted by the
    // next check.
    testsupport::processEvents();
    EXPECT_EQ(caller.completions, 1);
    EXPECT_FALSE(caller.error);
    EXPECT_EQ(caller.path, dest());
    EXPECT_EQ(ziptest::readAll(dest()), body);
    EXPECT_FALSE(QFileInfo::exists(dest() + QStringLiteral(".download")));
    ASSERT_FALSE(caller.progress.empty());
    // Equal neighbours are allowed, but a percentage that falls back is not.
    EXPECT_TRUE(std::is_sorted(caller.progress.begin(), caller.progress.end()));
    EXPECT_DOUBLE_EQ(caller.progress.back(), 100.0);
    EXPECT_TRUE(downloader.tasks().empty());
    ASSERT_EQ(fontRequests().size(), 1);
    EXPECT_TRUE(rangeOf(fontRequests().front()).isEmpty());
}

TEST_F(FileDownloaderTest, AddingARunningAddressTakesItOver) {
    // The answer stops after 1000 bytes and stays open until releaseHeld(), which keeps the first
    // download running while the second add arrives.
    queueFault("stall", 1000);
    Caller first;
    Caller second;
    add(dest("first/a.ttf"), first);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !first.progress.empty(); }));
    QEBFileDownloadTask* task = downloader.taskWithURL(url());
    ASSERT_NE(task, nullptr);
    add(dest("second/a.ttf"), second);
    // The same task object goes on, now with the second caller's destination and blocks.
    EXPECT_EQ(downloader.taskWithURL(url()), task);
    EXPECT_EQ(downloader.tasks().size(), 1u);
    EXPECT_EQ(task->state(), State::Running);
    // Taken before the rest of the file is let go, so any later report to the first caller would
    // change the count.
    const size_t heardBefore = first.progress.size();

    server.releaseHeld();
    ASSERT_TRUE(waitFor(second));
    EXPECT_EQ(fontRequests().size(), 1) << "no second transfer";
    EXPECT_FALSE(second.error);
    EXPECT_EQ(second.path, dest("second/a.ttf"));
    EXPECT_EQ(ziptest::readAll(dest("second/a.ttf")), body);
    EXPECT_FALSE(QFileInfo::exists(dest("first/a.ttf")));
    EXPECT_EQ(first.progress.size(), heardBefore) << "the first caller hears nothing more";
    EXPECT_EQ(first.completions, 0);
}

TEST_F(FileDownloaderTest, APausedAddressContinuesFromTheBytesItKept) {
    queueFault("stall", 1000);
    Caller first;
    Caller second;
    add(dest(), first);
    // Waits until all 1000 bytes are accounted for, since the size and range checks below need
    // that exact number. Progress is a percentage: for a body of 4,000,000 bytes the threshold
    // would be 1000 * 100.0 / 4,000,000 = 0.025.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return !first.progress.empty() && first.progress.back() >= 1000 * 100.0 / body.size();
    }));
    QEBFileDownloadTask* task = downloader.taskWithURL(url());
    ASSERT_NE(task, nullptr);
    downloader.pauseDownloadTaskWithURL(url());
    EXPECT_EQ(task->state(), State::Suspended);
    EXPECT_EQ(QFileInfo(task->temporaryPath()).size(), 1000);
    // Releases the first, abandoned answer. Its remaining bytes must not reach the paused
    // download, or the second request would not start at 1000.
    server.releaseHeld();

    // A different destination on purpose: the bytes kept for the first one must still be used for
    // the new one.
    add(dest("other/b.ttf"), second);
    EXPECT_EQ(downloader.taskWithURL(url()), task);
    ASSERT_TRUE(waitFor(second));
    const QVariantList requests = fontRequests();
    ASSERT_EQ(requests.size(), 2);
    // The 1000 bytes kept are offsets 0 to 999, so the continuation asks from offset 1000 to the
    // end.
    EXPECT_EQ(rangeOf(requests.back()), QStringLiteral("bytes=1000-"));
    EXPECT_FALSE(second.error);
    EXPECT_EQ(ziptest::readAll(dest("other/b.ttf")), body);
    EXPECT_FALSE(QFileInfo::exists(dest()));
    EXPECT_EQ(first.completions, 0);
}

TEST_F(FileDownloaderTest, ACancelEndsWithMinus999AndTheNextAddStartsOver) {
    queueFault("stall", 1000);
    Caller cancelled;
    add(dest(), cancelled);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !cancelled.progress.empty(); }));
    QEBFileDownloadTask* task = downloader.taskWithURL(url());
    ASSERT_NE(task, nullptr);
    // Read now, because the cancel below takes the task out of the downloader.
    const QString temporary = task->temporaryPath();
    downloader.cancelDownloadTaskWithURL(url());
    EXPECT_EQ(cancelled.completions, 0) << "told on a later turn";
    EXPECT_EQ(downloader.taskWithURL(url()), nullptr) << "a cancelled download is over";
    EXPECT_FALSE(QFileInfo::exists(temporary));
    testsupport::processEvents();
    EXPECT_EQ(cancelled.completions, 1);
    EXPECT_FALSE(cancelled.path);
    ASSERT_TRUE(cancelled.error);
    EXPECT_EQ(cancelled.error->code, DownloadError::kURLErrorCancelled);
    server.releaseHeld();

    // Bytes left beside the destination by someone else are no part of a new download.
    ziptest::writeFile(temporary, QByteArray(500, 'x'));
    Caller again;
    add(dest(), again);
    ASSERT_TRUE(waitFor(again));
    // 500 bytes lie at the temporary path, yet no range is sent. Unlike after a pause, a file
    // found there is not taken as a beginning to continue from.
    EXPECT_TRUE(rangeOf(fontRequests().back()).isEmpty());
    EXPECT_EQ(ziptest::readAll(dest()), body);
    EXPECT_EQ(cancelled.completions, 1);
}

TEST_F(FileDownloaderTest, AFinishedAddressIsFetchedAgainAndReplacesTheFile) {
    ziptest::writeFile(dest(), "an older file");
    // The first round replaces the older file and the second replaces the downloader's own result.
    // The request count grows with each round, so a finished file is not reused as an answer.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        Caller caller;
        add(dest(), caller);
        ASSERT_TRUE(waitFor(caller));
        EXPECT_FALSE(caller.error);
        EXPECT_EQ(ziptest::readAll(dest()), body);
        EXPECT_EQ(fontRequests().size(), round);
    }
}

TEST_F(FileDownloaderTest, AnErrorAnswerFailsWithoutAFileAndTheRetrySucceeds) {
    const struct {
        const char* kind;
        int status;
    } cases[] = {{"not_found", 404}, {"server_error", 500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // The retry of the previous case left a good file here, which would break the check that a
        // failure leaves none.
        QFile::remove(dest());
        queueFault(c.kind);
        Caller failed;
        add(dest(), failed);
        ASSERT_TRUE(waitFor(failed));
        ASSERT_TRUE(failed.error);
        // An error answer from the server is reported with its HTTP status as the code, here 404
        // or 500.
        EXPECT_EQ(failed.error->code, c.status);
        EXPECT_FALSE(failed.path);
        EXPECT_FALSE(QFileInfo::exists(dest())) << "an error page is no file";
        EXPECT_FALSE(QFileInfo::exists(dest() + QStringLiteral(".download")));

        Caller retry;
        add(dest(), retry);
        ASSERT_TRUE(waitFor(retry));
        EXPECT_FALSE(retry.error);
        EXPECT_EQ(ziptest::readAll(dest()), body);
    }
}

TEST_F(FileDownloaderTest, ABrokenTransferFailsAndKeepsNothing) {
    // The connection breaks after 5000 bytes. With no HTTP status to report, the error is a URL
    // error, and the partial file is deleted, whereas a pause keeps it.
    queueFault("drop", 5000);
    Caller caller;
    add(dest(), caller);
    ASSERT_TRUE(waitFor(caller));
    ASSERT_TRUE(caller.error);
    EXPECT_TRUE(caller.error->isURLError());
    EXPECT_FALSE(QFileInfo::exists(dest()));
    EXPECT_FALSE(QFileInfo::exists(dest() + QStringLiteral(".download")));
}

TEST_F(FileDownloaderTest, AStallFailsAsTimedOutAfterSixtySeconds) {
    queueFault("stall", 1000);
    Caller caller;
    add(dest(), caller);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !caller.progress.empty(); }));
    // The test clock is moved by hand, so no real minute passes. 59,999 ms of silence is still
    // fine; the one added below makes 60,000 and ends the download.
    testsupport::testClock().advance(59'999);
    testsupport::processEvents();
    EXPECT_EQ(caller.completions, 0);
    testsupport::testClock().advance(1);
    ASSERT_TRUE(waitFor(caller));
    ASSERT_TRUE(caller.error);
    EXPECT_EQ(caller.error->code, DownloadError::kURLErrorTimedOut);
}

TEST_F(FileDownloaderTest, PausingOrCancellingAllTouchesEveryDownload) {
    downloader.pauseDownloadTaskWithURL(url());
    downloader.cancelDownloadTaskWithURL(url());
    EXPECT_TRUE(downloader.tasks().empty()) << "no download, nothing happens";

    queueFault("stall", 1000);
    // Faults are matched by file, so each of the two downloads needs one. This file belongs to
    // font id 1, whose address is used next.
    queueFault("stall", 1000, "fzlth_gb18030.ttf");
    const QUrl other = *ReaderFontDownloader::downloadURLOfFont(1);
    Caller a;
    Caller b;
    add(dest(), a);
    downloader.addDownloadTaskWithURL(other, dest("b.ttf"), b.progressBlock(), b.completeBlock());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !a.progress.empty() && !b.progress.empty(); }));
    downloader.pauseAllDownloadTasks();
    // Paused downloads stay listed, which is what allows a later add to continue them.
    ASSERT_EQ(downloader.tasks().size(), 2u);
    for (QEBFileDownloadTask* task : downloader.tasks()) {
        EXPECT_EQ(task->state(), State::Suspended);
    }
    // A paused download can be cancelled as well, and its caller is then told exactly once.
    downloader.cancelAllDownloadTasks();
    testsupport::processEvents();
    EXPECT_EQ(a.completions, 1);
    EXPECT_EQ(b.completions, 1);
    EXPECT_TRUE(downloader.tasks().empty());
}

} // namespace

} // namespace filedownloadertest
