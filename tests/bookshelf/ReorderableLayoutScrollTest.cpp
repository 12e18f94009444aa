// The reorderable layout scrolling by itself near the collection's edges, dragging an item out
// of the collection, and the system cancelling a drag's pan.

#include "tests/bookshelf/ReorderableLayoutFixture.h"

#include "platform/views/PanGestureRecognizer.h"

#include <gtest/gtest.h>

namespace reorderablelayoutscrolltest {

namespace {

using namespace reordertest;

// One display frame at 60 a second.
constexpr qint64 kFrameMs = 17;
// 60 items of 110 points a row, three to a row, in 480 points: the content ends at 1710.
constexpr qreal kEnd = 2190 - 480;

// From `offset`, the finger lifts `item` and drags it `dy` into a band at the top or bottom.
struct ScrollCase {
    const char* name;
    qreal offset;
    int item;
    qreal dy;
    qreal afterOneFrame;
    qreal stopsAt;
};

class ReorderableLayoutAutoScrollTest : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(ReorderableLayoutAutoScrollTest, ScrollsFivePointsAFrameAndStopsExactlyAtTheEdge) {
    const ScrollCase& scroll = GetParam();
    DragStage stage;
    stage.data.movableTo = false;
    stage.view->setContentOffset(QPointF(0, scroll.offset));
    stage.lift(scroll.item);
    const qreal centerY = stage.layout->currentView()->center().y();
    stage.dragTo(QPointF(0, scroll.dy));
    stage.advance(kFrameMs);
    EXPECT_EQ(stage.view->contentOffset().y(), scroll.afterOneFrame);
    stage.advance(2000);
    EXPECT_EQ(stage.view->contentOffset().y(), scroll.stopsAt);
    // The snapshot stays under the finger: it moved through the content with the scroll.
    EXPECT_EQ(stage.layout->currentView()->center().y(),
              centerY + scroll.dy + scroll.stopsAt - scroll.offset);
    stage.release();
    stage.advance(kAnimationMs);
    EXPECT_EQ(stage.data.log.last(), QStringLiteral("didEnd %1").arg(scroll.item));
}

INSTANTIATE_TEST_SUITE_P(Edges, ReorderableLayoutAutoScrollTest,
                         ::testing::Values(ScrollCase{"Top", 23, 3, -100, 18, 0},
                                           ScrollCase{"Bottom", kEnd - 8, 48, 330, kEnd - 3, kEnd}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReorderableLayoutScrollTest, LeavingTheBandStopsScrollingAtOnce) {
    DragStage stage;
    stage.data.movableTo = false;
    stage.view->setContentOffset(QPointF(0, 200));
    stage.lift(6);
    // Into the top band (the snapshot's centre less than 50 below the visible top).
    stage.dragTo(QPointF(0, -40));
    stage.advance(3 * kFrameMs);
    EXPECT_EQ(stage.view->contentOffset().y(), 185);
    stage.dragTo(QPointF(0, 60));
    stage.advance(500);
    EXPECT_EQ(stage.view->contentOffset().y(), 185);
    // And back in it, scrolling starts again.
    stage.dragTo(QPointF(0, -40));
    stage.advance(kFrameMs);
    EXPECT_EQ(stage.view->contentOffset().y(), 180);
    stage.release();
    stage.advance(500);
    EXPECT_EQ(stage.view->contentOffset().y(), 180);
}

TEST(ReorderableLayoutScrollTest, ResigningActiveCancelsThePanAndTheReleaseStillDrops) {
    EventInjector::launch();
    EventInjector::becomeActive();
    DragStage stage;
    stage.data.movableTo = false;
    stage.view->setContentOffset(QPointF(0, 200));
    stage.lift(6);
    stage.dragTo(QPointF(0, -40));
    stage.advance(kFrameMs);
    EXPECT_EQ(stage.view->contentOffset().y(), 195);
    const auto panning = stage.layout->panGestureRecognizer()->state();
    EXPECT_TRUE(panning == platform::GestureRecognizer::State::Began ||
                panning == platform::GestureRecognizer::State::Changed);

    EventInjector::resignActive();
    stage.advance(500);
    EXPECT_EQ(stage.view->contentOffset().y(), 195);
    EXPECT_TRUE(stage.layout->panGestureRecognizer()->isEnabled());
    // The pan does not come back for this touch; the long press goes on.
    const QPointF before = stage.layout->currentView()->center();
    stage.dragTo(QPointF(0, 100));
    stage.advance(kFrameMs);
    EXPECT_EQ(stage.layout->currentView()->center(), before);
    EXPECT_EQ(stage.data.log,
              QStringList({QStringLiteral("willBegin 6"), QStringLiteral("didBegin 6")}));
    EXPECT_EQ(stage.drop(), plainEnd(6));
}

// Item 3's centre is at (50, 160) of the content; its lifted snapshot is 108 points tall.
TEST(ReorderableLayoutScrollTest, AnItemLeavesTheCollectionOverItsTopEdge) {
    DragStage stage;
    stage.data.movableTo = false;
    stage.data.movableOut = true;
    stage.lift(3);
    View* snapshot = stage.layout->currentView();
    // Its top crosses the collection's top: it moves into the collection's superview as is.
    stage.dragTo(QPointF(0, -120));
    EXPECT_EQ(snapshot->superview(), stage.container.data());
    EXPECT_EQ(snapshot->center(), QPointF(50, 40));
    // Less than 30 points above the top: it stays there.
    stage.dragTo(QPointF(0, -185));
    EXPECT_EQ(snapshot->superview(), stage.container.data());
    EXPECT_TRUE(stage.data.log.filter(QStringLiteral("MoveOut")).isEmpty());
    // More than 30 above: out of the collection, into the view two levels up.
    stage.dragTo(QPointF(0, -191));
    EXPECT_EQ(stage.data.log.last(), QStringLiteral("willMoveOut 3"));
    EXPECT_EQ(snapshot->superview(), stage.outer.data());
    // Out there it follows the finger in the outer view's coordinates.
    stage.dragTo(QPointF(10, -200));
    EXPECT_EQ(snapshot->center(), QPointF(60, 160 - 200 + kContainerTop));

    stage.release();
    stage.advance(kAnimationMs);
    // The data source takes the snapshot over; the press keeps its item.
    EXPECT_EQ(stage.data.log.mid(2),
              QStringList({QStringLiteral("willMoveOut 3"), QStringLiteral("didMoveOut")}));
    EXPECT_EQ(stage.data.movedOutView.data(), snapshot);
    EXPECT_EQ(stage.layout->selectedItemIndexPath(), OptionalPath(IndexPath(0, 3)));
}

TEST(ReorderableLayoutScrollTest, AnItemAboveTheTopComesBackOnceItsTopIsInsideAgain) {
    DragStage stage;
    stage.data.movableTo = false;
    stage.data.movableOut = true;
    stage.lift(3);
    View* snapshot = stage.layout->currentView();
    stage.dragTo(QPointF(0, -120));
    ASSERT_EQ(snapshot->superview(), stage.container.data());
    stage.dragTo(QPointF(0, -100));
    EXPECT_EQ(snapshot->superview(), stage.view.data());
    EXPECT_EQ(stage.drop(), plainEnd(3));
}

TEST(ReorderableLayoutScrollTest, NoMoveOutWhileTheCollectionIsScrolledDown) {
    DragStage stage;
    stage.data.movableTo = false;
    stage.data.movableOut = true;
    stage.view->setContentOffset(QPointF(0, 20));
    stage.lift(3);
    View* snapshot = stage.layout->currentView();
    for (const qreal dy : {-120.0, -200.0, -260.0}) {
        stage.dragTo(QPointF(0, dy));
        EXPECT_EQ(snapshot->superview(), stage.view.data()) << dy;
    }
    EXPECT_TRUE(stage.data.log.filter(QStringLiteral("MoveOut")).isEmpty());
}

TEST(ReorderableLayoutScrollTest, NoMoveOutWhereTheDataSourceDoesNotAllowIt) {
    DragStage stage;
    stage.data.movableTo = false;
    stage.lift(3);
    View* snapshot = stage.layout->currentView();
    for (const qreal dy : {-120.0, -200.0}) {
        stage.dragTo(QPointF(0, dy));
        EXPECT_EQ(snapshot->superview(), stage.view.data()) << dy;
    }
    EXPECT_EQ(stage.drop(), plainEnd(3));
}

} // namespace

} // namespace reorderablelayoutscrolltest
