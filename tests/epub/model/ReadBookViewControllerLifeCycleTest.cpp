// The reading screen's life cycle: one parse and one render however often they are asked for,
// a failed load that closes without saving, the page container's tap zones and page frame,
// and the reading sessions the screen stores.

#include "controller/bookshelf/read/ReadBookViewController.h"

#include "controller/bookshelf/read/PagesinfoCaculateProgressView.h"
#include "controller/bookshelf/read/RXAttribtedTextView.h"
#include "data/BookModel.h"
#include "data/EBookReadProgress.h"
#include "data/KQDatabase.h"
#include "data/KQDatabaseQueue.h"
#include "data/RXDBManager.h"
#include "epub/Chapter.h"
#include "platform/components/ProgressHud.h"
#include "tests/epub/model/PaginationTestBook.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QFileInfo>
#include <QtCore/QObject>

#include <gtest/gtest.h>

namespace readbookviewcontrollerlifecycletest {

namespace {

using paginationtest::paragraphsHtml;
using paginationtest::writeBookFolder;
using Zone = ReadBookViewController::TapZone;

// The shelf as the screen sees it: a fixed animation step and what the screen told it.
class Shelf : public QObject, public OpenBookDelegate {
public:
    explicit Shelf(int step)
        : step_(step) {}
    int animationStep() const override { return step_; }
    void onWillCloseCurrentReading(const std::shared_ptr<BookModel>&) override { ++closed; }
    int closed = 0;

private:
    int step_;
};

// A store book whose unpacked folder holds two chapters, or nothing when `written` is false.
std::shared_ptr<BookModel> storeBook(qint64 bookID, bool written = true) {
    // The folder gets the book file's own path without its extension, which is where the screen
    // looks for the unpacked book. With `written` false nothing exists there, and that is what
    // makes the load fail.
    auto book = std::make_shared<BookModel>();
    book->setBookID(bookID);
    if (written) {
        const QFileInfo file(book->fileFullPath());
        writeBookFolder(file.dir().filePath(file.completeBaseName()),
                        {paragraphsHtml(3), paragraphsHtml(4)});
    }
    return book;
}

// Before the first load the screen is not loading either, so the loading flag alone would report
// success too early. One of the two outcomes must be set as well.
bool settled(const ReadBookViewController& screen) {
    return !screen.isLoadingEpub() && (screen.bookLoaded() || screen.failedToLoadBook());
}

qint64 rows(const QString& sql) {
    // Starts at -1, so a query block that never ran cannot pass for an empty table in the checks
    // that expect 0.
    qint64 count = -1;
    RXDBManager::sharedInstance().dbQueue()->inDatabase(
        [&](KQDatabase& db) { count = db.intForQuery(sql); });
    return count;
}

} // namespace

// Repeated requests are made in each phase: twice back to back, when the second may meet a load or
// render still under way, and once more after it has finished. The counters must stay at 1 in both
// situations.
TEST(ReadBookViewControllerLifeCycle, TwoLoadsParseOnceAndTwoRendersRenderOnce) {
    Shelf shelf(3); // the cover is still growing: the load alone renders nothing
    ReadBookViewController screen(storeBook(41));
    screen.setDelegate(&shelf);
    EXPECT_TRUE(screen.epubUnzippedPath().endsWith(QStringLiteral("/41/41")));
    screen.startToLoad();
    screen.startToLoad();
    ASSERT_TRUE(testsupport::waitUntil([&] { return settled(screen); }));
    screen.startToLoad();
    // Runs whatever the third load may have queued, so an extra parse would show in the counter
    // below.
    testsupport::processEvents();
    EXPECT_TRUE(screen.bookLoaded());
    EXPECT_EQ(screen.parseCount(), 1);
    EXPECT_EQ(screen.renderCount(), 0);

    screen.startToRender();
    screen.startToRender();
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen.renderCount() > 0; }));
    // The wait ends at the first render. Pending events are run before counting, so that a second
    // one queued by the repeated call cannot slip past the check.
    testsupport::processEvents();
    EXPECT_EQ(screen.renderCount(), 1);
    EXPECT_TRUE(screen.hasFinishedSetup());
    screen.startToRender();
    testsupport::processEvents();
    EXPECT_EQ(screen.renderCount(), 1);
}

// The counterpart of the test above: startToRender is not called here, so the single render has to
// come from the load finding the shelf at its presented step.
TEST(ReadBookViewControllerLifeCycle, LoadAtThePresentedStepRendersAtOnce) {
    Shelf shelf(OpenBookDelegate::kStepPresented);
    ReadBookViewController screen(storeBook(42));
    screen.setDelegate(&shelf);
    screen.startToLoad();
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen.renderCount() > 0; }));
    EXPECT_EQ(screen.renderCount(), 1);
}

TEST(ReadBookViewControllerLifeCycle, FailedLoadShowsTheErrorClosesAndSavesNothing) {
    Shelf shelf(OpenBookDelegate::kStepPresented);
    const std::shared_ptr<BookModel> book = storeBook(43, false);
    platform::View window(QRectF(0, 0, 375, 667));
    // The container is set before the load starts, so the error message has a view to appear in
    // when the load fails.
    platform::ProgressHud::setContainerView(&window);
    ReadBookViewController screen(book);
    screen.setDelegate(&shelf);
    screen.startToLoad();
    // Waits for the shelf's close call rather than for the failure flag, so the checks below see
    // the screen after the whole failure path has run, message included.
    ASSERT_TRUE(testsupport::waitUntil([&] { return shelf.closed > 0; }));
    EXPECT_TRUE(screen.failedToLoadBook());
    EXPECT_TRUE(screen.hasFinishedSetup());
    EXPECT_FALSE(screen.bookLoaded());
    EXPECT_FALSE(screen.isBarsHidden());
    ASSERT_NE(platform::ProgressHud::sharedView(), nullptr);
    EXPECT_EQ(platform::ProgressHud::sharedView()->status(), QStringLiteral("加载阅读失败"));
    EXPECT_EQ(book->openErrorCode(), BaseReadBookVC::kOpenErrorFailedToLoad);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM readstats")), 0);
    // A failed load is final: no render follows.
    screen.startToRender();
    testsupport::processEvents();
    EXPECT_EQ(screen.renderCount(), 0);
    // The window is a local of this test, so the message is dismissed and the container pointer
    // cleared before the window is destroyed.
    platform::ProgressHud::dismiss();
    platform::ProgressHud::setContainerView(nullptr);
}

TEST(ReadBookViewControllerLifeCycle, TapZonesWithTheirBoundaries) {
    // 300 x 600: thirds at x 100 and 200; bands end at y 184 (200 - 16) and begin at 416.
    const QSizeF size(300, 600);
    // In the top band everything left of x 200 goes back and the rest goes forward. In the bottom
    // band everything right of x 100 goes forward and the rest goes back. Between the bands only
    // the outer thirds turn pages. Comparisons are strict, so a point exactly on a line falls to
    // Middle even inside a band: {199, 183} is Previous, but {200, 10} and {99, 184} are Middle.
    const struct {
        QPointF point;
        Zone zone;
    } cases[] = {
        {{10, 10}, Zone::Previous},  {{199, 183}, Zone::Previous}, {{99, 300}, Zone::Previous},
        {{99, 590}, Zone::Previous}, {{201, 10}, Zone::Next},      {{201, 415}, Zone::Next},
        {{150, 417}, Zone::Next},    {{101, 590}, Zone::Next},     {{150, 300}, Zone::Middle},
        {{99, 184}, Zone::Middle},   {{150, 184}, Zone::Middle},   {{200, 184}, Zone::Middle},
        {{100, 300}, Zone::Middle},  {{200, 300}, Zone::Middle},   {{100, 590}, Zone::Middle},
        {{250, 416}, Zone::Middle},  {{150, 416}, Zone::Middle},   {{200, 10}, Zone::Middle},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadBookViewController::tapZoneAtPoint(c.point, size), c.zone)
            << c.point.x() << "," << c.point.y();
    }
}

// Only the height beyond a 20-point bar is added: a 40-point bar gives 667 + (40 - 20) = 687, and
// a 20-point bar leaves the bounds alone. With the last argument false, even the tall bar changes
// nothing.
TEST(ReadBookViewControllerLifeCycle, TallStatusBarMakesThePageTaller) {
    const QRectF bounds(0, 0, 375, 667);
    EXPECT_EQ(ReadBookViewController::contentViewFrameIn(bounds, QRectF(0, 0, 375, 40), true),
              QRectF(0, 0, 375, 687));
    EXPECT_EQ(ReadBookViewController::contentViewFrameIn(bounds, QRectF(0, 0, 375, 20), true),
              bounds);
    EXPECT_EQ(ReadBookViewController::contentViewFrameIn(bounds, QRectF(0, 0, 375, 40), false),
              bounds);
}

// Time moves only where the test advances its clock, which makes the stored lengths exact. The
// clock counts milliseconds and the length column seconds, so an advance of 10'000 adds 10.
TEST(ReadBookViewControllerLifeCycle, OneSessionIsOneRowAndAnEmptyOneIsNotStored) {
    ReadBookViewController screen(storeBook(44));
    screen.startToLoad();
    ASSERT_TRUE(testsupport::waitUntil([&] { return settled(screen); }));
    ASSERT_TRUE(screen.bookLoaded());

    screen.startToLogStatis();
    screen.saveReadStatisticToDB(); // no time has passed
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM readstats")), 0);

    // Repeated saves of one session must update its row with the running total, not insert new
    // rows or add totals together: after 10, 20 and 30 seconds there is still one row, and it
    // holds 30.
    for (int save = 0; save < 3; ++save) {
        testsupport::testClock().advance(10'000);
        screen.saveReadStatisticToDB();
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM readstats")), 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT SUM(length) FROM readstats WHERE book_id=44")), 30);

    // The next session saves the running one first, then gets a row of its own.
    testsupport::testClock().advance(5'000);
    // The five seconds since the last save belong to the old session, whose row grows from 30 to
    // 35. The new session then runs for 7 seconds, which gives two rows and 35 + 7 = 42.
    screen.startToLogStatis();
    testsupport::testClock().advance(7'000);
    screen.saveReadStatisticToDB();
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM readstats")), 2);
    EXPECT_EQ(rows(QStringLiteral("SELECT SUM(length) FROM readstats")), 42);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM readstats WHERE start_chapter='c0'")), 2);
}

TEST(ReadBookViewControllerLifeCycle, OnlyAPositiveWholeDocumentIdIsAServerId) {
    // An id of 0 means that the reply carried none. A numeric string, a fraction, a negative
    // number, an array and text that is not JSON all end there, while a missing code does not stop
    // a valid id from being read.
    const struct {
        const char* reply;
        qint64 id;
    } cases[] = {
        {R"({"document_id": 17})", 17},
        {R"({"code": "0", "document_id": 3})", 3},
        {R"({"document_id": 0})", 0},
        {R"({"document_id": -4})", 0},
        {R"({"document_id": "9"})", 0},
        {R"({"document_id": 2.5})", 0},
        {R"({"code": "0"})", 0},
        {"not json", 0},
        {"[17]", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BaseReadBookVC::documentIDFromReply(QString::fromUtf8(c.reply)), c.id) << c.reply;
    }
}

namespace {

// A loaded and rendered screen over a book of three chapters, open at its first page.
class PageContainerTest : public ::testing::Test {
protected:
    // No shelf is attached and startToRender is not called, so the load has to carry the setup
    // through to the end by itself. The view has its frame before the load begins, and the final
    // check guards the tests, which use page view 1 without testing it for null.
    void SetUp() override {
        auto book = std::make_shared<BookModel>();
        book->setBookID(61);
        const QFileInfo file(book->fileFullPath());
        writeBookFolder(file.dir().filePath(file.completeBaseName()),
                        {paragraphsHtml(30), paragraphsHtml(20), paragraphsHtml(25)});
        screen = std::make_unique<ReadBookViewController>(book);
        screen->view()->setFrame(QRectF(0, 0, 375, 667));
        screen->startToLoad();
        ASSERT_TRUE(testsupport::waitUntil([&] { return screen->hasFinishedSetup(); }));
        testsupport::processEvents();
        ASSERT_NE(screen->pageView(1), nullptr);
    }

    // Slot 1 holds the page on show and slot 2 the one after it. A page without text yields an
    // empty string, so a comparison fails instead of crashing.
    QString shownText() const {
        const auto& text = screen->pageView(1)->originalAttributedString();
        return text ? text->string() : QString();
    }

    std::unique_ptr<ReadBookViewController> screen;
};

} // namespace

TEST_F(PageContainerTest, OpensAtTheFirstPageAndTurnsByRotatingTheViews) {
    EXPECT_EQ(screen->curChapterID(), 0);
    EXPECT_EQ(screen->curPageIdxInChapter(), 0);
    EXPECT_FALSE(screen->isDisplayingErr());
    EXPECT_TRUE(shownText().startsWith(QStringLiteral("word0")));
    // A second page is needed, or the right tap below would leave the chapter.
    ASSERT_GT(screen->curChapter()->pageCount(), 1);

    // Taken before the tap: turning forward must move this same view object from slot 2 to slot 1
    // rather than refill the view on show. The tap returns false because there was a page to turn
    // to.
    RXAttribtedTextView* next = screen->pageView(2);
    EXPECT_FALSE(screen->tapPressedAtRight(false));
    testsupport::processEvents();
    EXPECT_EQ(screen->pageView(1), next);
    EXPECT_EQ(screen->curPageIdxInChapter(), 1);
    EXPECT_EQ(screen->curOffsetInChapter(), qint64(next->offsetInChapter()));
    // The progress record follows the page on show.
    EXPECT_EQ(screen->currentEbook()->progress()->chapterIdx(), 0);
    EXPECT_GT(screen->currentEbook()->progress()->paraIdx(), 0);

    screen->tapPressedAtLeft(false);
    testsupport::processEvents();
    EXPECT_EQ(screen->curPageIdxInChapter(), 0);
    // At the first page of a book without cover a left tap toggles the bars instead (the
    // flag changes once the bars have arrived).
    testsupport::testClock().advance(300);
    // Read only after the clock has moved past any bar animation still running, so that the
    // comparison below sees the effect of this tap alone.
    const bool hidden = screen->isBarsHidden();
    screen->tapPressedAtLeft(false);
    testsupport::testClock().advance(300);
    EXPECT_EQ(screen->isBarsHidden(), !hidden);
    EXPECT_EQ(screen->curPageIdxInChapter(), 0);
}

TEST_F(PageContainerTest, TheShownPageNumbersItselfOnceTheBookIsCounted) {
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->totalPageCount() > 0; }));
    testsupport::processEvents();
    // The screen's page index starts at 0 and the label at 1, hence the + 1. The total is used as
    // it stands.
    const QString expected = QStringLiteral("%1/%2")
                                 .arg(screen->displayedPageInBook() + 1)
                                 .arg(screen->totalPageCount());
    EXPECT_EQ(screen->pageView(1)->pageLbl()->text(), expected);
}

TEST_F(PageContainerTest, AJumpPastAChaptersEndShowsItsLastPage) {
    // The offset lies far beyond the chapter's text, so it is pulled back to the last character,
    // length - 1, which sits on the last page. It must not run on into chapter 2 or show the error
    // page.
    screen->scrollToPosition(1, 1'000'000, true);
    const std::shared_ptr<Chapter> chapter = screen->curChapter();
    ASSERT_NE(chapter, nullptr);
    EXPECT_EQ(screen->curChapterID(), 1);
    EXPECT_EQ(screen->curOffsetInChapter(), chapter->length() - 1);
    EXPECT_EQ(screen->curPageIdxInChapter(), chapter->pageCount() - 1);
    EXPECT_FALSE(screen->isDisplayingErr());
}

TEST_F(PageContainerTest, ABadChapterShowsTheErrorPageUntilTheNextGoodJump) {
    // The book has chapters 0 to 2. The error text is put into the page view on show, so the
    // following good jump has to replace the text as well as clear the flag.
    screen->scrollToPosition(99, 0, true);
    EXPECT_TRUE(screen->isDisplayingErr());
    EXPECT_EQ(shownText(), QStringLiteral("解析出错了"));
    screen->scrollToPosition(0, 0, true);
    EXPECT_FALSE(screen->isDisplayingErr());
    EXPECT_TRUE(shownText().startsWith(QStringLiteral("word0")));
}

TEST_F(PageContainerTest, TheEndPageComesAndGoesWithoutRotatingTheViews) {
    // The last page is known once the background pagination has counted the whole book.
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->totalPageCount() > 0; }));
    screen->scrollToReadEndPage();
    testsupport::processEvents();
    EXPECT_TRUE(screen->isDisplayingEndPage());
    EXPECT_NE(screen->endView(), nullptr);
    EXPECT_EQ(screen->curChapterID(), 2);
    // The end page lies over the last page without taking a slot, so the view in slot 1 must be
    // the same object after the end page has gone.
    RXAttribtedTextView* shown = screen->pageView(1);
    EXPECT_TRUE(screen->tapPressedAtRight(false)); // already at the end
    screen->tapPressedAtLeft(false);
    testsupport::processEvents();
    EXPECT_FALSE(screen->isDisplayingEndPage());
    EXPECT_EQ(screen->pageView(1), shown);
}

} // namespace readbookviewcontrollerlifecycletest
