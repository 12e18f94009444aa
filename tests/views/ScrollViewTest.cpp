/*
 * Drives a scroll view with injected touches, pinches and wheel turns, and checks its offsets, its
 * zoom and the order of its delegate calls. Each case builds a Fixture, acts through its injector
 * or the view's setters, lets time pass with EventInjector::advance, and reads the result from the
 * view and the recording delegate. Glides, springs and animations move as that time advances, so
 * end states are read after settle(). A drag whose last argument is false leaves the finger down,
 * and the case lifts it itself.
 */
#include "platform/views/ScrollView.h"

#include "platform/views/Application.h"
#include "platform/views/EventInjector.h"
#include "platform/views/PanGestureRecognizer.h"
#include "platform/views/TapGestureRecognizer.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"
#include "tests/views/GestureTestSupport.h"

#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace scrollviewtest {

namespace {

using platform::EventInjector;
using platform::ScrollView;
using platform::View;

// Writes what the scroll view tells it; a test may change the target of a drag's end and
// name the zooming view.
class RecordingDelegate : public platform::ScrollViewDelegate {
public:
    // Keeps the notices in the order they came. Scroll reports are counted apart in scrolls, since
    // their number depends on the frames and would make exact comparisons impossible.
    QStringList calls;
    int scrolls = 0;
    QPointF lastVelocity;
    // Where the view meant to come to rest, taken before retarget may change it.
    QPointF proposedTarget;
    std::function<void(QPointF*)> retarget;
    // Null means that the view has nothing to zoom.
    View* zoomView = nullptr;
    bool allowScrollToTop = true;

    void scrollViewDidScroll(ScrollView*) override { ++scrolls; }
    void scrollViewWillBeginDragging(ScrollView*) override { calls << QStringLiteral("willBegin"); }
    void scrollViewWillEndDragging(ScrollView*, const QPointF& velocity, QPointF* target) override {
        calls << QStringLiteral("willEnd");
        lastVelocity = velocity;
        proposedTarget = *target;
        // The target is passed on by pointer, so what the callback writes there is what the scroll
        // view reads back.
        if (retarget) {
            retarget(target);
        }
    }
    void scrollViewDidEndDragging(ScrollView*, bool decelerate) override {
        // The flag goes into the logged word, so a comparison of calls also tells whether a glide
        // was to follow.
        calls << (decelerate ? QStringLiteral("didEnd+decelerate") : QStringLiteral("didEnd"));
    }
    void scrollViewWillBeginDecelerating(ScrollView*) override {
        calls << QStringLiteral("willDecelerate");
    }
    void scrollViewDidEndDecelerating(ScrollView*) override {
        calls << QStringLiteral("didDecelerate");
    }
    void scrollViewDidEndScrollingAnimation(ScrollView*) override {
        calls << QStringLiteral("didEndAnimation");
    }
    View* viewForZoomingInScrollView(ScrollView*) override { return zoomView; }
    void scrollViewWillBeginZooming(ScrollView*, View*) override {
        calls << QStringLiteral("willZoom");
    }
    void scrollViewDidEndZooming(ScrollView*, View*, qreal scale) override {
        // A whole scale prints without decimals: 1.0 gives "didZoom 1".
        calls << QStringLiteral("didZoom %1").arg(scale);
    }
    bool scrollViewShouldScrollToTop(ScrollView*) override { return allowScrollToTop; }
    void scrollViewDidScrollToTop(ScrollView*) override { calls << QStringLiteral("didTop"); }
};

// A shown window with a 300 x 400 scroll view at (0, 0) over 300 x 2000 points of content.
struct Fixture {
    Fixture() {
        window->makeKeyAndVisible();
        scroll = new ScrollView(QRectF(0, 0, 300, 400));
        scroll->setContentSize(QSizeF(300, 2000));
        scroll->setDelegate(&delegate);
        window->addSubview(scroll);
        content = new View(QRectF(0, 0, 300, 2000));
        scroll->addSubview(content);
        injector = EventInjector(window.get());
    }
    // The delegate is declared after the window and so is destroyed before it. Clearing the
    // pointer first keeps the scroll view, which is still in the window, from calling a dead
    // delegate.
    ~Fixture() { scroll->setDelegate(nullptr); }

    // Lets every animation and deceleration run out.
    static void settle() { EventInjector::advance(5000); }

    // Declared first, so it is destroyed last.
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    RecordingDelegate delegate;
    ScrollView* scroll = nullptr;
    View* content = nullptr;
    EventInjector injector;
};

} // namespace

TEST(ScrollView, ContentOffsetIsTheBoundsOriginAndMovesTheContent) {
    Fixture f;
    f.scroll->setContentOffset(QPointF(0, 150));
    EXPECT_EQ(f.scroll->bounds().topLeft(), QPointF(0, 150));
    // With the offset at 150, the content's point (0, 150) lies at the scroll view's top left
    // corner, which is also the window's. A null target view asks for window coordinates.
    EXPECT_EQ(f.content->convertPointToView(QPointF(0, 150), nullptr), QPointF(0, 0));
    EXPECT_EQ(f.delegate.scrolls, 1);
    f.scroll->setContentOffset(QPointF(0, 150));
    EXPECT_EQ(f.delegate.scrolls, 1) << "no change, no report";

    f.scroll->setContentInset(platform::EdgeInsets(20, 0, 30, 0));
    // The top inset lets the offset go below zero by its size, and the bottom inset adds to the
    // far end: 2000 + 30 - 400 = 1630.
    EXPECT_EQ(f.scroll->minimumContentOffset(), QPointF(0, -20));
    EXPECT_EQ(f.scroll->maximumContentOffset(), QPointF(0, 2000 + 30 - 400));
    // Content smaller than the view still rests at the inset's top.
    f.scroll->setContentSize(QSizeF(300, 100));
    // The plain sum would be 100 + 30 - 400 = -270, which is above the inset's top. The maximum
    // never falls below the minimum, so both are -20 and the content has one place to rest.
    EXPECT_EQ(f.scroll->maximumContentOffset(), QPointF(0, -20));
}

TEST(ScrollView, AFlickGlidesToTheTargetItAnnouncedAndReportsInOrder) {
    Fixture f;
    // 200 points in 200 ms is about 1 point per millisecond, well over the 0.5 asked for below.
    // The finger moves up, and the velocity is positive because the offset grows.
    f.injector.drag(QPointF(150, 350), QPointF(150, 150), 200, 10);
    EXPECT_EQ(f.delegate.calls,
              (QStringList{"willBegin", "willEnd", "didEnd+decelerate", "willDecelerate"}));
    EXPECT_GT(f.delegate.lastVelocity.y(), 0.5) << "points per millisecond, upward flick";
    EXPECT_EQ(f.delegate.lastVelocity.x(), 0);
    EXPECT_TRUE(f.scroll->isDecelerating());
    // The target was announced at the lift, before the glide began. The last check of this case
    // holds the glide to it.
    const QPointF target = f.delegate.proposedTarget;
    EXPECT_GT(target.y(), f.scroll->contentOffset().y());

    const int scrollsBefore = f.delegate.scrolls;
    EventInjector::advance(100);
    EXPECT_GT(f.delegate.scrolls, scrollsBefore) << "every frame reports a scroll";
    Fixture::settle();
    EXPECT_FALSE(f.scroll->isDecelerating());
    EXPECT_EQ(f.delegate.calls.last(), QStringLiteral("didDecelerate"));
    EXPECT_NEAR(f.scroll->contentOffset().y(), target.y(), 0.01);
}

TEST(ScrollView, TheUsersScrollingPutsTheRunLoopInTheTrackingMode) {
    platform::Application& application = platform::Application::shared();
    {
        // The fixture has its own block so that the last check of the case runs after the window
        // and the scroll view are gone.
        Fixture f;
        // An animated scroll of the program's own does not track.
        f.scroll->setContentOffset(QPointF(0, 100), true);
        EXPECT_FALSE(application.isTracking());
        Fixture::settle();

        f.injector.drag(QPointF(150, 350), QPointF(150, 150), 200, 10, 1, false);
        EXPECT_TRUE(f.scroll->isDragging());
        EXPECT_TRUE(application.isTracking());
        // The lift hands over from drag to glide, and tracking must not drop in between.
        f.injector.touchUp(f.injector.lastTouchIds().front());
        // The glide the flick left is the user's scrolling too.
        ASSERT_TRUE(f.scroll->isDecelerating());
        EXPECT_TRUE(application.isTracking());
        Fixture::settle();
        EXPECT_FALSE(application.isTracking());

        // A scroll view that goes while the user drags it ends its tracking.
        f.injector.drag(QPointF(150, 350), QPointF(150, 200), 1000, 10, 1, false);
        ASSERT_TRUE(application.isTracking());
        // The view is deleted in the middle of a drag, so the delegate is taken off first and
        // hears nothing from the destructor.
        f.scroll->setDelegate(nullptr);
        delete f.scroll;
        // The fixture's destructor calls setDelegate through this pointer, so it must point to a
        // live view again.
        f.scroll = new ScrollView();
        f.scroll->setDelegate(&f.delegate);
        EXPECT_FALSE(application.isTracking());
        // The finger is still down although its view is gone. The lift must be handled without
        // that view.
        f.injector.touchUp(f.injector.lastTouchIds().front());
    }
    EXPECT_FALSE(application.isTracking());
}

TEST(ScrollView, TheDelegateCanMoveWhereADragComesToRest) {
    Fixture f;
    // The view's own target would come from the velocity. The glide must land exactly on the
    // replaced one.
    f.delegate.retarget = [](QPointF* target) { *target = QPointF(0, 777); };
    f.injector.drag(QPointF(150, 350), QPointF(150, 150), 200, 10);
    Fixture::settle();
    EXPECT_EQ(f.scroll->contentOffset(), QPointF(0, 777));
}

TEST(ScrollView, ASlowDragStopsWhereTheFingerLifts) {
    Fixture f;
    f.injector.drag(QPointF(150, 300), QPointF(150, 200), 1000, 10, 1, false);
    // The pause brings the speed at the lift down, so the drag ends without a glide and "didEnd"
    // carries no "+decelerate".
    EventInjector::advance(300); // the finger rests before it lifts
    f.injector.touchesUp(f.injector.lastTouchIds());
    EXPECT_EQ(f.delegate.calls, (QStringList{"willBegin", "willEnd", "didEnd"}));
    // The pan starts once the finger has moved more than 10 points (the second step of 10);
    // the content follows from there.
    EXPECT_NEAR(f.scroll->contentOffset().y(), 80, 0.5);
}

// Pulls the content down by 200 points from the top, where there is no room, with and without
// bouncing. Both views must be back at offset 0 once time has run out.
TEST(ScrollView, PullingPastAnEdgeGivesLessAndBouncesBack) {
    struct Case {
        bool bounces;
        qreal whilePulled; // offset while the finger is down, or below for a bouncing one
    };
    for (const Case c : {Case{true, 0}, Case{false, 0}}) {
        Fixture f;
        f.scroll->setBounces(c.bounces);
        f.injector.drag(QPointF(150, 100), QPointF(150, 300), 1000, 10, 1, false);
        const qreal pulled = f.scroll->contentOffset().y();
        if (c.bounces) {
            EXPECT_LT(pulled, -20);
            // The first step of 20 points starts the pan, which leaves 180. Content that followed
            // the finger fully would stand at -180.
            EXPECT_GT(pulled, -180) << "the edge gives less than the finger moved";
        } else {
            EXPECT_EQ(pulled, 0);
        }
        EventInjector::advance(300);
        f.injector.touchesUp(f.injector.lastTouchIds());
        Fixture::settle();
        EXPECT_EQ(f.scroll->contentOffset(), QPointF(0, 0)) << c.bounces;
        if (c.bounces) {
            // The way back from beyond the edge is reported as a deceleration, even though the
            // finger had come to rest before the lift.
            EXPECT_EQ(f.delegate.calls.last(), QStringLiteral("didDecelerate"));
        }
    }
}

TEST(ScrollView, PagingSettlesOnAPageAndTurnsAtMostOne) {
    struct Case {
        const char* name;
        QPointF from;
        QPointF to;
        qint64 ms;
        qreal page;
    };
    // A page is 300 points wide, so the slow drags turn on distance: 90 points is under half a
    // page and 190 is over. The drags of 60 ms turn on speed: 60 points is enough for a page, 290
    // points still gives one, and a flick to the right on page 0 has no page to go to.
    const Case cases[] = {
        {"short slow drag springs back", {250, 200}, {160, 200}, 900, 0},
        {"past half turns", {290, 200}, {100, 200}, 900, 1},
        {"quick flick turns", {250, 200}, {190, 200}, 60, 1},
        {"long fast flick still turns one", {295, 200}, {5, 200}, 60, 1},
        {"flick back at the first page stays", {100, 200}, {250, 200}, 60, 0},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.scroll->setPagingEnabled(true);
        f.scroll->setContentSize(QSizeF(300 * 4, 400));
        f.injector.drag(c.from, c.to, c.ms, 6);
        Fixture::settle();
        // The comparison is exact: a page view must not stop a fraction of a point beside its
        // page.
        EXPECT_EQ(f.scroll->contentOffset(), QPointF(300 * c.page, 0)) << c.name;
    }
}

TEST(ScrollView, DirectionLockKeepsADragOnOneAxis) {
    for (const bool locked : {true, false}) {
        Fixture f;
        f.scroll->setContentSize(QSizeF(1000, 2000));
        f.scroll->setDirectionalLockEnabled(locked);
        // Each of the ten steps goes 2 points across and 20 down the list, so the vertical axis is
        // the clear choice for the lock. Without the lock, the small sideways part shows in the
        // offset too.
        f.injector.drag(QPointF(250, 350), QPointF(230, 150), 1000, 10, 1, false);
        EXPECT_GT(f.scroll->contentOffset().y(), 150);
        if (locked) {
            EXPECT_EQ(f.scroll->contentOffset().x(), 0);
        } else {
            EXPECT_GT(f.scroll->contentOffset().x(), 10);
        }
        f.injector.touchesUp(f.injector.lastTouchIds());
    }
}

// The inner list is exactly as wide as its content, so it has no room to scroll sideways. A drag
// across must move the page scroller and leave the list not dragging, while a drag along the list
// must still move the list.
TEST(ScrollView, DragsAcrossAOneWayListGoToTheListAroundIt) {
    Fixture f;
    // A page scroller that holds the vertical list as one page.
    auto* pages = new ScrollView(QRectF(0, 0, 300, 400));
    pages->setContentSize(QSizeF(900, 400));
    f.window->addSubview(pages);
    // The delegate is off while the list changes its parent, so the move itself records nothing.
    f.scroll->setDelegate(nullptr);
    pages->addSubview(f.scroll);
    f.scroll->setDelegate(&f.delegate);

    f.injector.drag(QPointF(250, 200), QPointF(50, 210), 1000, 10, 1, false);
    EXPECT_EQ(f.scroll->contentOffset(), QPointF(0, 0));
    EXPECT_GT(pages->contentOffset().x(), 150);
    EXPECT_FALSE(f.scroll->isDragging());
    f.injector.touchesUp(f.injector.lastTouchIds());
    Fixture::settle();
    // Brings the list back under the finger. It lies on the first page, which the sideways drag
    // has moved away.
    pages->setContentOffset(QPointF(0, 0));

    f.injector.drag(QPointF(150, 300), QPointF(140, 100), 1000, 10, 1, false);
    EXPECT_GT(f.scroll->contentOffset().y(), 150);
    f.injector.touchesUp(f.injector.lastTouchIds());
}

// The result of wheel() tells whether the turn moved anything: false means that the view left it
// unused. A turn that is cut short at an edge still counts as used.
TEST(ScrollView, TheWheelScrollsWithinTheEdgesAndPassesOnAtThem) {
    Fixture f;
    EXPECT_TRUE(f.injector.wheel(QPointF(150, 200), QPoint(0, -120)));
    // Qt counts 120 units for one notch, and a notch moves the content 48 points here. A negative
    // turn raises the offset.
    EXPECT_EQ(f.scroll->contentOffset(), QPointF(0, 48));
    EXPECT_TRUE(f.injector.wheel(QPointF(150, 200), QPoint(0, 240)));
    // Two notches up would be 96 points, but there are just 48 to go back.
    EXPECT_EQ(f.scroll->contentOffset(), QPointF(0, 0)) << "stops at the top";
    EXPECT_FALSE(f.injector.wheel(QPointF(150, 200), QPoint(0, 120))) << "no room above the top";
    f.scroll->setContentOffset(QPointF(0, 1590));
    EXPECT_TRUE(f.injector.wheel(QPointF(150, 200), QPoint(0, -120)));
    // 1590 + 48 = 1638 is past the end, which lies at 2000 - 400 = 1600.
    EXPECT_EQ(f.scroll->contentOffset(), QPointF(0, 1600)) << "stops at the bottom";
    EXPECT_FALSE(f.injector.wheel(QPointF(150, 200), QPoint(0, -120)));
    f.scroll->setScrollEnabled(false);
    // Disabled scrolling refuses the wheel, while the program can still set the offset.
    f.scroll->setContentOffset(QPointF(0, 500));
    EXPECT_FALSE(f.injector.wheel(QPointF(150, 200), QPoint(0, -120)));
    EXPECT_EQ(f.scroll->contentOffset(), QPointF(0, 500));
}

TEST(ScrollView, AnimatedOffsetsReportEveryFrameAndTheirEnd) {
    Fixture f;
    f.scroll->setContentOffset(QPointF(0, 600), true);
    EXPECT_EQ(f.scroll->contentOffset(), QPointF(0, 0)) << "moves over time, not at once";
    EventInjector::advance(150);
    const qreal halfway = f.scroll->contentOffset().y();
    EXPECT_GT(halfway, 0);
    // Strictly between the start and the end, so a jump at either side of the animation would
    // fail.
    EXPECT_LT(halfway, 600);
    Fixture::settle();
    EXPECT_EQ(f.scroll->contentOffset(), QPointF(0, 600));
    // No drag or deceleration notices: an animation of the program's own reports just its end.
    EXPECT_EQ(f.delegate.calls, QStringList{"didEndAnimation"});
    EXPECT_GE(f.delegate.scrolls, 10);
}

// Both the delegate and the view's own scrollsToTop flag can refuse, so each is switched off alone
// before the call that succeeds.
TEST(ScrollView, ScrollToTopAsksTheDelegateAndReportsArrival) {
    Fixture f;
    f.scroll->setContentOffset(QPointF(0, 800));
    f.delegate.allowScrollToTop = false;
    EXPECT_FALSE(f.scroll->scrollToTop());
    f.delegate.allowScrollToTop = true;
    f.scroll->setScrollsToTop(false);
    EXPECT_FALSE(f.scroll->scrollToTop());
    f.scroll->setScrollsToTop(true);
    EXPECT_TRUE(f.scroll->scrollToTop());
    Fixture::settle();
    EXPECT_EQ(f.scroll->contentOffset(), QPointF(0, 0));
    // The arrival is reported as "didTop" in place of the "didEndAnimation" that other animated
    // offsets give.
    EXPECT_EQ(f.delegate.calls, QStringList{"didTop"});
}

TEST(ScrollView, ATouchStopsAGlideAndDoesNotReachTheContent) {
    Fixture f;
    auto* tap = new platform::TapGestureRecognizer();
    int taps = 0;
    tap->addAction([&taps](platform::GestureRecognizer*) { ++taps; });
    f.content->addGestureRecognizer(tap);

    // Proves that the recognizer works on a view at rest, so that the unchanged count later on can
    // be put down to the glide.
    f.injector.tap(QPointF(150, 200));
    EXPECT_EQ(taps, 1) << "a still list lets taps through";

    f.injector.drag(QPointF(150, 350), QPointF(150, 150), 200, 10);
    // Long enough for the glide to be under way and too short for it to end.
    EventInjector::advance(50);
    ASSERT_TRUE(f.scroll->isDecelerating());
    const qreal moving = f.scroll->contentOffset().y();
    f.injector.tap(QPointF(150, 200));
    EXPECT_FALSE(f.scroll->isDecelerating());
    EXPECT_EQ(taps, 1) << "the tap only stopped the list";
    Fixture::settle();
    // The offset was read before the tap, so the check allows a distance instead of asking for the
    // same value.
    EXPECT_NEAR(f.scroll->contentOffset().y(), moving, 60);
}

TEST(ScrollView, IndicatorsShowWhileScrollingAndFadeAfter) {
    Fixture f;
    View* vertical = f.scroll->verticalScrollIndicator();
    View* horizontal = f.scroll->horizontalScrollIndicator();
    EXPECT_TRUE(vertical->isHidden());
    f.injector.drag(QPointF(150, 350), QPointF(150, 250), 1000, 10, 1, false);
    EXPECT_FALSE(vertical->isHidden());
    EXPECT_TRUE(horizontal->isHidden()) << "nothing to scroll across";
    // Placed at the right edge of the visible part, in proportion to the content.
    const QRectF frame = vertical->frame();
    // The indicator's frame is in the scroll view's own coordinates, whose origin moves with the
    // offset, so it is compared with bounds() and not with frame().
    EXPECT_NEAR(frame.right(), f.scroll->bounds().right() - 3, 0.01);
    // The length is the visible share of the content times the height less 6 points: 394 * 400 /
    // 2000 = 78.8.
    EXPECT_NEAR(frame.height(), (400 - 6) * 400.0 / 2000, 0.5);
    f.injector.touchesUp(f.injector.lastTouchIds());
    Fixture::settle();
    EXPECT_TRUE(vertical->isHidden());

    f.scroll->setShowsVerticalScrollIndicator(false);
    f.scroll->flashScrollIndicators();
    // Flashing must not bring back an indicator that was switched off.
    EXPECT_TRUE(vertical->isHidden());
}

TEST(ScrollView, ZoomingScalesTheZoomingViewAndItsContent) {
    Fixture f;
    f.delegate.zoomView = f.content;
    // Content of the view's own size leaves no room to scroll at scale 1, so the offsets below
    // come from zooming alone.
    f.content->setFrame(QRectF(0, 0, 300, 400));
    f.scroll->setContentSize(QSizeF(300, 400));
    f.scroll->setMinimumZoomScale(1);
    f.scroll->setMaximumZoomScale(4);
    ASSERT_NE(f.scroll->pinchGestureRecognizer(), nullptr);

    f.scroll->setZoomScale(2);
    EXPECT_EQ(f.scroll->zoomScale(), 2);
    EXPECT_EQ(f.scroll->contentSize(), QSizeF(600, 800));
    EXPECT_EQ(f.content->frame(), QRectF(0, 0, 600, 800));
    // The centre of the view stays where it was.
    EXPECT_EQ(f.scroll->contentOffset(), QPointF(150, 200));

    f.scroll->setZoomScale(9);
    EXPECT_EQ(f.scroll->zoomScale(), 4) << "limited to the maximum";

    // The rectangle is in the content's unscaled points, although the scale is 4 at this time. A
    // width of 150 fills 300 points at scale 2, and so does a height of 200 in 400.
    f.scroll->zoomToRect(QRectF(0, 0, 150, 200), false);
    EXPECT_EQ(f.scroll->zoomScale(), 2);
    EXPECT_EQ(f.scroll->contentOffset(), QPointF(0, 0));

    f.delegate.calls.clear();
    f.scroll->setZoomScale(1, true);
    EXPECT_EQ(f.scroll->zoomScale(), 2) << "animated: not yet";
    Fixture::settle();
    EXPECT_EQ(f.scroll->zoomScale(), 1);
    // The end of the zoom comes before the end of the animation that carried it.
    EXPECT_EQ(f.delegate.calls, (QStringList{"didZoom 1", "didEndAnimation"}));
}

TEST(ScrollView, APinchZoomsAndSpringsBackWithinTheLimits) {
    Fixture f;
    f.delegate.zoomView = f.content;
    f.content->setFrame(QRectF(0, 0, 300, 400));
    f.scroll->setContentSize(QSizeF(300, 400));
    f.scroll->setMaximumZoomScale(2);

    // The fingers end twice as far apart as they began, which takes scale 1 to 2, just at the
    // maximum.
    f.injector.pinch(QPointF(150, 200), 50, 100);
    EXPECT_NEAR(f.scroll->zoomScale(), 2, 0.05);
    EXPECT_EQ(f.delegate.calls.first(), QStringLiteral("willZoom"));

    f.delegate.calls.clear();
    // Three times the distance asks for about 6, starting from 2. The scale may pass the limit
    // while the fingers are down, so the checks wait until the spring has brought it back.
    f.injector.pinch(QPointF(150, 200), 50, 150); // past the maximum
    Fixture::settle();
    EXPECT_EQ(f.scroll->zoomScale(), 2);
    EXPECT_EQ(f.delegate.calls.last(), QStringLiteral("didZoom 2"));
    EXPECT_FALSE(f.scroll->isZooming());
}

TEST(ScrollView, ZoomingNeedsAZoomingViewAndARange) {
    Fixture f;
    // The pinch recognizer does not exist until the minimum and maximum scales differ.
    EXPECT_EQ(f.scroll->pinchGestureRecognizer(), nullptr) << "no range yet";
    f.scroll->setMaximumZoomScale(3);
    f.scroll->setZoomScale(2);
    EXPECT_EQ(f.scroll->contentSize(), QSizeF(300, 2000)) << "no zooming view: nothing scales";
}

// With the delay on, a touch is held back from the content until the wait is over or the finger
// lifts, and a drag that starts first takes it for good. The held times of 50 and 200 ms lie on
// either side of the wait.
TEST(ScrollView, ContentTouchesBeginAfterAShortWaitUnlessADragTakesThem) {
    const struct {
        const char* name;
        bool delays;
        qint64 holdMs;          // before the first step
        bool drag;              // moves far enough to scroll
        QStringList beforeLift; // what the content saw before the finger lifts
        QStringList afterLift;
    } cases[] = {
        {"a quick tap arrives whole at the lift", true, 50, false, {}, {"c:began", "c:ended"}},
        {"a held touch begins after the wait",
         true,
         200,
         false,
         {"c:began"},
         {"c:began", "c:ended"}},
        {"a quick drag never reaches the content", true, 20, true, {}, {}},
        {"without the delay the touch begins at once",
         false,
         0,
         false,
         {"c:began"},
         {"c:began", "c:ended"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A second between the cases keeps the touches of one from being joined in time with those
        // of the next.
        EventInjector::advance(1000);
        Fixture f;
        f.scroll->setDelaysContentTouches(c.delays);
        EXPECT_EQ(f.scroll->delaysContentTouches(), c.delays);
        QStringList log;
        auto* target =
            new gesturetest::LoggingView(QRectF(0, 0, 300, 300), QStringLiteral("c"), &log);
        f.content->addSubview(target);
        const int id = f.injector.touchDown(QPointF(150, 200));
        EventInjector::advance(c.holdMs);
        if (c.drag) {
            // Five steps of 20 points, 16 ms apart, go far beyond the 10 points that start a pan,
            // and they do so before the wait is over.
            for (int step = 1; step <= 5; ++step) {
                f.injector.touchMove(id, QPointF(150, 200 - step * 20));
                EventInjector::advance(16);
            }
            log.removeAll(QStringLiteral("c:moved"));
        }
        EXPECT_EQ(log, c.beforeLift);
        f.injector.touchUp(id);
        // The table lists begins and ends. Moves and cancels are dropped before comparing, so a
        // row says nothing about them.
        log.removeAll(QStringLiteral("c:moved"));
        log.removeAll(QStringLiteral("c:cancelled"));
        EXPECT_EQ(log, c.afterLift);
        Fixture::settle();
    }
}

TEST(ScrollView, OffsetAndSizeObserversHearEachChangeUntilTheirOwnerGoes) {
    Fixture f;
    auto owner = std::make_unique<QObject>();
    std::vector<std::pair<QPointF, QPointF>> offsets;
    std::vector<std::pair<QSizeF, QSizeF>> sizes;
    // The first argument ties the observer to an owner, and the observer is heard no more once
    // that object is destroyed.
    f.scroll->contentOffsetChanges().observe(
        owner.get(),
        [&](const QPointF& old, const QPointF& now) { offsets.emplace_back(old, now); });
    f.scroll->contentSizeChanges().observe(
        owner.get(), [&](const QSizeF& old, const QSizeF& now) { sizes.emplace_back(old, now); });
    f.scroll->setContentOffset(QPointF(0, 100));
    f.scroll->setContentOffset(QPointF(0, 100));
    f.scroll->setContentSize(QSizeF(300, 3000));
    f.scroll->setContentSize(QSizeF(300, 3000));
    // Asserted rather than expected, because the next line reads the first entry. One entry for
    // two calls shows that setting the same value reports nothing.
    ASSERT_EQ(offsets.size(), 1u);
    EXPECT_EQ(offsets[0], std::make_pair(QPointF(0, 0), QPointF(0, 100)));
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0], std::make_pair(QSizeF(300, 2000), QSizeF(300, 3000)));

    // A drag reports every step it moves.
    f.injector.drag(QPointF(150, 350), QPointF(150, 250), 300, 5);
    Fixture::settle();
    // One entry is there already. Of the drag's five steps of 20 points, the first starts the pan
    // and the other four move the content.
    EXPECT_GT(offsets.size(), 3u);
    EXPECT_EQ(offsets.back().second, f.scroll->contentOffset());

    owner.reset();
    // Counted after the owner has gone, so that the two changes below must add nothing. The sizes
    // still hold their one entry because the drag changed none.
    const size_t heard = offsets.size();
    f.scroll->setContentOffset(QPointF(0, 0));
    f.scroll->setContentSize(QSizeF(300, 500));
    EXPECT_EQ(offsets.size(), heard);
    EXPECT_EQ(sizes.size(), 1u);
}

} // namespace scrollviewtest
