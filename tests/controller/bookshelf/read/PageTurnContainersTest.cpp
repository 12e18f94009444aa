/*
 * Drives the reader's page containers (scroll view, slide view and curl controller) with injected
 * touches and direct calls, and checks which page ends up on show. Each test builds a Stage, which
 * puts one container in a window and attaches a TurnPageRing. The ring is the container's
 * delegate: it counts the turns reported to it and holds the page views that the container shows.
 * A test moves the container by drag or by moveForwardAnimated and moveBackwardAnimated, calls
 * settle() so that running turns can finish, then compares the ring's counters with the real view
 * geometry. Application's ignoring of touches is shared by all tests, so several of them check
 * that a turn leaves it as it was.
 */
#include "src/controller/bookshelf/read/RXEpubPageViewController.h"
#include "src/controller/bookshelf/read/RXEpubScrollView.h"
#include "src/controller/bookshelf/read/RXEpubSlideView.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/Application.h"
#include "platform/views/EventInjector.h"
#include "platform/views/ImageView.h"
#include "platform/views/LongPressGestureRecognizer.h"
#include "platform/views/PanGestureRecognizer.h"
#include "platform/views/TapGestureRecognizer.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"
#include "tests/controller/bookshelf/read/TurnPageRing.h"
#include "tests/views/ViewControllerTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace pageturncontainerstest {

namespace {

using controllertest::settle;
using platform::Application;
using platform::EventInjector;
using readtest::TurnPageRing;

// The turn-page modes, numbered as the reader's setting numbers them.
enum class Mode { Scroll = 0, Slide = 1, Curl = 2, NoAnimation = 3 };

// The result becomes part of a generated test name, so it has to stay unique for each mode and use
// only characters that GoogleTest accepts there.
const char* modeName(Mode mode) {
    switch (mode) {
    case Mode::Scroll:
        return "Scroll";
    case Mode::Slide:
        return "Slide";
    case Mode::Curl:
        return "Curl";
    case Mode::NoAnimation:
        return "NoAnimation";
    }
    // Reached only by a value outside the enumerators. GoogleTest rejects an empty parameter name,
    // so a new mode needs its own case above.
    return "";
}

// A window whose screen holds one container of `mode` over a book of ten pages, open at
// `startPage`, the way the reading screen sets its container up.
struct Stage {
    // The order matters: the window exists before the injector is bound to it, and the container
    // has its frame and its place in the view tree before the ring is attached. The default start
    // page 4 of ten has neighbours on both sides, so a turn either way is possible.
    explicit Stage(Mode mode, int startPage = 4, int pageCount = 10)
        : ring(pageCount, startPage) {
        screen = new platform::ViewController();
        window = controllertest::showWindow(screen);
        touches = EventInjector(window.get());
        const QRectF bounds = screen->view()->bounds();
        switch (mode) {
        case Mode::Scroll:
            scroll = new RXEpubScrollView(&ring);
            container = scroll;
            break;
        case Mode::Curl:
            // The curl container is a controller rather than a view, so the stage owns it here.
            // The scroll and slide containers are views, placed in the screen's view tree further
            // down.
            curl = std::make_unique<RXEpubPageViewController>(&ring);
            container = curl.get();
            break;
        case Mode::Slide:
        case Mode::NoAnimation:
            // One class serves two modes; the flag selects the variant that turns without
            // animation and has no pan gesture.
            slide = new RXEpubSlideView(&ring, mode == Mode::NoAnimation);
            container = slide;
            break;
        }
        container->view()->setFrame(bounds);
        container->view()->setAutoresizingMask(platform::View::FlexibleWidth |
                                               platform::View::FlexibleHeight);
        screen->view()->addSubview(container->view());
        ring.attach(container);
        settle();
    }

    QPointF middle() const { return screen->view()->bounds().center(); }
    qreal width() const { return screen->view()->bounds().width(); }

    // A drag along the middle of the page by `dx` points over `ms`, in even steps.
    void drag(qreal dx, qint64 ms, int steps = 10) {
        // The finger starts in the middle, so a drag of 300 points needs a page at least 600
        // points wide to stay on it. settle() then lets the turn or the roll-back end before a
        // test looks at the result.
        touches.drag(middle(), middle() + QPointF(dx, 0), ms, steps);
        settle();
    }

    // Declared first so that it is destroyed last: the containers are built with a pointer to it,
    // and both curl and window go before it.
    TurnPageRing ring;
    platform::ViewController* screen = nullptr;
    std::unique_ptr<platform::Window> window;
    EventInjector touches;
    // Set in Curl mode only. Tests that destroy the container check this pointer to decide between
    // resetting it and deleting the view.
    std::unique_ptr<RXEpubPageViewController> curl;
    RXEpubScrollView* scroll = nullptr;
    RXEpubSlideView* slide = nullptr;
    // The same object as whichever of curl, scroll or slide was made, seen through the common
    // interface. It owns nothing, so a test that destroys the container has to clear or replace it
    // before using it again.
    EpubContentViewContainer* container = nullptr;
};

// One drag from page 4 and the number of turns it should report in each direction. The name
// doubles as the test's suffix, so it must be unique and alphanumeric.
struct DragCase {
    const char* name;
    Mode mode;
    // Points the finger moves (negative: to the left, towards the next page) and how long.
    qreal dx;
    // Together with dx this sets the speed: 30 points in 300 ms are 100 points a second, in 230 ms
    // about 130, and 41 points in 1400 ms about 29. Changing one value alone can move a case
    // across the limit it is meant to probe.
    qint64 ms;
    int nexts;
    int previouses;
};

// GoogleTest finds this by argument lookup when it prints a parameter; without it a failure would
// show the struct as raw bytes.
void PrintTo(const DragCase& c, std::ostream* os) {
    *os << c.name;
}

class ContainerDragTest : public ::testing::TestWithParam<DragCase> {};

TEST_P(ContainerDragTest, TurnsOnlyPastTheContainersLimits) {
    const DragCase& c = GetParam();
    Stage stage(c.mode);
    stage.drag(c.dx, c.ms);
    EXPECT_EQ(stage.ring.nexts, c.nexts);
    EXPECT_EQ(stage.ring.previouses, c.previouses);
    // The start page is 4, so CurlFarBackTurnsBack, with one turn back, has to end at 4 + 0 - 1 =
    // 3.
    EXPECT_EQ(stage.ring.currentPage(), 4 + c.nexts - c.previouses);
    EXPECT_FALSE(Application::shared().isIgnoringInteractionEvents());
    // The page the ring shows is the one in view.
    platform::View* shown = stage.ring.currentContentView();
    // Page views carry their page number as tag, which ties the ring's count to the view it really
    // shows.
    EXPECT_EQ(shown->tag(), stage.ring.currentPage());
    // Comparing in the screen's coordinates catches a container that reported the turn but stopped
    // with the page partly shifted.
    EXPECT_EQ(shown->convertRectToView(shown->bounds(), stage.screen->view()),
              stage.screen->view()->bounds());
}

// Slow: 30 points a second and less. The slide's speeds are those the finger ends with.
INSTANTIATE_TEST_SUITE_P(
    Drags, ContainerDragTest,
    ::testing::Values(DragCase{"Scroll30SlowSnapsBack", Mode::Scroll, -30, 1000, 0, 0},
                      DragCase{"Scroll41SlowTurns", Mode::Scroll, -41, 1400, 1, 0},
                      DragCase{"Scroll41BackSlowTurnsBack", Mode::Scroll, 41, 1400, 0, 1},
                      DragCase{"Scroll30FlickTurns", Mode::Scroll, -30, 100, 1, 0},
                      DragCase{"ScrollFarTurnsOnePage", Mode::Scroll, -250, 500, 1, 0},
                      DragCase{"Slide30At100RollsBack", Mode::Slide, -30, 300, 0, 0},
                      DragCase{"Slide30At130Turns", Mode::Slide, -30, 230, 1, 0},
                      DragCase{"Slide30BackAt100RollsBack", Mode::Slide, 30, 300, 0, 0},
                      DragCase{"Slide30BackAt130TurnsBack", Mode::Slide, 30, 230, 0, 1},
                      DragCase{"Slide41SlowTurns", Mode::Slide, -41, 1400, 1, 0},
                      DragCase{"Slide41BackSlowTurnsBack", Mode::Slide, 41, 1400, 0, 1},
                      DragCase{"NoAnimationHasNoPan", Mode::NoAnimation, -200, 300, 0, 0},
                      DragCase{"CurlShortFallsBack", Mode::Curl, -30, 1000, 0, 0},
                      DragCase{"CurlFarTurns", Mode::Curl, -300, 400, 1, 0},
                      DragCase{"CurlFarBackTurnsBack", Mode::Curl, 300, 400, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Positions are multiples of the width, so one jump from 0 to two widths crosses two pages and
// must be reported as two turns, not one. The jump back must do the same in the other direction.
TEST(ScrollContainerTest, AFastScrollOverTwoPagesReportsTwo) {
    Stage stage(Mode::Scroll);
    // A delegate that keeps the container where it is, so the jump is not recentred.
    struct Counter : EpubContentViewManager {
        void didGoToNextPage() override { ++nexts; }
        void didGoToPreviousPage() override { ++previouses; }
        int nexts = 0;
        int previouses = 0;
    } counter;
    stage.scroll->setEpubDelegate(&counter);
    // The argument counts from the middle position: -1 selects position 0, as the next line
    // confirms.
    stage.scroll->resetContentPageOffset(-1);
    ASSERT_EQ(stage.scroll->currentPage(), 0);
    stage.scroll->setContentOffset(QPointF(2 * stage.width(), 0));
    EXPECT_EQ(stage.scroll->currentPage(), 2);
    EXPECT_EQ(counter.nexts, 2);
    stage.scroll->setContentOffset(QPointF(0, 0));
    EXPECT_EQ(counter.previouses, 2);
}

// The screen recentres the container while the finger is still down; the content goes on
// following the finger from there.
TEST(ScrollContainerTest, ADragOverMoreThanAPageTurnsOncePerPage) {
    Stage stage(Mode::Scroll);
    // The finger travels 600 points in 30 steps of 20 points. It starts right of the middle to
    // leave room for the long way left.
    stage.touches.drag(stage.middle() + QPointF(150, 0), stage.middle() + QPointF(-450, 0), 1200,
                       30);
    settle();
    EXPECT_EQ(stage.ring.nexts, 2);
    EXPECT_EQ(stage.ring.previouses, 0);
    EXPECT_EQ(stage.ring.currentPage(), 6);
    // One width is the middle of three positions, so the container was recentred after the second
    // turn and the next drag has a page on either side.
    EXPECT_EQ(stage.scroll->contentOffset(), QPointF(stage.width(), 0));
}

// The path is 4 to 5 with animation, then 6 and back to 5 without. Only the animated move is
// followed by settle(), so the other two must have called back before they returned.
TEST(ScrollContainerTest, MovesInCodeShiftOneWidthAndCallBack) {
    Stage stage(Mode::Scroll);
    int completions = 0;
    stage.container->moveForwardAnimated(true, [&] { ++completions; });
    settle();
    stage.container->moveForwardAnimated(false, [&] { ++completions; });
    stage.container->moveBackwardAnimated(false, [&] { ++completions; });
    EXPECT_EQ(completions, 3);
    EXPECT_EQ(stage.ring.nexts, 2);
    EXPECT_EQ(stage.ring.previouses, 1);
    EXPECT_EQ(stage.ring.currentPage(), 5);
    EXPECT_EQ(stage.scroll->contentOffset(), QPointF(stage.width(), 0));
    // The content stays three widths wide whatever the length of the book: previous, current and
    // next page.
    EXPECT_EQ(stage.scroll->contentSize(),
              QSizeF(3 * stage.width(), stage.screen->view()->bounds().height()));
}

// Page 0 has no previous page to fill the first position, so it takes that position itself and the
// offset is 0 instead of one width. Going to page 1 and back has to restore this placement.
TEST(ScrollContainerTest, TheFirstPageSitsInTheFirstPosition) {
    Stage stage(Mode::Scroll, 0);
    EXPECT_EQ(stage.scroll->currentPage(), 0);
    EXPECT_EQ(stage.scroll->contentOffset(), QPointF(0, 0));
    stage.drag(-200, 300);
    EXPECT_EQ(stage.ring.currentPage(), 1);
    stage.drag(200, 300);
    EXPECT_EQ(stage.ring.currentPage(), 0);
    EXPECT_EQ(stage.scroll->currentPage(), 0);
}

class SelectingTest : public ::testing::TestWithParam<Mode> {};

TEST_P(SelectingTest, NoGestureTurnsWhileSelecting) {
    Stage stage(GetParam());
    stage.container->selectingStateChanged(true);
    stage.drag(-300, 300);
    stage.drag(300, 300);
    // The drags go in opposite directions, so two wrong turns would cancel out in the page number;
    // the sum of both counters does not hide them.
    EXPECT_EQ(stage.ring.nexts + stage.ring.previouses, 0);
    stage.container->selectingStateChanged(false);
    // The same drag turns once selecting has ended, which shows that the drags before it failed
    // because of the selection and not because of their length.
    stage.drag(-300, 300);
    EXPECT_EQ(stage.ring.nexts, 1);
}

// NoAnimation is left out because it has no pan, so the last drag could not turn the page.
INSTANTIATE_TEST_SUITE_P(Modes, SelectingTest,
                         ::testing::Values(Mode::Scroll, Mode::Slide, Mode::Curl),
                         [](const auto& info) { return std::string(modeName(info.param)); });

class FirstPageTest : public ::testing::TestWithParam<Mode> {};

// At the first page every placement is one slot lower; nothing lies before it.
TEST_P(FirstPageTest, TurnsOnAndBackAndNoFurther) {
    Stage stage(GetParam(), 0);
    int completions = 0;
    stage.container->moveForwardAnimated(true, [&] { ++completions; });
    settle();
    EXPECT_EQ(stage.ring.currentPage(), 1);
    stage.container->moveBackwardAnimated(true, [&] { ++completions; });
    settle();
    EXPECT_EQ(stage.ring.currentPage(), 0);
    // Checked on the way back to page 0, where a container that assumes the middle slot would show
    // the page one width off.
    platform::View* shown = stage.ring.currentContentView();
    EXPECT_EQ(shown->convertRectToView(shown->bounds(), stage.screen->view()),
              stage.screen->view()->bounds());
    // Nothing lies before page 0, so this move neither turns nor calls its completion: completions
    // stays at 2, from the two moves before it.
    stage.container->moveBackwardAnimated(true, [&] { ++completions; });
    settle();
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(stage.ring.previouses, 1);
    EXPECT_EQ(stage.ring.currentPage(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, FirstPageTest,
                         ::testing::Values(Mode::Scroll, Mode::Slide, Mode::Curl,
                                           Mode::NoAnimation),
                         [](const auto& info) { return std::string(modeName(info.param)); });

class QuickMovesTest : public ::testing::TestWithParam<Mode> {};

// A key pressed twice before the first turn ends: the page turns once and the ring stays in
// step with what is shown.
TEST_P(QuickMovesTest, ASecondMoveWhileTurningIsDropped) {
    Stage stage(GetParam());
    int completions = 0;
    stage.container->moveForwardAnimated(true, [&] { ++completions; });
    // Moves the clock on by 50 ms only, well short of the 250 ms expected of
    // turnAnimationDuration() further down. Calling settle() here would end the first turn and
    // make the second move a valid one.
    platform::EventInjector::advance(50);
    stage.container->moveForwardAnimated(true, [&] { ++completions; });
    settle();
    // The second move is dropped, not queued, and its completion is not called. Callers cannot
    // count on a callback for every request.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(stage.ring.nexts, 1);
    EXPECT_EQ(stage.ring.currentPage(), 5);
    platform::View* shown = stage.ring.currentContentView();
    EXPECT_EQ(shown->convertRectToView(shown->bounds(), stage.screen->view()),
              stage.screen->view()->bounds());
    EXPECT_FALSE(Application::shared().isIgnoringInteractionEvents());
    // And the next move turns again.
    stage.container->moveForwardAnimated(true, [&] { ++completions; });
    settle();
    EXPECT_EQ(stage.ring.currentPage(), 6);
}

// NoAnimation is left out because its moves end before the call returns; the second one would be a
// proper turn to page 6.
INSTANTIATE_TEST_SUITE_P(Modes, QuickMovesTest,
                         ::testing::Values(Mode::Scroll, Mode::Slide, Mode::Curl),
                         [](const auto& info) { return std::string(modeName(info.param)); });

TEST(CurlContainerTest, TapsAtTheEdgesDoNotTurn) {
    Stage stage(Mode::Curl);
    // The recognizer is switched off, and the taps 5 points inside each edge confirm that no other
    // path turns the page.
    EXPECT_FALSE(stage.curl->tapGestureRecognizer()->isEnabled());
    stage.touches.tap(QPointF(stage.width() - 5, 300));
    stage.touches.tap(QPointF(5, 300));
    settle();
    EXPECT_EQ(stage.ring.nexts + stage.ring.previouses, 0);
}

TEST(CurlContainerTest, AnUpwardDragDoesNotBegin) {
    Stage stage(Mode::Curl);
    // The finger also moves 60 points towards the next page, but 200 points upwards, so the drag
    // is mainly vertical and must not start a curl.
    stage.touches.drag(stage.middle(), stage.middle() + QPointF(-60, -200), 300, 10);
    settle();
    EXPECT_EQ(stage.ring.nexts + stage.ring.previouses, 0);
    EXPECT_FALSE(stage.curl->isTurning());
}

// The slots are numbered 0 to 2 and the shown page sits in slot 1 when it has both neighbours. A
// null controller or one that holds no slot gives kNoSlot instead of an index.
TEST(CurlContainerTest, SlotsAnswerTheNeighbours) {
    Stage stage(Mode::Curl);
    platform::ViewController* shown = stage.curl->viewControllers().front();
    EXPECT_EQ(stage.curl->indexOfViewController(shown), 1);
    EXPECT_EQ(stage.curl->indexOfViewController(nullptr), RXEpubPageViewController::kNoSlot);
    platform::ViewController stranger;
    EXPECT_EQ(stage.curl->indexOfViewController(&stranger), RXEpubPageViewController::kNoSlot);
    int completions = 0;
    stage.container->moveForwardAnimated(true, [&] { ++completions; });
    settle();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(stage.ring.currentPage(), 5);
    // After the turn the ring's current page must hang in the controller on show, not in the one
    // that was just turned away.
    EXPECT_EQ(stage.ring.currentContentView()->superview(),
              stage.curl->viewControllers().front()->view());
}

// Twelve moves forward from page 1 reach 13, the drag makes it 14, and six moves back end at 8.
// Forty pages keep the whole path clear of both ends of the book.
TEST(CurlContainerTest, ManyTurnsKeepEveryPageInItsSlot) {
    Stage stage(Mode::Curl, 1, 40);
    for (int i = 0; i < 12; ++i) {
        // Alternates animated and immediate moves, since both have to leave the slots in the same
        // state for the next one.
        stage.container->moveForwardAnimated(i % 2 == 0);
        settle();
    }
    stage.drag(-300, 400);
    for (int i = 0; i < 6; ++i) {
        stage.container->moveBackwardAnimated(true);
        settle();
    }
    EXPECT_EQ(stage.ring.currentPage(), 8);
    // With page 8 on show, slots 0, 1 and 2 must hold pages 7, 8 and 9, each inside the controller
    // of the same index.
    for (int side = -1; side <= 1; ++side) {
        platform::View* page = stage.ring.pageView(side + 1);
        EXPECT_EQ(page->tag(), 8 + side);
        EXPECT_EQ(page->superview(), stage.curl->contentViewController(side + 1)->view());
    }
    EXPECT_EQ(stage.ring.currentContentView()->superview(),
              stage.curl->viewControllers().front()->view());
}

TEST(CurlContainerTest, NoNextPageInTheLastSlotDoesNothing) {
    Stage stage(Mode::Curl);
    // A screen that has not recentred yet: the next page is on show in the last slot.
    stage.curl->resetContentPageOffset(1);
    stage.curl->loadPageView(stage.ring.pageView(2), 1);
    // The rest of the test proves something only if the shown controller is in the last slot,
    // where no further slot follows. The ring still has pages left, so the end of the book is not
    // what stops the move.
    ASSERT_EQ(stage.curl->indexOfViewController(stage.curl->viewControllers().front()), 2);
    int completions = 0;
    stage.container->moveForwardAnimated(true, [&] { ++completions; });
    settle();
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(stage.ring.nexts, 0);
}

TEST(SlideContainerTest, MovesWithoutAnimationInModeThree) {
    Stage stage(Mode::NoAnimation);
    // With no pan gesture there is nothing for a drag to drive, so this mode turns only through
    // calls.
    EXPECT_EQ(stage.slide->panGesture(), nullptr);
    int completions = 0;
    stage.container->moveForwardAnimated(true, [&] { ++completions; });
    // Immediate: nothing waits for the clock.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(stage.ring.currentPage(), 5);
    stage.container->moveBackwardAnimated(true, [&] { ++completions; });
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(stage.ring.currentPage(), 4);
    EXPECT_EQ(stage.slide->currentView()->frame().left(), 0);
    EXPECT_FALSE(Application::shared().isIgnoringInteractionEvents());
}

// Page 9 is the last of ten. The refused move skips its completion and must not leave touches
// ignored, or the screen would stay dead to the finger.
TEST(SlideContainerTest, NoNeighbourNoMoveNoCompletion) {
    Stage stage(Mode::Slide, 9);
    int completions = 0;
    stage.container->moveForwardAnimated(true, [&] { ++completions; });
    settle();
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(stage.ring.nexts, 0);
    EXPECT_FALSE(Application::shared().isIgnoringInteractionEvents());
}

TEST(SlideContainerTest, ABackwardDragShadesTheCoveredPageWhole) {
    Stage stage(Mode::Slide);
    // Before any forward turn the mask has no frame of its own.
    stage.touches.drag(stage.middle(), stage.middle() + QPointF(60, 0), 300, 10, 1, false);
    // The finger is still down, because the drag was told not to lift it, so the views can be
    // examined in the middle of a turn.
    platform::View* mask = stage.slide->blackMask();
    EXPECT_EQ(mask->superview(), stage.slide->currentView());
    EXPECT_EQ(mask->frame(), stage.slide->currentView()->bounds());
    EXPECT_EQ(stage.slide->rightShadow()->superview(), stage.slide->viewToDisplay());
    // The previous page comes in from the left: it starts at minus one width and follows the
    // finger. On a page 400 points wide, 60 points of drag put its left edge at -340.
    EXPECT_NEAR(stage.slide->viewToDisplay()->frame().left(), 60 - stage.width(), 1);
    // Lifting the finger after 60 points, beyond the 41 that already turn a slow drag, completes
    // the turn.
    stage.touches.touchesUp(stage.touches.lastTouchIds());
    settle();
    EXPECT_EQ(stage.ring.previouses, 1);
    // Between turns neither shade nor shadow is in the view tree.
    EXPECT_EQ(mask->superview(), nullptr);
    EXPECT_EQ(stage.slide->rightShadow()->superview(), nullptr);
    EXPECT_EQ(stage.slide->viewToDisplay(), nullptr);
}

// Going forward, the current page moves away and uncovers the next one, so the shade lies on the
// next page and the shadow on the current one, the reverse of a backward drag.
TEST(SlideContainerTest, AForwardDragShadesTheNextPage) {
    Stage stage(Mode::Slide);
    stage.touches.drag(stage.middle(), stage.middle() + QPointF(-60, 0), 300, 10, 1, false);
    platform::View* next = stage.slide->viewToDisplay();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->tag(), 5);
    EXPECT_EQ(stage.slide->blackMask()->superview(), next);
    // The shade fades as the page is uncovered: alpha is kForwardMaskAlpha * (1 - 60 / width). On
    // a page 300 points wide that is 0.8 of the full value.
    EXPECT_NEAR(stage.slide->blackMask()->alpha(),
                -60 / stage.width() * RXEpubSlideView::kForwardMaskAlpha +
                    RXEpubSlideView::kForwardMaskAlpha,
                0.01);
    EXPECT_EQ(stage.slide->rightShadow()->superview(), stage.slide->currentView());
    // The shadow starts exactly at the page's right edge, outside it, and travels along as its
    // subview.
    EXPECT_EQ(stage.slide->rightShadow()->frame().left(), stage.width());
    stage.touches.touchesUp(stage.touches.lastTouchIds());
    settle();
    EXPECT_EQ(stage.ring.nexts, 1);
}

TEST(SlideContainerTest, ACancelledDragRollsBackAtOnce) {
    Stage stage(Mode::Slide);
    stage.touches.drag(stage.middle(), stage.middle() + QPointF(-100, 0), 300, 10, 1, false);
    for (int id : stage.touches.lastTouchIds()) {
        stage.touches.touchCancel(id);
    }
    // Checked before settle(), so the roll-back may not rely on an animation. The same 100 points
    // would turn the page if the finger were lifted instead of cancelled.
    EXPECT_EQ(stage.slide->viewToDisplay(), nullptr);
    EXPECT_EQ(stage.slide->currentView()->frame().left(), 0);
    EXPECT_EQ(stage.slide->interactionIgnoringLevels(), 0);
    settle();
    EXPECT_EQ(stage.ring.nexts, 0);
}

// Someone else's level of touch ignoring stays open through every way a turn ends.
TEST(SlideContainerTest, EndsOnlyItsOwnLevelsOfTouchIgnoring) {
    // Turns in order: the 100-point drag goes forward, the slow 20-point one rolls back, then one
    // move forward and two back. That gives two turns each way and covers finger, animated and
    // immediate endings.
    Stage stage(Mode::Slide);
    Application& app = Application::shared();
    // A finger turn and a roll-back first, while nobody else ignores touches.
    stage.drag(-100, 300);
    stage.drag(-20, 1000);
    EXPECT_FALSE(app.isIgnoringInteractionEvents());
    // Levels nest, and touches stay ignored until each one has been ended. This one stands for
    // another part of the program.
    app.beginIgnoringInteractionEvents();
    stage.container->moveForwardAnimated(true);
    // An animated turn holds one level of its own while it runs.
    EXPECT_EQ(stage.slide->interactionIgnoringLevels(), 1);
    settle();
    stage.container->moveBackwardAnimated(true);
    settle();
    stage.container->moveBackwardAnimated(false);
    EXPECT_EQ(stage.ring.nexts, 2);
    EXPECT_EQ(stage.ring.previouses, 2);
    EXPECT_EQ(stage.slide->interactionIgnoringLevels(), 0);
    EXPECT_TRUE(app.isIgnoringInteractionEvents());
    // A single end has to be enough to let touches through again; if not, the slide left a level
    // of its own open.
    app.endIgnoringInteractionEvents();
    EXPECT_FALSE(app.isIgnoringInteractionEvents());
}

TEST(SlideContainerTest, ReplacedMidTurnGivesTouchesBack) {
    Stage stage(Mode::Slide);
    Application& app = Application::shared();
    app.beginIgnoringInteractionEvents();
    stage.container->moveForwardAnimated(true);
    // 100 ms of a 250 ms turn, so the slide view still holds its level when it is deleted.
    platform::EventInjector::advance(100);
    // The screen swaps containers (the turn mode changed) while the page is half way.
    stage.slide->removeFromSuperview();
    delete stage.slide;
    stage.slide = nullptr;
    settle();
    // Still true: the deleted view did not end the foreign level. The check after the end call
    // covers the opposite error, that its own level was never given back.
    EXPECT_TRUE(app.isIgnoringInteractionEvents());
    app.endIgnoringInteractionEvents();
    EXPECT_FALSE(app.isIgnoringInteractionEvents());
    EXPECT_EQ(stage.ring.nexts, 0);
}

// The duration is worked out on each call and not kept from the first one, so a change of device
// profile takes effect at once.
TEST(SlideContainerTest, TurnsTakeLongerOnATablet) {
    EXPECT_DOUBLE_EQ(EpubContentViewContainer::turnAnimationDuration(), 0.25);
    const platform::DeviceProfile::Override tablet(QStringLiteral("tablet"));
    EXPECT_DOUBLE_EQ(EpubContentViewContainer::turnAnimationDuration(), 0.4);
}

TEST(ContainerGesturesTest, AreMadeOnceAndTheTwoFingerPanNeedsTwo) {
    for (const Mode mode : {Mode::Scroll, Mode::Slide, Mode::Curl}) {
        Stage stage(mode);
        platform::PanGestureRecognizer* pan = stage.container->dfPanGesture();
        // Asking twice has to give the same recognizer; a new one per call would pile up on the
        // view and report the same gesture several times.
        EXPECT_EQ(pan, stage.container->dfPanGesture()) << modeName(mode);
        EXPECT_EQ(pan->minimumNumberOfTouches(), 2);
        EXPECT_EQ(pan->view(), stage.container->view());
        auto* press = stage.container->longPressGesture();
        EXPECT_EQ(press, stage.container->longPressGesture());
        EXPECT_EQ(press->view(), stage.container->view());
    }
}

// The screen replaces its container when the turn mode changes; its page views go on.
TEST(ContainerPagesTest, PagesOutliveTheirContainer) {
    for (const Mode mode : {Mode::Scroll, Mode::Slide, Mode::Curl}) {
        Stage stage(mode);
        // QPointer turns null when its object is destroyed, so the test can ask whether a page
        // still exists without touching freed memory.
        std::vector<QPointer<platform::View>> pages;
        for (int i = 0; i < 3; ++i) {
            pages.emplace_back(stage.ring.pageView(i));
        }
        stage.container->view()->removeFromSuperview();
        if (stage.curl) {
            stage.curl.reset();
        } else {
            delete stage.container->view();
        }
        stage.container = nullptr;
        settle();
        for (const auto& page : pages) {
            ASSERT_TRUE(page) << modeName(mode);
            // Deleting a view normally takes its subviews along, so the container has to release
            // the pages first. They end up without a parent, ready for another container.
            EXPECT_EQ(page->superview(), nullptr) << modeName(mode);
        }
    }
}

// The screen puts the new container in place before the old one is gone.
TEST(ContainerPagesTest, TheOldContainerLeavesTheNewOnesPagesAlone) {
    for (const Mode mode : {Mode::Scroll, Mode::Slide, Mode::Curl}) {
        Stage stage(mode);
        stage.container->view()->removeFromSuperview();
        auto* next = new RXEpubSlideView(&stage.ring);
        next->setFrame(stage.screen->view()->bounds());
        stage.screen->view()->addSubview(next);
        // Attaching moves the page views into the new container while the old one still exists.
        // When the old one is destroyed next, it may release only pages that are still its own.
        stage.ring.attach(next);
        if (stage.curl) {
            stage.curl.reset();
        } else {
            delete stage.container->view();
        }
        stage.container = next;
        settle();
        EXPECT_EQ(stage.ring.currentContentView()->superview(), next) << modeName(mode);
        // A turn after the swap shows that the ring now works with the new container, going from
        // page 4 to 5.
        next->moveForwardAnimated(true);
        settle();
        EXPECT_EQ(stage.ring.currentPage(), 5) << modeName(mode);
        EXPECT_EQ(stage.ring.currentContentView()->superview(), next) << modeName(mode);
    }
}

TEST(ContainerPagesTest, NullViewsAreIgnoredAndRemovedViewsSurvive) {
    for (const Mode mode : {Mode::Scroll, Mode::Slide, Mode::Curl}) {
        Stage stage(mode);
        // Null is accepted by both calls, so a caller need not check whether a neighbour exists at
        // the ends of the book.
        stage.container->loadPageView(nullptr, 0);
        stage.container->removePageView(nullptr);
        QPointer<platform::View> next = stage.ring.pageView(2);
        stage.container->removePageView(next);
        // Gives a delayed deletion the chance to happen before the check: removing a page may only
        // detach it, because the ring goes on using it.
        settle();
        ASSERT_TRUE(next) << modeName(mode);
        EXPECT_EQ(next->superview(), nullptr) << modeName(mode);
    }
}

} // namespace

} // namespace pageturncontainerstest
