// The reading screen's position and jumps on a phone, in its container over a window, on a
// store book of three chapters of several pages each: the offer to move to the cloud position
// (when it comes, its texts, what its buttons do, a record of the old whole-book form), the
// jumps the bookmark and note lists ask for, and where a tapped link leads.

#include "controller/bookshelf/read/ReadBookViewController.h"

#include "app/QEBWebViewController.h"
#include "app/RXRightSlide.h"
#include "app/ScreenFactory.h"
#include "data/BookModel.h"
#include "data/EBookReadProgress.h"
#include "data/ReadBookmark.h"
#include "epub/Chapter.h"
#include "platform/components/ProgressHud.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "tests/controller/bookshelf/read/PresentedScreen.h"
#include "tests/epub/model/PaginationTestBook.h"
#include "tests/support/TestEnvironment.h"
#include "ui/QVOptionalToastView.h"
#include "ui/RXExtention.h"

#include <QtCore/QFileInfo>
#include <QtCore/QStringList>
#include <QtCore/QTimeZone>

#include "platform/views/Application.h"

#include <gtest/gtest.h>

#include <optional>

namespace readingscreenjumpstest {

namespace {

// Book 1 unpacks into ".../1/1", so a folder "12" beside it starts with the same characters.
constexpr qint64 kBookID = 1;
// The anchors below sit at paragraphs 20, 16 and 12, so this must stay above 20, or the first
// chapter loses its id and the link tests have no place to go to. With 30 words each, a chapter
// has 720 words.
constexpr int kParagraphs = 24;

// Paragraphs of numbered words; the one at `anchorAt` carries the id `anchor`.
QString body(int chapter, int anchorAt, const QString& anchor) {
    QString html;
    for (int p = 0; p < kParagraphs; ++p) {
        html += p == anchorAt ? QStringLiteral("<p id=\"%1\">").arg(anchor) : QStringLiteral("<p>");
        for (int w = 0; w < 30; ++w) {
            // Each word names its own place, such as "c1p8w0" for the first word of paragraph 8 in
            // chapter 1, so no text repeats within the book.
            html += QStringLiteral("c%1p%2w%3 ").arg(chapter).arg(p).arg(w);
        }
        html += QStringLiteral("</p>");
    }
    return html;
}

// The position in this list is the zero-based chapter index that the tests use. The anchors stand
// deep in their chapters so that none falls on a first page, which the link test asserts before
// relying on it.
const QStringList& bodies() {
    static const QStringList all = {body(0, 20, QStringLiteral("far")),
                                    body(1, 16, QStringLiteral("target")),
                                    body(2, 12, QStringLiteral("track"))};
    return all;
}

// Only the unpacked folder is written, at the place derived from the book's file path: the same
// directory, and the file name without its last suffix. The id is set before the path is asked
// for.
std::shared_ptr<BookModel> storeBook() {
    auto book = std::make_shared<BookModel>();
    book->setBookID(kBookID);
    const QFileInfo file(book->fileFullPath());
    paginationtest::writeBookFolder(file.dir().filePath(file.completeBaseName()), bodies());
    return book;
}

// The pages the links ask for, by what they were made for.
class RecordingFactory : public ScreenFactory {
public:
    // Requests in the order they came. A test that runs several links clears it before each one.
    QStringList made;
    std::unique_ptr<platform::ViewController>
    makeSearchBookToOpenVC(const QString& bookName) override {
        return named(QStringLiteral("search ") + bookName);
    }
    std::unique_ptr<platform::ViewController>
    makeQEBWebViewController(const QUrl& url, platform::ViewController* host) override {
        return named(QStringLiteral("web ") + url.toString() +
                     (host ? QStringLiteral(" over the screen") : QString()));
    }

private:
    // Notes the request and hands back an empty controller rather than null, so the screen has
    // something to reveal and the tests can check that it did.
    std::unique_ptr<platform::ViewController> named(const QString& what) {
        made << what;
        return std::make_unique<platform::ViewController>();
    }
};

// The dates of the offer in UTC while a case runs.
struct UtcDates {
    // Tied to scope, so the destructor resets the zone even when a failed ASSERT leaves the test
    // early, and the setting does not reach later cases.
    UtcDates() { platform::DateFormatter::setDefaultTimeZone(QTimeZone::utc()); }
    ~UtcDates() { platform::DateFormatter::setDefaultTimeZone(QTimeZone()); }
};

// The screen on the book, opened and counted through (every chapter's first page number known).
class JumpsTest : public ::testing::Test {
protected:
    // The device profile is chosen before the screen is built. A failed ASSERT here skips the test
    // body but still runs TearDown, which therefore has to cope with a half-finished setup.
    void SetUp() override {
        ASSERT_TRUE(platform::DeviceProfile::setCurrent(QStringLiteral("phone")));
        shown_.emplace(storeBook());
        ASSERT_TRUE(shown_->open());
        // Every chapter is counted in the database before the last run has told the screen:
        // until the screen has announced the total, the chapters' first page numbers may still
        // be those of the incomplete book (counted with the cover page).
        ASSERT_TRUE(testsupport::waitUntil(
            [this] {
                // Chapter 0 needs no check of its own first page; the tests add up page numbers
                // from its page count. The two later chapters must each have a first page number
                // of at least 1.
                return screen().epub()->hasCompletePagesInfoCalculation() &&
                       screen().totalPageCount() > 0 &&
                       chapter(1)->currentPageOffsetInBook() >= 1 &&
                       chapter(2)->currentPageOffsetInBook() >= 1;
            },
            30000));
        ASSERT_GE(chapter(0)->pageCount(), 3) << "each chapter needs several pages";
    }
    void TearDown() override {
        // Either may be missing if SetUp stopped early. Page calculations are cancelled while the
        // screen still exists, then the reset destroys it.
        if (shown_ && shown_->screen) {
            shown_->screen->cancelPageCalculations();
        }
        shown_.reset();
    }

    ReadBookViewController& screen() { return *shown_->screen; }
    platform::Window& window() { return shown_->window; }
    // The tests use one number as list position and as chapter ID: 0, 1 and 2 in reading order.
    std::shared_ptr<Chapter> chapter(qint64 index) {
        return screen().epub()->chapterWithChapterID(index);
    }
    // Turns a paragraph and an offset inside it into an offset counted from the start of the
    // chapter, the unit that pageOf() and showsPlace() take.
    qint64 offsetOf(qint64 index, qint64 para, qint64 offsetInPara = 0) {
        return chapter(index)->offsetInChapterWithPara(para, offsetInPara, true);
    }
    // The page of the chapter that holds the offset.
    qint64 pageOf(qint64 index, qint64 offset) {
        // The result is zero-based, so a page number meant for the reader needs one added.
        return chapter(index)->getPageIdxWithOffset(offset);
    }
    // Goes to the start of the paragraph and settles, so that a check right after it sees the
    // final page and not one still on its way.
    void show(qint64 index, qint64 para) {
        screen().scrollToPosition(index, offsetOf(index, para), true);
        PresentedScreen<ReadBookViewController>::settle();
    }
    // Whether the page shown is the chapter's page holding the offset.
    bool showsPlace(qint64 index, qint64 offset) {
        // Page indexes start again in each chapter, so the chapter has to match too. Two offsets
        // on the same page count as the same place, which is why tests with a telling position
        // first assert that it is not on page 0.
        return screen().curChapterID() == index &&
               screen().curPageIdxInChapter() == pageOf(index, offset);
    }

    std::shared_ptr<EBookReadProgress> record(qint64 index, qint64 para, qint64 offsetInPara,
                                              const QDateTime& time) {
        // Carries both the chapter index and its item ref, as a record of the present form does.
        // The old whole-book form is built by hand in its own test, without either. The time may
        // be null.
        auto progress = std::make_shared<EBookReadProgress>();
        progress->setEbookID(kBookID);
        progress->setChapterIdx(index);
        progress->setChapterItemRef(chapter(index)->itemRef());
        progress->setParaIdx(para);
        progress->setOffsetInPara(offsetInPara);
        progress->setUpdateTime(time);
        return progress;
    }

    // Looks only at the window's direct subviews and skips hidden toasts. With several visible,
    // the last in the list wins; with none, the result is null. The view is not owned by the
    // caller, so tests ask again after answering an offer.
    QVOptionalToastView* shownOffer() {
        QVOptionalToastView* found = nullptr;
        for (platform::View* view : window().subviews()) {
            if (auto* toast = qobject_cast<QVOptionalToastView*>(view);
                toast && !toast->isHidden()) {
                found = toast;
            }
        }
        return found;
    }
    // Sends the event a finished tap would send, then settles. A test that has to look at the
    // state between the tap and its effect sends the event itself.
    static void press(platform::Button* button) {
        button->sendActionsForControlEvents(platform::Control::TouchUpInside);
        PresentedScreen<ReadBookViewController>::settle();
    }
    // Answers the offer with cancel, when there is one.
    void dismissOffer() {
        // The pending record is cleared even when no offer was shown, because some cases leave one
        // pending without an offer and it must not carry over into the next.
        if (QVOptionalToastView* offer = shownOffer()) {
            press(offer->cancelButton());
        }
        screen().setRemoteReadProgress(nullptr);
    }

    // Optional, so that the screen is built in SetUp after the device profile is set, and is gone
    // by the end of TearDown.
    std::optional<PresentedScreen<ReadBookViewController>> shown_;
};

// Reads the test clock, which moves when a test advances it, so that record times and the screen's
// delays can share one controlled time.
QDateTime now() {
    return testsupport::testClock().now();
}

} // namespace

// ---- The cloud offer ----

TEST_F(JumpsTest, TheCloudOfferComesOnlyWhenTheCloudPlaceIsNewAndAhead) {
    // Places are (chapter, paragraph); the local record is `localDeltaMs` newer than the cloud's.
    struct Place {
        qint64 chapter;
        qint64 para;
    };
    // Each row varies one reason for or against the offer. The boundary is pinned from both sides:
    // a local record 1000 ms newer still lets the offer come, 1001 ms does not.
    const struct {
        const char* what;
        Place remote;
        std::optional<Place> local;
        // Added to the cloud time, so a negative value makes the local record older. It has no
        // effect in rows without a local record.
        qint64 localDeltaMs;
        // The page on screen counts apart from the local record. The cloud place (0, 1) with (0,
        // 0) shown is another place on the same page: it stays pending but is not offered. The
        // cloud place (2, 0) with (2, 0) shown is the very same place and is not kept.
        Place shown;
        bool offered;
        // Kept as the pending cloud record (it is, once it names another place than both).
        bool pending;
    } cases[] = {
        {"no local record", {1, 8}, std::nullopt, 0, {0, 0}, true, true},
        {"a local record a second newer", {1, 8}, Place{0, 0}, 1000, {0, 0}, true, true},
        {"a local record more than a second newer",
         {1, 8},
         Place{0, 0},
         1001,
         {0, 0},
         false,
         false},
        {"the local record at the cloud place", {1, 8}, Place{1, 8}, -5000, {0, 0}, false, false},
        {"the cloud place on the page shown", {0, 1}, std::nullopt, 0, {0, 0}, false, true},
        {"the book's record at the cloud place", {2, 0}, std::nullopt, 0, {2, 0}, false, false},
        {"read past the cloud place since the local save",
         {1, 8},
         Place{0, 0},
         -5000,
         {2, 0},
         false,
         true},
        {"an older local record before the cloud place",
         {1, 8},
         Place{0, 0},
         -5000,
         {0, 4},
         true,
         true},
    };
    // The row with the cloud place on the page shown needs paragraph 1 to share page 0 with
    // paragraph 0; with other text or page sizes it would test something else.
    ASSERT_TRUE(chapter(0)->getRangeWithPageIdx(0).contains(offsetOf(0, 1)));
    for (const auto& c : cases) {
        show(c.shown.chapter, c.shown.para);
        // One minute back, so no record lies in the future: a local record 1000 ms newer is 59
        // seconds old, one with -5000 is 65 seconds old.
        const QDateTime cloudTime = now().addSecs(-60);
        const auto remote = record(c.remote.chapter, c.remote.para, 0, cloudTime);
        const auto local =
            c.local ? record(c.local->chapter, c.local->para, 0, cloudTime.addMSecs(c.localDeltaMs))
                    : nullptr;
        screen().compareLocalAndRemoteProgress(remote, local);
        testsupport::processEvents();
        EXPECT_EQ(shownOffer() != nullptr, c.offered) << c.what;
        // Compares pointers: the screen has to keep this very record, and an equal copy would not
        // do.
        EXPECT_EQ(screen().remoteReadProgress() == remote, c.pending) << c.what;
        dismissOffer();
    }
}

// The place (1, 8) is one that is offered with a proper time, so only the time can hold the offer
// back here.
TEST_F(JumpsTest, ACloudRecordWithoutATimeStaysPendingButIsNotOffered) {
    const auto remote = record(1, 8, 0, QDateTime());
    screen().compareLocalAndRemoteProgress(remote, nullptr);
    testsupport::processEvents();
    EXPECT_EQ(shownOffer(), nullptr);
    EXPECT_EQ(screen().remoteReadProgress(), remote);

    // A valid time of 1970-01-01 00:00:01 UTC, which is not offered either. What stays pending is
    // checked only for the record with no time at all.
    const auto atTheEpoch = record(1, 8, 0, QDateTime::fromSecsSinceEpoch(1, QTimeZone::utc()));
    screen().compareLocalAndRemoteProgress(atTheEpoch, nullptr);
    testsupport::processEvents();
    EXPECT_EQ(shownOffer(), nullptr);
}

TEST_F(JumpsTest, TheOfferNamesTheDateAndThePageButNoPageInTheFirstChapter) {
    const UtcDates utc;
    // The cloud place used next, in the first chapter, lies before the page shown. With no local
    // record to compare it with, it is offered all the same.
    show(2, 0);
    const QDateTime cloudTime(QDate(2026, 3, 5), QTime(14, 7), QTimeZone::utc());

    screen().compareLocalAndRemoteProgress(record(0, 20, 0, cloudTime), nullptr);
    testsupport::processEvents();
    QVOptionalToastView* offer = shownOffer();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->titleLabel()->text(), QStringLiteral("继续阅读"));
    // The text ends with a space after the time. For a later chapter the page follows that space,
    // as the second half of this test shows.
    EXPECT_EQ(offer->subTitle(), QStringLiteral("是否同步到云端阅读进度: 03月 5日 14:07 "));
    EXPECT_EQ(offer->doneButton()->titleForState(platform::Button::StateNormal),
              QStringLiteral("确定"));
    EXPECT_EQ(offer->cancelButton()->titleForState(platform::Button::StateNormal),
              QStringLiteral("取消"));
    dismissOffer();

    // In the second chapter: the first chapter's pages, then the page in this one.
    const qint64 page = chapter(0)->pageCount() + pageOf(1, offsetOf(1, 8)) + 1;
    // Keeps the paragraph off its chapter's first page; otherwise an offer that named only the
    // chapter's first page would pass as well.
    ASSERT_GT(page, chapter(0)->pageCount() + 1);
    screen().compareLocalAndRemoteProgress(record(1, 8, 0, cloudTime), nullptr);
    testsupport::processEvents();
    offer = shownOffer();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->subTitle(),
              QStringLiteral("是否同步到云端阅读进度: 03月 5日 14:07 第%1页 ").arg(page));
}

TEST_F(JumpsTest, ConfirmingMovesToTheCloudPlaceAQuarterSecondLaterAndCancelStays) {
    const auto remote = record(1, 8, 5, now().addSecs(-60));
    screen().compareLocalAndRemoteProgress(remote, nullptr);
    testsupport::processEvents();
    ASSERT_NE(shownOffer(), nullptr);
    press(shownOffer()->cancelButton());
    // Cancel drops the pending record and leaves the page alone. The same record can still be
    // compared and offered again, which the second half relies on.
    EXPECT_EQ(screen().remoteReadProgress(), nullptr);
    EXPECT_EQ(screen().curChapterID(), 0);

    screen().compareLocalAndRemoteProgress(remote, nullptr);
    testsupport::processEvents();
    ASSERT_NE(shownOffer(), nullptr);
    // Sent directly and followed only by event processing, because the state before the delay has
    // run out is what the next checks look at.
    shownOffer()->doneButton()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    testsupport::processEvents();
    // Stops one millisecond short of the delay, and the single step further down completes it, so
    // the two checks together pin the exact moment of the jump. Until then the record stays
    // pending.
    testsupport::testClock().advance(ReadBookViewController::kJumpToReadProgressDelayMs - 1);
    testsupport::processEvents();
    EXPECT_EQ(screen().curChapterID(), 0) << "not before the panels have gone";
    EXPECT_EQ(screen().remoteReadProgress(), remote);
    testsupport::testClock().advance(1);
    PresentedScreen<ReadBookViewController>::settle();
    EXPECT_TRUE(showsPlace(1, offsetOf(1, 8, 5)));
    EXPECT_EQ(screen().remoteReadProgress(), nullptr);
}

TEST_F(JumpsTest, ACloudRecordOfTheOldWholeBookFormIsConvertedAndOffered) {
    // Paragraph 8 of the second chapter, counted through the whole book.
    auto remote = std::make_shared<EBookReadProgress>();
    remote->setEbookID(kBookID);
    // No chapter is set, only a paragraph counted from the start of the book. If the first chapter
    // counted 24 paragraphs, this would be 32, which converts to paragraph 32 - 24 = 8 of the
    // second chapter.
    remote->setParaIdx(chapter(0)->parasCount() + 8);
    remote->setUpdateTime(now().addSecs(-60));
    screen().compareLocalAndRemoteProgress(remote, nullptr);
    // Waits for the offer instead of processing events once, so the test does not depend on how
    // many turns the conversion takes.
    ASSERT_TRUE(testsupport::waitUntil([this] { return shownOffer() != nullptr; }));
    // The conversion rewrites the record it was given, so the same object is then pending and
    // carries the chapter's item ref and the paragraph within it.
    EXPECT_EQ(remote->chapterItemRef(), chapter(1)->itemRef());
    EXPECT_EQ(remote->paraIdx(), 8);
    EXPECT_EQ(screen().remoteReadProgress(), remote);

    press(shownOffer()->doneButton());
    testsupport::testClock().advance(ReadBookViewController::kJumpToReadProgressDelayMs);
    PresentedScreen<ReadBookViewController>::settle();
    EXPECT_TRUE(showsPlace(1, offsetOf(1, 8)));
}

TEST_F(JumpsTest, AStoredPositionWhoseChapterIsGoneMovesNowhere) {
    auto gone = record(1, 8, 0, now());
    // The chapter index still says 1, which exists. Nothing moves, so the item ref decides where a
    // record leads, and the index does not stand in for it.
    gone->setChapterItemRef(QStringLiteral("removed"));
    // Made pending by hand, so the last check can show that the failed jump clears it.
    screen().setRemoteReadProgress(gone);
    screen().jumpToReadProgress(gone);
    // Well past the quarter-second delay, so a late jump would have happened by now.
    testsupport::testClock().advance(1000);
    PresentedScreen<ReadBookViewController>::settle();
    EXPECT_EQ(screen().curChapterID(), 0);
    EXPECT_EQ(screen().remoteReadProgress(), nullptr);
}

// ---- Jumps of the lists ----

TEST_F(JumpsTest, AJumpByIdrefGoesOnTheNextTurnAndAnUnknownOneSaysSo) {
    // "c2" is the item ref of the chapter at index 2. The paging animation starts within this
    // call, while the move itself waits for the event loop.
    screen().jumpToBookPositionWithChapterRef(QStringLiteral("c2"), 3, 5);
    EXPECT_TRUE(RXExtention::isShowingPagingAnimation()) << "another chapter";
    EXPECT_EQ(screen().curChapterID(), 0) << "not before the next turn";
    PresentedScreen<ReadBookViewController>::settle();
    EXPECT_TRUE(showsPlace(2, offsetOf(2, 3, 5)));
    EXPECT_FALSE(RXExtention::isShowingPagingAnimation());

    screen().jumpToBookPositionWithChapterRef(QStringLiteral("nowhere"), 0, 0);
    testsupport::processEvents();
    EXPECT_FALSE(RXExtention::isShowingPagingAnimation()) << "the message shows instead";
    EXPECT_TRUE(platform::ProgressHud::isVisible());
    EXPECT_EQ(platform::ProgressHud::sharedView()->status(),
              QString::fromUtf8(ReadBookViewController::kCannotJumpText));
    EXPECT_TRUE(showsPlace(2, offsetOf(2, 3, 5)));
    // Pins the wording itself; the check above only compares the message with the constant.
    EXPECT_EQ(QString::fromUtf8(ReadBookViewController::kCannotJumpText),
              QStringLiteral("无法跳转到该位置"));
}

TEST_F(JumpsTest, ABookmarkOfTheOldFormIsConvertedThenJumpedTo) {
    auto bookmark = std::make_shared<ReadBookmark>();
    // Counted through the whole book: with 24 paragraphs in each of the first two chapters it
    // would be 24 + 24 + 4 = 52, which leads to paragraph 4 of the third. The offset within the
    // paragraph is kept as it is.
    bookmark->setParaIdx(chapter(0)->parasCount() + chapter(1)->parasCount() + 4);
    bookmark->setOffsetInPara(2);
    screen().jumpToBookPositionWithOldBookMark(bookmark);
    PresentedScreen<ReadBookViewController>::settle();
    EXPECT_EQ(bookmark->chapterItemRef(), chapter(2)->itemRef());
    EXPECT_TRUE(showsPlace(2, offsetOf(2, 4, 2)));

    auto broken = std::make_shared<ReadBookmark>();
    // No chapter can hold a negative paragraph, so the conversion fails: the message comes and the
    // page from the first half stays.
    broken->setParaIdx(-3);
    screen().jumpToBookPositionWithOldBookMark(broken);
    testsupport::processEvents();
    EXPECT_EQ(platform::ProgressHud::sharedView()->status(),
              QString::fromUtf8(ReadBookViewController::kCannotJumpText));
    EXPECT_TRUE(showsPlace(2, offsetOf(2, 4, 2)));
}

// ---- Links ----

TEST_F(JumpsTest, LinksIntoTheBookGoToTheirAnchors) {
    const QString folder = screen().epubUnzippedPath();
    const qint64 target = chapter(1)->offsetInChapterForAnchorID(QStringLiteral("target"));
    const qint64 far = chapter(0)->offsetInChapterForAnchorID(QStringLiteral("far"));
    const qint64 track = chapter(2)->offsetInChapterForAnchorID(QStringLiteral("track"));
    // Were an anchor on its chapter's first page, a jump that ignored it and opened the chapter at
    // the start would look right too.
    ASSERT_GT(pageOf(1, target), 0);
    ASSERT_GT(pageOf(0, far), 0);
    ASSERT_GT(pageOf(2, track), 0);

    QUrl link = QUrl::fromLocalFile(folder + QStringLiteral("/OEBPS/Text/c1.xhtml"));
    // The fragment is set separately because fromLocalFile() takes a "#" in its argument as part
    // of the file name.
    link.setFragment(QStringLiteral("target"));
    screen().jumpToNormalURL(link);
    PresentedScreen<ReadBookViewController>::settle();
    EXPECT_TRUE(showsPlace(1, target));

    // A link without an anchor opens its chapter at the start.
    screen().jumpToNormalURL(QUrl::fromLocalFile(folder + QStringLiteral("/OEBPS/Text/c2.xhtml")));
    PresentedScreen<ReadBookViewController>::settle();
    EXPECT_TRUE(showsPlace(2, 0));

    // An anchor alone is a place in the chapter shown.
    show(0, 0);
    screen().jumpToNormalURL(QUrl(QStringLiteral("#far")));
    PresentedScreen<ReadBookViewController>::settle();
    EXPECT_TRUE(showsPlace(0, far));

    // An audio track's place.
    QUrl inner = QUrl::fromLocalFile(folder + QStringLiteral("/OEBPS/Text/c2.xhtml"));
    inner.setFragment(QStringLiteral("track"));
    screen().jumpToBookPositionWithInnerURL(inner);
    EXPECT_TRUE(showsPlace(0, far)) << "not before the next turn";
    PresentedScreen<ReadBookViewController>::settle();
    EXPECT_TRUE(showsPlace(2, track));
}

TEST_F(JumpsTest, OtherLinksOpenTheStoreSearchAWebPageOrNothing) {
    auto factory = std::make_shared<RecordingFactory>();
    // The test keeps its own pointer to the installed factory in order to read what was asked for.
    ScreenFactory::install(factory);
    const QString folder = screen().epubUnzippedPath();
    // The same book beside it, in a folder whose name starts with the book's.
    paginationtest::writeBookFolder(folder + QStringLiteral("2"), bodies());
    // Base for the relative link below: from ".../1/1/OEBPS/Text/" three steps up end in ".../1/",
    // outside the unpacked book. The climbing path starts with the book's folder as written but
    // resolves to ".../1/12", which still begins with the characters ".../1/1". Only a resolved
    // path compared by whole folder names tells it apart.
    const QUrl chapterURL = QUrl::fromLocalFile(folder + QStringLiteral("/OEBPS/Text/c1.xhtml"));

    const struct {
        const char* what;
        QUrl url;
        // The one entry expected from the factory; empty means that nothing may be asked for and
        // nothing revealed.
        QString made;
    } cases[] = {
        {"a store search",
         QUrl(QStringLiteral("rx:search/books.json?title=%E7%BA%A2%E6%A5%BC%E6%A2%A6")),
         QStringLiteral("search 红楼梦")},
        {"a store search for nothing", QUrl(QStringLiteral("rx:search/books.json?title=")), {}},
        {"another app link", QUrl(QStringLiteral("rx:books/12?x=y")), {}},
        {"a web page", QUrl(QStringLiteral("http://example.org/a?b=1")),
         QStringLiteral("web http://example.org/a?b=1 over the screen")},
        {"a secure web page", QUrl(QStringLiteral("https://example.org/")),
         QStringLiteral("web https://example.org/ over the screen")},
        {"mail", QUrl(QStringLiteral("mailto:someone@example.org")), {}},
        {"a file outside the book", QUrl(QStringLiteral("file:///etc/hosts")), {}},
        {"the database above the book",
         chapterURL.resolved(
             QUrl(QStringLiteral("../../../Library/PrivateDocuments/zozuru.sqlite"))),
         {}},
        {"a path climbing out and back in beside it",
         QUrl::fromLocalFile(folder + QStringLiteral("/OEBPS/../../12/OEBPS/Text/c1.xhtml")),
         {}},
        {"the folder beside the book",
         QUrl::fromLocalFile(folder + QStringLiteral("2/OEBPS/Text/c1.xhtml")),
         {}},
    };
    for (const auto& c : cases) {
        show(0, 0);
        factory->made.clear();
        screen().jumpToNormalURL(c.url);
        PresentedScreen<ReadBookViewController>::settle();
        // An empty expectation becomes an empty list, not a list holding one empty string, which
        // would never match.
        EXPECT_EQ(factory->made, c.made.isEmpty() ? QStringList() : QStringList{c.made}) << c.what;
        EXPECT_TRUE(showsPlace(0, 0)) << c.what << ": the page stays";
        EXPECT_EQ(RXRightSlide::currentRevealVC(screen()) != nullptr, !c.made.isEmpty()) << c.what;
        // Closes the page the link opened; left open, it would make the next case find a revealed
        // controller that it did not cause.
        RXRightSlide::hideSlideVCAnimated(screen(), false);
        PresentedScreen<ReadBookViewController>::settle();
    }
}

TEST_F(JumpsTest, AWebLinkOpensTheAppsOwnWebPageAndAFileLinkNothing) {
    // The real factory this time, so the type of the page that opens can be checked.
    ScreenFactory::install(std::make_shared<ScreenFactory>());
    QList<QUrl> opened;
    // Stands in for the system's way of opening addresses and claims success, so a link handed
    // outside the app would be seen in the list. It refers to a local variable and therefore has
    // to be removed before the test ends.
    platform::Application::shared().setExternalURLOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    show(0, 0);
    screen().jumpToNormalURL(QUrl(QStringLiteral("file:///etc/hosts")));
    PresentedScreen<ReadBookViewController>::settle();
    EXPECT_EQ(RXRightSlide::currentRevealVC(screen()), nullptr);
    screen().jumpToNormalURL(QUrl(QStringLiteral("https://example.org/")));
    PresentedScreen<ReadBookViewController>::settle();
    // Reached on each run, since the checks before it are EXPECTs, which do not leave the test.
    platform::Application::shared().setExternalURLOpener({});
    EXPECT_TRUE(opened.isEmpty());
    // The cast gives null both when nothing is revealed and when it is another kind of controller,
    // so this one check covers both.
    EXPECT_NE(qobject_cast<QEBWebViewController*>(RXRightSlide::currentRevealVC(screen())),
              nullptr);
    RXRightSlide::hideSlideVCAnimated(screen(), false);
    PresentedScreen<ReadBookViewController>::settle();
    EXPECT_TRUE(showsPlace(0, 0));
}

} // namespace readingscreenjumpstest
