// The content step against the store server: the parts a file is fetched in, resuming from
// the part files, a file replaced between attempts, and a download killed halfway and
// resumed after the restart.

#include "src/download/DownloadAssistant.h"
#include "src/download/DownloadPartsRecord.h"
#include "src/download/ZODOdevDownloadTask.h"
#include "src/net/ServerAddresses.h"

#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/HttpClient.h"

#include "tests/download/DownloadTestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QProcess>

#include <algorithm>

namespace contentdownloadtest {

namespace {

using namespace downloadtest;

constexpr char kChildHomeVariable[] = "ZOZURU_DOWNLOAD_CHILD_HOME";
constexpr char kChildBookVariable[] = "ZOZURU_DOWNLOAD_CHILD_BOOK";

// Compares the ranges asked for and the files left on disk with what the server holds.
class ContentDownloadTest : public DownloadTest {
protected:
    // The whole file as the server has it now.
    static QByteArray sourceBytes(qint64 bookID) {
        const platform::HttpResponse response =
            platform::HttpClient::shared().sendAndWait(platform::HttpRequest(
                QUrl(ServerAddresses::root() + QStringLiteral("/content/books/%1").arg(bookID))));
        EXPECT_EQ(response.statusCode, 200);
        return response.body;
    }
    static void writeFile(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The part requests (the probe left out), sorted.
    QStringList partRanges() const {
        QStringList ranges = fileRanges();
        // The probe asks for one byte, a range that no part has in these tests. The part requests
        // have no promised order, so they are sorted, and as text: "bytes=1048576-1572863" comes
        // before "bytes=524288-1048575", so expected lists must be in that order too.
        ranges.removeAll(QStringLiteral("bytes=0-0"));
        std::sort(ranges.begin(), ranges.end());
        return ranges;
    }
    static QString range(qint64 first, qint64 last) {
        return QStringLiteral("bytes=%1-%2").arg(first).arg(last);
    }
};

TEST_F(ContentDownloadTest, AFileComesInOnePartBelowTwoMebibytesAndInFourFromThere) {
    struct Case {
        qint64 size;
        QStringList ranges;
    };
    // 2097152 is 2 MiB, the first size that is split; one byte less comes as one range. A part is
    // the size divided by four, rounded down, and the last part takes the rest: 2097155 / 4 gives
    // 524288, so the last one starts at 3 * 524288 = 1572864 and holds 524291 bytes. The lists are
    // in text order, not in byte order.
    const Case cases[] = {
        {2097151, {range(0, 2097150)}},
        {2097152,
         {range(0, 524287), range(1048576, 1572863), range(1572864, 2097151),
          range(524288, 1048575)}},
        {2097155,
         {range(0, 524287), range(1048576, 1572863), range(1572864, 2097154),
          range(524288, 1048575)}},
    };
    qint64 id = 5001;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        server_.clearRequestLog();
        setBookFile(id, c.size);
        const auto book = storeBook(id++);
        EventRecorder events;
        ZODOdevDownloadManager::sharedInstance().addDownloadTask(book);
        ASSERT_TRUE(drain());
        EXPECT_EQ(book->downloadState(), DownloadAssistant::StateFinished);
        EXPECT_EQ(partRanges(), c.ranges);
        EXPECT_EQ(fileBytes(book->downloadDestPath()), sourceBytes(book->bookID()));
        EXPECT_FALSE(QFileInfo::exists(book->downloadTempDirectory()));
        const auto progress = events.named(DownloadEvents::kQVMsgDownloadBookProgress);
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.back().userInfo.value(QStringLiteral("progress")).toFloat(), 100.f);
        EXPECT_EQ(book->downloadProgress(), 100.f);
        EXPECT_EQ(events.named(DownloadEvents::kQVMsgDownlaodBookFinished).size(), 1u);
    }
}

TEST_F(ContentDownloadTest, AReceivingPartResumesAfterTheBytesItHolds) {
    constexpr qint64 kSize = 2400000;
    constexpr qint64 kPart = kSize / 4;
    setBookFile(5101, kSize);
    const auto book = storeBook(5101);
    book->setUserPin(QString::fromLatin1(kReader));
    const QByteArray source = sourceBytes(5101);
    // Part 2, the third, is planted at the temporary path, the place for a part still being
    // received, with its first 1000 bytes. The test writes no parts record beside it, and the
    // bytes are still expected to count.
    writeFile(ZODOdevDownloadTask::temporaryPathWithThreadNo(2, *book),
              source.mid(2 * kPart, 1000));
    server_.clearRequestLog();
    ZODOdevDownloadManager::sharedInstance().addDownloadTask(book);
    ASSERT_TRUE(drain());
    // A part is 600000 bytes, so part 2 covers 1200000 to 1799999; with 1000 bytes held, the
    // request must start at 1201000 and keep the old end. The other three parts have nothing yet,
    // which makes four requests in all.
    EXPECT_TRUE(partRanges().contains(range(2 * kPart + 1000, 3 * kPart - 1)));
    EXPECT_EQ(partRanges().size(), 4);
    EXPECT_EQ(fileBytes(book->downloadDestPath()), source);
}

TEST_F(ContentDownloadTest, CompletePartsAreMergedWithoutARequest) {
    constexpr qint64 kSize = 2400000;
    constexpr qint64 kPart = kSize / 4;
    setBookFile(5201, kSize);
    const auto book = storeBook(5201);
    const QByteArray source = sourceBytes(5201);
    for (int i = 0; i < 4; ++i) {
        // The destination path is where a complete part waits for the merge. The last part is
        // taken with length -1, which in QByteArray::mid means up to the end, so it would also
        // pick up the remainder of a size that four does not divide.
        writeFile(ZODOdevDownloadTask::destinationPathWithThreadNo(i, *book),
                  source.mid(i * kPart, i == 3 ? -1 : kPart));
    }
    server_.clearRequestLog();
    ZODOdevDownloadManager::sharedInstance().addDownloadTask(book);
    ASSERT_TRUE(drain());
    EXPECT_EQ(fileRanges(), QStringList{QStringLiteral("bytes=0-0")});
    EXPECT_EQ(fileBytes(book->downloadDestPath()), source);
    EXPECT_EQ(book->downloadState(), DownloadAssistant::StateFinished);
}

TEST_F(ContentDownloadTest, AFileThatIsThereAlreadyIsNotFetchedAgain) {
    setBookFile(5301, 7000);
    const auto book = storeBook(5301);
    writeFile(book->downloadDestPath(), sourceBytes(5301));
    server_.clearRequestLog();
    EventRecorder events;
    ZODOdevDownloadManager::sharedInstance().addDownloadTask(book);
    ASSERT_TRUE(drain());
    EXPECT_EQ(fileRanges(), QStringList{QStringLiteral("bytes=0-0")});
    EXPECT_EQ(book->downloadState(), DownloadAssistant::StateFinished);
    const auto progress = events.named(DownloadEvents::kQVMsgDownloadBookProgress);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().userInfo.value(QStringLiteral("progress")).toFloat(), 100.f);
}

TEST_F(ContentDownloadTest, AFileReplacedBetweenAttemptsIsNeverMixed) {
    constexpr qint64 kSize = 3000000;
    constexpr qint64 kPart = kSize / 4;
    const QString firstTag = setBookFile(5401, kSize);
    // Each part is 750000 bytes. The fault makes a request stall after 200000 bytes and is queued
    // four times, once for each part, so the first attempt can't complete and has to leave partial
    // files.
    queueFileFault({{QStringLiteral("kind"), QStringLiteral("stall")},
                    {QStringLiteral("from"), QStringLiteral("0")},
                    {QStringLiteral("bytes"), QStringLiteral("200000")},
                    {QStringLiteral("book_id"), QStringLiteral("5401")},
                    {QStringLiteral("times"), QStringLiteral("4")}});
    const auto book = storeBook(5401);
    ZODOdevDownloadManager& manager = ZODOdevDownloadManager::sharedInstance();
    manager.addDownloadTask(book);
    ASSERT_TRUE(testsupport::waitUntil([&] { return fileRequests().size() == 5; }));
    for (const QVariant& entry : fileRequests().mid(1)) {
        // If-Range carries the ETag the parts belong to. By the HTTP rules a server whose file has
        // another tag then ignores the range and sends the whole new file, so old and new bytes
        // can't be joined unnoticed.
        EXPECT_EQ(entry.toMap().value(QStringLiteral("ifRange")).toString(), firstTag);
    }
    manager.cancelDownloadTask(book);
    ASSERT_TRUE(drain());
    // The held replies are let go only after the cancel has drained; released earlier, they could
    // finish the parts that are meant to stay partial.
    server_.releaseHeld();
    qint64 kept = 0;
    for (int i = 0; i < 4; ++i) {
        kept += QFileInfo(ZODOdevDownloadTask::temporaryPathWithThreadNo(i, *book)).size();
    }
    EXPECT_GT(kept, 0) << "the cancel kept the bytes received";

    const QString secondTag = replaceBookFile(5401);
    ASSERT_NE(secondTag, firstTag);
    server_.clearRequestLog();
    manager.addDownloadTask(book);
    ASSERT_TRUE(drain());
    EXPECT_EQ(book->downloadState(), DownloadAssistant::StateFinished);
    // These are the full ranges, from 0-749999 to 2250000-2999999. A part that went on from the
    // old bytes would show a later first byte and fail the comparison, even if the merged size
    // were right.
    QStringList fresh{range(0, kPart - 1), range(kPart, 2 * kPart - 1),
                      range(2 * kPart, 3 * kPart - 1), range(3 * kPart, kSize - 1)};
    std::sort(fresh.begin(), fresh.end());
    EXPECT_EQ(partRanges(), fresh) << "every part starts again";
    EXPECT_EQ(fileBytes(book->downloadDestPath()), sourceBytes(5401));
}

TEST(DownloadPartsRecord, PartsBelongToTheFileOnlyWhileItsIdentityHolds) {
    const auto record = [](const char* url, qint64 total, const char* etag, const char* modified) {
        DownloadPartsRecord made;
        made.url = QString::fromLatin1(url);
        made.totalLength = total;
        made.etag = etag;
        made.lastModified = modified;
        return made;
    };
    const DownloadPartsRecord kept = record("https://a/1", 100, "\"e1\"", "Mon");
    struct Case {
        const char* name;
        DownloadPartsRecord now;
        bool same;
    };
    // Each case changes one field against kept. A new address alone does not matter as long as the
    // tag and the total match; a changed total or tag does, and so does a tag that has disappeared
    // although the Last-Modified text is still equal.
    const Case cases[] = {
        {"the same file at another address", record("https://b/1", 100, "\"e1\"", "Mon"), true},
        {"another total", record("https://a/1", 101, "\"e1\"", "Mon"), false},
        {"another ETag", record("https://a/1", 100, "\"e2\"", "Mon"), false},
        {"the ETag gone", record("https://a/1", 100, "", "Mon"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kept.describesSameFileAs(c.now), c.same);
    }
    // Without validators only the address and the total tell.
    const DownloadPartsRecord bare = record("https://a/1", 100, "", "");
    EXPECT_TRUE(bare.describesSameFileAs(record("https://a/1", 100, "", "")));
    EXPECT_FALSE(bare.describesSameFileAs(record("https://a/2", 100, "", "")));
    // With no ETag the validator falls back to the Last-Modified value.
    EXPECT_EQ(record("u", 1, "", "Tue").validator(), QByteArray("Tue"));

    const QString folder = platform::Paths::temporary() + QStringLiteral("/record");
    QDir().mkpath(folder);
    EXPECT_FALSE(DownloadPartsRecord::readFromDirectory(folder).has_value());
    ASSERT_TRUE(kept.writeToDirectory(folder));
    const std::optional<DownloadPartsRecord> read = DownloadPartsRecord::readFromDirectory(folder);
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->describesSameFileAs(kept));
    // describesSameFileAs passes over a different address when the tags match, so the stored
    // address needs a check of its own.
    EXPECT_EQ(read->url, kept.url);
}

// A download killed halfway: the child process below fetches until it is killed; this
// process then restarts the way the app does and finishes the download.
TEST_F(ContentDownloadTest, ADownloadKilledHalfwayResumesAfterTheRestart) {
    constexpr qint64 kBook = 5501;
    constexpr qint64 kSize = 4000000;
    constexpr qint64 kPart = kSize / 4;
    setBookFile(kBook, kSize);
    // Each part is 1000000 bytes and stalls after 400000, so the child gets data for all four
    // parts and can finish none of them.
    queueFileFault({{QStringLiteral("kind"), QStringLiteral("stall")},
                    {QStringLiteral("from"), QStringLiteral("0")},
                    {QStringLiteral("bytes"), QStringLiteral("400000")},
                    {QStringLiteral("book_id"), QString::number(kBook)},
                    {QStringLiteral("times"), QStringLiteral("4")}});
    const auto book = storeBook(kBook);
    book->setUserPin(QString::fromLatin1(kReader));
    // The child reads the defaults from the same home in its own process, so what the parent has
    // set has to be written out before the child starts.
    platform::UserDefaults::standard().synchronize();

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildHomeVariable), platform::Paths::home());
    environment.insert(QString::fromLatin1(kChildBookVariable), QString::number(kBook));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ContentDownloadChild.*")});
    ASSERT_TRUE(child.waitForStarted());
    // Halfway: every part has bytes on disk and waits for more.
    const bool halfway = testsupport::waitUntil(
        [&] {
            if (fileRequests().size() < 5) {
                return false;
            }
            for (int i = 0; i < 4; ++i) {
                if (QFileInfo(ZODOdevDownloadTask::temporaryPathWithThreadNo(i, *book)).size() <
                    200000) {
                    return false;
                }
            }
            return true;
        },
        30000);
    // The outcome of the wait is checked only after the kill, so a failed wait also stops the
    // child and frees the server. waitForFinished lets the child end before its files are
    // measured.
    child.kill();
    child.waitForFinished();
    server_.releaseHeld();
    QStringList sizes;
    for (int i = 0; i < 4; ++i) {
        sizes << QString::number(
            QFileInfo(ZODOdevDownloadTask::temporaryPathWithThreadNo(i, *book)).size());
    }
    ASSERT_TRUE(halfway) << child.readAllStandardOutput().toStdString()
                         << child.readAllStandardError().toStdString() << "\nranges "
                         << fileRanges().join(u' ').toStdString() << "\nsizes "
                         << sizes.join(u' ').toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    // The restart: the defaults as the child left them, then the launch reset.
    platform::UserDefaults::standard().reload();
    EXPECT_NE(book->downloadState(), DownloadAssistant::StateFinished);
    // The child stored its state from another process, so the parent's copy is stale until the
    // reload above. The reset then has to turn a download cut off in mid-run into a paused one.
    DownloadAssistant::resetBookDownloadsState();
    EXPECT_EQ(book->downloadState(), DownloadAssistant::StatePaused);
    EXPECT_FALSE(QFileInfo::exists(book->downloadDestPath()));

    server_.clearRequestLog();
    ZODOdevDownloadManager::sharedInstance().addDownloadTask(book);
    ASSERT_TRUE(drain());
    EXPECT_EQ(book->downloadState(), DownloadAssistant::StateFinished);
    const QStringList ranges = partRanges();
    ASSERT_EQ(ranges.size(), 4);
    for (const QString& asked : ranges) {
        // Takes the first byte out of the header: "bytes=1400000-1999999" gives 1400000, and
        // 1400000 % 1000000 = 400000, the bytes part 1 already held. A part begun anew starts on a
        // multiple of kPart and gives 0.
        const qint64 first = asked.section(u'=', 1).section(u'-', 0, 0).toLongLong();
        EXPECT_GT(first % kPart, 0) << asked.toStdString() << " resumes inside its part";
    }
    EXPECT_EQ(fileBytes(book->downloadDestPath()), sourceBytes(kBook));
}

// The child of the case above: downloads the book into the parent's home until killed.
TEST(ContentDownloadChild, DownloadsUntilKilled) {
    const QString home = qEnvironmentVariable(kChildHomeVariable);
    if (home.isEmpty()) {
        GTEST_SKIP() << "runs only as the child of a kill test";
    }
    // Order matters: the home has to point at the parent's folder before the defaults are reset,
    // so that the new instance reads the parent's data.
    qputenv("ZOZURU_HOME", home.toUtf8());
    platform::UserDefaults::resetStandard();
    platform::Reachability::shared().setOverride(platform::Reachability::Status::ReachableViaWiFi);
    auto user = std::make_shared<QVUserModel>();
    user->setUserPin(QStringLiteral("abc"));
    UserManager::sharedUserManager().setCurrentLoginUser(user);
    auto book = std::make_shared<BookModel>();
    book->setBookID(qEnvironmentVariable(kChildBookVariable).toLongLong());
    book->setBookSource(BookModel::SourceBought);
    book->setOrderID(QStringLiteral("order-child"));
    ZODOdevDownloadManager::sharedInstance().addDownloadTask(book);
    // Until the parent kills this process.
    testsupport::waitUntil([] { return false; }, 60000);
    // Reached only once the 60 seconds have passed. The parent waits 30 seconds at most before it
    // kills, so it normally ends the child long before this.
    ADD_FAILURE() << "the parent never killed the child";
}

} // namespace

} // namespace contentdownloadtest
