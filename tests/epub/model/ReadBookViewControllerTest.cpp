/*
 * Checks how the reading screen splits a book into pages: which runs it plans around a reading
 * position, how it works through the remaining chapters in the background, and how page counts
 * become page numbers for the whole book. The planning and numbering tests put plain texts and
 * ready-made page ranges into the chapters, so the results can be worked out by hand. The others
 * run real pagination on the screen's queues, wait for it and look at what reached the database.
 * Paginations are kept per book and read style, so the tests use separate book ids and the
 * reader's current style.
 */
#include "controller/bookshelf/read/ReadBookViewController.h"

#include "controller/bookshelf/read/PagesinfoCaculateProgressView.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "data/RXDBManager.h"
#include "epub/Chapter.h"
#include "epub/ChapterPagesInfo.h"
#include "platform/core/DeviceProfile.h"
#include "reader-tools/ARAnnotatedSliderView.h"
#include "tests/epub/model/PaginationTestBook.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <set>

namespace readbookviewcontrollertest {

using paginationtest::makeBook;
using paginationtest::paragraphsHtml;
using paginationtest::plainText;

namespace {

using Ranges = ChapterPagesInfo::PageRanges;

// The style is the key under which paginations are held and stored, so tests must use the one the
// screen works with or the screen would not find their pages.
qint64 currentStyle() {
    return ReaderManager::sharedManager().readStyle();
}

// A book of chapters whose current texts have the given lengths (plain text, no layout).
std::shared_ptr<EPub> bookOfLengths(qint64 bookID, const std::vector<int>& lengths) {
    // The bodies are placeholders of equal size. The length the planner sees comes from the text
    // set on each chapter's current pages info, so 1000 means a text of a thousand x.
    QStringList bodies;
    for (size_t i = 0; i < lengths.size(); ++i) {
        bodies << QStringLiteral("<p>x</p>");
    }
    auto book = makeBook(bookID, bodies);
    const auto chapters = book->chapterAry();
    for (size_t i = 0; i < lengths.size(); ++i) {
        chapters[i]->pagesInfo()->setAttriStr(plainText(QString(lengths[i], QLatin1Char('x'))));
    }
    return book;
}

// `count` pages of `size` characters from 0.
Ranges pagesOf(int count, int size) {
    // The ranges touch without gaps: pagesOf(3, 100) gives {0,100}, {100,100}, {200,100}. They
    // complete a chapter only when count * size reaches its text length, and a count of 0 gives no
    // pages at all.
    Ranges ranges;
    for (int i = 0; i < count; ++i) {
        ranges.push_back({qsizetype(i) * size, size});
    }
    return ranges;
}

// The parts of a planned run that the tests compare. A fitting count of 0 means no page limit, so
// the chapter is paginated whole; otherwise it is the number of pages asked for, and minOffset is
// the text offset those pages are wanted from.
struct Planned {
    qint64 chapter;
    quint64 fitting;
    quint64 minOffset;
    friend bool operator==(const Planned&, const Planned&) = default;
};

std::vector<Planned> plan(const ReadBookViewController::Operations& operations) {
    std::vector<Planned> planned;
    for (const auto& operation : operations) {
        planned.push_back({operation->pagesInfo()->belongedChapter()->chapterIndex(),
                           operation->fittingPageCount(), operation->minOffset()});
    }
    return planned;
}

// Makes a failed comparison readable by writing the plan as, for example, (4,0,0)(3,0,0)(5,3,0).
std::string describe(const std::vector<Planned>& planned) {
    std::string text;
    for (const Planned& p : planned) {
        text += "(" + std::to_string(p.chapter) + "," + std::to_string(p.fitting) + "," +
                std::to_string(p.minOffset) + ")";
    }
    return text;
}

TEST(ReadBookViewController, OnLoadOperationsAroundThePosition) {
    struct Case {
        const char* name;
        const char* profile;
        std::vector<int> lengths;
        // Chapter index -> pages already held (of 100 characters each).
        std::map<qint64, int> held;
        qint64 chapter;
        qint64 offset;
        // Pages wanted before and after the position. The planner has to estimate from text
        // lengths how many chapters that takes, since most of them have no pages yet.
        qint64 before;
        qint64 after;
        // Compared as a sequence, so a case also fixes the order in which the runs are planned.
        std::vector<Planned> expected;
    };
    const std::vector<int> eight(8, 1000);
    // The first two cases show the forward estimate on a phone. From the start of chapter 5,
    // chapters 5 and 6 offer 2000 characters, which is enough for three pages. From offset 500
    // they offer only 1500, so chapter 7 is added. The tablet case repeats the first one and needs
    // a third chapter in each direction. The cases with twelve chapters of 100 characters never
    // satisfy ten pages, so there only the limits of four and seven runs end the plan.
    const Case cases[] = {
        {"chapter start walks back from the previous chapter",
         "phone",
         eight,
         {},
         5,
         0,
         3,
         3,
         {{4, 0, 0}, {3, 0, 0}, {5, 3, 0}, {6, 3, 0}}},
        {"middle of a chapter starts with the position's own run",
         "phone",
         eight,
         {},
         5,
         500,
         3,
         3,
         {{5, 3, 500}, {4, 0, 0}, {6, 3, 0}, {7, 3, 0}}},
        {"a long rest of the chapter replaces the first run",
         "phone",
         {1000, 1000, 1000, 1000, 1000, 3000, 1000, 1000},
         {},
         5,
         500,
         2,
         4,
         {{5, 4, 500}}},
        {"a current chapter with enough pages gets no backward run",
         "phone",
         eight,
         {{5, 4}},
         5,
         250,
         3,
         3,
         {{4, 0, 0}, {5, 3, 0}, {6, 3, 0}, {7, 3, 0}}},
        {"a tablet has a larger budget",
         "tablet",
         eight,
         {},
         5,
         0,
         3,
         3,
         {{4, 0, 0}, {3, 0, 0}, {2, 0, 0}, {5, 3, 0}, {6, 3, 0}, {7, 3, 0}}},
        {"at most four runs backwards",
         "phone",
         std::vector<int>(12, 100),
         {},
         11,
         0,
         10,
         0,
         {{10, 0, 0}, {9, 0, 0}, {8, 0, 0}, {7, 0, 0}}},
        {"at most seven runs in all",
         "phone",
         std::vector<int>(12, 100),
         {},
         0,
         0,
         0,
         10,
         {{0, 10, 0}, {1, 10, 0}, {2, 10, 0}, {3, 10, 0}, {4, 10, 0}, {5, 10, 0}, {6, 10, 0}}},
        {"a chapter not in the book plans nothing", "phone", eight, {}, 40, 0, 3, 3, {}},
    };
    qint64 bookID = 600;
    for (const Case& c : cases) {
        // In force before the screen is built and for this case only, because the device decides
        // how much text the planner allows for.
        const platform::DeviceProfile::Override profile{QString::fromLatin1(c.profile)};
        auto book = bookOfLengths(++bookID, c.lengths);
        for (const auto& [index, pages] : c.held) {
            book->chapterWithChapterID(index)->pagesInfo()->setPageRanges(pagesOf(pages, 100));
        }
        ReadBookViewController screen(book);
        const auto planned =
            plan(screen.getPagebreakCalOperations(c.chapter, c.offset, c.before, c.after));
        EXPECT_EQ(planned, c.expected) << c.name << ": " << describe(planned);
    }
}

// Readiness is judged from page counts alone, walking outwards from the page that holds the offset
// until enough pages are known on each side or the book ends.
TEST(ReadBookViewController, ChapterReadinessNeedsTheNeighboursPageCounts) {
    struct Case {
        const char* name;
        std::vector<int> pageCounts; // -1: not paginated
        qint64 chapter;
        qint64 offset;
        bool ready;
    };
    // In the first case two pages remain in chapter 0 after the current one, and chapter 1 adds
    // four, which makes the six wanted; the chapters after it may stay unknown. In the fifth case
    // chapter 1 has only two of the three pages wanted before, so chapter 0 is consulted. Offset
    // 5000 fails because four pages of 100 characters end at 400.
    const Case cases[] = {
        {"first page of the book needs only later counts", {3, 4, -1, -1}, 0, 0, true},
        {"a later chapter not paginated", {3, -1, -1, -1}, 0, 0, false},
        {"the current chapter not paginated", {-1, 4, 4, 4}, 1, 0, false},
        {"an earlier chapter not paginated", {5, -1, 10, 1}, 2, 0, false},
        {"the first chapter's count need only be known", {5, 2, 10, 1}, 2, 0, true},
        {"an offset on no page", {3, 4, 4, 4}, 1, 5000, false},
        {"the end of the book counts as enough", {2, 2, 2, 2}, 3, 10, true},
    };
    qint64 bookID = 700;
    for (const Case& c : cases) {
        auto book = bookOfLengths(++bookID, std::vector<int>(c.pageCounts.size(), 1000));
        for (size_t i = 0; i < c.pageCounts.size(); ++i) {
            // A chapter with -1 is left as it was built, so its page count stays unknown, which
            // differs from a known count of 0.
            if (c.pageCounts[i] >= 0) {
                book->chapterAry()[i]->pagesInfo()->setPageRanges(pagesOf(c.pageCounts[i], 100));
            }
        }
        ReadBookViewController screen(book);
        EXPECT_EQ(screen.isChapterReady(c.chapter, c.offset, 3, 6), c.ready) << c.name;
    }
}

// Plays the background loop by hand: ask for a batch, store its result, ask again, until nothing
// is left. The operations are never run; only the choice of chapters is under test.
TEST(ReadBookViewController, BackgroundBatchesTakeUnstoredChaptersLargestFirst) {
    auto book = bookOfLengths(801, std::vector<int>(12, 200));
    ReadBookViewController screen(book);
    const qint64 style = currentStyle();
    const auto chapters = book->chapterAry();

    // Storing is what moves the loop on, because chapters with a complete stored pagination are
    // not offered again. Two pages of 100 characters cover the whole 200-character text.
    const auto storeBatch = [&](const ReadBookViewController::Operations& batch) {
        for (const auto& operation : batch) {
            auto pages = operation->pagesInfo();
            pages->setPageRanges(pagesOf(2, 100));
            ASSERT_TRUE(RXDBManager::sharedInstance().saveChapterInfoToDatabase(
                *pages->belongedChapter(), pages));
        }
    };
    // A chapter in memory is continued from what it holds.
    chapters[7]->chapterPagesInfoWithType(style)->setPageRanges(pagesOf(1, 100));

    // Two chapters per worker in a batch, at least five; one worker per core, at least two.
    const auto batchSize = size_t(ReadBookViewController::backgroundBatchSize());
    EXPECT_GE(batchSize, 5u);
    EXPECT_GE(batchSize, 2u * size_t(ReadBookViewController::backgroundConcurrentOperations()));
    std::vector<size_t> sizes;
    std::set<qint64> taken;
    for (auto batch = screen.unCalculatedChaptersWithType(style); !batch.empty();
         batch = screen.unCalculatedChaptersWithType(style)) {
        sizes.push_back(batch.size());
        // The largest chapters of a batch start first.
        for (size_t i = 1; i < batch.size(); ++i) {
            // Source size is compared, not text length. Equal neighbours are allowed.
            EXPECT_GE(batch[i - 1]->pagesInfo()->belongedChapter()->sourceSize(),
                      batch[i]->pagesInfo()->belongedChapter()->sourceSize());
        }
        for (const auto& operation : batch) {
            taken.insert(operation->pagesInfo()->belongedChapter()->chapterIndex());
            EXPECT_EQ(operation->fittingPageCount(), 0u);
            EXPECT_EQ(operation->pagesInfo()->type(), style);
            if (operation->pagesInfo()->belongedChapter() == chapters[7]) {
                EXPECT_EQ(operation->pagesInfo()->pageCount(), 1);
            }
        }
        storeBatch(batch);
        // Twelve chapters in batches of at least five need three rounds at most. A fourth is
        // tolerated, and beyond that the loop is making no progress and would never end.
        ASSERT_LE(sizes.size(), 4u);
    }
    std::vector<size_t> expected;
    // The batch size depends on the machine, so the expected sizes are computed: 5 gives 5, 5, 2,
    // and 8 gives 8, 4. Subtracting the smaller of the two values keeps the unsigned remainder
    // from wrapping below zero.
    for (size_t left = chapters.size(); left > 0; left -= std::min(left, batchSize)) {
        expected.push_back(std::min(left, batchSize));
    }
    EXPECT_EQ(sizes, expected);
    // Together with the sizes, which add up to twelve, twelve distinct indexes prove that no
    // chapter was offered twice or left out.
    EXPECT_EQ(taken.size(), chapters.size());
}

TEST(ReadBookViewController, PageOffsetsOfACompleteBook) {
    auto book = bookOfLengths(802, {1000, 1200, 0});
    const qint64 style = currentStyle();
    const auto chapters = book->chapterAry();
    chapters[0]->chapterPagesInfoWithType(style)->setPageRanges(pagesOf(10, 100));
    chapters[1]->chapterPagesInfoWithType(style)->setPageRanges(pagesOf(12, 100));
    chapters[2]->chapterPagesInfoWithType(style)->setPageRanges(Ranges{});

    ReadBookViewController screen(book);
    // The total is 10 + 12 + 0 = 22. Each offset is the sum of the pages before it, starting from
    // 0, and a chapter without pages keeps -1 because it has no first page to number.
    EXPECT_EQ(screen.calculateEntireBookPageOffset(style), 22);
    EXPECT_EQ(chapters[0]->chapterPagesInfoWithType(style)->pageOffsetInBook(), 0);
    EXPECT_EQ(chapters[1]->chapterPagesInfoWithType(style)->pageOffsetInBook(), 10);
    EXPECT_EQ(chapters[2]->chapterPagesInfoWithType(style)->pageOffsetInBook(), -1);
}

TEST(ReadBookViewController, PageOffsetsWhileTheBookIsIncomplete) {
    const qint64 style = currentStyle();
    struct Case {
        const char* name;
        std::vector<int> pageCounts; // complete paginations of 100-character pages; -1 none
        qint64 fromChapter;
        std::vector<qint64> offsets;
    };
    // Numbering starts from the earliest chapter in the unbroken run of paginated chapters that
    // leads up to fromChapter. If that is chapter 0, it starts at 1: 1, 1 + 10 = 11, 11 + 12 = 23.
    // If an earlier chapter is missing, the run starts at 0 and is only relative: 0, 12, 12 + 5 =
    // 17.
    const Case cases[] = {
        {"the first chapter counts the cover", {10, 12, 5}, 2, {1, 11, 23}},
        {"the run starts after a chapter not in memory", {-2, 12, 5, 3}, 3, {-1, 0, 12, 17}},
    };
    qint64 bookID = 810;
    for (const Case& c : cases) {
        std::vector<int> lengths;
        for (int count : c.pageCounts) {
            // Makes the text exactly as long as its pages, so that each given pagination is
            // complete. The lower bound of 1 keeps the negative markers from producing a negative
            // length.
            lengths.push_back(std::max(count, 1) * 100);
        }
        auto book = bookOfLengths(++bookID, lengths);
        const auto chapters = book->chapterAry();
        for (size_t i = 0; i < c.pageCounts.size(); ++i) {
            if (c.pageCounts[i] >= 0) {
                chapters[i]->pagesInfo()->setPageRanges(pagesOf(c.pageCounts[i], 100));
            } else {
                chapters[i]->unloadAllPagesInfo();
            }
        }
        ReadBookViewController screen(book);
        screen.calculatePageOffsetFromChapterIdx(c.fromChapter, style);
        for (size_t i = 0; i < c.offsets.size(); ++i) {
            // Chapters that were unloaded are skipped, so their entry in the expected offsets only
            // keeps the indexes aligned.
            if (c.pageCounts[i] >= 0) {
                EXPECT_EQ(chapters[i]->pagesInfo()->pageOffsetInBook(), c.offsets[i])
                    << c.name << " chapter " << i;
            }
        }
    }
}

TEST(ReadBookViewController, BackgroundPaginationNumbersTheWholeBook) {
    QStringList bodies;
    for (int i = 0; i < 12; ++i) {
        bodies << paragraphsHtml(2 + i % 3);
    }
    auto book = makeBook(820, bodies);
    const qint64 style = currentStyle();
    ReadBookViewController screen(book);
    // The progress bar must exist before the pagination starts, because the counting display is
    // placed on it.
    screen.setupReadProgressView();
    ARAnnotatedSliderView* bar = screen.progressView();
    ASSERT_NE(bar, nullptr);

    screen.continueWithRemainChapter();
    // While pages are being counted the labels and the slider are hidden, since page numbers for
    // the whole book are not known yet. Both must return once the counting display has gone.
    EXPECT_TRUE(screen.arePageLblsHidden());
    ASSERT_NE(bar->existingCalcuProgress(), nullptr);
    EXPECT_EQ(bar->existingCalcuProgress()->chapterTotalCount(), 12);
    EXPECT_EQ(bar->existingCalcuProgress()->ebookEntityID(), 820);
    EXPECT_TRUE(bar->slider()->isHidden());

    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return !screen.arePageLblsHidden() && !bar->existingCalcuProgress(); }, 60000));
    EXPECT_FALSE(bar->slider()->isHidden());
    EXPECT_EQ(RXDBManager::sharedInstance().cachedPagesInfoCount(820, style), 12);
    const qint64 stored = RXDBManager::sharedInstance().totalPageWithEntityID(820, style);
    // Every chapter has text and so fills at least one page.
    EXPECT_GE(stored, 12);
    // The screen's total is one more than the sum of the stored chapter pages.
    EXPECT_EQ(screen.totalPageCount(), stored + 1);
}

TEST(ReadBookViewController, StoredBookIsNumberedAtOnce) {
    auto book = bookOfLengths(821, {300, 300, 300});
    const qint64 style = currentStyle();
    for (const auto& chapter : book->chapterAry()) {
        auto pages = chapter->chapterPagesInfoWithType(style);
        pages->setPageRanges(pagesOf(3, 100));
        // Everything is stored before the screen exists, so it finds no chapter left to paginate.
        // It must number the book in the same call, without showing the counting display: 3 * 3 +
        // 1 = 10.
        chapter->savePagesInfo(pages);
    }
    ReadBookViewController screen(book);
    screen.setupReadProgressView();
    screen.continueWithRemainChapter();
    EXPECT_EQ(screen.progressView()->existingCalcuProgress(), nullptr);
    EXPECT_FALSE(screen.arePageLblsHidden());
    EXPECT_EQ(screen.totalPageCount(), 10);
    EXPECT_FALSE(screen.continueWithRemainChapterWithReadType(style));
}

TEST(ReadBookViewController, ErrorPageStartsNoBackgroundPagination) {
    auto book = bookOfLengths(822, {300, 300});
    ReadBookViewController screen(book);
    // The flag has to stop the work before a queue is even created for the style, which is why the
    // dictionary is checked as well as the return value.
    screen.setIsDisplayingErr(true);
    EXPECT_FALSE(screen.continueWithRemainChapterWithReadType(currentStyle()));
    EXPECT_TRUE(screen.queueDict().empty());
}

TEST(ReadBookViewController, OnLoadPaginationCoversThePagesAroundThePosition) {
    QStringList bodies;
    for (int i = 0; i < 8; ++i) {
        bodies << paragraphsHtml(6);
    }
    auto book = makeBook(830, bodies);
    const qint64 style = currentStyle();
    ReadBookViewController screen(book);
    // The position is set by hand, as nothing has been opened or rendered. The planned runs depend
    // on it, so it has to come before the call.
    screen.setCurChapterID(5);
    screen.setCurOffsetInChapter(0);

    screen.addOnLoadCaculationsIfNeeded();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            // Both conditions are needed: the pages may be ready while later runs are still
            // working, and an empty queue alone does not prove that the pages around the position
            // are there.
            return screen.onLoadCalcQueue()->operationCount() == 0 &&
                   screen.isChapterReady(5, 0, 3, 3);
        },
        60000));
    const auto chapters = book->chapterAry();
    // The chapters before the position are whole and stored; the current one is in memory.
    EXPECT_NE(RXDBManager::sharedInstance().pagesInfoOfChapterInStyle(*chapters[4], style),
              nullptr);
    EXPECT_GT(chapters[5]->pagesInfo()->pageCount(), 0);
    EXPECT_GT(chapters[6]->pagesInfo()->pageCount(), 0);
    // A count of -1 means never paginated.
    EXPECT_EQ(chapters[0]->pagesInfo()->pageCount(), -1) << "far chapters are left alone";
}

TEST(ReadBookViewController, CancellingTheBackgroundQueueStopsTheBatch) {
    QStringList bodies;
    for (int i = 0; i < 8; ++i) {
        bodies << paragraphsHtml(4);
    }
    auto book = makeBook(840, bodies);
    const qint64 style = currentStyle();
    ReadBookViewController screen(book);

    ASSERT_TRUE(screen.continueWithRemainChapterWithReadType(style));
    const auto queue = screen.queueDict().at(style);
    // Holds the operations back, so the batch stays countable in the queue and is still unfinished
    // when the cancel arrives.
    queue->setSuspended(true);
    const int batch = int(std::min<qsizetype>(ReadBookViewController::backgroundBatchSize(), 8));
    // The batch and the operation that follows it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return queue->operationCount() == batch + 1; }));
    EXPECT_EQ(queue->maxConcurrentOperationCount(),
              ReadBookViewController::backgroundConcurrentOperations());

    // Cancelled while suspended and resumed afterwards: the operations can then leave the queue,
    // but they must do so without storing a page.
    screen.cancelSerialBackgroundQueue();
    queue->setSuspended(false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return queue->operationCount() == 0; }));
    // Gives a follow-up batch that was already queued on the event loop the chance to start, so
    // that its absence below means something.
    for (int i = 0; i < 5; ++i) {
        testsupport::processEvents();
    }
    EXPECT_EQ(RXDBManager::sharedInstance().cachedPagesInfoCount(840, style), 0);
    EXPECT_EQ(screen.queueDict().at(style), queue) << "no next batch after a cancel";
}

TEST(ReadBookViewController, ClearCacheRemovesTheStoredPaginations) {
    auto book = bookOfLengths(850, {300, 300});
    const qint64 style = currentStyle();
    for (const auto& chapter : book->chapterAry()) {
        auto pages = chapter->chapterPagesInfoWithType(style);
        pages->setPageRanges(pagesOf(3, 100));
        chapter->savePagesInfo(pages);
    }
    ReadBookViewController screen(book);
    // Makes sure there is something to remove; otherwise the check for 0 would pass without the
    // button doing any work.
    ASSERT_EQ(RXDBManager::sharedInstance().cachedPagesInfoCount(850, style), 2);
    screen.onTapClearCacheButton(nullptr);
    EXPECT_EQ(RXDBManager::sharedInstance().cachedPagesInfoCount(850, style), 0);
}

} // namespace

} // namespace readbookviewcontrollertest
