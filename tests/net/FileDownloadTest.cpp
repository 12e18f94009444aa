/*
 * Checks file downloads against a loopback server: whole files, byte ranges, resuming, failures,
 * cancelling and timeouts. A download writes to a temporary file beside the destination and moves
 * it into place only when it has succeeded, so the tests look at both paths. The fixture supplies
 * a fresh directory, server and body, and Outcome collects what the callbacks report. Partial
 * downloads are set up by writing the temporary file before the start. The last test runs outside
 * the fixture, over TLS against the store server.
 */
#include "platform/net/FileDownload.h"

#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace filedownloadtest {

using platform::FileDownload;
using Server = testsupport::LoopbackHttpServer;
using Error = FileDownload::Error;

namespace {

// Adding i / 251 shifts the pattern by one every 251 bytes, so it does not simply repeat every
// 256. Byte 251 is (1757 + 1) & 0xff = 222 instead of 221. Blocks written at a wrong offset
// therefore show up in a comparison, except for a shift by a multiple of 64256 bytes, where the
// pattern starts again.
QByteArray content(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        bytes[i] = char((i * 7 + i / 251) & 0xff);
    }
    return bytes;
}

// A missing file and an empty one both give an empty array, so tests that care about the
// difference ask QFileInfo::exists.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders first. The assertion leaves only this helper, so a test whose file
// could not be written carries on, already marked as failed.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Runs one download to its end and keeps what it reported.
struct Outcome {
    std::optional<FileDownload::Result> result;
    std::vector<std::pair<qint64, qint64>> progress;

    // Both callbacks keep a pointer to this object, so it must stay in place for as long as the
    // download can still report. It has to be attached before start() for no progress to be
    // missed.
    void attach(FileDownload& download) {
        download.setProgressCallback(
            [this](qint64 received, qint64 total) { progress.emplace_back(received, total); });
        download.setFinishedCallback([this](const FileDownload::Result& r) { result = r; });
    }
    // Returns false when the time runs out with no result, so reading the result afterwards needs
    // this answer checked first.
    bool wait() {
        return testsupport::waitUntil([this] { return result.has_value(); });
    }
};

class FileDownloadTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    Server server;
    const QByteArray body = content(100'000);
    // Nothing here creates the books folder, so a download to this path has to make it.
    QString dest() const { return dir.filePath("books/book.epub"); }

    FileDownload::Result download(FileDownload& d, Outcome& run) {
        run.attach(d);
        d.start();
        EXPECT_TRUE(run.wait());
        // If the download never finished, a made-up transport failure with the message "none" is
        // returned, so callers can read the result without testing for an empty optional.
        return run.result.value_or(FileDownload::Result{Error::Transport, {}, 0, "none", 0});
    }
};

// The reply announces the whole body, but the connection is closed after afterBytes bytes of it.
Server::Reply dropping(const QByteArray& body, int afterBytes) {
    Server::Reply reply = Server::Reply::rangeable(body);
    reply.dropAfterBodyBytes = afterBytes;
    return reply;
}

} // namespace

TEST_F(FileDownloadTest, WholeFileLandsAtTheDestinationWithProgress) {
    server.setReply("/book", Server::Reply::rangeable(body));
    FileDownload d(server.url("/book"), dest());
    Outcome run;
    const auto result = download(d, run);
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    EXPECT_EQ(result.size, body.size());
    EXPECT_EQ(readFile(dest()), body);
    EXPECT_FALSE(QFileInfo::exists(d.temporaryPath()));
    EXPECT_EQ(d.temporaryPath(), dest() + ".download");
    ASSERT_FALSE(run.progress.empty());
    // The last report must have received equal to total, both the full size of the body.
    EXPECT_EQ(run.progress.back(), std::make_pair(qint64(body.size()), qint64(body.size())));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_FALSE(server.requests().front().hasHeader("Range"));
    // Offsets and sizes have to count the bytes of the file itself, which a compressed transfer
    // would upset.
    EXPECT_EQ(server.requests().front().header("Accept-Encoding"), "identity");
}

TEST_F(FileDownloadTest, ExplicitRangesFetchExactlyTheirBytes) {
    struct Case {
        qint64 first;
        std::optional<qint64> last;
        QByteArray rangeHeader;
    };
    // Both ends are inclusive, as in the HTTP header: 10000 to 49999 is 40000 bytes. Without a
    // last byte the range runs to the end of the file.
    const Case cases[] = {
        {0, 9'999, "bytes=0-9999"},
        {10'000, 49'999, "bytes=10000-49999"},
        {90'000, std::nullopt, "bytes=90000-"},
    };
    server.setReply("/book", Server::Reply::rangeable(body));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rangeHeader.toStdString());
        const QString part = dir.filePath(QStringLiteral("part-%1").arg(c.first));
        FileDownload d(server.url("/book"), part);
        d.setByteRange(c.first, c.last);
        Outcome run;
        const auto result = download(d, run);
        ASSERT_TRUE(result.ok()) << result.message.toStdString();
        // For the open range the last byte is 99999, so the length is 99999 - 90000 + 1 = 10000.
        const qint64 length = c.last.value_or(body.size() - 1) - c.first + 1;
        EXPECT_EQ(readFile(part), body.mid(c.first, length));
        // The total reported for a range is the length of the range, not the size of the whole
        // file.
        EXPECT_EQ(run.progress.back().second, length);
        EXPECT_EQ(server.requests().back().header("Range"), c.rangeHeader);
    }
}

TEST_F(FileDownloadTest, ResumesFromAPartialTemporaryFile) {
    server.setReply("/book", Server::Reply::rangeable(body));
    writeFile(dest() + ".download", body.left(30'000));
    FileDownload d(server.url("/book"), dest());
    Outcome run;
    const auto result = download(d, run);
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    EXPECT_EQ(readFile(dest()), body);
    EXPECT_EQ(server.requests().front().header("Range"), "bytes=30000-");
    // After a resume, progress still covers the whole file: the total is its full size, and the
    // 30000 bytes already on disk are counted as received from the first report on.
    EXPECT_EQ(run.progress.front().second, body.size());
    EXPECT_GT(run.progress.front().first, 30'000);
}

TEST_F(FileDownloadTest, ResumeOfARangeAsksForTheRestOfTheRange) {
    server.setReply("/book", Server::Reply::rangeable(body));
    const QString part = dir.filePath("part");
    // These 500 bytes are 1000 to 1499 of the file. The offset of the range and the size of the
    // partial file add up, so the request has to start at 1000 + 500 = 1500.
    writeFile(part + ".download", body.mid(1'000, 500));
    FileDownload d(server.url("/book"), part);
    d.setByteRange(1'000, 1'999);
    Outcome run;
    ASSERT_TRUE(download(d, run).ok());
    EXPECT_EQ(readFile(part), body.mid(1'000, 1'000));
    EXPECT_EQ(server.requests().front().header("Range"), "bytes=1500-1999");
}

TEST_F(FileDownloadTest, ServerIgnoringTheRangeRestartsFromZero) {
    // This reply has status 200 and the whole body whatever range is asked for. Without an
    // explicit byte range the download accepts that and starts the file again.
    server.setReply("/book", Server::Reply::ok(body, "application/octet-stream"));
    // Filled with 'x' instead of real content, so any old byte left in the result would make the
    // comparison fail.
    writeFile(dest() + ".download", QByteArray(30'000, 'x'));
    FileDownload d(server.url("/book"), dest());
    Outcome run;
    ASSERT_TRUE(download(d, run).ok());
    EXPECT_EQ(readFile(dest()), body);
    EXPECT_EQ(server.requests().front().header("Range"), "bytes=30000-");
}

TEST_F(FileDownloadTest, StartingOverIgnoresThePartialFile) {
    server.setReply("/book", Server::Reply::rangeable(body));
    writeFile(dest() + ".download", QByteArray(30'000, 'x'));
    FileDownload d(server.url("/book"), dest());
    // The partial file is there, but with resuming off it must neither lead to a Range header nor
    // leave bytes in the result.
    d.setResume(false);
    Outcome run;
    ASSERT_TRUE(download(d, run).ok());
    EXPECT_EQ(readFile(dest()), body);
    EXPECT_FALSE(server.requests().front().hasHeader("Range"));
}

TEST_F(FileDownloadTest, DroppedConnectionLeavesNoFileAtTheDestinationAndResumes) {
    // The replies are used in turn: the first request is cut off after 40000 bytes, the second can
    // be served in full or in part.
    server.setReplies("/book", {dropping(body, 40'000), Server::Reply::rangeable(body)});
    {
        FileDownload d(server.url("/book"), dest());
        Outcome run;
        const auto result = download(d, run);
        EXPECT_EQ(result.error, Error::Transport);
        EXPECT_EQ(result.transport.kind, platform::TransportError::Kind::ConnectionFailed);
        EXPECT_FALSE(QFileInfo::exists(dest()));
        // The partial file stays after the failure and after this object is gone, which lets the
        // second download ask for byte 40000 onwards.
        EXPECT_EQ(readFile(d.temporaryPath()), body.left(40'000));
    }
    FileDownload again(server.url("/book"), dest());
    Outcome run;
    ASSERT_TRUE(download(again, run).ok());
    EXPECT_EQ(readFile(dest()), body);
    EXPECT_EQ(server.requests().back().header("Range"), "bytes=40000-");
}

TEST_F(FileDownloadTest, FailuresNeverTouchTheDestination) {
    struct Case {
        const char* name;
        Server::Reply reply;
        std::optional<std::pair<qint64, qint64>> range;
        Error error;
        int status;
    };
    // Asked for bytes 500 to 599, the server sends 0 to 99. Both are 100 bytes long, so the length
    // gives nothing away and only Content-Range shows the mismatch.
    Server::Reply wrongRange = Server::Reply::withStatus(206, body.mid(0, 100));
    wrongRange.header("Content-Range", "bytes 0-99/100000");
    // Promises 20 bytes and closes after 10. This counts as a transport error with status 0,
    // although the reply itself began with 200.
    Server::Reply shortBody = Server::Reply::ok(body.left(10));
    shortBody.header("Content-Length", "20");
    shortBody.dropAfterBodyBytes = 10;
    const Case cases[] = {
        {"not found", Server::Reply::withStatus(404, "missing"), std::nullopt, Error::HttpStatus,
         404},
        {"server error", Server::Reply::withStatus(500), std::nullopt, Error::HttpStatus, 500},
        {"other bytes than asked", wrongRange, std::make_pair(qint64(500), qint64(599)),
         Error::RangeMismatch, 206},
        {"range ignored", Server::Reply::ok(body), std::make_pair(qint64(500), qint64(599)),
         Error::RangeMismatch, 200},
        {"range past the end", Server::Reply::rangeable(body),
         std::make_pair(qint64(200'000), qint64(200'100)), Error::HttpStatus, 416},
        {"body cut short", shortBody, std::nullopt, Error::Transport, 0},
    };
    // With an explicit range a plain 200 is an error, unlike the resume of a whole file, where it
    // means starting again. A range that begins at 200000 lies past the 100000 bytes of the body
    // and gets 416.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setReply("/book", c.reply);
        FileDownload d(server.url("/book"), dest());
        if (c.range) {
            d.setByteRange(c.range->first, c.range->second);
        }
        Outcome run;
        const auto result = download(d, run);
        EXPECT_EQ(result.error, c.error) << result.message.toStdString();
        EXPECT_EQ(result.statusCode, c.status);
        EXPECT_FALSE(QFileInfo::exists(dest()));
        // All cases have the same destination, so a leftover temporary file would turn the next
        // case into a resume.
        QFile::remove(d.temporaryPath());
    }
}

// The old file has to stay readable while a new one is being fetched, and a failed attempt must
// leave it unchanged.
TEST_F(FileDownloadTest, ReplacesAnOlderFileOnlyOnSuccess) {
    writeFile(dest(), "old edition");
    server.setReply("/book", dropping(body, 5'000));
    {
        FileDownload failing(server.url("/book"), dest());
        Outcome outcome;
        EXPECT_FALSE(download(failing, outcome).ok());
        EXPECT_EQ(readFile(dest()), "old edition");
    }
    server.setReply("/book", Server::Reply::rangeable(body));
    FileDownload d(server.url("/book"), dest());
    Outcome outcome;
    ASSERT_TRUE(download(d, outcome).ok());
    EXPECT_EQ(readFile(dest()), body);
}

TEST_F(FileDownloadTest, FullDiskIsAnError) {
    // On Linux, every write to this device fails as if the disk were full. Systems without it skip
    // the test.
    if (!QFileInfo::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    server.setReply("/book", Server::Reply::rangeable(body));
    FileDownload d(server.url("/book"), dest());
    d.setTemporaryPath("/dev/full");
    Outcome run;
    const auto result = download(d, run);
    EXPECT_EQ(result.error, Error::FileError);
    EXPECT_FALSE(QFileInfo::exists(dest()));
    // The failed download must not have removed or renamed the path it was given as its temporary
    // file.
    EXPECT_TRUE(QFileInfo::exists("/dev/full"));
}

TEST_F(FileDownloadTest, CancelNeverCallsBackAndKeepsThePartialFile) {
    Server::Reply slow = Server::Reply::rangeable(body);
    slow.hold = true;
    server.setReply("/book", slow);
    writeFile(dest() + ".download", body.left(1'000));
    FileDownload d(server.url("/book"), dest());
    Outcome run;
    run.attach(d);
    d.start();
    // A held request shows that the transfer is really under way, so the cancel below interrupts a
    // running download and not one that has yet to connect.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }));
    d.cancel();
    EXPECT_FALSE(d.isRunning());
    server.releaseHeld();
    // Moves the clock on by ten minutes, so a timer left behind by the cancelled download would
    // come due now.
    testsupport::testClock().advance(600'000);
    // The condition never holds, so this just runs the event loop for 100 ms and gives the
    // released reply a chance to arrive.
    testsupport::waitUntil([] { return false; }, 100);
    EXPECT_FALSE(run.result.has_value());
    EXPECT_FALSE(QFileInfo::exists(dest()));
    EXPECT_EQ(readFile(dest() + ".download"), body.left(1'000));
}

TEST_F(FileDownloadTest, StalledTransferTimesOutOnThePlatformClock) {
    Server::Reply slow = Server::Reply::rangeable(body);
    slow.hold = true;
    server.setReply("/book", slow);
    FileDownload d(server.url("/book"), dest());
    d.setIdleTimeoutSeconds(30);
    Outcome run;
    run.attach(d);
    d.start();
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }));
    // The timeout of 30 seconds is 30000 ms on the test clock. At 29999 nothing may happen yet,
    // and the one further millisecond below sets it off.
    testsupport::testClock().advance(29'999);
    testsupport::processEvents();
    EXPECT_FALSE(run.result.has_value());
    testsupport::testClock().advance(1);
    ASSERT_TRUE(run.wait());
    EXPECT_EQ(run.result->error, Error::Transport);
    EXPECT_EQ(run.result->transport.kind, platform::TransportError::Kind::TimedOut);
    EXPECT_FALSE(QFileInfo::exists(dest()));
}

TEST_F(FileDownloadTest, CompleteTemporaryFileOfARangeIsRenamedWithoutARequest) {
    const QString part = dir.filePath("part");
    // Exactly the 100 bytes of the range 0 to 99, so nothing is left to ask for. The server has no
    // reply set for /book, and its request list must stay empty.
    writeFile(part + ".download", body.mid(0, 100));
    FileDownload d(server.url("/book"), part);
    d.setByteRange(0, 99);
    Outcome run;
    ASSERT_TRUE(download(d, run).ok());
    EXPECT_EQ(readFile(part), body.left(100));
    EXPECT_TRUE(server.requests().isEmpty());
}

// A plain TEST, as it needs the store server with its TLS address instead of the loopback server
// of the fixture.
TEST(FileDownloadTls, TrustsTheConfiguredAuthorityLikeOtherRequests) {
    // The store server's certificate is signed by its own test authority, which only
    // ZOZURU_CA_CERT names.
    testsupport::StoreServer store;
    ASSERT_TRUE(store.isRunning()) << qPrintable(store.startError());
    const QTemporaryDir dir;
    FileDownload download(QUrl(store.httpsUrl().toString() + QStringLiteral("/dic/cc.dic")),
                          dir.filePath(QStringLiteral("cc.dic")));
    Outcome run;
    run.attach(download);
    download.start();
    ASSERT_TRUE(testsupport::waitUntil([&] { return run.result.has_value(); }, 10000));
    EXPECT_TRUE(run.result->ok()) << qPrintable(run.result->message);
    EXPECT_EQ(run.result->statusCode, 200);
    // Looks at the start of the stored file as well, since the status alone would not show that
    // the right content had been saved.
    EXPECT_TRUE(readFile(dir.filePath(QStringLiteral("cc.dic"))).startsWith("PK"));
}

} // namespace filedownloadtest
