// The reorderable layout's press, decisions and drops, driven by touches on the test clock.

#include "tests/bookshelf/ReorderableLayoutFixture.h"

#include "src/controller/bookshelf/CollectionDeleteView.h"
#include "src/controller/bookshelf/CollectionViewCellWQReorderable.h"
#include "src/controller/bookshelf/DisplayLinkWQUserInfo.h"

#include "platform/views/DisplayLink.h"
#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/PanGestureRecognizer.h"
#include "platform/views/Screen.h"

#include <gtest/gtest.h>

namespace reorderablelayouttest {

namespace {

using namespace reordertest;

// Turns Latin-1 literals into the list type of the log. Comparing whole lists checks the order of
// the reports and also that nothing else was logged.
QStringList strings(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* text : texts) {
        list << QString::fromLatin1(text);
    }
    return list;
}

// The horizontal scale factor, which is the whole scale while the transform only grows or shrinks
// a view evenly. A null view gives 0, so a vanished snapshot fails the comparison instead of
// crashing the test.
qreal scaleOf(const View* view) {
    return view ? view->transform().m11() : 0;
}

// Follows one drag without any movement through its four reports. The will reports come as the
// press begins and ends, the did reports only once the 0.3 s animation that follows has run.
TEST(ReorderableLayoutTest, AMovedItemIsLiftedAndDroppedBackAtItsPlace) {
    DragStage stage;
    // Uses press() and not lift(), so the clock stops at 600 ms, after the 500 ms press but before
    // the lift animation has ended. That is why only willBegin is in the log so far.
    stage.press(stage.centerOf(4));
    EXPECT_EQ(stage.data.log, strings({"willBegin 4"}));
    View* snapshot = stage.layout->currentView();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->superview(), stage.view.data());
    EXPECT_EQ(snapshot->center(), stage.cell(4)->center());
    stage.advance(kAnimationMs);
    EXPECT_EQ(stage.data.log, strings({"willBegin 4", "didBegin 4"}));
    EXPECT_NEAR(scaleOf(snapshot), 1.08, 1e-6);
    // The pressed cell hides behind its snapshot until the drop has ended.
    stage.view->layoutIfNeeded();
    EXPECT_TRUE(stage.cell(4)->isHidden());

    stage.release();
    EXPECT_EQ(stage.data.log.last(), QStringLiteral("willEnd 4"));
    stage.advance(kAnimationMs);
    EXPECT_EQ(stage.data.log, strings({"willBegin 4", "didBegin 4", "willEnd 4", "didEnd 4"}));
    EXPECT_FALSE(stage.layout->currentView());
    EXPECT_FALSE(stage.layout->selectedItemIndexPath());
    stage.view->layoutIfNeeded();
    EXPECT_FALSE(stage.cell(4)->isHidden());
}

// A refusal stops the snapshot and the begin reports, but the pressed path is still recorded. The
// release therefore has an item to report and sends both end reports.
TEST(ReorderableLayoutTest, ARefusedLiftStillEndsWithDidEndDragging) {
    DragStage stage;
    stage.data.movable = false;
    stage.press(stage.centerOf(4));
    EXPECT_EQ(stage.data.questions, strings({"canMove 4"}));
    EXPECT_TRUE(stage.data.log.isEmpty());
    EXPECT_FALSE(stage.layout->currentView());
    EXPECT_EQ(stage.layout->selectedItemIndexPath(), OptionalPath(IndexPath(0, 4)));

    // Without a snapshot the pan drags nothing: no move, no scrolling.
    stage.dragTo(QPointF(110, -100));
    // Waiting out the throttle before a second move shows that the missing snapshot, not a closed
    // throttle, keeps the item from moving.
    stage.advance(kThrottleMs);
    stage.dragTo(QPointF(111, -101));
    stage.advance(kAnimationMs);
    EXPECT_TRUE(stage.data.log.isEmpty());
    EXPECT_EQ(stage.view->contentOffset(), QPointF(0, 0));

    stage.release();
    stage.advance(kAnimationMs);
    EXPECT_EQ(stage.data.log, strings({"willEnd 4", "didEnd 4"}));
    EXPECT_FALSE(stage.layout->selectedItemIndexPath());
}

// With no item under the finger the data source is still asked, with an empty path. Its yes starts
// a lift with an empty snapshot; since no item is recorded, the pan never gets going and the
// release adds no end reports.
TEST(ReorderableLayoutTest, APressOnEmptySpaceRecordsNoItemAndItsEndSendsNothing) {
    DragStage stage;
    // Between the first two columns.
    stage.press(stage.view->convertPointToView(QPointF(105, 50), nullptr));
    EXPECT_EQ(stage.data.questions, strings({"canMove -"}));
    EXPECT_FALSE(stage.layout->selectedItemIndexPath());
    stage.advance(kAnimationMs);
    EXPECT_EQ(stage.data.log, strings({"willBegin -", "didBegin -"}));
    ASSERT_TRUE(stage.layout->currentView());
    EXPECT_TRUE(stage.layout->currentView()->bounds().isEmpty());

    stage.dragTo(QPointF(0, 150));
    stage.advance(kAnimationMs);
    EXPECT_NE(stage.layout->panGestureRecognizer()->state(),
              platform::GestureRecognizer::State::Began);
    EXPECT_NE(stage.layout->panGestureRecognizer()->state(),
              platform::GestureRecognizer::State::Changed);
    stage.release();
    stage.advance(kAnimationMs);
    EXPECT_EQ(stage.data.log, strings({"willBegin -", "didBegin -"}));
    EXPECT_EQ(stage.view->contentOffset(), QPointF(0, 0));
    EXPECT_FALSE(stage.layout->currentView());
}

// Steps through the 0.5 s throttle using the snapshot's centre, which starts at (50, 50) on item
// 0. A translation of (110, 110) puts it at (160, 160), the centre of item 4, and (220, 110) at
// (270, 160), the centre of item 5.
TEST(ReorderableLayoutTest, OneDecisionPerHalfSecond) {
    DragStage stage;
    stage.lift(0);
    // The pan begins over the item's own place: that decision closes the throttle.
    stage.dragTo(QPointF(12, 0));
    // Over item 4 at once: nothing.
    stage.dragTo(QPointF(110, 110));
    // Only 400 ms have passed since the decision at (12, 0), so the move that follows is still
    // ignored. The translations differ by a point each time so that the pan has a change to
    // report.
    stage.advance(kThrottleMs - 100);
    stage.dragTo(QPointF(111, 111));
    EXPECT_EQ(stage.data.log, strings({"willBegin 0", "didBegin 0"}));
    // Once the throttle has reopened, the next change moves the item live.
    stage.advance(100);
    stage.dragTo(QPointF(112, 112));
    EXPECT_EQ(stage.data.log.last(), QStringLiteral("willMove 0>4"));
    // The selected path follows the item as soon as the move starts, so the next move is reported
    // from 4 and the drop ends at 5.
    EXPECT_EQ(stage.layout->selectedItemIndexPath(), OptionalPath(IndexPath(0, 4)));
    // A second change within 0.5 s, over another item, does nothing.
    stage.dragTo(QPointF(220, 110));
    stage.advance(kAnimationMs + 50);
    EXPECT_EQ(stage.data.log.last(), QStringLiteral("didMove 0>4"));
    // The fixture reorders its numbers in the willMove handler: 0>4 turns 0, 1, 2, 3, 4 into 1, 2,
    // 3, 4, 0.
    EXPECT_EQ(stage.data.items[4], 0);
    stage.advance(kThrottleMs);
    stage.dragTo(QPointF(221, 111));
    EXPECT_EQ(stage.data.log.last(), QStringLiteral("willMove 4>5"));

    stage.release();
    // Long enough for both the drop and the move to 5 that was still running at the release. The
    // checks below look for single entries and so leave the order of those two endings open.
    stage.advance(kAnimationMs + 50);
    EXPECT_TRUE(stage.data.log.contains(QStringLiteral("didMove 4>5")));
    EXPECT_TRUE(stage.data.log.contains(QStringLiteral("didEnd 5")));
    EXPECT_EQ(stage.data.items[5], 0);
}

// The snapshot comes to (dx, dy) from the centre of item 4 in one pan change.
struct HoverCase {
    // Doubles as the suffix of the generated test's name, so it has to be unique and made of
    // letters, digits or underscores.
    const char* name;
    qreal dx;
    qreal dy;
    bool folds;
};

class ReorderableLayoutHoverTest : public ::testing::TestWithParam<HoverCase> {};

// A third of a 100-point cell is about 33.3, measured on each axis separately. (-33, 33) folds
// although it is some 47 points from the centre in a straight line, while (-36, 20) moves because
// its x alone is too far. All six offsets keep the centre on item 4.
TEST_P(ReorderableLayoutHoverTest, WithinAThirdOfACellItBecomesAFoldTargetElseTheItemMoves) {
    const HoverCase& hover = GetParam();
    DragStage stage;
    stage.data.foldable = true;
    stage.lift(0);
    // Goes there in a single move so that the first decision falls at the hover point. A stop on
    // the way would close the throttle for half a second.
    stage.dragTo(QPointF(110 + hover.dx, 110 + hover.dy));
    stage.advance(kAnimationMs);
    if (hover.folds) {
        EXPECT_FALSE(stage.data.log.contains(QStringLiteral("willMove 0>4")));
        EXPECT_NEAR(scaleOf(stage.cell(4)), 1.03, 1e-6);
        EXPECT_NEAR(scaleOf(stage.layout->currentView()), 0.8, 1e-6);
        EXPECT_NEAR(stage.layout->currentView()->alpha(), 0.6, 1e-6);
        // The growth stays through the collection's layout passes.
        stage.view->setContentOffset(QPointF(0, 1));
        stage.view->setContentOffset(QPointF(0, 0));
        EXPECT_NEAR(scaleOf(stage.cell(4)), 1.03, 1e-6);

        stage.release();
        // The fold is settled at the release, before the drop animation; didEnd and didFold wait
        // for its end. mid(2) skips the two begin reports.
        EXPECT_EQ(stage.data.log.mid(2), strings({"willEnd 0", "willFold 0>4"}));
        stage.advance(kAnimationMs);
        EXPECT_EQ(stage.data.log.mid(2),
                  strings({"willEnd 0", "willFold 0>4", "didEnd 0", "didFold 0>4"}));
    } else {
        EXPECT_EQ(stage.data.log.mid(2), strings({"willMove 0>4", "didMove 0>4"}));
        EXPECT_NEAR(scaleOf(stage.layout->currentView()), 1.08, 1e-6);
        stage.release();
        stage.advance(kAnimationMs);
        EXPECT_FALSE(stage.data.log.join(u' ').contains(QStringLiteral("Fold")));
    }
}

INSTANTIATE_TEST_SUITE_P(Offsets, ReorderableLayoutHoverTest,
                         ::testing::Values(HoverCase{"OnTheCentre", 0, 0, true},
                                           HoverCase{"Within", 30, -30, true},
                                           HoverCase{"AtAThird", -33, 33, true},
                                           HoverCase{"RightOfAThird", 40, 0, false},
                                           HoverCase{"AboveAThird", 0, -45, false},
                                           HoverCase{"LeftOfAThird", -36, 20, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first decision, on the centre of item 4, makes it a fold target. At (150, 110) the
// snapshot's centre is at (200, 160), still on item 4 but 40 points off its centre, so the next
// decision moves the item instead.
TEST(ReorderableLayoutTest, LeavingAFoldTargetShrinksItBackAndTheItemMovesOnTheNextDecision) {
    DragStage stage;
    stage.data.foldable = true;
    stage.lift(0);
    stage.dragTo(QPointF(110, 110));
    stage.advance(kThrottleMs);
    stage.dragTo(QPointF(150, 110));
    stage.advance(kAnimationMs);
    // The grown item moved up to 3 when the dragged one took its place.
    EXPECT_NEAR(scaleOf(stage.cell(3)), 1, 1e-6);
    EXPECT_NEAR(scaleOf(stage.layout->currentView()), 1.08, 1e-6);
    EXPECT_EQ(stage.data.log.mid(2), strings({"willMove 0>4", "didMove 0>4"}));
}

// The last decision before the release counts, not an earlier fold target. The snapshot's centre
// ends at x 215, between item 4, which ends at 210, and item 5, which starts at 220.
TEST(ReorderableLayoutTest, LettingGoBetweenItemsAfterAFoldTargetFoldsNothing) {
    DragStage stage;
    stage.data.foldable = true;
    stage.lift(0);
    stage.dragTo(QPointF(110, 110));
    stage.advance(kThrottleMs);
    // Into the gap between items 4 and 5: no item takes the fold there.
    stage.dragTo(QPointF(165, 110));
    stage.advance(kAnimationMs);
    EXPECT_EQ(stage.drop(), plainEnd(0));
    EXPECT_EQ(stage.data.items[0], 0);
    EXPECT_EQ(stage.data.items[4], 4);
    stage.view->layoutIfNeeded();
    EXPECT_NEAR(scaleOf(stage.cell(4)), 1, 1e-6);
}

// The drop point (40, 230) also lies on item 6, which covers x 0 to 100 and y 220 to 320. No
// willMove is logged, so the zone goes before a move.
TEST(ReorderableLayoutTest, ADropOnTheDeleteZoneDeletesAndTheZoneGoes) {
    DragStage stage;
    stage.data.deletable = true;
    stage.lift(3);
    CollectionDeleteView* zone = stage.layout->deleteView();
    ASSERT_TRUE(zone);
    EXPECT_EQ(zone->frame(), QRectF(0, 200, 66, 66));
    EXPECT_EQ(zone->superview(), stage.view.data());
    // The snapshot's centre to (40, 230), next to the zone's centre (33, 233).
    stage.dragTo(QPointF(-10, 70));
    stage.advance(kAnimationMs);
    EXPECT_EQ(zone->deleteState(), 1u);
    EXPECT_NEAR(scaleOf(zone), 1.3, 1e-6);
    EXPECT_NEAR(scaleOf(stage.layout->currentView()), 0.8, 1e-6);

    stage.release();
    EXPECT_EQ(stage.data.log.mid(2), strings({"willEnd 3", "willDelete 3"}));
    stage.advance(kAnimationMs);
    EXPECT_EQ(stage.data.log.mid(2),
              strings({"willEnd 3", "willDelete 3", "didEnd 3", "didDelete 3"}));
    EXPECT_EQ(zone->deleteState(), 0u);
    // After a deletion the zone outlasts the drop animation for a moment. The layout is asked for
    // it here, as the raw pointer may no longer be valid.
    stage.advance(200);
    EXPECT_FALSE(stage.layout->deleteView());
}

TEST(ReorderableLayoutTest, TheDeleteZoneGoesWhenTheItemIsNotDroppedOnIt) {
    DragStage stage;
    stage.data.deletable = true;
    stage.view->setContentOffset(QPointF(0, 40));
    stage.lift(4);
    ASSERT_TRUE(stage.layout->deleteView());
    // It keeps its place on the screen: its top follows the content offset.
    EXPECT_EQ(stage.layout->deleteView()->frame().top(), 240);
    stage.layout->setDeleteOffset(10);
    // The set offset replaces the content offset and is not added to it: 200 + 10 gives 210, where
    // it was 200 + 40 before.
    EXPECT_EQ(stage.layout->deleteView()->frame().top(), 210);
    stage.release();
    // Without a deletion the zone is gone at the release itself, before the drop animation has
    // run.
    EXPECT_FALSE(stage.layout->deleteView());
    stage.advance(kAnimationMs);
    EXPECT_EQ(stage.data.log.mid(2), strings({"willEnd 4", "didEnd 4"}));
}

TEST(ReorderableLayoutTest, TheDeleteZoneShowsItsStateAsTheTrashPicture) {
    const platform::Image trash = platform::Image::named(QStringLiteral("Icon_Bookshelf_Trash"));
    const platform::Image hover =
        platform::Image::named(QStringLiteral("Icon_Bookshelf_Trash_Hover"));
    // Two null images would compare equal, and the picture checks below would then pass without
    // showing anything.
    ASSERT_FALSE(trash.isNull());
    ASSERT_FALSE(hover.isNull());
    CollectionDeleteView zone(QRectF(0, 0, 66, 66));
    EXPECT_EQ(zone.imageView()->frame(), QRectF(0, 0, 66, 66));
    EXPECT_EQ(zone.imageView()->image().qimage(), trash.qimage());
    // The order of the steps matters. States other than 0 and 1 are stored but leave the picture
    // as it was: 7 comes after 1 and keeps the hover picture, 5 comes after 0 and keeps the plain
    // one.
    const struct {
        unsigned state;
        platform::Image shown;
    } cases[] = {{1, hover}, {7, hover}, {0, trash}, {5, trash}, {1, hover}};
    for (const auto& step : cases) {
        zone.setDeleteState(step.state);
        EXPECT_EQ(zone.deleteState(), step.state);
        EXPECT_EQ(zone.imageView()->image().qimage(), step.shown.qimage()) << step.state;
    }
}

TEST(ReorderableLayoutTest, ACellPictureIsOpaqueOnlyForAnOpaqueCell) {
    platform::CollectionViewCell cell(QRectF(0, 0, 40, 30));
    cell.setBackgroundColor(Qt::red);
    const qreal scale = platform::Screen::mainScreen().scale();
    for (const bool opaque : {false, true}) {
        cell.setOpaque(opaque);
        const platform::Image picture = CollectionViewCellWQReorderable::WQ_rasterizedImage(cell);
        // The picture is measured in pixels, so at a scale of 2 the 40 x 30 cell gives 80 x 60.
        EXPECT_EQ(picture.qimage().size(), QSize(int(40 * scale), int(30 * scale)));
        EXPECT_EQ(picture.qimage().hasAlphaChannel(), !opaque);
        // QColor drops the alpha of a pixel value, so this compares the colour alone, for both
        // kinds of picture.
        EXPECT_EQ(QColor(picture.qimage().pixel(4, 4)), QColor(Qt::red));
    }
}

// A picture without an alpha channel cannot leave unpainted pixels clear, so they need a defined
// colour. The cell has no background here, which leaves only that fill to be seen.
TEST(ReorderableLayoutTest, AnOpaqueCellThatPaintsNothingGivesAWhitePictureNotABlackOne) {
    platform::CollectionViewCell cell(QRectF(0, 0, 40, 30));
    cell.setOpaque(true);
    const platform::Image picture = CollectionViewCellWQReorderable::WQ_rasterizedImage(cell);
    ASSERT_FALSE(picture.qimage().hasAlphaChannel());
    EXPECT_EQ(QColor(picture.qimage().pixel(4, 4)), QColor(Qt::white));
}

TEST(ReorderableLayoutTest, ADisplayLinkKeepsACopyOfItsUserInfo) {
    platform::DisplayLink link([](platform::DisplayLink&) {});
    EXPECT_TRUE(DisplayLinkWQUserInfo::WQ_userInfo(link).isEmpty());
    QVariantMap info{{QStringLiteral("WQScrollingDirection"), 2}};
    DisplayLinkWQUserInfo::setWQ_userInfo(link, info);
    // Changes the caller's map after it was handed over. If the link shared it, the second key
    // would turn up in the comparison below.
    info.insert(QStringLiteral("other"), 1);
    EXPECT_EQ(DisplayLinkWQUserInfo::WQ_userInfo(link),
              (QVariantMap{{QStringLiteral("WQScrollingDirection"), 2}}));
}

} // namespace

} // namespace reorderablelayouttest
