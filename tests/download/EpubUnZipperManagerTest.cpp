/*
 * Drives the unzip manager end to end on real archives. Each test writes a zip where the book or
 * document expects it, queues it, and then compares three things: the notifications heard, the
 * database flags and what is left on disk. Notifications from a job arrive through the main queue,
 * so a test has to process events before it can see how a job ended. A Recorder must exist before
 * the first job is queued, because the start is posted inside the queuing call. Tests that depend
 * on jobs still waiting suspend the queue first and resume it once everything is set up.
 */
#include "src/download/EpubUnZipperManager.h"

#include "tests/data/DataTestSupport.h"
#include "tests/download/ZipFixture.h"
#include "tests/support/TestEnvironment.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/Paths.h"
#include "src/data/BookModel.h"

#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

namespace epubunzippermanagertest {

using namespace ziptest;

namespace {

// Records the unpacking notifications in the order they arrive, as "start 7", "done 7",
// "failed 7" (document ids as "doc 5").
class Recorder {
public:
    Recorder() {
        listen(EpubUnZipperManager::kDidStartUnzipNotification, "start");
        listen(EpubUnZipperManager::kDidUnzipNotification, "done");
        listen(EpubUnZipperManager::kFailedUnzipNotification, "failed");
    }
    QStringList events;

private:
    // The callback captures `this`, so a Recorder must stay at one address while it listens.
    // `label` is kept as a bare pointer, which works because the constructor passes string
    // literals.
    void listen(const char* name, const char* label) {
        tokens_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(name), nullptr, [this, label](const platform::Notification& n) {
                const QString bookKey = QString::fromLatin1(EpubUnZipperManager::kEbookEntityIDKey);
                const QString docKey = QString::fromLatin1(EpubUnZipperManager::kDocumentIDKey);
                // The presence of the book key decides the form: book 5 is recorded as "5" and
                // document 5 as "doc 5", so the two cannot be mixed up in one list.
                const QString id =
                    n.userInfo.contains(bookKey)
                        ? n.userInfo.value(bookKey).toString()
                        : QStringLiteral("doc ") + n.userInfo.value(docKey).toString();
                events << QString::fromLatin1(label) + u' ' + id;
            }));
    }
    // Declared after `events`, so the tokens are released before the list that the callbacks
    // append to.
    std::vector<std::shared_ptr<platform::NotificationCenter::ObserverToken>> tokens_;
};

class EpubUnZipperManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        datatest::setCurrentUserPin(QStringLiteral("u"));
        manager_ = EpubUnZipperManager::create();
    }

    // A store book whose archive holds `entries`.
    std::shared_ptr<BookModel> book(qint64 id, const std::vector<Entry>& entries = epubEntries()) {
        auto model = std::make_shared<BookModel>();
        // Set before the path is asked for below, so that the archive is written where this book
        // looks for it.
        model->setBookID(id);
        // An empty list writes no archive at all, which is how a test gets a book whose file is
        // missing.
        if (!entries.empty()) {
            // EXPECT and not ASSERT, because ASSERT needs a function that returns void. After a
            // failed write the model is still returned and the test is marked as failed.
            EXPECT_TRUE(writeZip(model->fileFullPath(), entries));
        }
        return model;
    }

    // The unpacked folder is the archive path without its extension: ".../9/9.QEB" gives
    // ".../9/9". A path without a dot would come back whole.
    static QString folderOf(const BookModel& model) {
        QString path = model.fileFullPath();
        return path.left(path.lastIndexOf(u'.'));
    }

    // Lets every queued job finish and delivers what they posted to the main queue.
    void settle() {
        // This wait blocks the thread that delivers the notifications, so whatever the jobs posted
        // is still pending afterwards. Processing events first could miss the posts of a job that
        // was still running.
        manager_->unzippedQueue().waitUntilAllOperationsAreFinished();
        testsupport::processEvents();
    }

    // Waits for at least `count` events and returns false on a timeout. Extra events do not make
    // it fail, so a test that must rule them out compares the whole list, after settle() if they
    // could come late.
    bool waitFor(const Recorder& recorder, int count) {
        return testsupport::waitUntil([&] { return recorder.events.size() >= count; });
    }

    std::shared_ptr<EpubUnZipperManager> manager_;
};

TEST_F(EpubUnZipperManagerTest, BookJobUnpacksAndRecords) {
    Recorder recorder;
    const auto model = book(7);
    manager_->unzipBookModel(model, false);
    // The start is posted on the queuing thread, before the job ends.
    ASSERT_FALSE(recorder.events.isEmpty());
    EXPECT_EQ(recorder.events.front(), QStringLiteral("start 7"));
    EXPECT_TRUE(manager_->isUnZippingEbookEntity(7));
    ASSERT_TRUE(waitFor(recorder, 2));
    EXPECT_EQ(recorder.events, (QStringList{QStringLiteral("start 7"), QStringLiteral("done 7")}));
    // Nothing waits between hearing the end and these checks: once "done" is out, the job must be
    // off the running list, the book recorded and the chapter on disk.
    EXPECT_FALSE(manager_->isUnZippingEbookEntity(7));
    EXPECT_TRUE(RXDBManager::sharedInstance().isUnzippedWithBookID(7));
    EXPECT_TRUE(QFileInfo::exists(folderOf(*model) + QStringLiteral("/OEBPS/c1.xhtml")));
}

// A book's job announces its first chapter, in place with its package recorded, before it
// ends; the book counts as unpacked only once the rest is in.
TEST_F(EpubUnZipperManagerTest, BookJobAnnouncesItsFirstChapterFirst) {
    Recorder recorder;
    bool firstChapterThere = false;
    // The Recorder does not listen for the first chapter, so this extra observer writes into the
    // same list, which lets one comparison check the order of all three notifications. `recorder`
    // is declared earlier and therefore outlives `token`.
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(EpubUnZipperManager::kDidUnzipFirstChapterNotification), nullptr,
        [&](const platform::Notification& note) {
            recorder.events << QStringLiteral("first ") +
                                   note.userInfo
                                       .value(QString::fromLatin1(
                                           EpubUnZipperManager::kEbookEntityIDKey))
                                       .toString();
        });
    const auto model = book(11);
    manager_->unzipBookModel(model, true);
    ASSERT_TRUE(waitFor(recorder, 3));
    firstChapterThere = QFileInfo::exists(folderOf(*model) + QStringLiteral("/OEBPS/c1.xhtml"));
    EXPECT_EQ(recorder.events, (QStringList{QStringLiteral("start 11"), QStringLiteral("first 11"),
                                            QStringLiteral("done 11")}));
    EXPECT_TRUE(firstChapterThere);
    EXPECT_TRUE(RXDBManager::sharedInstance().isUnzippedWithBookID(11));
    EXPECT_FALSE(QFileInfo::exists(folderOf(*model) + QStringLiteral(".unfinished")));
}

// Each case gets an id and a Recorder of its own, so neither events nor folders of one broken
// archive can satisfy the checks of the next.
TEST_F(EpubUnZipperManagerTest, BrokenArchivesFailWithoutFolder) {
    const struct {
        const char* label;
        std::vector<Entry> entries;
    } cases[] = {
        {"no container", {{"mimetype", "application/epub+zip"}, {"OEBPS/c1.xhtml", "<p/>"}}},
        {"entry leaves the folder",
         {{"META-INF/container.xml", containerXml("content.opf")}, {"../evil", "x"}}},
        {"link entry", {{"META-INF/container.xml", containerXml("content.opf")}, {"l", "/", true}}},
        {"container without package", {{"META-INF/container.xml", "<container/>"}}},
    };
    // Raised before use, so the four cases run as books 101 to 104. The entry that leaves its
    // folder is the second case, book 102, and the check after the loop depends on that number.
    qint64 id = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Recorder recorder;
        const auto model = book(++id, c.entries);
        manager_->unzipBookModel(model, false);
        // A job that fails still announces its start, so two events are expected here as well.
        ASSERT_TRUE(waitFor(recorder, 2));
        EXPECT_EQ(recorder.events.last(), QStringLiteral("failed %1").arg(id));
        EXPECT_FALSE(RXDBManager::sharedInstance().isUnzippedWithBookID(id));
        EXPECT_FALSE(manager_->isUnZippingEbookEntity(id));
        // Also a book that unpacked but cannot be opened leaves no folder behind.
        EXPECT_FALSE(QFileInfo::exists(folderOf(*model)));
    }
    // Book 102 unpacks into Books/102/102, so "../evil" would land one level up, in Books/102.
    // Reordering the cases means changing this number too.
    EXPECT_FALSE(QFileInfo::exists(platform::Paths::applicationSupportRoot() +
                                   QStringLiteral("/Books/102/evil")));
}

TEST_F(EpubUnZipperManagerTest, MissingArchiveFails) {
    Recorder recorder;
    // The empty list leaves the archive unwritten. The job is accepted and announces its start all
    // the same; the missing file shows up as a failure notification.
    manager_->unzipBookModel(book(8, {}), true);
    ASSERT_TRUE(waitFor(recorder, 2));
    EXPECT_EQ(recorder.events.last(), QStringLiteral("failed 8"));
}

TEST_F(EpubUnZipperManagerTest, AlreadyUnpackedBookOnlyPostsTheEnd) {
    Recorder recorder;
    const auto model = book(9);
    manager_->unzipBookModel(model, false);
    // Queued again without waiting for the first. A book queued twice gets two jobs, each with its
    // own end, while a document queued twice runs one job. Two calls therefore give four events,
    // and the third call below brings them to six.
    manager_->unzipBookModel(model, false);
    ASSERT_TRUE(waitFor(recorder, 4));
    // A marker in the folder survives: the second job did not unpack again.
    writeFile(folderOf(*model) + QStringLiteral("/marker"), "m");
    manager_->unzipBookModel(model, false);
    ASSERT_TRUE(waitFor(recorder, 6));
    EXPECT_EQ(recorder.events.count(QStringLiteral("done 9")), 3);
    EXPECT_TRUE(QFileInfo::exists(folderOf(*model) + QStringLiteral("/marker")));
}

TEST_F(EpubUnZipperManagerTest, SameDocumentTwiceRunsOneJob) {
    // The job is queued by document id, so the row with id 5 is put in place before anything is
    // queued.
    datatest::exec(QStringLiteral("INSERT INTO document (id, file_path) VALUES (5, 'd.epub')"));
    const QString archive = platform::Paths::documents() + QStringLiteral("/d.epub");
    ASSERT_TRUE(writeZip(archive, epubEntries()));
    Recorder recorder;
    manager_->unzipAndSaveFileNamed(archive, 5, false);
    manager_->unzipAndSaveFileNamed(archive, 5, false);
    EXPECT_TRUE(manager_->isUnZippingDocument(5));
    ASSERT_TRUE(waitFor(recorder, 2));
    // The two expected events have already arrived. Draining the queue gives a wrongly started
    // second job the time to report, which would then break the comparison of the whole list.
    settle();
    EXPECT_EQ(recorder.events,
              (QStringList{QStringLiteral("start doc 5"), QStringLiteral("done doc 5")}));
    EXPECT_TRUE(RXDBManager::sharedInstance().isDocumentUnzipped(5));
    // A document's folder is named after its id and not after its file: document 5 from d.epub
    // goes to epub_5.
    EXPECT_TRUE(QFileInfo::exists(RXDBManager::sharedInstance().documentUnzipDestPath() +
                                  QStringLiteral("/epub_5/OEBPS/content.opf")));
}

TEST_F(EpubUnZipperManagerTest, HighPriorityRunsBeforeWaitingJobs) {
    Recorder recorder;
    // With the queue running, book 11 could start before book 13 is even queued. Suspending it
    // makes all three wait, so that priority alone can decide the order.
    manager_->unzippedQueue().setSuspended(true);
    manager_->unzipBookModel(book(11), false);
    manager_->unzipBookModel(book(12), false);
    manager_->unzipBookModel(book(13), true);
    manager_->unzippedQueue().setSuspended(false);
    ASSERT_TRUE(waitFor(recorder, 6));
    // The first three events are the starts, posted while queuing. From index 3 on come the ends:
    // 13 overtakes, while 11 and 12 have equal priority and keep the order in which they were
    // queued.
    EXPECT_EQ(recorder.events.mid(3),
              (QStringList{QStringLiteral("done 13"), QStringLiteral("done 11"),
                           QStringLiteral("done 12")}));
}

// A job cancelled while it unpacks leaves neither the book's folder nor its staging folder, and
// records nothing.
TEST_F(EpubUnZipperManagerTest, JobCancelledWhileUnpackingReleasesItsFolder) {
    std::vector<Entry> entries = epubEntries();
    // 4000 files of 2048 bytes make 8,192,000 bytes in many small writes, which keeps the job busy
    // long enough for the cancel to arrive while it is unpacking.
    const QByteArray filler(2048, 'x');
    for (int i = 0; i < 4000; ++i) {
        entries.push_back({"OEBPS/filler/f" + QByteArray::number(i) + ".txt", filler});
    }
    Recorder recorder;
    const auto model = book(31, entries);
    const QString folder = folderOf(*model);
    // Files are first unpacked into this sibling of the final folder, so its appearance tells that
    // writing has begun.
    const QString staging = folder + QStringLiteral(".unzipping");
    manager_->unzipBookModel(model, false);
    // Cancelled once the job has begun writing.
    ASSERT_TRUE(testsupport::waitUntil([&] { return QFileInfo::exists(staging); }, 20000));
    manager_->cancelUnzipEbookEntity(31);
    // Lets the cancelled job come to its end, so the checks see what it finally leaves and not a
    // state in between.
    settle();
    EXPECT_FALSE(QFileInfo::exists(staging));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(RXDBManager::sharedInstance().isUnzippedWithBookID(31));
    EXPECT_FALSE(recorder.events.contains(QStringLiteral("done 31")));
}

TEST_F(EpubUnZipperManagerTest, CancelledJobPostsNothing) {
    Recorder recorder;
    // Keeps both jobs waiting, so the cancel hits one that has not begun to unpack.
    manager_->unzippedQueue().setSuspended(true);
    manager_->unzipBookModel(book(21), false);
    manager_->unzipBookModel(book(22), false);
    manager_->cancelUnzipEbookEntity(21);
    // The cancel takes effect on this answer at once, while the queue is still suspended, and
    // leaves book 22 alone.
    EXPECT_FALSE(manager_->isUnZippingEbookEntity(21));
    EXPECT_TRUE(manager_->isUnZippingEbookEntity(22));
    manager_->unzippedQueue().setSuspended(false);
    // Three events and not four: both starts were posted while queuing and a cancel cannot take
    // "start 21" back, but only book 22 gets an end.
    ASSERT_TRUE(waitFor(recorder, 3));
    settle();
    EXPECT_EQ(recorder.events, (QStringList{QStringLiteral("start 21"), QStringLiteral("start 22"),
                                            QStringLiteral("done 22")}));
    EXPECT_FALSE(RXDBManager::sharedInstance().isUnzippedWithBookID(21));
}

} // namespace

// A run killed while it unpacked leaves its staging folder: the next job of the same book
// starts from nothing, and the launch clean-up removes every such folder of books and
// documents, and nothing else.
TEST_F(EpubUnZipperManagerTest, UnfinishedUnpackFoldersAreRemoved) {
    const auto model = book(8);
    const QString staging = folderOf(*model) + QStringLiteral(".unzipping");
    // Stands in for the leftovers of a killed run: the staging folder is there, with a file that
    // the archive does not contain.
    writeFile(staging + QStringLiteral("/OEBPS/half.xhtml"), "half");
    Recorder recorder;
    manager_->unzipBookModel(model, false);
    ASSERT_TRUE(waitFor(recorder, 2));
    EXPECT_EQ(recorder.events.back(), QStringLiteral("done 8"));
    EXPECT_FALSE(QFileInfo::exists(staging));

    // Climbs two levels: from Books/8/8 to Books/8 and then to Books, the folder that holds one
    // directory for each book.
    const QString books = QFileInfo(QFileInfo(folderOf(*model)).path()).path();
    const QString documents = RXDBManager::sharedInstance().documentUnzipDestPath();
    // Book 9 also has an archive in the list below, so its staging folder must go while the file
    // next to it stays. Book 10 has nothing but a staging folder.
    const QStringList unfinished = {
        books + QStringLiteral("/9/9.unzipping/OEBPS/c1.xhtml"),
        books + QStringLiteral("/10/10.unzipping/mimetype"),
        documents + QStringLiteral("/epub_3.unzipping/mimetype"),
    };
    // The ending ".unzipping" counts only at the level where jobs put their staging folders.
    // Deeper down, as in epub_4/inner, the same ending is ordinary content and must survive.
    const QStringList kept = {
        folderOf(*model) + QStringLiteral("/OEBPS/c1.xhtml"),
        // A book's own files are its own, whatever their names.
        folderOf(*model) + QStringLiteral("/OEBPS/art.unzipping/a.png"),
        books + QStringLiteral("/9/9.QEB"),
        documents + QStringLiteral("/epub_3/mimetype"),
        documents + QStringLiteral("/epub_4/inner/x.unzipping/y"),
    };
    for (const QString& path : unfinished + kept) {
        writeFile(path, "x");
    }
    manager_->removeUnfinishedUnpacking();
    // Draining the queue and the events makes the checks hold whether the clean-up works at once
    // or as a queued job.
    settle();
    for (const QString& path : unfinished) {
        // Looks at the directory that held the file, so an emptied folder left behind counts as a
        // failure too.
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(path).path())) << path.toStdString();
    }
    for (const QString& path : kept) {
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    }
    // The clean-up takes the staging folder and not the book's own directory, even when nothing
    // else was in it.
    EXPECT_TRUE(QFileInfo::exists(books + QStringLiteral("/10")));
}

} // namespace epubunzippermanagertest
