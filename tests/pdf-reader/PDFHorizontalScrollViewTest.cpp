/*
 * Drives the paged PDF container with injected touches and direct calls, then compares its current
 * page, content offset, three content views and the calls its delegate recorded. All tests but one
 * build a PagedStage, which leaves the container resting on a page, then act, settle and read the
 * state; the remaining one wires host, delegate and container by hand, because images must be
 * withheld from the start. Setup goes delegate, page count, jump, in that order. Page numbers are
 * zero-based and double as slot indexes, so a resting page sits at its number times the
 * container's width.
 */
#include "pdf/PDFHorizontalScrollView.h"
#include "pdf/PDFContentView.h"
#include "tests/pdf-reader/PdfContainerStage.h"

#include "platform/views/ActivityIndicator.h"
#include "platform/views/ImageView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pdfhorizontalscrollviewtest {

namespace {

using controllertest::settle;
using pdfreadertest::FixedPagesDelegate;
using pdfreadertest::Host;

std::vector<QSizeF> pages(int count) {
    return std::vector<QSizeF>(std::size_t(count), QSizeF(300, 400));
}

// The paged container over ten pages as the reading screen sets it up: 6 points wider than the
// screen, reaching out to its left, one slot more than pages, open at `start`.
struct PagedStage {
    explicit PagedStage(qint64 start = 4, int count = 10)
        : delegate(pages(count), false) {
        const QSizeF size = host.area->bounds().size();
        container = new PDFHorizontalScrollView(
            QRectF(-pdfreadertest::kGap, 0, size.width() + pdfreadertest::kGap, size.height()));
        container->setPsDelegate(&delegate);
        // The render size is the screen's own, without the gap that the container adds to its
        // width.
        delegate.renderSize = size;
        host.area->addSubview(container);
        // Ten pages give a count of 11: slots 0 to 9 hold pages and slot 10 holds the end page.
        container->setPageCount(delegate.pageTotal() + 1);
        container->jumpToPage(start);
        settle();
    }

    qreal width() const { return container->bounds().width(); }
    QPointF middle() const { return host.at(host.area, host.area->bounds().center()); }
    // Settles after the drag, so callers read the resting page and not a half-finished turn.
    void drag(qreal dx, qint64 ms) {
        host.touches.drag(middle(), middle() + QPointF(dx, 0), ms, 10);
        settle();
    }

    // Declared first, so it exists before the constructor body reads host.area to size and attach
    // the container.
    Host host;
    FixedPagesDelegate delegate;
    PDFHorizontalScrollView* container = nullptr;
};

struct DragCase {
    const char* name;
    // Points the finger moves (negative: to the left, towards the next page) and how long.
    qreal dx;
    qint64 ms;
    // Added to the start page 4: 1 expects page 5, -1 expects page 3, and 0 expects no move.
    int turn;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of the struct's raw bytes.
void PrintTo(const DragCase& c, std::ostream* os) {
    *os << c.name;
}

class PagedDragTest : public ::testing::TestWithParam<DragCase> {};

// The cases separate two ways to turn. 45 points in 600 ms is 0.075 points a millisecond, under
// the speed limit of 0.1, so the distance alone turns the page. 20 points in 100 ms is 0.2, so the
// speed turns what the distance would not. 30 points in 600 ms is 0.05 and meets neither.
TEST_P(PagedDragTest, TurnsOnlyPastTheDistanceOrTheSpeed) {
    const DragCase& c = GetParam();
    PagedStage stage;
    stage.drag(c.dx, c.ms);
    const qint64 expected = 4 + c.turn;
    EXPECT_EQ(stage.container->currentPage(), expected);
    // Slots are 326 points wide, so page 4 rests at 1304 and page 5 at 1630.
    EXPECT_DOUBLE_EQ(stage.container->contentOffset().x(), expected * stage.width());
    // A drag that springs back to its page must not be reported to the delegate as a change.
    if (c.turn == 0) {
        EXPECT_TRUE(stage.delegate.changes.empty());
    } else {
        EXPECT_EQ(stage.delegate.changes, std::vector<qint64>{expected});
        // After a turn to page 5 the pair is 7 and 2: the request begins just past the right
        // neighbour, page 6, which already has a view.
        EXPECT_EQ(stage.delegate.preloads.back(), std::make_pair(expected + 2, qint64(2)));
    }
    // The three views show the page on show and its neighbours, in their slots.
    EXPECT_EQ(stage.container->currentPDFContentView()->page(), expected);
    EXPECT_EQ(stage.container->leftPDFContentView()->page(), expected - 1);
    EXPECT_EQ(stage.container->rightPDFContentView()->page(), expected + 1);
    EXPECT_DOUBLE_EQ(stage.container->rightPDFContentView()->frame().x(),
                     (expected + 1) * stage.width());
}

INSTANTIATE_TEST_SUITE_P(Drags, PagedDragTest,
                         ::testing::Values(DragCase{"SlowThirtyPointsStay", -30, 600, 0},
                                           DragCase{"SlowThirtyPointsBackStay", 30, 600, 0},
                                           DragCase{"FortyFivePointsTurn", -45, 600, 1},
                                           DragCase{"FortyFivePointsBackTurnBack", 45, 600, -1},
                                           // About 0.2 points a millisecond: past the container's
                                           // 0.1, short of what paging alone needs.
                                           DragCase{"ShortFlickTurns", -20, 100, 1},
                                           DragCase{"ShortFlickBackTurnsBack", 20, 100, -1}),
                         [](const ::testing::TestParamInfo<DragCase>& info) {
                             // The returned text becomes part of the test's name, so case names
                             // must be unique and free of spaces.
                             return std::string(info.param.name);
                         });

TEST(PDFHorizontalScrollViewTest, NeighboursTakeTheZoomOfThePageOnShow) {
    PagedStage stage;
    PDFContentView* current = stage.container->currentPDFContentView();
    const QPointF centre =
        stage.host.at(current->scrollView(), current->scrollView()->bounds().center());
    // The fingers spread from 60 to 180 points apart, a factor of 3.
    stage.host.touches.pinch(centre, 60, 180, 300, 10);
    settle();
    ASSERT_NEAR(current->scrollView()->zoomScale(), 3, 0.01);
    for (PDFContentView* neighbour :
         {stage.container->leftPDFContentView(), stage.container->rightPDFContentView()}) {
        EXPECT_NEAR(neighbour->scrollView()->zoomScale(), 3, 0.01);
        // Neighbours take over the scale but not the scroll position; they wait at their top left
        // corner.
        EXPECT_EQ(neighbour->scrollView()->contentOffset(), QPointF(0, 0));
    }

    stage.container->nextPage();
    settle();
    ASSERT_EQ(stage.container->currentPage(), 5);
    PDFContentView* next = stage.container->currentPDFContentView();
    EXPECT_EQ(next->page(), 5);
    EXPECT_NEAR(next->scrollView()->zoomScale(), 3, 0.01);
    EXPECT_EQ(next->scrollView()->contentOffset(), QPointF(0, 0));
    // The page now shows zoomed: its image fills three times its fitted size.
    EXPECT_NEAR(next->scrollView()->contentSize().width(), 3 * 320, 0.5);
}

TEST(PDFHorizontalScrollViewTest, AJumpPastTheLastSlotShowsTheEndPage) {
    PagedStage stage;
    stage.container->jumpToPage(40);
    settle();
    EXPECT_EQ(stage.container->currentPage(), 10);
    EXPECT_DOUBLE_EQ(stage.container->contentOffset().x(), 10 * stage.width());
    PDFContentView* current = stage.container->currentPDFContentView();
    // Fatal, because the next line calls back() on this list.
    ASSERT_FALSE(stage.delegate.endViews.empty());
    EXPECT_EQ(current->extraView(), stage.delegate.endViews.back().data());
    EXPECT_EQ(current->extraView()->frame(), current->scrollView()->frame());
    // The pair follows the same rule at the end, 10 + 2, although no page 12 exists, so whoever
    // receives it must accept numbers past the document.
    EXPECT_EQ(stage.delegate.preloads.back(), std::make_pair(qint64(12), qint64(2)));
    // Nothing lies beyond the end page to ask for.
    EXPECT_EQ(std::count(stage.delegate.asked.begin(), stage.delegate.asked.end(), 11), 0);
}

TEST(PDFHorizontalScrollViewTest, AJumpCancelsTheRendersLeftBehind) {
    PagedStage stage;
    platform::OperationQueue& queue = ReaderManager::sharedManager().queue();
    // While suspended the queue cannot run the empty block, which might otherwise finish before
    // the jump and leave nothing to cancel.
    queue.setSuspended(true);
    const auto waiting = queue.addOperationWithBlock([] {});
    stage.container->jumpToPage(8);
    EXPECT_TRUE(waiting->isCancelled());
    // The new page's own tile request is not among them.
    for (const auto& op : queue.operations()) {
        // A cancelled operation may still be listed, so the old one is let through; any other
        // cancelled one would mean the jump had stopped its own request.
        EXPECT_TRUE(op == waiting || !op->isCancelled());
    }
    // The queue belongs to a shared manager, so it is resumed and drained here before another test
    // uses it.
    queue.setSuspended(false);
    pdfreadertest::drainRenders();
}

TEST(PDFHorizontalScrollViewTest, AJumpToTheFirstPageAsksForNoPageBeforeIt) {
    PagedStage stage(0);
    EXPECT_EQ(stage.container->currentPage(), 0);
    EXPECT_EQ(std::count_if(stage.delegate.asked.begin(), stage.delegate.asked.end(),
                            [](qint64 page) { return page < 0; }),
              0);
    // Page 0 has no left neighbour. That view stays blank and its spinner still, since no image
    // will arrive to stop it.
    EXPECT_TRUE(stage.container->leftPDFContentView()->imageView()->image().isNull());
    EXPECT_FALSE(stage.container->leftPDFContentView()->indictor()->isAnimating());
}

TEST(PDFHorizontalScrollViewTest, ImagesReachOnlyThePagesOnShowAndBesideIt) {
    Host host;
    FixedPagesDelegate delegate(pages(10), false);
    // With images held back the container has to show its waiting state; the test then hands
    // images in through loadImage.
    delegate.imagesReady = false;
    delegate.renderSize = host.area->bounds().size();
    auto* container = new PDFHorizontalScrollView(
        QRectF(-pdfreadertest::kGap, 0, 326, host.area->bounds().height()));
    container->setPsDelegate(&delegate);
    host.area->addSubview(container);
    container->setPageCount(11);
    container->jumpToPage(4);
    settle();

    PDFContentView* current = container->currentPDFContentView();
    EXPECT_TRUE(current->indictor()->isAnimating());
    // Sized before its image exists: the page fitted into the screen, centred.
    EXPECT_NEAR(current->imageView()->frame().width(), 320, 0.5);
    // A page of 300 by 400 scaled by 320/300 is 320 by 426.67.
    EXPECT_NEAR(current->imageView()->frame().height(), 426.67, 0.5);

    const platform::Image image = platform::Image::filled(Qt::white, QSizeF(320, 426));
    // The views hold pages 3, 4 and 5, so none of them may take an image for page 7.
    container->loadImage(image, 7);
    for (PDFContentView* view :
         {container->leftPDFContentView(), current, container->rightPDFContentView()}) {
        EXPECT_TRUE(view->imageView()->image().isNull()) << view->page();
    }
    container->loadImage(image, 5);
    EXPECT_FALSE(container->rightPDFContentView()->imageView()->image().isNull());
    container->loadImage(image, 4);
    EXPECT_FALSE(current->imageView()->image().isNull());
    EXPECT_FALSE(current->indictor()->isAnimating());
}

TEST(PDFHorizontalScrollViewTest, AStoredPositionWithoutValuesOpensUnzoomedAtTheTop) {
    PagedStage stage;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One missing value voids the whole offset: y is a usable 0.3, yet both coordinates come back
    // as 0.
    stage.container->updateScale(nan, QPointF(nan, 0.3));
    EXPECT_DOUBLE_EQ(stage.container->currentPageScale(), 1);
    EXPECT_EQ(stage.container->currentPageOffset(), QPointF(0, 0));

    // A scale below 1 is raised to 1, the fitted size.
    stage.container->updateScale(0.5, QPointF(0, 0));
    EXPECT_DOUBLE_EQ(stage.container->currentPageScale(), 1);

    stage.container->updateScale(2, QPointF(0.25, 0.1));
    EXPECT_DOUBLE_EQ(stage.container->currentPageScale(), 2);
    EXPECT_NEAR(stage.container->currentPageOffset().x(), 0.25, 1e-3);
    EXPECT_NEAR(stage.container->currentPageOffset().y(), 0.1, 1e-3);
    EXPECT_DOUBLE_EQ(stage.container->rightPDFContentView()->scrollView()->zoomScale(), 2);
}

TEST(PDFHorizontalScrollViewTest, ADoubleTapZoomsInAndBackAndButtonsStepTheZoom) {
    PagedStage stage;
    // The location is in the container's content, not on the screen: slot 4 starts at 1304, so its
    // middle is at 1467.
    const QPointF centre(4 * stage.width() + stage.width() / 2, 240);
    stage.container->zoomToLocation(centre);
    settle();
    EXPECT_NEAR(stage.container->currentPageScale(), 1.667, 1e-3);
    stage.container->zoomToLocation(centre);
    settle();
    EXPECT_NEAR(stage.container->currentPageScale(), 1, 1e-9);

    // One step is 0.9. The call returns the zoom it is heading for, while the scale on show is
    // read after settling.
    EXPECT_NEAR(stage.container->zoomIncrement(), 1.9, 1e-9);
    settle();
    EXPECT_NEAR(stage.container->currentPageScale(), 1.9, 1e-9);
    EXPECT_NEAR(stage.container->zoomDecrement(), 1, 1e-9);
    settle();
    EXPECT_NEAR(stage.container->currentPageScale(), 1, 1e-9);
}

} // namespace

} // namespace pdfhorizontalscrollviewtest
