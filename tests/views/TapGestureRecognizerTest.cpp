/*
 * Plays scripted touches at a tap recognizer and counts how often its action fires. Each table row
 * pairs the required taps and fingers with a gesture script and the exact number of actions
 * expected. One parameterised body serves every row: it builds a new scene, attaches the
 * recognizer to the child view, runs the script, lets time pass and only then compares the count.
 * New behaviour is covered by adding a row.
 */
#include "platform/views/TapGestureRecognizer.h"

#include "platform/views/EventInjector.h"
#include "tests/views/GestureTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

namespace tapgesturerecognizertest {

namespace {

using gesturetest::Scene;
using platform::EventInjector;
using platform::TapGestureRecognizer;

// The scripts start their touches here or within 40 points of it, so the child view has to cover
// that area.
const QPointF kInChild(150, 150);

struct TapCase {
    const char* name;
    int taps;
    int fingers;
    std::function<void(EventInjector&)> gesture;
    int expectedActions;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const TapCase& c, std::ostream* out) {
    *out << c.name;
}

class TapGestureRecognizerTest : public ::testing::TestWithParam<TapCase> {};

TEST_P(TapGestureRecognizerTest, RecognisesOnlyTheTapsItAsksFor) {
    const TapCase& c = GetParam();
    Scene scene;
    auto* tap = new TapGestureRecognizer;
    tap->setNumberOfTapsRequired(c.taps);
    tap->setNumberOfTouchesRequired(c.fingers);
    int actions = 0;
    // The counter is a local captured by reference, so the gesture must be played while this body
    // is still running.
    tap->addAction([&actions](platform::GestureRecognizer*) { ++actions; });
    scene.child->addGestureRecognizer(tap);
    c.gesture(scene.injector);
    // Time passes before the count is read, so an action that fires late is counted too.
    EventInjector::advance(1000);
    EXPECT_EQ(actions, c.expectedActions);
}

// The last argument turns each row's name into the test's suffix, so names must be unique and hold
// only characters GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(
    Cases, TapGestureRecognizerTest,
    ::testing::Values(
        TapCase{"singleTap", 1, 1, [](EventInjector& in) { in.tap(kInChild); }, 1},
        TapCase{"movedWithinTolerance", 1, 1,
                [](EventInjector& in) {
                    const int id = in.touchDown(kInChild);
                    // The limit is inclusive: a move of exactly kAllowableMovement still taps.
                    in.touchMove(id,
                                 kInChild + QPointF(TapGestureRecognizer::kAllowableMovement, 0));
                    in.touchUp(id);
                },
                1},
        TapCase{"movedTooFar", 1, 1,
                [](EventInjector& in) {
                    const int id = in.touchDown(kInChild);
                    // The finger returns to its start before lifting, so the failure has to come
                    // from the excursion, not from the final position.
                    in.touchMove(id, kInChild + QPointF(11, 0));
                    in.touchMove(id, kInChild);
                    in.touchUp(id);
                },
                0},
        TapCase{"longHoldStillTaps", 1, 1, [](EventInjector& in) { in.tap(kInChild, 1, 1, 2000); },
                1},
        TapCase{"doubleTap", 2, 1, [](EventInjector& in) { in.tap(kInChild, 2); }, 1},
        TapCase{"doubleTapTooSlow", 2, 1,
                [](EventInjector& in) {
                    // The gap between the taps is one millisecond over the limit.
                    in.tap(kInChild, 2, 1, 50, TapGestureRecognizer::kMaximumTapIntervalMs + 1);
                },
                0},
        TapCase{"doubleTapTooFarApart", 2, 1,
                [](EventInjector& in) {
                    // The taps land at x 110 and 190, 80 points apart.
                    in.tap(kInChild + QPointF(-40, 0));
                    EventInjector::advance(100);
                    in.tap(kInChild + QPointF(40, 0));
                },
                0},
        TapCase{"oneTapOfADoubleTap", 2, 1, [](EventInjector& in) { in.tap(kInChild); }, 0},
        TapCase{"twoFingerTap", 1, 2, [](EventInjector& in) { in.tap(kInChild, 1, 2); }, 1},
        TapCase{"twoFingersLandingOneAfterTheOther", 1, 2,
                [](EventInjector& in) {
                    // Both fingers are down together before the first lifts, though they land 30
                    // apart in time.
                    const int a = in.touchDown(kInChild);
                    EventInjector::advance(30);
                    const int b = in.touchDown(kInChild + QPointF(10, 0));
                    in.touchUp(a);
                    in.touchUp(b);
                },
                1},
        TapCase{"oneFingerForATwoFingerTap", 1, 2, [](EventInjector& in) { in.tap(kInChild); }, 0},
        TapCase{"threeFingersForATwoFingerTap", 1, 2,
                [](EventInjector& in) { in.tap(kInChild, 1, 3); }, 0},
        TapCase{"cancelledTouch", 1, 1,
                [](EventInjector& in) { in.touchCancel(in.touchDown(kInChild)); }, 0},
        TapCase{"tapAfterAFailedOne", 1, 1,
                [](EventInjector& in) {
                    // The drag must fail and leave the recognizer ready again; the one expected
                    // action belongs to the tap.
                    in.drag(kInChild, kInChild + QPointF(40, 0));
                    in.tap(kInChild);
                },
                1}),
    [](const ::testing::TestParamInfo<TapCase>& info) { return std::string(info.param.name); });

} // namespace

} // namespace tapgesturerecognizertest
