/*
 * Runs chapter paginations on an operation queue and checks the page ranges and where they end up:
 * in the chapter's memory, in the database, with the delegate and in a notification. A run works
 * on a copy of the pagination it is given and holds its delegate weakly, so a test must keep the
 * delegate alive until the run returns. Early tests set the chapter's text by hand, while later
 * ones convert HTML from a made-up book and check the early first page. Finish notifications
 * arrive through the event loop, after the run itself has returned.
 */
#include "epub/ChapterPagesInfoCalculation.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "data/RXDBManager.h"
#include "epub/Chapter.h"
#include "epub/ChapterPagesInfo.h"
#include "epub/layout/KXTextAttachment.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/OperationQueue.h"
#include "platform/text/RunDelegate.h"
#include "platform/text/ShapingCache.h"
#include "tests/epub/model/PaginationTestBook.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace chapterpagesinfocalculationtest {

using paginationtest::plainLines;
using paginationtest::plainText;
using paginationtest::RecordingDelegate;

namespace {

using Ranges = ChapterPagesInfo::PageRanges;

// The reader's present layout style keys both the paginations made here and the database lookups,
// so both sides of a comparison must use the same value.
qint64 currentStyle() {
    return ReaderManager::sharedManager().readStyle();
}

// A chapter of a book entity whose current pagination holds `text`.
std::shared_ptr<Chapter> chapterWithText(const QString& text, qint64 entityID = 501) {
    auto chapter = std::make_shared<Chapter>(QStringLiteral("Text/c.xhtml"), QStringLiteral("c"),
                                             QStringLiteral("Text/c.xhtml"), 0, entityID);
    // Setting the text directly spares these tests a book to convert from; the pagination has text
    // but no ranges yet.
    chapter->pagesInfo()->setAttriStr(plainText(text));
    return chapter;
}

// The true argument makes the call wait for the operation, so callers can check ranges and
// delegate counts as soon as this returns.
void run(const std::shared_ptr<ChapterPagesInfoCalculation>& operation) {
    platform::OperationQueue queue;
    queue.addOperations({operation}, true);
}

// Pages are contiguous, non-empty and in order from 0.
void expectContiguous(const Ranges& ranges) {
    // Both gaps and overlaps fail: {0, 10} must be followed by a range at 10, not at 9 or 11. An
    // empty list passes, so callers check separately that there are pages and that the last one
    // ends where the text does.
    qint64 next = 0;
    for (const platform::TextRange& range : ranges) {
        EXPECT_EQ(range.location, next);
        EXPECT_GT(range.length, 0);
        next = range.end();
    }
}

// Counts finish notifications from its construction on and keeps the style of the latest. The
// callback captures this, so the counter must stay where it was built. The two numbers come before
// the token so that they are initialized before the observer is added.
struct FinishCounter {
    int count = 0;
    qint64 type = 0;
    std::shared_ptr<platform::NotificationCenter::ObserverToken> token =
        platform::NotificationCenter::defaultCenter().addObserver(
            ChapterPagesInfoCalculation::kDidFinishCalculationOperationNotification, nullptr,
            [this](const platform::Notification& note) {
                ++count;
                type = note.userInfo.value(ChapterPagesInfoCalculation::kPagesInfoReadTypeKey)
                           .toLongLong();
            });
};

TEST(ChapterPagesInfoCalculation, CharactersPerFrame) {
    struct Case {
        double textScale;
        QSizeF size;
        quint64 expected;
    };
    // A column is 5 units wide and a row 10 units high, both multiplied by the text scale, and
    // each count is rounded up before the two are multiplied. At scale 1.5 that is 300 / 7.5 = 40
    // columns by 450 / 15 = 30 rows, or 1200. A width of 0 gives no columns and so 0.
    const Case cases[] = {
        {1.0, {300, 450}, 2700}, // 60 columns, 45 rows
        {1.5, {300, 450}, 1200}, // 40 x 30
        {1.2, {320, 500}, 2268}, // ceil(53.3) = 54 x ceil(41.7) = 42
        {1.0, {305, 451}, 2806}, // 61 x ceil(45.1) = 46
        {1.0, {306, 451}, 2852}, // ceil(61.2) = 62 x 46
        {1.0, {0, 450}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChapterPagesInfoCalculation::maxLoadLengthWithFrame(c.size, c.textScale),
                  c.expected)
            << c.textScale << " " << c.size.width() << "x" << c.size.height();
    }
    const double scale = ReaderManager::sharedManager().textScale();
    // Without a scale argument the reader's current text scale applies.
    EXPECT_EQ(ChapterPagesInfoCalculation::maxLoadLengthWithFrame({300, 450}),
              ChapterPagesInfoCalculation::maxLoadLengthWithFrame({300, 450}, scale));
}

TEST(ChapterPagesInfoCalculation, WholeChapterRunPaginatesSavesAndReports) {
    const QString text = plainLines(200);
    auto chapter = chapterWithText(text);
    auto delegate = std::make_shared<RecordingDelegate>();
    FinishCounter finished;

    // With no page count set, the run has no page limit and goes on to the end of the text.
    auto operation = ChapterPagesInfoCalculation::initWithDelegate(delegate, chapter->pagesInfo());
    EXPECT_NE(operation->pagesInfo(), chapter->pagesInfo()) << "the run works on a copy";
    EXPECT_TRUE(operation->description().contains(QStringLiteral("fittingPageCount 0")));
    run(operation);

    const Ranges ranges = operation->pagesInfo()->pagesRanges();
    ASSERT_GT(ranges.size(), 2u);
    expectContiguous(ranges);
    EXPECT_EQ(ranges.back().end(), text.size());
    // Reaching the end of the chapter calls both delegate methods, once each; a run that stops
    // earlier calls just the load one.
    EXPECT_EQ(delegate->serialFinished, 1);
    EXPECT_EQ(delegate->loadFinished, 1);

    // Kept in memory and stored.
    EXPECT_EQ(chapter->pagesInfo()->pagesRanges(), ranges);
    const auto stored =
        RXDBManager::sharedInstance().pagesInfoOfChapterInStyle(*chapter, currentStyle());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->pagesRanges(), ranges);

    // The notification is delivered later than the delegate calls, so it has to be waited for
    // rather than checked at once.
    EXPECT_TRUE(testsupport::waitUntil([&] { return finished.count == 1; }));
    EXPECT_EQ(finished.type, currentStyle());
}

// The reader's background pagination drops a finished chapter from memory: its text, runs and
// shaping are gone by the time the run has ended, not left to another thread to let go later.
TEST(ChapterPagesInfoCalculation, DroppedChapterTextIsGoneWhenTheRunEnds) {
    class DroppingDelegate : public RecordingDelegate {
    public:
        void onSerialCalculationFinished(
            const std::shared_ptr<ChapterPagesInfoCalculation>& operation) override {
            // The base class counts the call first, then the chapter lets go of its paginations
            // and HTML. Clearing the text of the operation's own copy is a separate step, since
            // unloading the chapter does not reach that copy.
            RecordingDelegate::onSerialCalculationFinished(operation);
            const auto& pages = operation->pagesInfo();
            if (const auto chapter = pages->belongedChapter()) {
                chapter->unloadAllPagesInfo();
                chapter->unloadHtml();
            }
            pages->setAttriStr(nullptr);
        }
    };
    const std::vector<int> lineCounts{3, 200, 2000};
    FinishCounter finished;
    for (const int lines : lineCounts) {
        auto chapter = chapterWithText(plainLines(lines), 502);
        // A weak pointer observes the text without keeping it alive, so expired() below tells
        // whether the last owner has gone.
        const std::weak_ptr<const platform::AttributedString> text =
            chapter->pagesInfo()->heldAttriStr();
        auto delegate = std::make_shared<DroppingDelegate>();
        auto operation =
            ChapterPagesInfoCalculation::initWithDelegate(delegate, chapter->pagesInfo());
        // The operation already has its copy of the pagination with the text. Letting go of the
        // chapter's hold here leaves the text to the run, so that the delegate's clean-up decides
        // when it dies.
        chapter->pagesInfo()->setAttriStr(nullptr);
        run(operation);
        EXPECT_EQ(delegate->serialFinished, 1) << lines;
        // The page ranges outlive the text they were measured on.
        EXPECT_GT(operation->pagesInfo()->pageCount(), 0) << lines;
        EXPECT_TRUE(text.expired()) << lines << " lines";
    }
    // The runs' notices reach the main thread before the next test listens.
    EXPECT_TRUE(testsupport::waitUntil([&] { return finished.count == int(lineCounts.size()); }));
}

TEST(ChapterPagesInfoCalculation, CompleteChapterIsOnlySavedAndReported) {
    const QString text = plainLines(3);
    auto chapter = chapterWithText(text);
    // The two ranges reach exactly to the end of the text, which is what makes the chapter count
    // as complete. No layout is needed, and the two made-up pages are stored as they are.
    chapter->pagesInfo()->setPageRanges(Ranges{{0, 10}, {10, text.size() - 10}});
    auto delegate = std::make_shared<RecordingDelegate>();
    FinishCounter finished;

    run(ChapterPagesInfoCalculation::initWithDelegate(delegate, chapter->pagesInfo()));

    EXPECT_EQ(delegate->serialFinished, 1);
    EXPECT_EQ(delegate->loadFinished, 1);
    const auto stored =
        RXDBManager::sharedInstance().pagesInfoOfChapterInStyle(*chapter, currentStyle());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->pageCount(), 2);
    // An absence cannot be waited for, so the event loop gets two turns to deliver a late
    // notification before the count is checked. Saving a complete chapter calls the delegate but
    // posts no finish notification.
    testsupport::processEvents();
    testsupport::processEvents();
    EXPECT_EQ(finished.count, 0);
}

TEST(ChapterPagesInfoCalculation, OnLoadRunStopsAfterCountedPagesAndKeepsThemInMemory) {
    const QString text = plainLines(600);
    auto chapter = chapterWithText(text);
    auto delegate = std::make_shared<RecordingDelegate>();

    auto first = ChapterPagesInfoCalculation::initWithDelegate(delegate, chapter->pagesInfo());
    // Pages are laid out from the start of the chapter, but those that start before the offset do
    // not use up the count. A page {4800, 400} would contain offset 5000 and still not count; the
    // three pages after it would.
    first->setMinOffset(5000);
    first->setFittingPageCount(3);
    run(first);

    const Ranges ranges = first->pagesInfo()->pagesRanges();
    expectContiguous(ranges);
    ASSERT_GE(ranges.size(), 3u);
    const auto counted = std::count_if(ranges.begin(), ranges.end(),
                                       [](const auto& range) { return range.location >= 5000; });
    EXPECT_EQ(counted, 3);
    EXPECT_GE(ranges.back().location, 5000);
    EXPECT_LT(ranges.back().end(), text.size());
    EXPECT_EQ(delegate->loadFinished, 1);
    // The run stopped short of the end, so the chapter is not reported as finished. Its pages are
    // kept in the chapter's memory, where the next run picks them up, but an incomplete pagination
    // is not written to the database.
    EXPECT_EQ(delegate->serialFinished, 0);
    EXPECT_EQ(chapter->pagesInfo()->pagesRanges(), ranges);
    EXPECT_EQ(RXDBManager::sharedInstance().pagesInfoOfChapterInStyle(*chapter, currentStyle()),
              nullptr);

    // The next run continues at the end of the last range and finishes the chapter.
    auto second = ChapterPagesInfoCalculation::initWithDelegate(delegate, chapter->pagesInfo());
    run(second);
    const Ranges all = second->pagesInfo()->pagesRanges();
    ASSERT_GT(all.size(), ranges.size());
    // The earlier pages must stay as they were, as a prefix of the full list; laying them out anew
    // could move pages the reader already shows.
    EXPECT_TRUE(std::equal(ranges.begin(), ranges.end(), all.begin()));
    expectContiguous(all);
    EXPECT_EQ(all.back().end(), text.size());
    EXPECT_EQ(delegate->serialFinished, 1);
    EXPECT_NE(RXDBManager::sharedInstance().pagesInfoOfChapterInStyle(*chapter, currentStyle()),
              nullptr);
}

TEST(ChapterPagesInfoCalculation, AbandonedRunsChangeNothing) {
    struct Case {
        const char* name;
        bool otherStyle;
        bool cancelBeforeStart;
        bool cancelDuringRun;
        bool chapterGone;
    };
    const Case cases[] = {
        {"style of another layout", true, false, false, false},
        {"cancelled before it starts", false, true, false, false},
        {"cancelled between pages", false, false, true, false},
        {"chapter gone", false, false, false, true},
    };
    // Finish notifications of runs made before this case are delivered before counting.
    testsupport::processEvents();
    for (const Case& c : cases) {
        auto chapter = chapterWithText(plainLines(200));
        // A partial pagination that no real run would leave, so that both a lost and a rewritten
        // list show up in the check below.
        const Ranges before{{0, 40}};
        chapter->pagesInfo()->setPageRanges(before);
        auto delegate = std::make_shared<RecordingDelegate>();
        FinishCounter finished;

        std::shared_ptr<ChapterPagesInfo> pages = chapter->pagesInfo();
        if (c.otherStyle) {
            // The pagination gets the chapter and its text, so that the style number is the one
            // thing that differs from a run that would succeed.
            pages = ChapterPagesInfo::initWithType(currentStyle() + 1);
            pages->setBelongedChapter(chapter);
            pages->setAttriStr(chapter->pagesInfo()->attriStr());
        }
        auto operation = ChapterPagesInfoCalculation::initWithDelegate(delegate, pages);
        if (c.cancelBeforeStart) {
            operation->cancel();
        }
        if (c.cancelDuringRun) {
            // The run asks the delegate for the page rectangle while it works, which gives a point
            // inside the run to cancel from. The raw pointer is enough because the operation lives
            // until the end of this loop pass.
            delegate->whenAskedForPageRect = [op = operation.get()] { op->cancel(); };
        }
        if (c.chapterGone) {
            // The pagination still exists through the local pointer and the operation, but it does
            // not keep its chapter alive, so the run finds no chapter to work for.
            chapter.reset();
        }
        run(operation);

        EXPECT_EQ(delegate->loadFinished, 0) << c.name;
        EXPECT_EQ(delegate->serialFinished, 0) << c.name;
        testsupport::processEvents();
        EXPECT_EQ(finished.count, 0) << c.name;
        // With the chapter gone there is nothing to compare, and that case ends with the delegate
        // and notification checks.
        if (chapter) {
            EXPECT_EQ(chapter->pagesInfo()->pagesRanges(), before) << c.name;
            EXPECT_EQ(
                RXDBManager::sharedInstance().pagesInfoOfChapterInStyle(*chapter, currentStyle()),
                nullptr)
                << c.name;
        }
    }
}

TEST(ChapterPagesInfoCalculation, PageWhereNothingFitsStillAdvances) {
    // A content area lower than one line: whether the frame places the too-tall line itself
    // or the run forces it onto the page, every page moves on and the chapter completes.
    const QString text = plainLines(12);
    auto chapter = chapterWithText(text);
    auto delegate = std::make_shared<RecordingDelegate>();
    const platform::EdgeInsets insets = ReaderManager::sharedManager().pageInsets();
    // Taking off the insets leaves a content area 4 units high.
    delegate->rect = QRectF(0, 0, 375, insets.top + insets.bottom + 4);

    auto operation = ChapterPagesInfoCalculation::initWithDelegate(delegate, chapter->pagesInfo());
    run(operation);

    const Ranges ranges = operation->pagesInfo()->pagesRanges();
    expectContiguous(ranges);
    ASSERT_FALSE(ranges.empty());
    EXPECT_EQ(ranges.back().end(), text.size());
    // One line per page, so far more pages than lines are not needed.
    EXPECT_GE(ranges.size(), 12u);
    // The bound allows five pages for each of the 12 lines, which leaves room for lines that wrap.
    EXPECT_LE(ranges.size(), 60u);
    EXPECT_EQ(delegate->serialFinished, 1);
}

TEST(ChapterPagesInfoCalculation, PageThatShowsNothingIsForcedToMoveOn) {
    // No width at all: the frame shows nothing and there is no picture at the position.
    const QString text = plainLines(5);
    auto chapter = chapterWithText(text);
    auto delegate = std::make_shared<RecordingDelegate>();
    const platform::EdgeInsets insets = ReaderManager::sharedManager().pageInsets();
    // The width is used up by the insets, leaving a content width of 0 at a normal height. That
    // the run returns at all matters here: a page that took no characters would be tried again at
    // the same position without end.
    delegate->rect = QRectF(0, 0, insets.left + insets.right, 667);

    auto operation = ChapterPagesInfoCalculation::initWithDelegate(delegate, chapter->pagesInfo());
    run(operation);

    const Ranges ranges = operation->pagesInfo()->pagesRanges();
    expectContiguous(ranges);
    ASSERT_FALSE(ranges.empty());
    EXPECT_EQ(ranges.back().end(), text.size());
    EXPECT_EQ(delegate->serialFinished, 1);
}

TEST(ChapterPagesInfoCalculation, PictureTallerThanThePageGetsAPageOfItsOwn) {
    auto attachment = std::make_shared<KXTextAttachment>();
    attachment->setDisplaySize({200, 5000});
    platform::AttributeMap pictureAttributes = paginationtest::bodyAttributes();
    pictureAttributes[platform::TextAttributeName::attachment] = attachment;
    // The callbacks give ascent, descent and width in that order: 5000 above the baseline, 0 below
    // and 200 across, in line with the attachment's display size. The picture stands in the text
    // as the single character U+FFFC.
    pictureAttributes[platform::TextAttributeName::runDelegate] =
        std::make_shared<const platform::RunDelegate>([] { return 5000.0; }, [] { return 0.0; },
                                                      [] { return 200.0; });
    platform::AttributedString text(QString(QChar(0xFFFC)), pictureAttributes);
    text.append(QStringLiteral("\n") + plainLines(40), paginationtest::bodyAttributes());

    struct Case {
        const char* name;
        QRectF page;
        qint64 firstPageLength;
    };
    // The length 2 is the picture's character plus the line break after it, so the text lines
    // begin on the second page at offset 2. At 5000 units the picture is taller than either page,
    // 667 or 1024.
    const Case cases[] = {
        // The frame places the picture alone with its line break.
        {"phone page", {0, 0, 375, 667}, 2},
        {"tablet page", {0, 0, 768, 1024}, 2},
    };
    for (const Case& c : cases) {
        auto chapter = chapterWithText(QString());
        chapter->pagesInfo()->setAttriStr(std::make_shared<const platform::AttributedString>(text));
        auto delegate = std::make_shared<RecordingDelegate>();
        delegate->rect = c.page;
        auto operation =
            ChapterPagesInfoCalculation::initWithDelegate(delegate, chapter->pagesInfo());
        run(operation);

        const Ranges ranges = operation->pagesInfo()->pagesRanges();
        expectContiguous(ranges);
        ASSERT_GE(ranges.size(), 2u) << c.name;
        EXPECT_EQ(ranges.front(), (platform::TextRange{0, c.firstPageLength})) << c.name;
        EXPECT_EQ(ranges.back().end(), text.length()) << c.name;
    }
}

TEST(ChapterPagesInfoCalculation, WithoutDelegateOrPaginationNothingRuns) {
    auto chapter = chapterWithText(plainLines(20));
    {
        auto delegate = std::make_shared<RecordingDelegate>();
        auto operation =
            ChapterPagesInfoCalculation::initWithDelegate(delegate, chapter->pagesInfo());
        // The operation does not own its delegate, so this destroys it before the run starts. The
        // page count of -1 afterwards means that no pagination was made, as distinct from one with
        // 0 pages.
        delegate.reset();
        run(operation);
        EXPECT_EQ(chapter->pagesInfo()->pageCount(), -1);
    }
    auto delegate = std::make_shared<RecordingDelegate>();
    // A missing pagination is accepted as well; the run ends without calling the delegate.
    run(ChapterPagesInfoCalculation::initWithDelegate(delegate, nullptr));
    EXPECT_EQ(delegate->loadFinished, 0);
}

} // namespace

namespace {

// Records the first page laid out from the first part of a chapter, and can cancel the run
// there.
class EarlyPageDelegate : public RecordingDelegate {
public:
    // The count is atomic, but the text and range below are plain members, so they may be read
    // only once run() has returned.
    std::atomic<int> earlyPages{0};
    std::shared_ptr<const platform::AttributedString> part;
    platform::TextRange page;
    bool cancelThere = false;

    void onFirstPageReady(const std::shared_ptr<ChapterPagesInfoCalculation>& operation,
                          const std::shared_ptr<const platform::AttributedString>& text,
                          platform::TextRange range) override {
        ++earlyPages;
        part = text;
        page = range;
        // Cancelling comes after the page is recorded, so a test can still inspect the page at
        // which the run was stopped.
        if (cancelThere) {
            operation->cancel();
        }
    }
};

// A run for the first page of a fresh pagination of `chapter`.
std::shared_ptr<ChapterPagesInfoCalculation>
firstPageRun(const std::shared_ptr<ChapterPagesInfoCalculationDelegate>& delegate,
             const std::shared_ptr<Chapter>& chapter) {
    // A new pagination without text, unlike the one chapterWithText() fills, makes the run convert
    // the chapter itself, which is where an early page can come from.
    auto pages = ChapterPagesInfo::initWithType(currentStyle());
    pages->setBelongedChapter(chapter);
    auto operation = ChapterPagesInfoCalculation::initWithDelegate(delegate, pages);
    operation->setFittingPageCount(1);
    return operation;
}

TEST(ChapterPagesInfoCalculation, LongChapterGetsItsFirstPageFromItsFirstPart) {
    struct Case {
        const char* name;
        QString body;
    };
    const QString heading = QStringLiteral("<h1>Heading</h1><blockquote><p>Quoted “text”.</p>"
                                           "</blockquote><ul><li>one</li><li>two</li></ul>");
    const Case cases[] = {
        {"paragraphs", paginationtest::paragraphsHtml(400)},
        {"lists and quotes first", heading + paginationtest::paragraphsHtml(400)},
        {"a short table first", QStringLiteral("<table><tr><td>a</td><td>b b b</td></tr></table>") +
                                    paginationtest::paragraphsHtml(400)},
    };
    // Raised before use, so the cases get books 701, 702 and 703 and share no stored pages or
    // chapters.
    qint64 bookID = 700;
    for (const Case& c : cases) {
        const auto book = paginationtest::makeBook(++bookID, {c.body});
        const auto chapter = book->chapterAry().front();
        ASSERT_GE(chapter->sourceSize(), 48 * 1024) << c.name;
        auto delegate = std::make_shared<EarlyPageDelegate>();
        const auto operation = firstPageRun(delegate, chapter);
        run(operation);

        ASSERT_EQ(delegate->earlyPages, 1) << c.name;
        const auto text = operation->pagesInfo()->heldAttriStr();
        ASSERT_NE(text, nullptr) << c.name;
        ASSERT_NE(delegate->part, nullptr);
        // The page came from a part shorter than the finished text, which shows that it was ready
        // before the conversion ended. The checks below then require that the finished text gives
        // the same range and the same characters up to its end.
        EXPECT_LT(delegate->part->length(), text->length()) << c.name;
        const Ranges ranges = operation->pagesInfo()->pagesRanges();
        ASSERT_EQ(ranges.size(), 1u) << c.name;
        EXPECT_EQ(delegate->page, ranges.front()) << c.name;
        EXPECT_EQ(delegate->part->string().left(delegate->page.end()),
                  text->string().left(ranges.front().end()))
            << c.name;
        EXPECT_EQ(delegate->loadFinished, 1) << c.name;

        // The whole chapter's pagination starts with the same page.
        auto whole = ChapterPagesInfo::initWithType(currentStyle());
        whole->setBelongedChapter(chapter);
        const auto wholeRun = ChapterPagesInfoCalculation::initWithDelegate(delegate, whole);
        run(wholeRun);
        ASSERT_GT(wholeRun->pagesInfo()->pagesRanges().size(), 2u) << c.name;
        EXPECT_EQ(wholeRun->pagesInfo()->pagesRanges().front(), delegate->page) << c.name;
        // The delegate is shared with the first run, so a count still at 1 means the second run
        // added none.
        EXPECT_EQ(delegate->earlyPages, 1) << "whole-chapter runs lay out no early page";
    }
}

TEST(ChapterPagesInfoCalculation, NoEarlyPageForShortChaptersNorFromInsideATable) {
    QString rows;
    // A row has 59 characters of markup and words plus its number twice. 10 rows with one digit,
    // 90 with two and 800 with three make 610 + 5670 + 52000 = 58280 characters, above the 49152
    // checked below.
    for (int i = 0; i < 900; ++i) {
        rows += QStringLiteral("<tr><td>row %1</td><td>some words in a cell of row %1</td></tr>")
                    .arg(i);
    }
    const QStringList bodies = {
        QStringLiteral("<p>A chapter shorter than one page.</p>"),
        QStringLiteral("<table>") + rows + QStringLiteral("</table>"),
    };
    const auto book = paginationtest::makeBook(720, bodies);
    ASSERT_GE(book->chapterAry().back()->sourceSize(), 48 * 1024) << "long enough for one";
    for (const auto& chapter : book->chapterAry()) {
        auto delegate = std::make_shared<EarlyPageDelegate>();
        const auto operation = firstPageRun(delegate, chapter);
        run(operation);
        const auto text = operation->pagesInfo()->heldAttriStr();
        ASSERT_NE(text, nullptr);
        // A table's columns are measured over all its rows: its first rows make no page.
        if (delegate->earlyPages > 0) {
            // An early page is allowed here only if its part is the whole text, since the column
            // widths are final by then.
            EXPECT_EQ(delegate->part->length(), text->length()) << chapter->chapterIndex();
        }
        const Ranges ranges = operation->pagesInfo()->pagesRanges();
        ASSERT_EQ(ranges.size(), 1u);
        EXPECT_EQ(ranges.front().location, 0);
        EXPECT_EQ(delegate->loadFinished, 1);
        // The short paragraph fits on its first page, so even a run limited to one page reaches
        // the end and reports the chapter as finished.
        if (chapter->chapterIndex() == 0) {
            EXPECT_EQ(delegate->earlyPages, 0);
            EXPECT_EQ(ranges.front().end(), text->length()) << "one page holds the chapter";
            EXPECT_EQ(delegate->serialFinished, 1);
        }
    }
}

TEST(ChapterPagesInfoCalculation, PagesLaidOutWhileAChapterConvertsAreItsOwn) {
    // Chapters whose pages are laid out from their converted parts while the rest converts
    // (when cores are free): the pages are those of the finished text laid out alone.
    QString mixed;
    for (int i = 0; i < 12; ++i) {
        mixed += paginationtest::paragraphsHtml(8, 20 + i * 7) +
                 QStringLiteral("<h2>Part %1</h2><ul><li>an item</li><li>another item with more "
                                "words than fit one line of the page</li></ul>"
                                "<table><tr><td>cell</td><td>a cell of several words</td></tr>"
                                "</table><blockquote><p>Quoted “words”.</p></blockquote>")
                     .arg(i);
        // Holds for sections 3, 7 and 11, so the text has three forced page breaks, the last of
        // them at its very end.
        if (i % 4 == 3) {
            mixed += QStringLiteral("<div style='page-break-before: always'><p>After a break."
                                    "</p></div>");
        }
    }
    const QStringList bodies = {paginationtest::paragraphsHtml(60),
                                paginationtest::paragraphsHtml(200, 12), mixed};
    const auto book = paginationtest::makeBook(740, bodies);
    for (const auto& chapter : book->chapterAry()) {
        SCOPED_TRACE(chapter->chapterIndex());
        auto delegate = std::make_shared<RecordingDelegate>();
        auto converting = ChapterPagesInfo::initWithType(currentStyle());
        converting->setBelongedChapter(chapter);
        const auto operation = ChapterPagesInfoCalculation::initWithDelegate(delegate, converting);
        run(operation);
        const Ranges ranges = operation->pagesInfo()->pagesRanges();
        const auto text = operation->pagesInfo()->heldAttriStr();
        ASSERT_NE(text, nullptr);
        ASSERT_GT(ranges.size(), 3u);
        expectContiguous(ranges);
        EXPECT_EQ(ranges.back().end(), text->length());

        // The same text, already converted: laid out from its start alone.
        auto held = ChapterPagesInfo::initWithType(currentStyle());
        held->setBelongedChapter(chapter);
        // With the text already in place nothing is converted, so this run serves as the reference
        // for the pages laid out during conversion.
        held->setAttriStr(text);
        const auto alone = ChapterPagesInfoCalculation::initWithDelegate(delegate, held);
        run(alone);
        EXPECT_EQ(alone->pagesInfo()->pagesRanges(), ranges);
        // Drops the chapter's paginations once both runs have been compared.
        chapter->unloadAllPagesInfo();
    }
}

TEST(ChapterPagesInfoCalculation, CancellingAtTheEarlyPageStopsTheConversion) {
    const auto book = paginationtest::makeBook(730, {paginationtest::paragraphsHtml(400)});
    const auto chapter = book->chapterAry().front();
    auto delegate = std::make_shared<EarlyPageDelegate>();
    delegate->cancelThere = true;
    const auto operation = firstPageRun(delegate, chapter);
    run(operation);

    EXPECT_EQ(delegate->earlyPages, 1);
    EXPECT_EQ(operation->pagesInfo()->heldAttriStr(), nullptr) << "no part kept as the chapter";
    EXPECT_EQ(operation->pagesInfo()->pageCount(), -1);
    EXPECT_EQ(delegate->loadFinished, 0);
    EXPECT_EQ(delegate->serialFinished, 0);
    // A cancelled run leaves no trace in the chapter either, so the part converted so far cannot
    // be taken for the whole text later.
    EXPECT_FALSE(chapter->hasLoadPagesInfoInMemory(currentStyle()));

    // A new run converts the whole chapter.
    auto again = std::make_shared<EarlyPageDelegate>();
    const auto next = firstPageRun(again, chapter);
    run(next);
    ASSERT_NE(next->pagesInfo()->heldAttriStr(), nullptr);
    // The run goes on past the early page and ends with the full text, which is longer than the
    // part that page was laid out from.
    EXPECT_GT(next->pagesInfo()->heldAttriStr()->length(), again->part->length());
    EXPECT_EQ(next->pagesInfo()->pagesRanges().front(), again->page);
}

} // namespace

TEST(ChapterPagesInfoCalculation, LongChapterShapedAheadHasThePagesOfOneLaidOutAlone) {
    // Long enough for threads to shape ahead of the layout, in paragraphs short and long.
    QString text;
    for (int i = 0; text.size() < 60000; ++i) {
        // The repeat count goes from 1 to 13 and starts over: paragraph 12 has 13 copies,
        // paragraph 13 has one again.
        text += QStringLiteral("Paragraph %1 of the long chapter, ").arg(i).repeated(1 + i % 13);
        text += u'\n';
    }
    auto chapter = chapterWithText(text);
    auto delegate = std::make_shared<RecordingDelegate>();
    // The cache is shared between runs, so without clearing it the shaping could come from earlier
    // work instead of this run. The second run below needs the same, or it would reuse what the
    // first one shaped.
    platform::ShapingCache::shared().clear();
    const auto whole =
        ChapterPagesInfoCalculation::initWithDelegate(delegate, chapter->pagesInfo());
    run(whole);
    const Ranges ranges = whole->pagesInfo()->pagesRanges();
    ASSERT_GT(ranges.size(), 20u);
    expectContiguous(ranges);
    EXPECT_EQ(ranges.back().end(), text.size());

    // A run counting pages shapes nothing ahead: asked for more pages than there are, it lays
    // out the same pages by itself.
    platform::ShapingCache::shared().clear();
    // A separate chapter starts without ranges; the first one is complete by now, and a run on it
    // would lay out nothing.
    auto counted = chapterWithText(text, 502);
    const auto alone =
        ChapterPagesInfoCalculation::initWithDelegate(delegate, counted->pagesInfo());
    // Twice the known number of pages cannot be reached, so the run counts pages yet still goes to
    // the end: with 30 pages it would ask for 60.
    alone->setFittingPageCount(quint64(ranges.size()) * 2);
    run(alone);
    EXPECT_EQ(alone->pagesInfo()->pagesRanges(), ranges);
}

namespace {

// Lays out with pieces of a given length, small ones standing for the large ones of a long
// paragraph.
class PieceDelegate : public EarlyPageDelegate {
public:
    explicit PieceDelegate(qsizetype pieceLength)
        : pieceLength(pieceLength) {}
    // The layout asks its delegate for this limit, which lets a test force many pieces without a
    // huge text.
    qsizetype maxShapedPieceLength() override { return pieceLength; }
    const qsizetype pieceLength;
};

// Starts from a new pagination in each call, so two calls with different piece lengths lay out the
// same chapter independently and their results can be compared.
Ranges wholeChapterPages(const std::shared_ptr<Chapter>& chapter, qsizetype pieceLength) {
    auto pages = ChapterPagesInfo::initWithType(currentStyle());
    pages->setBelongedChapter(chapter);
    // Runs hold their delegate weakly.
    const auto delegate = std::make_shared<PieceDelegate>(pieceLength);
    const auto operation = ChapterPagesInfoCalculation::initWithDelegate(delegate, pages);
    run(operation);
    return operation->pagesInfo()->pagesRanges();
}

} // namespace

// Chapters of the shapes once refused as too large (one paragraph of prose, one paragraph of
// verse lines, many paragraphs), here many pieces long, are laid out piece by piece with the
// pages of the text shaped whole; a run for the first page lays out that page alone, before the
// rest is laid out, and a chapter of many paragraphs has it from its first part while the rest
// converts (a single paragraph is final only once converted whole).
TEST(ChapterPagesInfoCalculation, ChaptersOfManyPiecesPaginateAsShapedWhole) {
    // The phrase has 41 characters, so 1500 copies make 61500, and 1400 copies with a
    // five-character break tag make 64400. Both pass the 49152 bytes of source required below.
    const QString words = QStringLiteral("the whale rose slowly from the quiet sea ");
    const struct {
        const char* name;
        QString body;
        bool partBeforeTheEnd;
    } cases[] = {
        {"one paragraph of prose",
         QStringLiteral("<p>") + words.repeated(1500) + QStringLiteral("</p>"), false},
        {"one paragraph of verse lines",
         QStringLiteral("<p>") + QString(words + QStringLiteral("<br/>")).repeated(1400) +
             QStringLiteral("</p>"),
         false},
        {"paragraphs", paginationtest::paragraphsHtml(400), true},
    };
    constexpr qsizetype kSmallPiece = 512;
    qint64 bookID = 760;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto book = paginationtest::makeBook(++bookID, {c.body});
        const auto chapter = book->chapterAry().front();
        ASSERT_GE(chapter->sourceSize(), 48 * 1024);
        const qint64 length = chapter->pagesInfo()->attriStr()->length();
        ASSERT_GT(length, 40 * kSmallPiece) << "not refused, and many pieces long";

        const Ranges inPieces = wholeChapterPages(chapter, kSmallPiece);
        ASSERT_GT(inPieces.size(), 20u);
        expectContiguous(inPieces);
        EXPECT_EQ(inPieces.back().end(), length);
        // A piece longer than the whole text means it is not cut, which gives the reference pages.
        EXPECT_EQ(inPieces, wholeChapterPages(chapter, length + 1));

        // The earlier runs left complete pages in the chapter's memory; they are dropped so that
        // the first-page run starts from nothing.
        chapter->unloadAllPagesInfo();
        auto delegate = std::make_shared<PieceDelegate>(kSmallPiece);
        const auto operation = firstPageRun(delegate, chapter);
        run(operation);
        EXPECT_EQ(operation->pagesInfo()->pagesRanges(), Ranges{inPieces.front()});
        // The result of the run has reached the chapter's own pagination, where the next position
        // to lay out is the end of page one.
        EXPECT_EQ(chapter->pagesInfo()->uncalculatedOffset(), inPieces.front().end())
            << "the rest is still to lay out";
        EXPECT_EQ(delegate->loadFinished, 1);
        ASSERT_EQ(delegate->earlyPages, 1);
        EXPECT_EQ(delegate->page, inPieces.front());
        // For a single paragraph the part is as long as the text, while for many paragraphs it
        // must be shorter.
        EXPECT_EQ(delegate->part->length() < length, c.partBeforeTheEnd);
    }
}

} // namespace chapterpagesinfocalculationtest
