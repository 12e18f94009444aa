// The post-login chain: the file check and the bookmarks, then the notes, the statistics (3 s
// later while notes are being synchronised) and the splash refresh 2 s after them; a bookmark
// manager that never reports ends it. Against the store server on loopback.

#include "tests/bookshelf/BookshelfSyncSupport.h"

#include "src/app/ShellManagers.h"
#include "src/data/BookNoteItem.h"
#include "src/notes/BookmarkManager.h"
#include "src/util/QEBConstants.h"

namespace bookshelfsyncchaintest {

namespace {

using namespace synctest;

constexpr char kSplashFunction[] = "startScreenV2";
constexpr char kFileFunction[] = "ebookFileUpdate";
constexpr qint64 kBook = 900001;

// The statistics upload, until the reading-statistics subsystem installs it: recorded with
// the clock's time and what the bookmark manager had reported by then.
struct RecordingManagers : ShellManagers {
    bool syncStatistic() override {
        statisticsAt.push_back(testsupport::testClock().now().toMSecsSinceEpoch());
        return false;
    }
    std::vector<qint64> statisticsAt;
};

class BookshelfSyncChainTest : public SyncServerTest {
protected:
    void SetUp() override {
        SyncServerTest::SetUp();
        ShellManagers::install(shell);
        observe(BookmarkManager::kBookmarkSyncFinishedNotification);
        observe(BookmarkManager::kBookmarkSyncFailedNotification);
    }
    qint64 now() const { return testsupport::testClock().now().toMSecsSinceEpoch(); }
    int splashRequests() const { return int(bodiesOf(kSplashFunction).size()); }

    // Advances to `ms` after `start` and answers the splash requests by then.
    int splashRequestsAt(qint64 start, qint64 ms) {
        advance(start + ms - now());
        flushSplashQueue();
        settle([] { return true; });
        return splashRequests();
    }

    std::shared_ptr<RecordingManagers> shell = std::make_shared<RecordingManagers>();
};

TEST_F(BookshelfSyncChainTest, ALoginRunsBookmarksNotesStatisticsAndTheSplashInTurn) {
    storeBooks(kBook, 3);
    manager().runChainAfterEachLogin();
    const qint64 start = now();
    platform::NotificationCenter::defaultCenter().post(text(QVMsgUserLoginSuccess));
    // The bookmark manager reported (no book has bookmarks to send: a failure, which moves
    // the chain on as well) before the statistics went.
    ASSERT_TRUE(settle([&] { return !shell->statisticsAt.empty(); }));
    EXPECT_EQ(posts.size(), 1u);
    EXPECT_EQ(shell->statisticsAt, std::vector<qint64>{start});
    ASSERT_TRUE(settle([&] { return bodiesOf(kFileFunction).size() == 1; }));
    EXPECT_EQ(bodiesOf(kFileFunction).front().value(QStringLiteral("ids")).toString(),
              QStringLiteral("900001,900002,900003"));

    // The splash step comes 2 s later and asks 5 s after that.
    EXPECT_EQ(splashRequestsAt(start, BookshelfSyncManager::kSplashAfterStatisticsMs +
                                          BookshelfSyncManager::kSplashDelayMs - 1),
              0);
    advance(1);
    ASSERT_TRUE(settle([&] { return splashRequests() == 1; }));
}

TEST_F(BookshelfSyncChainTest, StatisticsWaitThreeSecondsWhileNotesAreBeingSynchronised) {
    auto note = BookNoteItem::initWithEbookID(kBook, pin);
    note->setChapterID(1);
    note->setChapterItemRef(QStringLiteral("ch1"));
    note->setStartParaIdx(1);
    note->setEndParaIdx(2);
    note->setDigest(QStringLiteral("marked"));
    note->setUpdateDt(testsupport::testClock().now());
    ASSERT_TRUE(RXDBManager::sharedInstance().saveNoteToDatabase(*note));
    const qint64 start = now();
    manager().syncBookMarks();
    testsupport::processEvents();
    ASSERT_EQ(posts.size(), 1u);
    advance(BookshelfSyncManager::kNotesSyncDelayMs - 1);
    EXPECT_TRUE(shell->statisticsAt.empty());
    advance(1);
    EXPECT_EQ(shell->statisticsAt,
              std::vector<qint64>{start + BookshelfSyncManager::kNotesSyncDelayMs});
    EXPECT_EQ(splashRequestsAt(start, BookshelfSyncManager::kNotesSyncDelayMs +
                                          BookshelfSyncManager::kSplashAfterStatisticsMs +
                                          BookshelfSyncManager::kSplashDelayMs - 1),
              0);
    advance(1);
    ASSERT_TRUE(settle([&] { return splashRequests() == 1; }));
}

TEST_F(BookshelfSyncChainTest, ABookmarkManagerThatNeverReportsEndsTheChain) {
    // Offline, with no earlier synchronisation of every book, the bookmark manager is silent.
    setReach(Reach::NotReachable);
    manager().syncBookMarks();
    advance(60'000);
    flushSplashQueue();
    settle([] { return true; });
    EXPECT_TRUE(posts.empty());
    EXPECT_TRUE(shell->statisticsAt.empty());

    // Another sender's report is not the bookmark manager's.
    struct OtherService : VNNetWorkService {};
    OtherService other;
    manager().netWorkServiceDidFinish(other, true);
    EXPECT_TRUE(shell->statisticsAt.empty());
    // The bookmark manager's own report moves it on, and it is heard once.
    manager().netWorkServiceDidFinish(BookmarkManager::sharedInstance(), false);
    EXPECT_EQ(shell->statisticsAt.size(), 1u);
    EXPECT_EQ(BookmarkManager::sharedInstance().delegate(), nullptr);
}

} // namespace

} // namespace bookshelfsyncchaintest
