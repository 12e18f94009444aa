/*
 * Checks which views and gesture recognisers hear of a touch, and in what order. Injected touches
 * pass through the shared dispatcher to the views and recognisers of a scene, which write entries
 * such as "child:began" to one log; a test then takes the log and compares it whole, so a missing,
 * extra or misplaced entry fails. Time moves when a test advances it, which is how long presses
 * and tap timeouts are reached. The first half covers delivery to windows and views, the second
 * runs a table of cases in which recognisers compete with each other and with the touched view.
 * The dispatcher and the application object are shared, so tests undo what they change there.
 */
#include "platform/views/TouchDispatcher.h"
#include "platform/views/Application.h"
#include "platform/views/LongPressGestureRecognizer.h"
#include "platform/views/PanGestureRecognizer.h"
#include "platform/views/TapGestureRecognizer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/views/GestureTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

namespace touchdispatchertest {

namespace {

using gesturetest::LoggingView;
using gesturetest::Scene;
using gesturetest::ScriptedDelegate;
using platform::Application;
using platform::EventInjector;
using platform::GestureRecognizer;
using platform::LongPressGestureRecognizer;
using platform::PanGestureRecognizer;
using platform::TapGestureRecognizer;
using platform::TouchDispatcher;
using platform::View;

// The touched view decides who is heard, so most gestures start here, on the child. Recognisers on
// the root still take part in such a touch, while a touch at (20, 20) goes to the root itself.
const QPointF kInChild(150, 150);

QStringList repeated(const QString& entry, int times) {
    QStringList list;
    for (int i = 0; i < times; ++i) {
        list << entry;
    }
    return list;
}

// ---- Delivery ----

TEST(TouchDispatcherTest, TouchGoesToTheHitViewThroughItsWholeLife) {
    Scene scene;
    const int id = scene.injector.touchDown(kInChild);
    // The move goes far from the starting point, yet the child still logs it: the view hit at
    // touch down keeps the touch until it ends. The count of active touches must then be back at
    // zero.
    scene.injector.touchMove(id, QPointF(300, 400));
    scene.injector.touchUp(id);
    EXPECT_EQ(scene.takeLog(), (QStringList{"child:began", "child:moved", "child:ended"}));
    EXPECT_EQ(TouchDispatcher::shared().activeTouchCount(), 0);
}

TEST(TouchDispatcherTest, PlainViewsPassTouchesUpTheResponderChain) {
    Scene scene;
    // This view has no touch handling of its own and logs nothing, so the child's entries show
    // that the touch was passed up from it.
    auto* plain = new platform::View(QRectF(0, 0, 50, 50));
    scene.child->addSubview(plain);
    scene.injector.tap(QPointF(110, 110));
    EXPECT_EQ(scene.takeLog(), (QStringList{"child:began", "child:ended"}));
}

TEST(TouchDispatcherTest, TouchesOfOneEventReachAViewTogether) {
    Scene scene;
    const std::vector<int> ids = scene.injector.touchesDown({QPointF(110, 110), QPointF(190, 190)});
    scene.injector.touchesUp(ids);
    // The suffix is the number of touches handed over in a single call. Two separate calls would
    // log "child:began" twice, as the double tap cases further down do.
    EXPECT_EQ(scene.takeLog(), (QStringList{"child:beganx2", "child:endedx2"}));
}

TEST(TouchDispatcherTest, TouchesOutsideEveryWindowAreDropped) {
    Scene scene;
    scene.window->setHidden(true);
    // The injector gives -1 in place of a touch id when no touch was started, so there is nothing
    // to move or lift afterwards.
    EXPECT_EQ(scene.injector.touchDown(kInChild), -1);
    EXPECT_TRUE(scene.takeLog().isEmpty());
}

TEST(TouchDispatcherTest, FrontWindowTakesTheTouchAndHiddenOrDeafWindowsAreSkipped) {
    Scene scene;
    // Declared before the window whose view writes to it, so that it is destroyed after that
    // window. Having a log apart from the scene's shows which of the two windows took a touch.
    QStringList log;
    platform::Window alert;
    alert.setWindowLevel(platform::Window::kLevelAlert);
    auto* cover = new LoggingView(alert.bounds(), QStringLiteral("alert"), &log);
    alert.addSubview(cover);
    alert.makeKeyAndVisible();
    scene.injector.tap(kInChild);
    EXPECT_EQ(log, (QStringList{"alert:began", "alert:ended"}));
    EXPECT_TRUE(scene.takeLog().isEmpty());

    // The alert window is still visible and in front here, so being deaf to touches is the sole
    // reason for passing it over. Interaction is switched on again before the window is hidden,
    // which tests the second reason by itself.
    alert.setUserInteractionEnabled(false);
    scene.injector.tap(kInChild);
    EXPECT_EQ(scene.takeLog(), (QStringList{"child:began", "child:ended"}));
    alert.setUserInteractionEnabled(true);
    alert.setHidden(true);
    scene.injector.tap(kInChild);
    EXPECT_EQ(scene.takeLog(), (QStringList{"child:began", "child:ended"}));
}

TEST(TouchDispatcherTest, IgnoringInteractionDropsNewTouchesUntilEveryBeginIsMatched) {
    Scene scene;
    Application& app = Application::shared();
    // Begins are counted, not just noted: two begins and one end still leave one open, so touches
    // stay blocked. The second end opens the way again, and the extra one changes nothing. The
    // count must be back at zero when the test ends, because the application object is shared with
    // other tests.
    app.beginIgnoringInteractionEvents();
    app.beginIgnoringInteractionEvents();
    EXPECT_EQ(scene.injector.touchDown(kInChild), -1);
    app.endIgnoringInteractionEvents();
    EXPECT_TRUE(app.isIgnoringInteractionEvents());
    EXPECT_EQ(scene.injector.touchDown(kInChild), -1);
    app.endIgnoringInteractionEvents();
    app.endIgnoringInteractionEvents(); // unmatched: ignored
    EXPECT_FALSE(app.isIgnoringInteractionEvents());
    scene.injector.tap(kInChild);
    EXPECT_EQ(scene.takeLog(), (QStringList{"child:began", "child:ended"}));
}

TEST(TouchDispatcherTest, TouchStartedBeforeIgnoringRunsToItsEnd) {
    Scene scene;
    const int id = scene.injector.touchDown(kInChild);
    Application::shared().beginIgnoringInteractionEvents();
    // The lift comes while interaction is being ignored and still reaches the child. Ignoring
    // stops new touches from starting; dropping this end would leave the child waiting for it.
    scene.injector.touchUp(id);
    Application::shared().endIgnoringInteractionEvents();
    EXPECT_EQ(scene.takeLog(), (QStringList{"child:began", "child:ended"}));
}

TEST(TouchDispatcherTest, TapCountFollowsQuickNearbyTaps) {
    Scene scene;
    // The first case is quick and in the same place, so the second tap counts 2. The other two
    // each break one condition, being 10 ms too late or 60 points away, and start again at 1.
    const struct {
        qint64 gapMs;
        QPointF second;
        int expected;
    } cases[] = {
        {100, kInChild, 2},
        {TouchDispatcher::kMultipleTapIntervalMs + 10, kInChild, 1},
        {100, kInChild + QPointF(60, 0), 1},
    };
    for (const auto& c : cases) {
        // Puts a pause between the cases, so that the last tap of one isn't counted as a
        // forerunner of the next. Without it the first tap of a later case could already carry a
        // count of 2.
        EventInjector::advance(1000);
        scene.injector.tap(kInChild);
        EventInjector::advance(c.gapMs);
        const int id = scene.injector.touchDown(c.second);
        // Read before the touch is lifted, while the dispatcher still has it as an active touch.
        EXPECT_EQ(TouchDispatcher::shared().touch(id)->tapCount(), c.expected) << c.gapMs;
        scene.injector.touchUp(id);
    }
}

TEST(TouchDispatcherTest, CancellingAllTouchesTellsViewsAndRecognisers) {
    Scene scene;
    auto* press = new LongPressGestureRecognizer;
    gesturetest::logActions(press, QStringLiteral("press"), &scene.log);
    scene.root->addGestureRecognizer(press);
    scene.injector.touchDown(kInChild);
    // The hold lets the press on the root recognise, which takes the first touch away from the
    // child: "child:cancelled" comes before "press:began".
    EventInjector::advance(600);
    scene.injector.touchDown(QPointF(20, 20));
    // The press and the root, which holds the second touch, are told of the cancelling. The child
    // isn't told again, because it lost its touch when the press began.
    TouchDispatcher::shared().cancelAllTouches();
    EXPECT_EQ(scene.takeLog(), (QStringList{"child:began", "child:cancelled", "press:began",
                                            "root:began", "press:cancelled", "root:cancelled"}));
    EXPECT_EQ(TouchDispatcher::shared().activeTouchCount(), 0);
    EXPECT_EQ(press->state(), GestureRecognizer::State::Possible);
}

TEST(TouchDispatcherTest, ViewRemovedDuringATouchIsSafe) {
    Scene scene;
    auto* pan = new PanGestureRecognizer;
    gesturetest::logActions(pan, QStringLiteral("pan"), &scene.log);
    scene.child->addGestureRecognizer(pan);
    const int id = scene.injector.touchDown(kInChild);
    // Moving 30 points makes the pan begin at once, so the child is cancelled and never sees a
    // move.
    scene.injector.touchMove(id, kInChild + QPointF(30, 0));
    // Deletes the touched view in the middle of a running pan. The pointer in the scene is cleared
    // so that nothing there uses it again. The later move and lift must add nothing to the log,
    // and the pan must be gone from the dispatcher's engaged list, or it would go on being sent
    // touches.
    delete scene.child;
    scene.child = nullptr;
    scene.injector.touchMove(id, kInChild + QPointF(60, 0));
    scene.injector.touchUp(id);
    EXPECT_EQ(scene.takeLog(), (QStringList{"child:began", "child:cancelled", "pan:began"}));
    EXPECT_TRUE(TouchDispatcher::shared().engagedRecognizers().empty());
}

TEST(TouchDispatcherTest, UndecidedRecogniserHoldsTheEndUntilTheNextSequence) {
    Scene scene;
    // The base recogniser never decides, so it never lets the view's end through by itself.
    auto* undecided = new GestureRecognizer;
    scene.child->addGestureRecognizer(undecided);
    scene.injector.tap(kInChild);
    EXPECT_EQ(scene.takeLog(), QStringList{"child:began"});
    // This tap lands on the root, outside the reach of the undecided recogniser. Its start
    // releases the end held for the child, which therefore comes ahead of "root:began".
    scene.injector.tap(QPointF(20, 20));
    EXPECT_EQ(scene.takeLog(), (QStringList{"child:ended", "root:began", "root:ended"}));
    // With the delay off, the child's end arrives with its own tap, though the recogniser is still
    // as undecided as before.
    undecided->setDelaysTouchesEnded(false);
    scene.injector.tap(kInChild);
    EXPECT_EQ(scene.takeLog(), (QStringList{"child:began", "child:ended"}));
}

// ---- Arbitration ----

struct Recognizers {
    // Pointers stay null unless the setup of the case fills them, so a gesture may use just those
    // that its own setup made.
    TapGestureRecognizer* tap = nullptr;
    TapGestureRecognizer* doubleTap = nullptr;
    TapGestureRecognizer* innerTap = nullptr;
    PanGestureRecognizer* pan = nullptr;
    LongPressGestureRecognizer* press = nullptr;
    // Kept here so that it lives through both setup and gesture. A case scripts the answers it is
    // about and then attaches it to a recogniser.
    ScriptedDelegate delegate;
};

// The setup runs before the gesture, and both get the same scene and recognisers, so a gesture can
// act on what the setup made. The expected list is the complete log. The name also becomes part of
// the test's name, so it must be unique and made of letters and digits.
struct ArbitrationCase {
    const char* name;
    std::function<void(Scene&, Recognizers&)> setup;
    std::function<void(Scene&, Recognizers&)> gesture;
    QStringList expected;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ArbitrationCase& c, std::ostream* out) {
    *out << c.name;
}

// Hooks the recogniser up to the scene's log before attaching it to the view. The name becomes the
// prefix of its entries, so it has to match the expected lists, such as "tap" for "tap:ended".
template <class R>
R* add(Scene& scene, View* view, const char* name) {
    auto* recognizer = new R;
    gesturetest::logActions(recognizer, QString::fromLatin1(name), &scene.log);
    view->addGestureRecognizer(recognizer);
    return recognizer;
}

// Sets no order between the two. Left like this, two quick taps fire the single tap twice and the
// double tap once, with the second single ahead of the double. Cases in which one has to wait for
// the other add that rule themselves.
void singleAndDouble(Scene& scene, Recognizers& r) {
    r.tap = add<TapGestureRecognizer>(scene, scene.root, "single");
    r.doubleTap = add<TapGestureRecognizer>(scene, scene.root, "double");
    r.doubleTap->setNumberOfTapsRequired(2);
}

// In a drag the pan wins and the tap logs nothing, since a finger that travels 100 points is no
// tap.
void panAndTap(Scene& scene, Recognizers& r) {
    r.pan = add<PanGestureRecognizer>(scene, scene.root, "pan");
    r.tap = add<TapGestureRecognizer>(scene, scene.root, "tap");
}

// By default one active recogniser keeps the other from beginning. After the hold the press is
// active, so three moves give three "press:changed" entries and the pan stays silent, although the
// finger travels 60 points.
void pressAndPan(Scene& scene, Recognizers& r) {
    r.press = add<LongPressGestureRecognizer>(scene, scene.root, "press");
    r.pan = add<PanGestureRecognizer>(scene, scene.root, "pan");
}

// Time isn't advanced afterwards, so this suits cases that are decided as soon as the finger
// lifts. A recogniser waiting for a timeout would still be waiting.
void tapOnce(Scene& scene, Recognizers&) {
    scene.injector.tap(kInChild);
}

void tapOnceAndWait(Scene& scene, Recognizers&) {
    scene.injector.tap(kInChild);
    // Gives a double tap time to fail for want of its second tap, which lets a single tap that
    // depends on it fire.
    EventInjector::advance(400);
}

void tapTwiceAndWait(Scene& scene, Recognizers&) {
    scene.injector.tap(kInChild, 2);
    // The taps are over by now; the wait is there so that a single tap firing late would show up
    // in the log.
    EventInjector::advance(400);
}

// Ten moves of 10 points to the right over 100 ms.
void dragRight(Scene& scene, Recognizers&) {
    scene.injector.drag(kInChild, kInChild + QPointF(100, 0), 100, 10);
}

// Held for 0.6 s, then three moves of 20 points.
void pressThenDrag(Scene& scene, Recognizers&) {
    const int id = scene.injector.touchDown(kInChild);
    EventInjector::advance(600);
    for (int step = 1; step <= 3; ++step) {
        EventInjector::advance(16);
        // The distance is measured from the starting point, not from the last move, so the finger
        // is 20, 40 and then 60 points away.
        scene.injector.touchMove(id, kInChild + QPointF(20 * step, 0));
    }
    scene.injector.touchUp(id);
}

class TouchDispatcherArbitrationTest : public ::testing::TestWithParam<ArbitrationCase> {};

// Beyond the log, each case must leave nothing behind: no recogniser engaged, and those on the
// root back in their starting state. A recogniser on the child is covered by the check of the
// engaged list.
TEST_P(TouchDispatcherArbitrationTest, ActionsAndViewTouchesComeInThePlatformsOrder) {
    const ArbitrationCase& c = GetParam();
    Scene scene;
    Recognizers recognizers;
    c.setup(scene, recognizers);
    c.gesture(scene, recognizers);
    EXPECT_EQ(scene.takeLog(), c.expected);
    // Every recogniser is back to possible once the touches are gone.
    EXPECT_TRUE(TouchDispatcher::shared().engagedRecognizers().empty());
    for (GestureRecognizer* r : scene.root->gestureRecognizers()) {
        EXPECT_EQ(r->state(), GestureRecognizer::State::Possible) << r->name().toStdString();
    }
}

// Accounts for all ten moves of the drag. The first, at 10 points, still goes to the child; the
// second, at 20, makes the pan begin and cancels the child's touch; the remaining eight are
// changes. Lifting the finger gives the end.
const QStringList kPanDrag =
    QStringList{"child:began", "child:moved", "child:cancelled", "pan:began"} +
    repeated(QStringLiteral("pan:changed"), 8) + QStringList{"pan:ended"};

// In every case the finger goes down on the child, and apart from the last case the recognisers
// sit on the root above it. Where a recogniser wins and cancels, the child's "cancelled" comes
// before the recogniser's own entry.
INSTANTIATE_TEST_SUITE_P(Cases, TouchDispatcherArbitrationTest,
                         ::
                             testing::
                                 Values(
                                     ArbitrationCase{"tapCancelsTheViewsTouch",
                                                     [](Scene& s, Recognizers& r) {
                                                         r.tap = add<TapGestureRecognizer>(
                                                             s, s.root, "tap");
                                                     },
                                                     tapOnce,
                                                     QStringList{"child:began", "child:cancelled",
                                                                 "tap:ended"}},
                                     ArbitrationCase{
                                         "tapThatDoesNotCancelLetsTheViewEnd",
                                         [](Scene& s, Recognizers& r) {
                                             r.tap = add<TapGestureRecognizer>(s, s.root, "tap");
                                             // The child now gets its end, but still after
                                             // "tap:ended": the end is held until the tap has
                                             // decided, whether or not the touch is then
                                             // cancelled.
                                             r.tap->setCancelsTouchesInView(false);
                                         },
                                         tapOnce,
                                         QStringList{"child:began", "tap:ended", "child:ended"}},
                                     ArbitrationCase{"singleTapWaitsForTheDoubleTapToFail",
                                                     [](Scene& s, Recognizers& r) {
                                                         singleAndDouble(s, r);
                                                         // The finger has lifted, but the single tap can't
                                                         // fire until the double tap gives up during the
                                                         // wait. The child's end is held meanwhile and turns
                                                         // into a cancel when the single tap fires.
                                                         r.tap->requireGestureRecognizerToFail(
                                                             r.doubleTap);
                                                     },
                                                     tapOnceAndWait,
                                                     QStringList{"child:began", "child:cancelled",
                                                                 "single:ended"}},
                                     ArbitrationCase{
                                         "doubleTapMakesTheWaitingSingleTapFail",
                                         [](Scene& s, Recognizers& r) {
                                             singleAndDouble(s, r);
                                             // Both taps begin on the child and both ends are
                                             // held, since nothing is decided after the first.
                                             // When the double tap recognises, the two touches are
                                             // cancelled in one call, hence "x2", and the single
                                             // tap fails without an entry.
                                             r.tap->requireGestureRecognizerToFail(r.doubleTap);
                                         },
                                         tapTwiceAndWait,
                                         QStringList{"child:began", "child:began",
                                                     "child:cancelledx2", "double:ended"}},
                                     ArbitrationCase{"delegateMakesTheSingleTapWait",
                                                     [](Scene& s, Recognizers& r) {
                                                         singleAndDouble(s, r);
                                                         r.tap->setDelegate(&r.delegate);
                                                         // The rule is the same as a direct failure
                                                         // requirement but is asked for through the delegate,
                                                         // so the log must match that of the direct case. It
                                                         // is true for the double tap alone, so the single
                                                         // tap waits for no other recogniser.
                                                         r.delegate.requireFailureOf =
                                                             [&r](GestureRecognizer*,
                                                                  GestureRecognizer* other) {
                                                                 return other == r.doubleTap;
                                                             };
                                                     },
                                                     tapOnceAndWait,
                                                     QStringList{"child:began", "child:cancelled",
                                                                 "single:ended"}},
                                     ArbitrationCase{"otherDelegateMakesTheSingleTapWait",
                                                     [](Scene& s, Recognizers& r) {
                                                         singleAndDouble(s, r);
                                                         r.doubleTap->setDelegate(&r.delegate);
                                                         // States the rule from the other side: the double
                                                         // tap's delegate says that the single tap has to
                                                         // wait for it. Two taps must therefore give the same
                                                         // log as the direct requirement does.
                                                         r.delegate.requiredToFailBy =
                                                             [&r](GestureRecognizer*,
                                                                  GestureRecognizer* other) {
                                                                 return other == r.tap;
                                                             };
                                                     },
                                                     tapTwiceAndWait,
                                                     QStringList{"child:began", "child:began",
                                                                 "child:cancelledx2",
                                                                 "double:ended"}},
                                     ArbitrationCase{"withoutWaitingBothTapsFireOnTheirOwnTaps",
                                                     singleAndDouble, tapTwiceAndWait,
                                                     QStringList{"child:began", "child:cancelled",
                                                                 "single:ended", "child:began",
                                                                 "child:cancelled", "single:ended",
                                                                 "double:ended"}},
                                     ArbitrationCase{"panBeginsAndMakesTheTapFail", panAndTap,
                                                     dragRight, kPanDrag},
                                     ArbitrationCase{
                                         "shouldBeginVetoLeavesTheTouchesToTheView",
                                         [](Scene& s, Recognizers& r) {
                                             panAndTap(s, r);
                                             r.pan->setDelegate(&r.delegate);
                                             // The pan is refused at the moment it would begin, so
                                             // the child keeps the touch and sees all ten moves
                                             // and the end. The tap isn't asked here, but the
                                             // movement makes it fail anyway.
                                             r.delegate.shouldBegin = [](GestureRecognizer*) {
                                                 return false;
                                             };
                                         },
                                         dragRight,
                                         QStringList{"child:began"} +
                                             repeated(QStringLiteral("child:moved"), 10) +
                                             QStringList{"child:ended"}},
                                     ArbitrationCase{
                                         "refusedTouchNeverReachesTheRecogniser",
                                         [](Scene& s, Recognizers& r) {
                                             r.tap = add<TapGestureRecognizer>(s, s.root, "tap");
                                             r.tap->setDelegate(&r.delegate);
                                             // Refused at the start, the touch never counts for
                                             // the tap. The child's touch therefore ends normally
                                             // and isn't cancelled.
                                             r.delegate.shouldReceiveTouch = [](GestureRecognizer*,
                                                                                platform::Touch*) {
                                                 return false;
                                             };
                                         },
                                         tapOnce, QStringList{"child:began", "child:ended"}},
                                     ArbitrationCase{
                                         "touchedViewVetoesAnAncestorsTap",
                                         [](Scene& s, Recognizers& r) {
                                             r.tap = add<TapGestureRecognizer>(s, s.root, "tap");
                                             // The veto comes from the touched view itself and not
                                             // from a delegate, and it works although the tap is
                                             // attached to the root above.
                                             s.child->shouldBegin = [](GestureRecognizer*) {
                                                 return false;
                                             };
                                         },
                                         tapOnce, QStringList{"child:began", "child:ended"}},
                                     ArbitrationCase{"activePressKeepsThePanFromBeginning",
                                                     pressAndPan, pressThenDrag,
                                                     QStringList{"child:began", "child:cancelled",
                                                                 "press:began", "press:changed",
                                                                 "press:changed", "press:changed",
                                                                 "press:ended"}},
                                     ArbitrationCase{
                                         "simultaneousPressAndPanBothRun",
                                         [](Scene& s, Recognizers& r) {
                                             pressAndPan(s, r);
                                             r.pan->setDelegate(&r.delegate);
                                             // One side's consent is enough: the press has no
                                             // delegate here. The first move gives a press change
                                             // and the pan's beginning, the next two give a change
                                             // for each, and lifting the finger ends both.
                                             r.delegate.simultaneously = [](GestureRecognizer*,
                                                                            GestureRecognizer*) {
                                                 return true;
                                             };
                                         },
                                         pressThenDrag,
                                         QStringList{"child:began", "child:cancelled",
                                                     "press:began", "press:changed", "pan:began",
                                                     "press:changed", "pan:changed",
                                                     "press:changed", "pan:changed", "press:ended",
                                                     "pan:ended"}},
                                     ArbitrationCase{
                                         "delayedBeganReachesTheViewWhenThePanFails",
                                         [](Scene& s, Recognizers& r) {
                                             r.pan = add<PanGestureRecognizer>(s, s.root, "pan");
                                             // The child hears nothing while the pan is undecided.
                                             // A tap without movement makes the pan fail, and the
                                             // held beginning is then delivered ahead of the end,
                                             // so the log looks as if no pan were there.
                                             r.pan->setDelaysTouchesBegan(true);
                                         },
                                         tapOnce, QStringList{"child:began", "child:ended"}},
                                     ArbitrationCase{
                                         "delayedBeganNeverReachesTheViewWhenThePanRecognises",
                                         [](Scene& s, Recognizers& r) {
                                             r.pan = add<PanGestureRecognizer>(s, s.root, "pan");
                                             // Here the pan recognises while the beginning is
                                             // still held. The child gets no entry at all, not
                                             // even a cancel, because it was never told of the
                                             // touch.
                                             r.pan->setDelaysTouchesBegan(true);
                                         },
                                         dragRight,
                                         QStringList{"pan:began"} +
                                             repeated(QStringLiteral("pan:changed"), 8) +
                                             QStringList{"pan:ended"}},
                                     ArbitrationCase{"disablingCancelsARunningRecogniser",
                                                     [](Scene& s, Recognizers& r) {
                                                         r.press = add<LongPressGestureRecognizer>(
                                                             s, s.root, "press");
                                                     },
                                                     [](Scene& s, Recognizers& r) {
                                                         const int id =
                                                             s.injector.touchDown(kInChild);
                                                         EventInjector::advance(600);
                                                         // Switching the press off in mid-touch cancels it at
                                                         // once. The lift that follows adds nothing: the
                                                         // press is off, and the child already lost the touch
                                                         // when the press began.
                                                         r.press->setEnabled(false);
                                                         s.injector.touchUp(id);
                                                         r.press->setEnabled(true);
                                                     },
                                                     QStringList{"child:began", "child:cancelled",
                                                                 "press:began", "press:cancelled"}},
                                     ArbitrationCase{"deeperViewsRecogniserWins",
                                                     [](Scene& s, Recognizers& r) {
                                                         r.tap = add<TapGestureRecognizer>(
                                                             s, s.root, "outer");
                                                         // Both taps fit the same touch, yet just the one on
                                                         // the child fires. The outer tap was added first, so
                                                         // depth in the view tree decides here and not the
                                                         // order of adding.
                                                         r.innerTap = add<TapGestureRecognizer>(
                                                             s, s.child, "inner");
                                                     },
                                                     tapOnce,
                                                     QStringList{"child:began", "child:cancelled",
                                                                 "inner:ended"}}),
                         [](const ::testing::TestParamInfo<ArbitrationCase>& info) {
                             // Names each test after its case in place of a bare index, so a
                             // failure can be found in the table and a single case can be run by
                             // name.
                             return std::string(info.param.name);
                         });

} // namespace

} // namespace touchdispatchertest
