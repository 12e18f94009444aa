/*
 * Drives one PDF page view through zooms, scrolls and injected touches, and checks where the image
 * sits, which zooms are allowed and which part of the page the tile covers. PageStage builds the
 * view on a 320 x 480 screen and records what its zoom callback reports. A test sets a zoom and
 * calls loadTile, which fixes the tile's frame at once; the picture is rendered on ReaderManager's
 * shared queue and arrives later, so drainRenders must come before checks on the tile view. The
 * ZoomPDF helpers are tested on the same view's scroll view.
 */
#include "pdf/PDFContentView.h"
#include "pdf/PDFTileImage.h"
#include "pdf/ScrollViewZoomPDF.h"
#include "tests/pdf-reader/PdfContainerStage.h"

#include "platform/views/ActivityIndicator.h"
#include "platform/views/ImageView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pdfcontentviewtest {

namespace {

using controllertest::settle;
using pdfreadertest::drainRenders;
using pdfreadertest::Host;

platform::Image pageImage(const QSizeF& size) {
    return platform::Image::filled(Qt::white, size);
}

// One paged page view filling a 320 x 480 screen (its scroll view 6 points narrower than the
// view, which reaches 6 points left of the screen), showing page 3.
struct PageStage {
    explicit PageStage(const QSizeF& imageSize = QSizeF(320, 480)) {
        view = new PDFContentView(QRectF(-pdfreadertest::kGap, 0, 326, 480), nullptr);
        host.area->addSubview(view);
        view->setPage(3);
        // The callback holds this pointer, so a PageStage must stay where it was built and not be
        // copied or moved.
        view->setZoomedCallBack([this](PDFContentView*, double scale) { zooms.push_back(scale); });
        view->loadImage(pageImage(imageSize));
        settle();
    }

    platform::ScrollView* scroll() const { return view->scrollView(); }
    QPointF scrollPoint(const QPointF& point) const { return host.at(scroll(), point); }
    // True as soon as a tile has been asked for, even if its picture has not arrived. Check
    // tileView() after drainRenders to know that it is shown.
    bool hasTile() const { return !view->tileFrame().isNull(); }

    Host host;
    PDFContentView* view = nullptr;
    std::vector<double> zooms;
};

TEST(PDFContentViewTest, AnImageSmallerThanTheScreenIsCentredAndAMissingOneSpins) {
    PageStage stage(QSizeF(200, 300));
    EXPECT_EQ(stage.scroll()->frame(), QRectF(6, 0, 320, 480));
    // Centred in the 320 x 480 screen: (320 - 200) / 2 = 60 and (480 - 300) / 2 = 90.
    EXPECT_EQ(stage.view->imageView()->frame(), QRectF(60, 90, 200, 300));
    EXPECT_EQ(stage.scroll()->contentSize(), QSizeF(200, 300));
    EXPECT_FALSE(stage.view->indictor()->isAnimating());

    // Reuse drops the old picture. Loading a null image then starts the spinner, and the next real
    // image stops it.
    stage.view->reuse();
    EXPECT_TRUE(stage.view->imageView()->image().isNull());
    stage.view->loadImage(platform::Image());
    EXPECT_TRUE(stage.view->indictor()->isAnimating());
    stage.view->loadImage(pageImage(QSizeF(320, 480)));
    EXPECT_FALSE(stage.view->indictor()->isAnimating());
    EXPECT_EQ(stage.view->imageView()->frame(), QRectF(0, 0, 320, 480));
}

struct TileCase {
    const char* name;
    double zoom;
    bool tiled;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TileCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const TileCase& c, std::ostream* os) {
    *os << c.name;
}

class PDFContentViewTileTest : public ::testing::TestWithParam<TileCase> {};

TEST_P(PDFContentViewTileTest, TilesOnlyFromTheThresholdUp) {
    const TileCase& c = GetParam();
    PageStage stage;
    // A tile shown before, at zoom 2, goes when the zoom drops below the threshold.
    stage.view->setZoomScale(2, QPointF(0.25, 0.25));
    stage.view->loadTile();
    drainRenders();
    ASSERT_TRUE(stage.hasTile());
    // At zoom 2 the page measures 640 x 960. A quarter of that is the offset (160, 240), and the
    // tile covers the one screenful visible from there.
    EXPECT_EQ(stage.view->tileView()->frame(), QRectF(160, 240, 320, 480));

    stage.view->setZoomScale(c.zoom, QPointF(0, 0));
    stage.view->loadTile();
    drainRenders();
    EXPECT_EQ(stage.hasTile(), c.tiled);
    if (c.tiled) {
        EXPECT_DOUBLE_EQ(stage.view->tileScale(), c.zoom);
        // The visible part of the zoomed page, and the tile laid over it.
        EXPECT_EQ(stage.view->tileFrame(), QRectF(0, 0, 320, 480));
        EXPECT_EQ(stage.view->tileView()->frame(), stage.view->tileFrame());
    } else {
        // Below the threshold the scale returns to 1 and the picture is dropped, otherwise the
        // tile from zoom 2 would stay on top of the page.
        EXPECT_DOUBLE_EQ(stage.view->tileScale(), 1);
        EXPECT_TRUE(stage.view->tileView()->image().isNull());
    }
}

// The limit itself, 1.01, is tiled, while 1.005 is not although it is above 1. Case names become
// part of the test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Zooms, PDFContentViewTileTest,
    ::testing::Values(TileCase{"One", 1.0, false}, TileCase{"JustAboveOne", 1.005, false},
                      TileCase{"Threshold", 1.01, true}, TileCase{"Two", 2.0, true}),
    [](const ::testing::TestParamInfo<TileCase>& info) { return std::string(info.param.name); });

TEST(PDFContentViewTest, APinchDropsTheTileAtOnceAndItsEndAsksForANewOne) {
    PageStage stage;
    stage.view->setZoomScale(1.25, QPointF(0, 0));
    stage.view->loadTile();
    drainRenders();
    ASSERT_TRUE(stage.hasTile());

    const QPointF centre = stage.scroll()->bounds().center();
    platform::EventInjector& touches = stage.host.touches;
    const std::vector<int> ids = touches.touchesDown(
        {stage.scrollPoint(centre - QPointF(40, 0)), stage.scrollPoint(centre + QPointF(40, 0))});
    for (int step = 1; step <= 8; ++step) {
        platform::EventInjector::advance(16);
        // Each finger moves 3 points per step, so half the distance grows from 40 to 40 + 3 * 8 =
        // 64.
        const qreal half = 40 + 3 * step;
        touches.touchesMove({{ids[0], stage.scrollPoint(centre - QPointF(half, 0))},
                             {ids[1], stage.scrollPoint(centre + QPointF(half, 0))}});
        // Checked in mid-gesture: the old tile has to go once zooming begins, not when the fingers
        // lift, since it was drawn for a scale that no longer holds.
        if (step == 2) {
            ASSERT_TRUE(stage.scroll()->isZooming());
            EXPECT_FALSE(stage.hasTile());
            EXPECT_DOUBLE_EQ(stage.view->tileScale(), 1);
        }
    }
    // 80 points apart to 128: 1.25 x 1.6.
    touches.touchesUp(ids);
    settle();
    ASSERT_NEAR(stage.scroll()->zoomScale(), 2.0, 1e-6);
    // Eight moves but one call: the callback reports the final zoom when the pinch ends, not every
    // step.
    ASSERT_EQ(stage.zooms.size(), 1u);
    EXPECT_NEAR(stage.zooms.front(), 2.0, 1e-6);
    EXPECT_TRUE(stage.hasTile());
    EXPECT_NEAR(stage.view->tileScale(), 2.0, 1e-6);
    drainRenders();
    EXPECT_EQ(stage.view->tileView()->frame(), stage.view->tileFrame());
}

TEST(PDFContentViewTest, ATileThatArrivesAfterTheScrollIsNotShown) {
    PageStage stage;
    platform::OperationQueue& queue = ReaderManager::sharedManager().queue();
    const QRectF before = stage.view->tileView()->frame();
    // Offsets are given as fractions of the zoomed page, 640 x 960 here, so these put the view at
    // exactly (50, 50).
    stage.view->setZoomScale(2, QPointF(50.0 / 640, 50.0 / 960));
    stage.view->loadTile();
    const QRectF first = stage.view->tileFrame();
    ASSERT_EQ(first, QRectF(50, 50, 320, 480));
    // Rendered; its result is on its way to the main thread.
    queue.waitUntilAllOperationsAreFinished();

    // Holds back the second render, so the only result processEvents can deliver is the first one.
    // By then the view wants a tile at (150, 150), and the late result for (50, 50) has to be
    // thrown away.
    queue.setSuspended(true);
    stage.scroll()->setContentOffset(QPointF(150, 150));
    stage.view->loadTile();
    const QRectF second = stage.view->tileFrame();
    ASSERT_EQ(second, QRectF(150, 150, 320, 480));
    testsupport::processEvents();
    EXPECT_EQ(stage.view->tileView()->frame(), before);

    // The queue belongs to the shared manager; left suspended it would block the renders of the
    // tests that follow.
    queue.setSuspended(false);
    drainRenders();
    EXPECT_EQ(stage.view->tileView()->frame(), second);
}

TEST(PDFContentViewTest, ADoubleTapZoomsInAroundThePointAndBackOut) {
    PageStage stage;
    const QPointF point(160, 240);
    stage.view->zoomToLocation(point);
    settle();
    EXPECT_NEAR(stage.scroll()->zoomScale(), 1.667, 1e-6);
    // The point stays in the middle of the screen.
    const QPointF middle = stage.scroll()->contentOffset() + QPointF(160, 240);
    // The point (160, 240) lies at about (266.7, 400.1) on the zoomed page. Half a point of play
    // allows for rounding of the offset.
    EXPECT_NEAR(middle.x(), point.x() * 1.667, 0.5);
    EXPECT_NEAR(middle.y(), point.y() * 1.667, 0.5);
    EXPECT_TRUE(stage.hasTile());

    // The same call toggles: on a zoomed page it goes back to 1, and the tile goes with it.
    stage.view->zoomToLocation(point);
    settle();
    EXPECT_NEAR(stage.scroll()->zoomScale(), 1, 1e-9);
    EXPECT_FALSE(stage.hasTile());

    // The end page does not zoom.
    auto* end = new platform::View();
    stage.view->displayExtraView(end);
    stage.view->zoomToLocation(point);
    settle();
    EXPECT_NEAR(stage.scroll()->zoomScale(), 1, 1e-9);
}

TEST(PDFContentViewTest, ZoomAndOffsetAsFractionsStayWithinThePage) {
    PageStage stage;
    stage.view->setZoomScale(2, QPointF(0.25, 0.5));
    // 0.25 * 640 = 160 and 0.5 * 960 = 480; reading the offset back gives the same fractions.
    EXPECT_EQ(stage.scroll()->contentOffset(), QPointF(160, 480));
    EXPECT_EQ(stage.view->pdfContentOffset(), QPointF(0.25, 0.5));
    // Past the far edge: the offset stops where the page ends; below 0 it starts at 0.
    stage.view->setZoomScale(2, QPointF(0.9, -0.5));
    // 0.9 * 640 = 576 is past the furthest offset, 640 - 320 = 320, and is cut to it. The negative
    // fraction becomes 0.
    EXPECT_EQ(stage.scroll()->contentOffset(), QPointF(320, 0));
    stage.view->setZoomScale(0.5, QPointF(0, 0));
    EXPECT_DOUBLE_EQ(stage.scroll()->zoomScale(), 1);
}

TEST(ScrollViewZoomPDFTest, OffsetsAndZoomRectangles) {
    PageStage stage;
    platform::ScrollView& scroll = *stage.scroll();
    stage.view->setZoomScale(2, QPointF(0, 0));
    EXPECT_EQ(ZoomPDF::maxOffset(scroll), QPointF(320, 480));
    const qreal inf = std::numeric_limits<qreal>::infinity();
    // An infinite coordinate becomes 0 and 500 is cut to the maximum of 480. A negative one is
    // passed through, as the next check shows, so callers needing a lower limit must apply it
    // themselves.
    EXPECT_EQ(ZoomPDF::fitOffset(scroll, QPointF(inf, 500)), QPointF(0, 480));
    EXPECT_EQ(ZoomPDF::fitOffset(scroll, QPointF(-20, 10)), QPointF(-20, 10));
    EXPECT_TRUE(ZoomPDF::isZoomed(scroll));
    // At scale 2 the screen shows 320 / 2 by 480 / 2 points. Centred on (100, 100) that starts at
    // (20, -20): the rectangle is not clipped to the page.
    EXPECT_EQ(ZoomPDF::zoomRectForScale(scroll, 2, QPointF(100, 100)), QRectF(20, -20, 160, 240));

    stage.view->setZoomScale(1, QPointF(0, 0));
    stage.view->loadImage(pageImage(QSizeF(200, 300)));
    // A page smaller than the screen cannot move.
    EXPECT_EQ(ZoomPDF::maxOffset(scroll), QPointF(0, 0));
    EXPECT_FALSE(ZoomPDF::isZoomed(scroll));
}

struct StepCase {
    const char* name;
    double from;
    bool up;
    double to;
};

void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.name;
}

class ZoomStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(ZoomStepTest, StepsATenthOfTheRangeWithinTheLimits) {
    const StepCase& c = GetParam();
    PageStage stage;
    stage.scroll()->setZoomScale(c.from);
    // The limits are 1 and 10, so a tenth of the range is 0.9. From 9.5 a step would give 10.4 and
    // is held at 10; from 1.5 it would give 0.6 and is held at 1. The target is returned at once,
    // and the scroll view is checked against it after settling.
    const double answer = c.up ? ZoomPDF::increaseZoomScale(*stage.scroll())
                               : ZoomPDF::decreaseZoomScale(*stage.scroll());
    EXPECT_NEAR(answer, c.to, 1e-9);
    settle();
    EXPECT_NEAR(stage.scroll()->zoomScale(), c.to, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Steps, ZoomStepTest,
                         ::testing::Values(StepCase{"UpFromOne", 1, true, 1.9},
                                           StepCase{"UpToTheMaximum", 9.5, true, 10},
                                           StepCase{"UpAtTheMaximum", 10, true, 10},
                                           StepCase{"DownToTheMinimum", 1.5, false, 1},
                                           StepCase{"DownAtTheMinimum", 1, false, 1},
                                           StepCase{"DownFromTen", 10, false, 9.1}),
                         [](const ::testing::TestParamInfo<StepCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(PDFTileImageTest, DescribesItsFrameAndImageSize) {
    const PDFTileImage tile =
        PDFTileImage::withImage(pageImage(QSizeF(40, 30)), QRectF(1, 2, 40, 30));
    // The frame and the image size come from separate sources, the given rectangle and the image
    // itself; whole numbers are written without decimals.
    EXPECT_EQ(tile.description(),
              QStringLiteral("PDFTileImage, frame:{{1, 2}, {40, 30}},img:{40, 30}"));
}

} // namespace

} // namespace pdfcontentviewtest
