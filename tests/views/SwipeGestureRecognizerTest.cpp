/*
 * Checks which finger strokes count as a swipe. A table of strokes runs through one parameterised
 * test, which attaches a recogniser to a new scene, injects the drag and compares the logged
 * actions; a separate test covers two fingers. Direction, slant, speed, length and finger count
 * each have a row that is refused.
 */
#include "platform/views/SwipeGestureRecognizer.h"

#include "tests/views/GestureTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

namespace swipegesturerecognizertest {

namespace {

using gesturetest::Scene;
using platform::SwipeGestureRecognizer;

// Leaves room for the strokes: 100 points to the left end at x 50, and 100 upwards at y 200.
const QPointF kStart(150, 300);

struct SwipeCase {
    // Also becomes part of the test's name, where GoogleTest accepts just letters, digits and
    // underscores.
    const char* name;
    // Directions are bits, so Left | Right allows either.
    unsigned direction;
    QPointF stroke;
    qint64 durationMs;
    int fingers;
    bool recognised;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const SwipeCase& c, std::ostream* out) {
    *out << c.name;
}

class SwipeGestureRecognizerTest : public ::testing::TestWithParam<SwipeCase> {};

TEST_P(SwipeGestureRecognizerTest, RecognisesQuickStraightStrokesInItsDirections) {
    const SwipeCase& c = GetParam();
    Scene scene;
    auto* swipe = new SwipeGestureRecognizer;
    swipe->setDirection(c.direction);
    QStringList actions;
    gesturetest::logActions(swipe, QStringLiteral("swipe"), &actions);
    scene.root->addGestureRecognizer(swipe);
    scene.injector.drag(kStart, kStart + c.stroke, c.durationMs, 10, c.fingers);
    // The whole log is compared: a swipe sends its single action on ending, with no began or
    // changed before it, and a refused stroke sends nothing.
    EXPECT_EQ(actions, c.recognised ? QStringList{"swipe:ended"} : QStringList{});
}

using S = SwipeGestureRecognizer;

// The pairs of rows bracket the limits. A stroke of (100, 40) slants about 22 degrees and passes
// while 45 degrees fails, and 100 points pass in 150 ms but not in 1200.
INSTANTIATE_TEST_SUITE_P(
    Cases, SwipeGestureRecognizerTest,
    ::testing::Values(
        SwipeCase{"right", S::Right, QPointF(100, 0), 150, 1, true},
        SwipeCase{"leftWhenOnlyRightIsAllowed", S::Right, QPointF(-100, 0), 150, 1, false},
        SwipeCase{"leftOfLeftOrRight", S::Left | S::Right, QPointF(-100, 0), 150, 1, true},
        SwipeCase{"downOfUpOrDown", S::Up | S::Down, QPointF(0, 120), 150, 1, true},
        SwipeCase{"slightlySlanted", S::Right, QPointF(100, 40), 150, 1, true},
        SwipeCase{"diagonal", S::Right, QPointF(100, 100), 150, 1, false},
        SwipeCase{"tooSlow", S::Right, QPointF(100, 0), 1200, 1, false},
        SwipeCase{"tooShort", S::Right, QPointF(40, 0), 150, 1, false},
        SwipeCase{"twoFingersForOne", S::Right, QPointF(100, 0), 150, 2, false}),
    [](const ::testing::TestParamInfo<SwipeCase>& info) { return std::string(info.param.name); });

TEST(SwipeGestureRecognizerTest, TwoFingerSwipe) {
    Scene scene;
    auto* swipe = new SwipeGestureRecognizer;
    swipe->setNumberOfTouchesRequired(2);
    swipe->setDirection(S::Up);
    int actions = 0;
    swipe->addAction([&actions](platform::GestureRecognizer*) { ++actions; });
    scene.root->addGestureRecognizer(swipe);
    // Upwards means a negative y. The same finger count is refused in the table, where the
    // recogniser keeps its default.
    scene.injector.drag(kStart, kStart + QPointF(0, -100), 150, 10, 2);
    EXPECT_EQ(actions, 1);
}

} // namespace

} // namespace swipegesturerecognizertest
