/*
 * Drives a PDFVerticalScrollView in a window and checks which page is current, which page views
 * exist and which tile is drawn. ColumnStage joins a host window, a delegate with fixed page sizes
 * and the container; the cases scroll, zoom or touch, then read the container's state and the
 * delegate's logs. settle() lets the views come to rest, while drainRenders() waits for the shared
 * render queue, so a case that expects a tile image has to call the latter first.
 */
#include "pdf/PDFVerticalScrollView.h"
#include "pdf/PDFPageRect.h"
#include "pdf/PDFPageView.h"
#include "pdf/PDFTileRender.h"
#include "pdf/PDFTileView.h"
#include "tests/pdf-reader/PdfContainerStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace pdfverticalscrollviewtest {

namespace {

using controllertest::settle;
using pdfreadertest::drainRenders;
using pdfreadertest::FixedPagesDelegate;
using pdfreadertest::Host;

// Pages 320 x 400 in the column: page i starts at 406 i.
constexpr qreal kPitch = 406;

// The default size fills a width of 320 at scale 2: 160 x 200 becomes 320 x 400, which with the
// gap of 6 gives kPitch.
std::vector<QSizeF> pages(int count, const QSizeF& size = QSizeF(160, 200)) {
    return std::vector<QSizeF>(std::size_t(count), size);
}

// The column over `sizes` in a screen `height` points high, set up as the reading screen sets
// it up, open at `start`.
struct ColumnStage {
    explicit ColumnStage(std::vector<QSizeF> sizes = pages(10), qreal height = 480,
                         qint64 start = 0)
        : host(QSizeF(320, height))
        , delegate(std::move(sizes), true) {
        const QRectF area = host.area->bounds();
        // Frames and render size are filled in first, so that the delegate can answer whatever the
        // container asks from the moment it is attached.
        delegate.buildFrames(area.size());
        delegate.renderSize = area.size();
        container = new PDFVerticalScrollView(area);
        container->setPsDelegate(&delegate);
        host.area->addSubview(container);
        // One slot more than the document has pages: the last index, pageTotal(), is the end page.
        container->setPageCount(delegate.pageTotal() + 1);
        container->jumpToPage(start);
        settle();
    }

    // pageViews() can also hold hidden spares, which are left out here. Sorting by page makes
    // front() the topmost page and back() the lowest, whatever order the container keeps its views
    // in.
    std::vector<PDFPageView*> shown() const {
        std::vector<PDFPageView*> views;
        for (PDFPageView* view : container->pageViews()) {
            if (!view->isHidden()) {
                views.push_back(view);
            }
        }
        std::sort(views.begin(), views.end(),
                  [](PDFPageView* a, PDFPageView* b) { return a->page() < b->page(); });
        return views;
    }
    std::vector<qint64> shownPages() const {
        std::vector<qint64> pages;
        for (PDFPageView* view : shown()) {
            pages.push_back(view->page());
        }
        return pages;
    }

    Host host;
    FixedPagesDelegate delegate;
    PDFVerticalScrollView* container = nullptr;
};

TEST(PDFVerticalScrollViewTest, TheColumnHoldsEveryPageWithRoomForTheEndPageBelow) {
    ColumnStage stage;
    // Each page brings its gap along, the last one too, so the height is 10 x 406 = 4060. The end
    // page lies outside that height: a bottom inset of one screen makes the room to scroll to it.
    EXPECT_EQ(stage.container->contentSize(), QSizeF(320, 10 * kPitch));
    EXPECT_EQ(stage.container->wrapper()->frame(), QRectF(0, 0, 320, 10 * kPitch));
    EXPECT_DOUBLE_EQ(stage.container->contentInset().bottom, 480);
    EXPECT_EQ(stage.shownPages(), (std::vector<qint64>{0, 1}));
    EXPECT_EQ(stage.shown().front()->frame(), QRectF(0, 0, 320, 400));
    EXPECT_FALSE(stage.shown().front()->image().isNull());
}

struct CurrentCase {
    const char* name;
    // The screen's height; page 4 shows its last 100 points at the top, page 5 the rest
    // but for the gap.
    qreal height;
    qint64 current;
};

// GoogleTest finds this through the type's namespace and prints the name, not the struct's bytes,
// when a case fails.
void PrintTo(const CurrentCase& c, std::ostream* os) {
    *os << c.name;
}

class ColumnCurrentPageTest : public ::testing::TestWithParam<CurrentCase> {};

TEST_P(ColumnCurrentPageTest, TheNextPageCountsOnceItShowsMoreThanTwiceAsMuch) {
    const CurrentCase& c = GetParam();
    ColumnStage stage(pages(10), c.height);
    // The screen's top lies at 1924. Page 4 ends at 2024 and page 5 starts at 2030, so heights of
    // 356 and 256 leave 250 and 150 points of page 5. Only 250 is more than twice page 4's 100.
    stage.container->setContentOffset(QPointF(0, 4 * kPitch + 300));
    EXPECT_EQ(stage.delegate.changes.back(), c.current);
    EXPECT_EQ(stage.container->currentPage(), c.current);
    EXPECT_EQ(stage.delegate.preloads.back(), std::make_pair(c.current, qint64(5)));
}

INSTANTIATE_TEST_SUITE_P(Shares, ColumnCurrentPageTest,
                         ::testing::Values(CurrentCase{"Page5Shows250", 356, 5},
                                           CurrentCase{"Page5Shows150", 256, 4}),
                         [](const ::testing::TestParamInfo<CurrentCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(PDFVerticalScrollViewTest, MoreThanHalfAScreenPastTheLastPageMakesTheEndPageCurrent) {
    ColumnStage stage(pages(5));
    const qreal bottom = 5 * kPitch;
    // The column ends at 2030 and half a screen is 240. Here 480 - 250 = 230 points lie past the
    // end, too few to leave page 4, yet the end page is in sight and its view has been asked for.
    stage.container->setContentOffset(QPointF(0, bottom - 250));
    EXPECT_EQ(stage.delegate.changes.back(), 4);
    ASSERT_EQ(stage.delegate.endViews.size(), 1u);
    platform::View* end = stage.delegate.endViews.front();
    EXPECT_EQ(end, stage.container->extraView());
    EXPECT_EQ(end->frame(), QRectF(0, bottom, 320, 480));

    // Now 250 points lie past the end, more than 240, so index 5, one past the last page, is
    // reported.
    stage.container->setContentOffset(QPointF(0, bottom - 230));
    EXPECT_EQ(stage.delegate.changes.back(), 5);
    // The end page is asked for once.
    EXPECT_EQ(stage.delegate.endViews.size(), 1u);

    stage.container->jumpToPage(2);
    stage.container->jumpToPage(5);
    EXPECT_DOUBLE_EQ(stage.container->contentOffset().y(), bottom);
    EXPECT_EQ(stage.delegate.changes.back(), 5);
}

TEST(PDFVerticalScrollViewTest, AJumpToThePageAtTheTopStillReportsIt) {
    ColumnStage stage;
    stage.container->jumpToPage(3);
    EXPECT_DOUBLE_EQ(stage.container->contentOffset().y(), 3 * kPitch);
    EXPECT_EQ(stage.delegate.changes.back(), 3);
    // With the log cleared, the single 3 can only come from the second jump. That jump leaves the
    // offset where it is, so the report cannot depend on a scroll taking place.
    stage.delegate.changes.clear();
    stage.container->jumpToPage(3);
    EXPECT_EQ(stage.delegate.changes, std::vector<qint64>{3});
}

TEST(PDFVerticalScrollViewTest, OnlyPagesOnShowHaveViewsAndSparesAreReused) {
    ColumnStage stage;
    for (qint64 page = 1; page <= 8; ++page) {
        // Each stop shows the last 94 points of the page before and the top of `page`. The last
        // stop spans 3148 to 3628, which is pages 7 and 8; page 9 starts at 3654 and must not be
        // asked for.
        stage.container->setContentOffset(QPointF(0, page * kPitch - 100));
    }
    EXPECT_EQ(stage.shownPages(), (std::vector<qint64>{7, 8}));
    for (PDFPageView* view : stage.shown()) {
        EXPECT_EQ(view->frame(), QRectF(0, view->page() * kPitch, 320, 400));
    }
    // Nine pages have been on show by now, and at most four views, shown and spare together, have
    // served them.
    EXPECT_LE(stage.container->pageViews().size(), 4u);
    // Images are asked for only as pages come into view.
    const std::set<qint64> asked(stage.delegate.asked.begin(), stage.delegate.asked.end());
    EXPECT_EQ(asked, (std::set<qint64>{0, 1, 2, 3, 4, 5, 6, 7, 8}));

    const platform::Image image = platform::Image::filled(Qt::black, QSizeF(320, 400));
    // An image that comes later is handed over by page number and must land in the view showing
    // page 8 at that moment.
    stage.container->loadImage(image, 8);
    EXPECT_EQ(stage.shown().back()->image(), image);
}

TEST(PDFVerticalScrollViewTest, PagesOfMixedHeightsAreFoundWhereverTheGuessLands) {
    // A tall page and a short one: the guess from the column's height lands on the wrong one.
    ColumnStage stage({QSizeF(320, 1000), QSizeF(320, 100)}, 300);
    // Page 0 spans 0 to 1000 and page 1 spans 1006 to 1106. With three points of margin around
    // each, 1002 still belongs to page 0 and 1004 already to page 1.
    EXPECT_EQ(stage.container->idxForPosition(600), 0);
    EXPECT_EQ(stage.container->idxForPosition(1050), 1);
    // Two points above the short page still count as the tall one's margin; four do not.
    EXPECT_EQ(stage.container->idxForPosition(1004), 1);
    EXPECT_EQ(stage.container->idxForPosition(1002), 0);
    stage.container->setContentOffset(QPointF(0, 600));
    EXPECT_EQ(stage.shownPages(), (std::vector<qint64>{0}));
    // From 900 to 1200 the rectangle takes in the end of page 0 and the whole of page 1.
    EXPECT_EQ(stage.container->pageIdxsForRect(QRectF(0, 900, 320, 300)),
              (std::vector<qint64>{0, 1}));
}

TEST(PDFPageRectTest, APointWithinThreePointsOfAnEdgeIsOnThePage) {
    const PDFPageRect page = PDFPageRect::withRect(QRectF(0, 100, 320, 400));
    const struct {
        qreal y;
        int position;
    } cases[] = {{98, 0}, {96, -1}, {300, 0}, {502, 0}, {504, 1}};
    // The page spans 100 to 500, widened by the margin to 97 and 503: 98 and 502 are on it (0), 96
    // is above it (-1) and 504 below it (1).
    for (const auto& c : cases) {
        EXPECT_EQ(page.positionOfPoint(c.y), c.position) << c.y;
    }
    EXPECT_EQ(page.rectWithScale(2), QRectF(0, 200, 640, 800));
}

TEST(PDFVerticalScrollViewTest, ATileCoversTheVisiblePartOfEveryPageOnShow) {
    ColumnStage stage(pages(10), 480, 3);
    // The point is a fraction of the page: 0.8 of the zoomed height of 800 is 640, so the screen's
    // top lies 640 below page 3's zoomed start at 2436.
    stage.container->updateScale(2, QPointF(0, 0.8));
    // Page 3 shows its last 160 points, then the gap, then page 4.
    const QRectF bounds(0, 2 * 3 * kPitch + 640, 320, 480);
    ASSERT_EQ(stage.container->bounds(), bounds);
    const std::shared_ptr<PDFTileRender> op = stage.container->tileRenderOp();
    ASSERT_TRUE(op);
    EXPECT_DOUBLE_EQ(op->scale(), 2);
    ASSERT_EQ(op->pieces().size(), 2u);
    // offset() is the visible part in the zoomed page's own coordinates, target() its place within
    // the tile, and vScreenSize() the page's size before the zoom. The gap zooms to 12, so page 4
    // starts at 160 + 12 = 172 and gets the remaining 480 - 172 = 308 points.
    const PDFTilePiece& top = op->pieces()[0];
    EXPECT_EQ(top.page(), 3);
    EXPECT_EQ(top.offset(), QRectF(0, 640, 320, 160));
    EXPECT_EQ(top.target(), QRectF(0, 0, 320, 160));
    EXPECT_EQ(top.vScreenSize(), QSizeF(320, 400));
    const PDFTilePiece& below = op->pieces()[1];
    EXPECT_EQ(below.page(), 4);
    EXPECT_EQ(below.offset(), QRectF(0, 0, 320, 308));
    EXPECT_EQ(below.target(), QRectF(0, 172, 320, 308));

    drainRenders();
    EXPECT_EQ(stage.container->tileView()->frame(), bounds);
    ASSERT_EQ(stage.container->tileView()->images().size(), 2u);
    EXPECT_EQ(stage.container->tileView()->images()[1].frame(), below.target());
    EXPECT_NEAR(stage.container->currentPageOffset().y(), 0.8, 1e-9);

    // Unzoomed: no tile.
    stage.container->updateScale(1, QPointF(0, 0));
    drainRenders();
    EXPECT_FALSE(stage.container->tileRenderOp());
    EXPECT_TRUE(stage.container->tileView()->images().empty());
}

TEST(PDFVerticalScrollViewTest, APinchLetsTheTileGoAtOnce) {
    ColumnStage stage(pages(10), 480, 3);
    stage.container->updateScale(2, QPointF(0, 0));
    drainRenders();
    ASSERT_FALSE(stage.container->tileView()->images().empty());
    // Holding the operation here lets its state be read after the container has let go of it.
    const std::shared_ptr<PDFTileRender> before = stage.container->tileRenderOp();

    platform::EventInjector& touches = stage.host.touches;
    const QPointF centre = stage.host.area->bounds().center();
    const std::vector<int> ids =
        touches.touchesDown({stage.host.at(stage.host.area, centre - QPointF(40, 0)),
                             stage.host.at(stage.host.area, centre + QPointF(40, 0))});
    for (int step = 1; step <= 4; ++step) {
        platform::EventInjector::advance(16);
        // The fingers start 40 points from the centre and close in to 36, 32, 28 and 24.
        const qreal half = 40 - 4 * step;
        touches.touchesMove({{ids[0], stage.host.at(stage.host.area, centre - QPointF(half, 0))},
                             {ids[1], stage.host.at(stage.host.area, centre + QPointF(half, 0))}});
    }
    ASSERT_TRUE(stage.container->isZooming());
    EXPECT_TRUE(stage.container->tileView()->images().empty());
    EXPECT_FALSE(stage.container->tileRenderOp());
    EXPECT_TRUE(before->isCancelled() || before->isFinished());
    touches.touchesUp(ids);
    settle();
    // Still zoomed (2 x 24 / 40 = 1.2): a new tile for the place it came to rest.
    EXPECT_NEAR(stage.container->zoomScale(), 1.2, 1e-6);
    ASSERT_TRUE(stage.container->tileRenderOp());
    drainRenders();
    EXPECT_EQ(stage.container->tileView()->frame(), stage.container->bounds());
    EXPECT_FALSE(stage.container->tileView()->images().empty());
}

TEST(PDFVerticalScrollViewTest, ATileForAPlaceScrolledAwayIsNotShown) {
    ColumnStage stage(pages(10), 480, 3);
    platform::OperationQueue& queue = ReaderManager::sharedManager().queue();
    // Suspending the queue keeps the render waiting while the column moves by 50, so its result is
    // for bounds that no longer hold. The queue has to run again before drainRenders(), which
    // waits for it to finish.
    queue.setSuspended(true);
    stage.container->updateScale(2, QPointF(0, 0));
    stage.container->setContentOffset(stage.container->contentOffset() + QPointF(0, 50));
    queue.setSuspended(false);
    drainRenders();
    EXPECT_TRUE(stage.container->tileView()->images().empty());
}

TEST(PDFVerticalScrollViewTest, ADoubleTapZoomsInAndBackWithTheArrangementPaused) {
    ColumnStage stage(pages(10), 480, 2);
    stage.container->zoomToLocation(QPointF(160, 2 * kPitch + 200));
    settle();
    EXPECT_NEAR(stage.container->zoomScale(), 1.667, 1e-6);
    EXPECT_FALSE(stage.container->pause());
    ASSERT_TRUE(stage.container->tileRenderOp());

    // Already zoomed in, the same call goes back to scale 1. pause() is read before settle()
    // because it holds only while the zoom is under way.
    stage.container->zoomToLocation(QPointF(160, 240));
    EXPECT_TRUE(stage.container->pause());
    settle();
    EXPECT_NEAR(stage.container->zoomScale(), 1, 1e-9);
    EXPECT_FALSE(stage.container->pause());
    EXPECT_FALSE(stage.container->tileRenderOp());

    // The call inside the assertion does the zooming and answers the scale it is heading for;
    // currentPageScale() confirms 1.9 once the view has settled.
    EXPECT_NEAR(stage.container->zoomIncrement(), 1.9, 1e-9);
    settle();
    EXPECT_NEAR(stage.container->currentPageScale(), 1.9, 1e-9);
}

} // namespace

} // namespace pdfverticalscrollviewtest
