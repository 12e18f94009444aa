// Key frames along a path and animation groups, on the test clock.

#include "platform/views/Animation.h"
#include "platform/views/LayerAnimationGroup.h"
#include "platform/views/View.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace pathandgroupanimationtest {

using platform::AnimationCurve;
using platform::LayerAnimation;
using platform::LayerAnimationGroup;
using platform::View;

namespace {

// An L: 100 points right, then 100 points down.
QPainterPath ell() {
    // Both legs are equally long, 200 points in all, so a move of two seconds covers 100 points a
    // second and reaches the corner after one.
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(100, 0);
    path.lineTo(100, 100);
    return path;
}

// Reads the value on show in mid-animation, not the model value. A variant that holds no point
// converts to (0, 0).
QPointF shownPosition(const View& view) {
    return view.presentationValue(QStringLiteral("position")).toPointF();
}

// The turn about the z axis in radians, as shown at this moment; a variant without a number reads
// as 0.
qreal shownRotation(const View& view) {
    return view.presentationValue(QStringLiteral("transform.rotation.z")).toDouble();
}

} // namespace

// Pace is measured along the whole path, not per leg or per path element. The test clock moves
// only when advanced, so each position can be foretold from the time that has passed.
TEST(PathAnimation, ThePositionFollowsThePathAtAnEvenPace) {
    View view(QRectF(0, 0, 10, 10));
    auto move = LayerAnimation::alongPath(ell());
    move.duration = 2;
    bool stopped = false;
    // Takes over the finished flag, so stopped turns true only for a move that ran to its end.
    move.didStop = [&](bool finished) { stopped = finished; };
    view.addAnimation(move, QStringLiteral("move"));
    const struct {
        qint64 advanceMs;
        QPointF expected;
    } steps[] = {
        {0, {0, 0}}, {500, {50, 0}}, {500, {100, 0}}, {250, {100, 25}}, {500, {100, 75}},
    };
    for (const auto& step : steps) {
        // The advances add up: the fourth step stands at 1250 ms, which is 125 points along, so
        // 100 right and 25 down.
        testsupport::testClock().advance(step.advanceMs);
        const QPointF shown = shownPosition(view);
        EXPECT_NEAR(shown.x(), step.expected.x(), 0.5) << step.expected.x();
        EXPECT_NEAR(shown.y(), step.expected.y(), 0.5) << step.expected.y();
    }
    // Brings the total to 2000 ms, exactly the duration.
    testsupport::testClock().advance(250);
    EXPECT_TRUE(stopped);
    // Removed at its end: the model position shows again.
    EXPECT_EQ(shownPosition(view), view.position());
}

TEST(PathAnimation, RotationModesTurnTheViewAlongThePath) {
    const struct {
        LayerAnimation::RotationMode mode;
        qreal alongFirstLeg;
        // With y growing downwards, heading down the second leg is a quarter turn, M_PI / 2; the
        // reversed mode adds half a turn to both legs.
        qreal alongSecondLeg;
    } cases[] = {
        {LayerAnimation::RotationMode::Auto, 0, M_PI / 2},
        {LayerAnimation::RotationMode::AutoReverse, M_PI, M_PI * 3 / 2},
    };
    for (const auto& c : cases) {
        View view(QRectF(0, 0, 10, 10));
        auto move = LayerAnimation::alongPath(ell(), c.mode);
        move.duration = 2;
        view.addAnimation(move, QStringLiteral("move"));
        testsupport::testClock().advance(500);
        // Angles are compared modulo a full turn: the remainder folds the difference to the
        // nearest multiple of 2 * M_PI, so -M_PI / 2 and M_PI * 3 / 2 count as equal.
        EXPECT_NEAR(std::remainder(shownRotation(view) - c.alongFirstLeg, 2 * M_PI), 0, 1e-6);
        // Now at 1500 ms, the middle of the second leg.
        testsupport::testClock().advance(1000);
        EXPECT_NEAR(std::remainder(shownRotation(view) - c.alongSecondLeg, 2 * M_PI), 0, 1e-6);
        // Removing the move by its key removes the turn too.
        view.removeAnimation(QStringLiteral("move"));
        EXPECT_FALSE(view.hasAnimations());
    }
    // Without a rotation mode nothing turns.
    View still(QRectF(0, 0, 10, 10));
    still.addAnimation(LayerAnimation::alongPath(ell()), QStringLiteral("move"));
    testsupport::testClock().advance(100);
    // A single key shows that no turn was added beside the move.
    EXPECT_EQ(still.animationKeys().size(), 1u);
    EXPECT_NEAR(shownRotation(still), 0, 1e-9);
    testsupport::testClock().advance(1000);
}

// The group reports once for all its members, and not when the shorter one ends: the fade takes 1
// second, the growth 3.
TEST(AnimationGroup, OneCompletionAfterTheLongestMember) {
    View view(QRectF(0, 0, 10, 10));
    LayerAnimationGroup group;
    auto fade = LayerAnimation::basic(QStringLiteral("opacity"));
    fade.fromValue = 1.0;
    fade.toValue = 0.0;
    fade.duration = 1;
    auto grow = LayerAnimation::basic(QStringLiteral("transform.scale"));
    grow.fromValue = 1.0;
    grow.toValue = 3.0;
    grow.duration = 3;
    group.animations = {fade, grow};
    std::vector<bool> completions;
    group.didStop = [&](bool finished) { completions.push_back(finished); };
    group.addTo(view, QStringLiteral("both"));

    testsupport::testClock().advance(500);
    EXPECT_NEAR(view.presentationAlpha(), 0.5, 1e-3);
    testsupport::testClock().advance(1000); // the fade is over; the group goes on
    EXPECT_TRUE(completions.empty());
    // The clock now stands at 2999 ms, one short of the longest member's end; the next millisecond
    // must bring the completion.
    testsupport::testClock().advance(1499);
    EXPECT_TRUE(completions.empty());
    testsupport::testClock().advance(1);
    EXPECT_EQ(completions, std::vector<bool>{true});
    // Time running on past the end must not report a second completion.
    testsupport::testClock().advance(1000);
    EXPECT_EQ(completions.size(), 1u);
}

// The group's curve bends the time its members see, rather than being applied to each member's own
// progress.
TEST(AnimationGroup, SharedDurationAndTimingAndRemovalByKey) {
    View view(QRectF(0, 0, 10, 10));
    LayerAnimationGroup group;
    group.duration = 2;
    group.timingFunction = AnimationCurve::easeIn();
    auto fade = LayerAnimation::basic(QStringLiteral("opacity"));
    fade.fromValue = 1.0;
    fade.toValue = 0.0;
    fade.duration = 0; // takes the group's
    auto move = LayerAnimation::basic(QStringLiteral("position.x"));
    move.fromValue = 0.0;
    move.toValue = 100.0;
    move.duration = 10; // cut at the group's end
    group.animations = {fade, move};
    std::vector<bool> completions;
    group.didStop = [&](bool finished) { completions.push_back(finished); };
    group.addTo(view, QStringLiteral("g"));

    testsupport::testClock().advance(1000);
    // The group's ease-in slows the start of both members.
    const qreal eased = AnimationCurve::easeIn().valueAt(0.5);
    EXPECT_NEAR(view.presentationAlpha(), 1 - eased, 1e-3);
    // Half-way through, the group's local time is eased * 2 seconds, and the move needs 10 seconds
    // for 100 points. If eased were 0.3, the move would be 0.6 seconds in, at 6 points.
    EXPECT_NEAR(shownPosition(view).x(), 100 * eased * 2 / 10, 1e-2);
    testsupport::testClock().advance(1000);
    EXPECT_EQ(completions, std::vector<bool>{true});
    EXPECT_FALSE(view.hasAnimations());

    // Removed by its key before the end: one completion, not finished.
    completions.clear();
    // The same group can be added again after it has ended; its didStop still writes to the list
    // cleared above.
    group.addTo(view, QStringLiteral("g"));
    testsupport::testClock().advance(500);
    view.removeAnimation(QStringLiteral("g"));
    // No time passes here, but the completion is looked for only after the clock has been given
    // this turn.
    testsupport::testClock().advance(0);
    EXPECT_EQ(completions, std::vector<bool>{false});
    EXPECT_FALSE(view.hasAnimations());
}

} // namespace pathandgroupanimationtest
