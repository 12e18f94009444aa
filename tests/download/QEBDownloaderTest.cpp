// The range downloader against the store server's book files: the bytes of the asked range
// appended to the part file in blocks, the answers it refuses before a byte is kept, a
// dropped or silent connection, a cancel, and four transfers at once.

#include "src/download/QEBDownloader.h"
#include "src/download/ZODOdevDownloadRequest.h"

#include "platform/core/Paths.h"
#include "platform/net/HttpClient.h"
#include "platform/net/TrustedCertificates.h"

#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"
#include "tools/store-server/ContentBytes.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace qebdownloadertest {

namespace {

using testsupport::StoreServer;

constexpr qint64 kBookId = 7301;
// More than six times 96 KiB (98,304 bytes), so a full download needs several block writes and
// leaves a rest.
constexpr qint64 kFileSize = 600'000;
// Only an upper limit for a failing test: the waits end as soon as the record is notified.
constexpr auto kWaitLimit = std::chrono::seconds(30);

// What one downloader told: its completions and each chunk, with the part file's size then.
struct Record {
    // The blocks can run on the downloader's thread while the test reads, so fields are shared
    // under this lock. After the completion, which is the last call, tests read them without it.
    std::mutex mutex;
    std::condition_variable changed;
    int completions = 0;
    // Empty after a completion means success.
    std::optional<DownloadError> error;
    QString path;
    std::thread::id completionThread;
    qint64 received = 0;
    // The sum of the single chunks, kept apart from `received`, which is the downloader's own
    // running total, so that the two can be checked against each other.
    qint64 chunkTotal = 0;
    // (bytes received in all, bytes in the file) at each chunk.
    std::vector<std::pair<qint64, qint64>> chunks;
};

// A file that cannot be opened reads as empty, so comparing it with expected bytes fails instead
// of stopping the test.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Gives each test a server with one book file and the path of a part file. The server makes the
// file from a seed, and source() computes any stretch of the same bytes locally, so a test can
// tell exactly which bytes arrived without fetching the file a second time.
class RangeDownload : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.isRunning()) << server_.startError().toStdString();
        const QString folder = platform::Paths::caches() + QStringLiteral("/parts");
        // The folder has to exist before a downloader is made, because the part file is created
        // along with the downloader.
        ASSERT_TRUE(platform::Paths::ensureDirectory(folder));
        partPath_ = folder + QStringLiteral("/temp_0");
        const StoreServer::HookReply file =
            server_.hook("POST", QStringLiteral("/content/file"),
                         {{QStringLiteral("book_id"), QString::number(kBookId)},
                          {QStringLiteral("size"), QString::number(kFileSize)}});
        ASSERT_TRUE(file.ok()) << file.body.toStdString();
        // The seed travels as text, since a JSON number read as a double cannot hold every 64-bit
        // value. Text that is no number converts to 0, which the next check catches.
        seed_ = file.json.value(QStringLiteral("seed")).toString().toULongLong();
        ASSERT_NE(seed_, 0u) << file.body.toStdString();
    }

    void TearDown() override {
        // The override is static and would otherwise carry over into the next test, also when a
        // test stops early.
        QEBDownloader::setFreeDiskSpaceOverride(std::nullopt);
        // Lets go of answers that a stall still holds, before the server itself is destroyed.
        server_.releaseHeld();
    }

    // `offset` counts from the start of the book file, not of the part file: a part begun at byte
    // 100,000 holds source(100'000, n) from its own byte 0.
    QByteArray source(qint64 offset, qint64 length) const {
        return storeserver::ContentBytes::bytes(seed_, offset, length);
    }

    QString address() const {
        return server_.httpsUrl()
            .resolved(QUrl(QStringLiteral("/content/books/%1").arg(kBookId)))
            .toString();
    }

    // Both ends are included, as in an HTTP range: 100,000 to 499,999 asks for 400,000 bytes.
    platform::HttpRequest request(qint64 first, qint64 last) const {
        return ZODOdevDownloadRequest::requestWithZODodevDownloadURL(address(), first, last);
    }

    // The fault waits at the server for a coming request for this book, so it must be queued
    // before the downloader starts.
    void queueFault(const QString& kind, StoreServer::Fields more = {}) {
        more.append({QStringLiteral("kind"), kind});
        more.append({QStringLiteral("book_id"), QString::number(kBookId)});
        const StoreServer::HookReply reply =
            server_.hook("POST", QStringLiteral("/content/faults"), more);
        ASSERT_TRUE(reply.ok()) << reply.body.toStdString();
    }

    // A downloader for the part file that tells `record` of everything.
    std::unique_ptr<QEBDownloader> make(Record& record) const {
        auto downloader = std::make_unique<QEBDownloader>(partPath_);
        const QString path = partPath_;
        // The record is held by reference, so it must outlive the downloader; tests declare it
        // first for that reason. The path is copied, so the block does not depend on the fixture.
        downloader->setProgressBlock([&record, path](qint64 chunk, qint64 received) {
            std::lock_guard lock(record.mutex);
            record.chunkTotal += chunk;
            record.received = received;
            // The size is taken inside the call, while the downloader is between two chunks. Read
            // later, it could already include the next write.
            record.chunks.emplace_back(received, QFileInfo(path).size());
            record.changed.notify_all();
        });
        downloader->setCompleteBlock(
            [&record](const std::optional<DownloadError>& error, const QString& path) {
                std::lock_guard lock(record.mutex);
                ++record.completions;
                record.error = error;
                record.path = path;
                // Tells the tests whether the end came from the downloader's own thread or from
                // within a call such as cancel().
                record.completionThread = std::this_thread::get_id();
                record.changed.notify_all();
            });
        return downloader;
    }

    // A downloader whose answer stops after the first 1,000 bytes of bytes 100,000 on.
    std::unique_ptr<QEBDownloader> startStalled(Record& record) {
        queueFault(QStringLiteral("stall"), {{QStringLiteral("bytes"), QStringLiteral("1000")}});
        std::unique_ptr<QEBDownloader> downloader = make(record);
        downloader->startWithRequest(request(100'000, 499'999));
        // Returns only once the 1,000 bytes have been received, so callers start from a known
        // state: data has come and the transfer is still open. Null means that they never came,
        // and the tests check for it.
        return waitForBytes(record, 1000) ? std::move(downloader) : nullptr;
    }

    static bool waitForCompletion(Record& record) {
        std::unique_lock lock(record.mutex);
        // The condition is tested before waiting, so a completion that came earlier is not missed.
        return record.changed.wait_for(lock, kWaitLimit, [&] { return record.completions > 0; });
    }

    static bool waitForBytes(Record& record, qint64 bytes) {
        std::unique_lock lock(record.mutex);
        return record.changed.wait_for(lock, kWaitLimit, [&] { return record.received >= bytes; });
    }

    // The file requests the server saw, in order.
    QVariantList fileRequests() const {
        // The log is filtered by path, so requests to hooks such as "/content/file" and
        // "/content/faults" are not counted as downloads.
        QVariantList out;
        for (const QVariant& entry : server_.requestLog()) {
            if (entry.toMap()
                    .value(QStringLiteral("path"))
                    .toString()
                    .startsWith(QStringLiteral("/content/books/"))) {
                out.append(entry);
            }
        }
        return out;
    }

    StoreServer server_;
    QString partPath_;
    quint64 seed_ = 0;
};

} // namespace

TEST_F(RangeDownload, FetchesTheAskedBytesIntoAnEmptyPartFile) {
    Record record;
    std::unique_ptr<QEBDownloader> downloader = make(record);
    EXPECT_TRUE(QFileInfo(partPath_).isFile()) << "made with the downloader";
    downloader->startWithRequest(request(100'000, 499'999));
    ASSERT_TRUE(waitForCompletion(record));

    EXPECT_EQ(record.completions, 1);
    // The text after << is evaluated only when the check fails, so an empty error is never
    // dereferenced.
    EXPECT_FALSE(record.error.has_value()) << record.error->localizedDescription.toStdString();
    EXPECT_EQ(record.path, partPath_);
    EXPECT_NE(record.completionThread, std::this_thread::get_id());
    // 499,999 - 100,000 + 1 = 400,000, as both ends of the range are included.
    EXPECT_EQ(record.chunkTotal, 400'000);
    EXPECT_EQ(record.received, 400'000);
    // Compared inside EXPECT_TRUE so that a failure does not print 400,000 bytes.
    EXPECT_TRUE(readFile(partPath_) == source(100'000, 400'000));

    const QVariantList requests = fileRequests();
    ASSERT_EQ(requests.size(), 1);
    const QVariantMap sent = requests.first().toMap();
    EXPECT_EQ(sent.value(QStringLiteral("range")).toString(), u"bytes=100000-499999");
    EXPECT_EQ(sent.value(QStringLiteral("status")).toInt(), 206);
    EXPECT_EQ(sent.value(QStringLiteral("scheme")).toString(), u"https");
    EXPECT_EQ(sent.value(QStringLiteral("userAgent")).toString(),
              platform::HttpClient::shared().userAgent());
}

TEST_F(RangeDownload, AppendsAfterTheBytesThePartFileHolds) {
    // Written before the downloader is made, so the test also shows that making one does not empty
    // an existing part file.
    writeFile(partPath_, source(200'000, 1000));
    Record record;
    std::unique_ptr<QEBDownloader> downloader = make(record);
    // The part holds bytes 200,000 to 200,999, so the range goes on at 201,000. The caller chooses
    // the start to fit what the file already holds.
    downloader->startWithRequest(request(201'000, 399'999));
    ASSERT_TRUE(waitForCompletion(record));
    EXPECT_FALSE(record.error.has_value());
    // Only bytes of this transfer count: 399,999 - 201,000 + 1 = 199,000, without the 1,000
    // already held.
    EXPECT_EQ(record.received, 199'000);
    EXPECT_TRUE(readFile(partPath_) == source(200'000, 200'000));
}

TEST_F(RangeDownload, WritesInBlocksOfMoreThan96KiBAndTheRestAtTheEnd) {
    Record record;
    std::unique_ptr<QEBDownloader> downloader = make(record);
    downloader->startWithRequest(request(0, kFileSize - 1));
    ASSERT_TRUE(waitForCompletion(record));
    ASSERT_FALSE(record.error.has_value());
    ASSERT_FALSE(record.chunks.empty());
    for (const auto& [received, inFile] : record.chunks) {
        // What has been received but is not yet in the file is what the downloader holds in memory
        // at this chunk.
        const qint64 buffered = received - inFile;
        EXPECT_GE(buffered, 0) << "at " << received;
        // A block is written once more than kWriteBlockSize has gathered, so exactly that many
        // bytes may still wait in memory. One byte more and the write must have happened before
        // the progress call.
        EXPECT_LE(buffered, QEBDownloader::kWriteBlockSize) << "at " << received;
        if (received <= QEBDownloader::kWriteBlockSize) {
            EXPECT_EQ(inFile, 0) << "written before a block gathered, at " << received;
        }
    }
    // The last bytes need not fill a block; they are written at the end, before the completion is
    // told.
    EXPECT_EQ(QFileInfo(partPath_).size(), kFileSize);
    EXPECT_TRUE(readFile(partPath_) == source(0, kFileSize));
}

TEST_F(RangeDownload, AWholeFileAnsweredForARequestFromByteZeroIsKept) {
    // The server answers with status 200 and the whole file. That is accepted here because the
    // request began at byte 0, so the first byte of the body is the one asked for; the refused
    // cases below cover a later start.
    queueFault(QStringLiteral("ignore_range"));
    Record record;
    std::unique_ptr<QEBDownloader> downloader = make(record);
    downloader->startWithRequest(request(0, kFileSize - 1));
    ASSERT_TRUE(waitForCompletion(record));
    EXPECT_FALSE(record.error.has_value());
    EXPECT_TRUE(readFile(partPath_) == source(0, kFileSize));
    const QVariantList requests = fileRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().toMap().value(QStringLiteral("status")).toInt(), 200);
}

// Each refused answer ends the part at once with its error and keeps the part file as it was.
TEST_F(RangeDownload, RefusedAnswersLeaveThePartFileAsItWas) {
    constexpr char kRequestText[] = "下载文件请求异常";
    constexpr char kDiskText[] = "磁盘剩余空间不足";
    struct Case {
        const char* what;
        const char* fault; // none: the usual answer
        // Without a value, the room really free on the disk counts.
        std::optional<qint64> freeSpace;
        QByteArray ifRange;
        const char* text;
    };
    // The request asks for 199,000 bytes, so 198,999 free is short by one. In the last case both
    // the range and the room are wrong and the request text is expected, so the range is judged
    // before the room. A stale If-Range makes the server send the whole file, which does not fit a
    // start at 201,000.
    const Case cases[] = {
        {"a wrong Content-Range", "wrong_range", std::nullopt, {}, kRequestText},
        {"the whole file for a later range", "ignore_range", std::nullopt, {}, kRequestText},
        {"a 404 page", "not_found", std::nullopt, {}, kRequestText},
        {"a 500 page", "server_error", std::nullopt, {}, kRequestText},
        {"a stale If-Range", nullptr, std::nullopt, "\"stale\"", kRequestText},
        {"too little room", nullptr, 198'999, {}, kDiskText},
        {"too little room and a wrong range", "wrong_range", 1, {}, kRequestText},
    };
    const QByteArray held = source(200'000, 1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that the count of one request below belongs to this case
        // alone.
        ASSERT_TRUE(server_.clearRequestLog());
        // Put back for each case, so that a case that changed the file cannot affect the next one.
        writeFile(partPath_, held);
        if (c.fault) {
            queueFault(QString::fromLatin1(c.fault));
        }
        QEBDownloader::setFreeDiskSpaceOverride(c.freeSpace);
        platform::HttpRequest asked = request(201'000, 399'999);
        if (!c.ifRange.isEmpty()) {
            asked.headers.set("If-Range", c.ifRange);
        }
        // The inner block destroys the downloader first, which waits for its thread. After that
        // the record and the file can no longer change and are read without the lock.
        Record record;
        {
            std::unique_ptr<QEBDownloader> downloader = make(record);
            downloader->startWithRequest(asked);
            ASSERT_TRUE(waitForCompletion(record));
        }
        EXPECT_EQ(record.completions, 1);
        ASSERT_TRUE(record.error.has_value());
        EXPECT_EQ(record.error->domain, QString::fromLatin1(DownloadError::kTaskErrorDomain));
        // This is the downloader's own code for a refused answer, the same for a 404 page and for
        // too little room. It is not the status the server sent.
        EXPECT_EQ(record.error->code, 500);
        EXPECT_EQ(record.error->localizedDescription, QString::fromUtf8(c.text));
        EXPECT_EQ(record.received, 0);
        EXPECT_TRUE(readFile(partPath_) == held);
        const QVariantList requests = fileRequests();
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests.first().toMap().value(QStringLiteral("ifRange")).toString(),
                  QString::fromLatin1(c.ifRange));
        QEBDownloader::setFreeDiskSpaceOverride(std::nullopt);
    }
}

TEST_F(RangeDownload, ADroppedConnectionKeepsTheBytesThatArrived) {
    // 150,000 bytes are more than one block of 96 KiB but less than two, so some of them are still
    // in memory when the connection drops and must be written then.
    queueFault(QStringLiteral("drop"), {{QStringLiteral("bytes"), QStringLiteral("150000")}});
    Record record;
    std::unique_ptr<QEBDownloader> downloader = make(record);
    downloader->startWithRequest(request(100'000, 499'999));
    ASSERT_TRUE(waitForCompletion(record));
    ASSERT_TRUE(record.error.has_value());
    EXPECT_EQ(record.error->domain, QString::fromLatin1(DownloadError::kURLErrorDomain));
    // Cancel and timeout have codes of their own and must not be reported here. Which other
    // connection error it is stays open.
    EXPECT_NE(record.error->code, DownloadError::kURLErrorCancelled);
    EXPECT_NE(record.error->code, DownloadError::kURLErrorTimedOut);
    EXPECT_TRUE(readFile(partPath_) == source(100'000, 150'000));
}

TEST_F(RangeDownload, SixtySecondsWithoutAByteTimeOut) {
    Record record;
    std::unique_ptr<QEBDownloader> downloader = startStalled(record);
    ASSERT_NE(downloader, nullptr);

    // The test clock moves only by hand, so the limit is met to the millisecond: 59,999 must not
    // end the transfer, and one more must.
    testsupport::testClock().advance(59'999);
    // Watches for 200 ms of real time, because a wrong timeout would be told from another thread
    // and might come a little later.
    EXPECT_FALSE(testsupport::waitUntil(
        [&] {
            std::lock_guard lock(record.mutex);
            return record.completions > 0;
        },
        200));
    testsupport::testClock().advance(1);
    ASSERT_TRUE(waitForCompletion(record));
    ASSERT_TRUE(record.error.has_value());
    EXPECT_EQ(record.error->domain, QString::fromLatin1(DownloadError::kURLErrorDomain));
    EXPECT_EQ(record.error->code, DownloadError::kURLErrorTimedOut);
    // 1,000 bytes never fill a block, so they reach the file only because a timeout also writes
    // what is in memory.
    EXPECT_TRUE(readFile(partPath_) == source(100'000, 1000));
}

TEST_F(RangeDownload, ACancelCompletesOnceOnTheCallersThreadWithTheBytesWritten) {
    Record record;
    std::unique_ptr<QEBDownloader> downloader = startStalled(record);
    ASSERT_NE(downloader, nullptr);

    downloader->cancel();
    {
        // The lock is held only in this block. The completion takes the same mutex, so a second
        // one told by the cancel below would block this thread if it were still held.
        std::lock_guard lock(record.mutex);
        // Nothing waits between the cancel and this check, so the completion must have run inside
        // the call.
        EXPECT_EQ(record.completions, 1) << "completed within cancel()";
        EXPECT_EQ(record.completionThread, std::this_thread::get_id());
        ASSERT_TRUE(record.error.has_value());
        EXPECT_EQ(record.error->domain, QString::fromLatin1(DownloadError::kURLErrorDomain));
        EXPECT_EQ(record.error->code, DownloadError::kURLErrorCancelled);
        EXPECT_EQ(record.error->localizedDescription, QStringLiteral("已取消"));
    }
    EXPECT_TRUE(readFile(partPath_) == source(100'000, 1000));
    // Three things that could bring a second completion: another cancel, the held answer going on,
    // and the time limit passing.
    downloader->cancel();
    server_.releaseHeld();
    testsupport::testClock().advance(60'000);
    downloader.reset(); // waits for its thread: nothing can come after this
    EXPECT_EQ(record.completions, 1);
    EXPECT_TRUE(readFile(partPath_) == source(100'000, 1000));
}

TEST_F(RangeDownload, NothingFollowsTheCompletion) {
    Record record;
    std::unique_ptr<QEBDownloader> downloader = make(record);
    downloader->startWithRequest(request(0, 9999));
    ASSERT_TRUE(waitForCompletion(record));
    downloader->cancel();
    // A downloader is used for one transfer. After its completion a new start sends nothing, as
    // the single request in the log shows, and the cancel before it does not turn the success into
    // an error.
    downloader->startWithRequest(request(0, 9999));
    downloader.reset();
    EXPECT_EQ(record.completions, 1);
    EXPECT_FALSE(record.error.has_value());
    EXPECT_EQ(fileRequests().size(), 1);
    EXPECT_TRUE(readFile(partPath_) == source(0, 10'000));
}

TEST_F(RangeDownload, ADownloaderThatGoesWhileRunningCallsNothing) {
    Record record;
    std::unique_ptr<QEBDownloader> downloader = startStalled(record);
    ASSERT_NE(downloader, nullptr);
    downloader.reset();
    EXPECT_EQ(record.completions, 0);
    // The completion is left out, but the 1,000 bytes held in memory are still written, so a later
    // download can go on after them.
    EXPECT_TRUE(readFile(partPath_) == source(100'000, 1000));
}

TEST_F(RangeDownload, FourTransfersRunAtOnceAndTheNextWaitsForAFreeOne) {
    // Each of the five requests is stalled before its first byte, so no transfer ends by itself
    // and frees a place.
    queueFault(QStringLiteral("stall"), {{QStringLiteral("bytes"), QStringLiteral("0")},
                                         {QStringLiteral("times"), QStringLiteral("5")}});
    constexpr int kCount = 5;
    std::vector<std::unique_ptr<QEBDownloader>> downloaders;
    for (int i = 0; i < kCount; ++i) {
        // Each downloader has a part file of its own. No blocks are set, so it must also work
        // without anyone to tell.
        auto downloader = std::make_unique<QEBDownloader>(partPath_ + QString::number(i));
        downloader->startWithRequest(request(i * 1000, i * 1000 + 999));
        downloaders.push_back(std::move(downloader));
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return fileRequests().size() == 4; }, 20'000));
    // The fifth must stay away while four are open. Its absence can only be watched for a time,
    // here 300 ms.
    EXPECT_FALSE(testsupport::waitUntil([&] { return fileRequests().size() > 4; }, 300));

    // Cancelling one transfer frees its place, and the fifth request must then reach the server
    // although the other three are still held.
    downloaders.front()->cancel();
    ASSERT_TRUE(testsupport::waitUntil([&] { return fileRequests().size() == 5; }, 20'000));
    server_.releaseHeld();
}

TEST_F(RangeDownload, AServerWhoseCertificateIsNotTrustedGetsNoRequest) {
    // Without this variable the test server's certificate has no issuer the client knows. It is
    // removed only after SetUp has finished its own calls to the server.
    qunsetenv(platform::TrustedCertificates::kExtraCaVariable);
    writeFile(partPath_, source(0, 1000));
    Record record;
    std::unique_ptr<QEBDownloader> downloader = make(record);
    downloader->startWithRequest(request(1000, 9999));
    ASSERT_TRUE(waitForCompletion(record));
    ASSERT_TRUE(record.error.has_value());
    EXPECT_EQ(record.error->domain, QString::fromLatin1(DownloadError::kURLErrorDomain));
    EXPECT_EQ(record.error->code, DownloadError::kURLErrorSecureConnectionFailed);
    // The TLS handshake comes before the HTTP request, so when the certificate is refused the
    // server sees no path and no range.
    EXPECT_TRUE(fileRequests().isEmpty());
    // The part file keeps its first 1,000 bytes, so the download can still go on from byte 1,000
    // later.
    EXPECT_TRUE(readFile(partPath_) == source(0, 1000));
}

} // namespace qebdownloadertest
