/*
 * Runs view and layer animations against a hand-driven clock and compares what is drawn with what
 * is set. A change inside an animation block reaches the model value at once, while the
 * presentation values travel there as the clock advances; most checks read both sides or sample
 * the way between them. Completions are collected with their finished flag: true for a block that
 * ran out, false for one that was replaced, removed or lost its view. Those early endings are
 * reported on a later clock turn, so the tests run the clock before they look. Curves and
 * transform interpolation are also checked alone, without a view.
 */
#include "platform/views/Animation.h"
#include "platform/views/AnimationCurve.h"
#include "platform/views/Geometry.h"
#include "platform/views/View.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace animationtest {

using platform::AnimationCurve;
using platform::AnimationOptions;
using platform::LayerAnimation;
using platform::View;
namespace geometry = platform::geometry;

namespace {

// Animations take their time from this clock, so a test can stand at an exact moment, such as the
// middle of a fade, without waiting.
void advance(qint64 ms) {
    testsupport::testClock().advance(ms);
}

// Records completions as they come.
struct Completions {
    // One entry for each call, holding its finished flag. Comparing the whole vector therefore
    // catches a completion that comes twice as well as one with the wrong flag.
    std::vector<bool> calls;
    // The returned callback holds this object's address. The object must stay where it is until
    // the animation has reported.
    View::Completion record() {
        return [this](bool finished) { calls.push_back(finished); };
    }
};

} // namespace

TEST(AnimationCurve, KnownCurvesAtTheirMiddles) {
    // The expected values are rounded to four places, hence the tolerance of 2e-3. Ease in and
    // ease out mirror each other, so their middles add up to one: 0.3153 + 0.6847. Input below
    // zero is clamped to the start of the curve.
    const struct {
        const char* name;
        AnimationCurve curve;
        double at;
        double expected;
    } cases[] = {
        {"linear", AnimationCurve::linear(), 0.3, 0.3},
        {"ease in is slow at first", AnimationCurve::easeIn(), 0.5, 0.3153},
        {"ease out is fast at first", AnimationCurve::easeOut(), 0.5, 0.6847},
        {"ease in-out is symmetric", AnimationCurve::easeInEaseOut(), 0.5, 0.5},
        {"the default curve", AnimationCurve::defaultCurve(), 0.5, 0.8024},
        {"cubic (0.215, 0.61, 0.355, 1)", AnimationCurve(0.215, 0.61, 0.355, 1), 0.5, 0.8751},
        {"ends are fixed", AnimationCurve(0.215, 0.61, 0.355, 1), 1.0, 1.0},
        {"clamped below", AnimationCurve::easeIn(), -1.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.curve.valueAt(c.at), c.expected, 2e-3);
    }
    // Monotonic for a curve without overshoot.
    const auto curve = AnimationCurve(0.215, 0.61, 0.355, 1);
    double last = 0;
    for (int i = 1; i <= 100; ++i) {
        const double v = curve.valueAt(i / 100.0);
        // Equal neighbours are allowed; a step backwards is not, since it would make a moving view
        // jerk back.
        EXPECT_GE(v, last);
        last = v;
    }
    // A loose spring overshoots and settles; a stiff one does not overshoot.
    const auto loose = AnimationCurve::spring(0.3, 0, 1.0);
    double peak = 0;
    for (int i = 0; i <= 100; ++i) {
        peak = std::max(peak, loose.valueAt(i / 100.0));
    }
    // The overshoot has to be more than 5 percent, and by 99 percent of the time the spring must
    // be within 0.02 of its target again.
    EXPECT_GT(peak, 1.05);
    EXPECT_NEAR(loose.valueAt(0.99), 1, 0.02);
    const auto stiff = AnimationCurve::spring(1, 0, 1.0);
    for (int i = 0; i <= 100; ++i) {
        // The small margin is for rounding only; the stiff spring has to stay at or below its
        // target all the way.
        EXPECT_LE(stiff.valueAt(i / 100.0), 1.0 + 1e-9);
    }
}

TEST(Animation, AnimatesFrameAndAlphaToTheEndAndCallsBack) {
    View view(QRectF(0, 0, 100, 100));
    Completions done;
    View::animate(
        0.3, 0, AnimationOptions::CurveLinear,
        [&] {
            view.setFrame(QRectF(100, 0, 100, 100));
            view.setAlpha(0);
        },
        done.record());
    // The model jumps at once; the drawing moves.
    EXPECT_EQ(view.frame(), QRectF(100, 0, 100, 100));
    EXPECT_EQ(view.alpha(), 0);
    // Before the clock moves, the drawing still shows the old frame although the model already
    // holds the new one. Code that needs the place on screen has to read the presentation value.
    EXPECT_EQ(view.presentationFrame(), QRectF(0, 0, 100, 100));
    EXPECT_TRUE(view.hasAnimations());

    advance(150);
    EXPECT_NEAR(view.presentationFrame().x(), 50, 1e-6);
    EXPECT_NEAR(view.presentationAlpha(), 0.5, 1e-6);
    // Wide tolerance, because the drawn item is updated per frame and may lag: 16 ms of 300 is
    // already 0.053 of the fade.
    EXPECT_NEAR(view.opacity(), 0.5, 0.06); // the item drawn follows, frame by frame
    EXPECT_TRUE(done.calls.empty());

    advance(150);
    // 150 + 150 ms is the whole duration, and the completion arrives in that same advance, not in
    // one after it.
    EXPECT_EQ(done.calls, std::vector<bool>{true});
    EXPECT_EQ(view.presentationFrame(), QRectF(100, 0, 100, 100));
    EXPECT_FALSE(view.hasAnimations());
}

TEST(Animation, DelayHoldsTheStartValue) {
    View view(QRectF(0, 0, 10, 10));
    Completions done;
    View::animate(
        0.2, 0.5, AnimationOptions::CurveLinear, [&] { view.setAlpha(0); }, done.record());
    // 400 ms is still inside the delay of 500 ms. The next advance reaches 600 ms, which is 100 of
    // the 200 ms fade, and the last one reaches the end at 700 ms.
    advance(400);
    EXPECT_NEAR(view.presentationAlpha(), 1, 1e-9);
    advance(200); // 0.1 s into the animation
    EXPECT_NEAR(view.presentationAlpha(), 0.5, 1e-6);
    advance(100);
    EXPECT_EQ(done.calls, std::vector<bool>{true});
}

TEST(Animation, ANewAnimationOfTheSamePropertyReplacesTheRunningOne) {
    // Second animation starts half-way through a 1 s slide from x = 0 to x = 100.
    const struct {
        const char* name;
        AnimationOptions::Bits options;
        double startX; // where the second animation starts from
    } cases[] = {
        {"from the current state", AnimationOptions::BeginFromCurrentState, 50},
        {"from the model value", 0, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        View view(QRectF(0, 0, 10, 10));
        Completions first;
        Completions second;
        View::animate(
            1, 0, AnimationOptions::CurveLinear, [&] { view.setFrame(QRectF(100, 0, 10, 10)); },
            first.record());
        advance(500);
        View::animate(
            1, 0, AnimationOptions(AnimationOptions::CurveLinear | c.options),
            [&] { view.setFrame(QRectF(200, 0, 10, 10)); }, second.record());
        // Read before the clock moves, this is the new animation's starting point: 50, where the
        // drawing was, or 100, the model value the first block had already set.
        EXPECT_NEAR(view.presentationFrame().x(), c.startX, 1e-6);
        advance(500);
        // Half of the second slide: (50 + 200) / 2 = 125 from the current state, (100 + 200) / 2 =
        // 150 from the model.
        EXPECT_NEAR(view.presentationFrame().x(), (c.startX + 200) / 2, 1e-6);
        // The replaced animation ended unfinished, at the next clock turn.
        EXPECT_EQ(first.calls, std::vector<bool>{false});
        advance(500);
        EXPECT_EQ(second.calls, std::vector<bool>{true});
        EXPECT_EQ(view.presentationFrame().x(), 200);
    }
}

TEST(Animation, SettingAPropertyTwiceInABlockAnimatesFromTheFirstStart) {
    View view(QRectF(0, 0, 10, 10));
    View::animate(1, 0, AnimationOptions::CurveLinear, [&] {
        view.setAlpha(0.5);
        view.setAlpha(0);
    });
    advance(500);
    // Half-way from the first start, 1, to the last value, 0. Had the second call started afresh
    // from 0.5, this would read 0.25.
    EXPECT_NEAR(view.presentationAlpha(), 0.5, 1e-6);
}

TEST(Animation, CompletionWaitsForTheLastAnimationOfItsBlock) {
    View a(QRectF(0, 0, 10, 10));
    View b(QRectF(0, 0, 10, 10));
    Completions done;
    View::animate(
        0.4, 0, {},
        [&] {
            // Two properties on two views under one completion. Only b's centre is taken over
            // below; a's fade runs its full 0.4 s and holds the report back until then.
            a.setAlpha(0);
            b.setCenter(QPointF(100, 100));
        },
        done.record());
    // Another block takes over b's centre: the first block then cannot finish.
    View::animate(0.1, [&] { b.setCenter(QPointF(0, 0)); });
    advance(400);
    // The block reports once for all its animations, and a single one cut short makes the answer
    // false even though the fade came to its end.
    EXPECT_EQ(done.calls, std::vector<bool>{false});
}

TEST(Animation, RemoveAllAnimationsStopsAndReportsUnfinished) {
    View view(QRectF(0, 0, 10, 10));
    Completions done;
    View::animate(
        1, [&] { view.setAlpha(0); }, done.record());
    advance(100);
    view.removeAllAnimations();
    EXPECT_FALSE(view.hasAnimations());
    EXPECT_EQ(view.presentationAlpha(), 0); // the model value shows
    EXPECT_TRUE(done.calls.empty());        // told at the next clock turn
    testsupport::testClock().runDue();
    EXPECT_EQ(done.calls, std::vector<bool>{false});
}

TEST(Animation, BlocksWithoutChangesOrDurationStillCallBack) {
    View view(QRectF(0, 0, 10, 10));
    // The order of the cases matters: the second leaves alpha at 0.2, the third sets that same
    // value again, and the check after the loop relies on both.
    const struct {
        const char* name;
        double duration;
        std::function<void()> change;
    } cases[] = {
        {"no change", 0.5, [] {}},
        {"zero duration", 0, [&view] { view.setAlpha(0.2); }},
        {"same value", 0.5, [&view] { view.setAlpha(view.alpha()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Completions done;
        View::animate(c.duration, c.change, done.record());
        EXPECT_FALSE(view.hasAnimations());
        // Runs what is due without moving time. A duration of 0.5 s must not hold the callback
        // back when there is nothing to animate, and the answer is true because nothing was cut
        // short.
        testsupport::testClock().runDue();
        EXPECT_EQ(done.calls, std::vector<bool>{true});
    }
    EXPECT_EQ(view.alpha(), 0.2);
}

TEST(Animation, DisabledAnimationsApplyAtOnce) {
    View view(QRectF(0, 0, 10, 10));
    View::performWithoutAnimation([&] { view.setAlpha(0.5); });
    EXPECT_FALSE(view.hasAnimations());
    View::setAnimationsEnabled(false);
    View::animate(1, [&] { view.setAlpha(0.1); });
    // The switch is static and not tied to a view. Left off, it would carry over into later tests
    // in the same process.
    View::setAnimationsEnabled(true);
    EXPECT_FALSE(view.hasAnimations());
    // The block made while animations were off still applied its change, and the drawing shows it
    // without any clock turn.
    EXPECT_EQ(view.presentationAlpha(), 0.1);
}

TEST(Animation, RepeatAndAutoreverse) {
    View view(QRectF(0, 0, 10, 10));
    Completions done;
    View::animate(
        0.2, 0,
        AnimationOptions(AnimationOptions::Repeat | AnimationOptions::Autoreverse |
                         AnimationOptions::CurveLinear),
        [&] { view.setAlpha(0); }, done.record());
    // The steps add up. One way takes 200 ms, so the fade is half-way at 100, at its end at 200,
    // half-way back at 300 and at its start again at 400. The last 2000 ms are five more full
    // rounds of 400 ms, which end at the start value.
    const struct {
        qint64 step;
        double alpha;
    } steps[] = {{100, 0.5}, {100, 0}, {100, 0.5}, {100, 1}, {2000, 1}};
    for (const auto& s : steps) {
        advance(s.step);
        EXPECT_NEAR(view.presentationAlpha(), s.alpha, 1e-6);
    }
    EXPECT_TRUE(done.calls.empty()); // endless
    view.removeAllAnimations();
    testsupport::testClock().runDue();
    EXPECT_EQ(done.calls, std::vector<bool>{false});
}

TEST(Animation, InteractionIsBlockedUnlessAllowed) {
    View root(QRectF(0, 0, 100, 100));
    auto* moving = new View(QRectF(0, 0, 100, 100));
    root.addSubview(moving);
    View::animate(1, [&] { moving->setAlpha(0.5); });
    // While it animates, the subview is passed over and the touch falls to the view beneath,
    // although the point lies inside both.
    EXPECT_EQ(root.hitTest(QPointF(5, 5), nullptr), &root);
    advance(1000);
    EXPECT_EQ(root.hitTest(QPointF(5, 5), nullptr), moving);
    View::animate(1, 0, AnimationOptions::AllowUserInteraction, [&] { moving->setAlpha(1); });
    // Same animation state as in the first check, but the option keeps the moving view open to
    // touches.
    EXPECT_EQ(root.hitTest(QPointF(5, 5), nullptr), moving);
}

TEST(Animation, KeyframesRunInTheirWindows) {
    View view(QRectF(0, 0, 10, 10));
    Completions done;
    View::animateKeyframes(
        1, 0, {},
        [&] {
            // Start and length are fractions of the whole second: the first move fills 0 to 500
            // ms, the second 500 to 1000 ms, and the fade overlaps both from 250 to 750 ms.
            View::addKeyframe(0, 0.5, [&] { view.setCenter(QPointF(100, 5)); });
            View::addKeyframe(0.5, 0.5, [&] { view.setCenter(QPointF(100, 105)); });
            View::addKeyframe(0.25, 0.5, [&] { view.setAlpha(0); });
        },
        done.record());
    // The model already holds the value of the last key frame, before a single one has been
    // played.
    EXPECT_EQ(view.center(), QPointF(100, 105));
    // The centre starts at (5, 5). 250 ms is the middle of the first move, x = (5 + 100) / 2 =
    // 52.5. 500 ms is the middle of the fade. 750 ms is the middle of the second move, y = (5 +
    // 105) / 2 = 55, with the fade at its end.
    const struct {
        qint64 at;
        QPointF center;
        double alpha;
    } steps[] = {
        {250, {52.5, 5}, 1},
        {500, {100, 5}, 0.5},
        {750, {100, 55}, 0},
    };
    qint64 now = 0;
    for (const auto& s : steps) {
        // The table holds times from the start, the clock takes differences, so the time already
        // spent is subtracted.
        advance(s.at - now);
        now = s.at;
        SCOPED_TRACE(s.at);
        // Key frames ease in and out inside their windows; the middles are exact.
        EXPECT_NEAR(view.presentationPosition().x(), s.center.x(), 1e-3);
        EXPECT_NEAR(view.presentationPosition().y(), s.center.y(), 1e-3);
        EXPECT_NEAR(view.presentationAlpha(), s.alpha, 1e-3);
    }
    advance(250);
    EXPECT_EQ(done.calls, std::vector<bool>{true});
}

TEST(Animation, BeginCommitFormWithItsDidStop) {
    View view(QRectF(0, 0, 10, 10));
    Completions done;
    // Duration, curve and callback are set between begin and commit and belong to this block.
    // Setting them before the begin would not test the block's own settings.
    View::beginAnimations();
    View::setAnimationDuration(0.9);
    View::setAnimationCurve(AnimationOptions::CurveLinear);
    View::setAnimationDidStop(done.record());
    view.setAlpha(0.02);
    View::commitAnimations();
    advance(450);
    // Half-way from 1 to 0.02.
    EXPECT_NEAR(view.presentationAlpha(), 0.51, 1e-6);
    advance(450);
    EXPECT_EQ(done.calls, std::vector<bool>{true});
}

TEST(Animation, TransformsInterpolateByTheirParts) {
    View view(QRectF(0, 0, 100, 100));
    View::animate(1, 0, AnimationOptions::CurveLinear,
                  [&] { view.setTransform(QTransform().rotate(90).scale(2, 2)); });
    advance(500);
    // Averaging the two matrices entry by entry would give a first column of (0.5, 1): a length of
    // about 1.12 and an angle of about 63 degrees. Interpolating turn and scale apart gives 1.5
    // and 45 degrees, which is what the checks ask for.
    const QMatrix4x4 half = view.presentationTransform3D();
    EXPECT_NEAR(geometry::rotationAngleZ(half), M_PI / 4, 1e-4);
    EXPECT_NEAR(std::hypot(half(0, 0), half(1, 0)), 1.5, 1e-4);

    // The cover's swing: a y rotation with perspective back to the identity passes through the
    // half-open angle, not through a squashed matrix.
    View cover(QRectF(0, 0, 100, 150));
    cover.setAnchorPoint(QPointF(0, 0.5));
    QMatrix4x4 open = geometry::perspective(500);
    open = geometry::rotated(open, -M_PI / 2, 0, 1, 0);
    cover.setTransform3D(open);
    View::animate(1, 0, AnimationOptions::CurveLinear, [&] { cover.setTransform3D(QMatrix4x4()); });
    advance(500);
    const QMatrix4x4 m = cover.presentationTransform3D();
    // The perspective entry goes with one over the distance. Half-way to none, 1/500 becomes
    // 1/1000, so the expected matrix has twice the distance and half the angle.
    const QMatrix4x4 expected = geometry::rotated(geometry::perspective(1000), -M_PI / 4, 0, 1, 0);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(m(r, c), expected(r, c), 1e-3) << r << "," << c;
        }
    }
}

TEST(Animation, DecomposedTransformsRoundTrip) {
    // One matrix for each kind of part: none, move with turn and uneven scale, perspective with a
    // turn about y and about x, shear, and a mirror image with its negative determinant.
    const QMatrix4x4 matrices[] = {
        QMatrix4x4(),
        geometry::fromAffine(QTransform().translate(10, 20).rotate(33).scale(2, 0.5)),
        geometry::rotated(geometry::perspective(500), -M_PI / 3, 0, 1, 0),
        geometry::rotated(geometry::perspective(300), 0.7, 1, 0, 0),
        geometry::fromAffine(QTransform().shear(0.3, 0)),
        geometry::fromAffine(QTransform::fromScale(-1, 1)),
    };
    for (const auto& m : matrices) {
        // Interpolating a matrix with itself anywhere gives it back.
        const QMatrix4x4 same = geometry::interpolate(m, m, 0.37);
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                EXPECT_NEAR(same(r, c), m(r, c), 1e-4) << r << "," << c;
            }
        }
    }
}

TEST(Animation, LayerRotationRepeatsUntilRemoved) {
    View icon(QRectF(0, 0, 37, 37));
    // Both flags start at the opposite of what is expected, so the callback has to run and has to
    // pass false.
    bool stopped = false;
    bool finished = true;
    // No start value is given, so the turn begins at the model's angle, which is zero here.
    auto spin = LayerAnimation::basic(QStringLiteral("transform.rotation.z"));
    spin.toValue = 2 * M_PI;
    spin.duration = 0.6;
    spin.repeatCount = 3.4028235e38; // the largest float: never ends
    spin.didStop = [&](bool f) {
        stopped = true;
        finished = f;
    };
    icon.addAnimation(spin, QStringLiteral("rotateAnimation"));
    EXPECT_EQ(icon.animationKeys(), std::vector<QString>{QStringLiteral("rotateAnimation")});
    advance(150);
    // 150 of 600 ms is a quarter of a full turn.
    EXPECT_NEAR(icon.presentationValue(QStringLiteral("transform.rotation.z")).toDouble(), M_PI / 2,
                1e-3);
    EXPECT_EQ(icon.transform3D(), QMatrix4x4()); // the model never moves
    // A hundred more rounds, one minute in all. The animation must neither end nor report during
    // them.
    advance(600 * 100);
    EXPECT_FALSE(stopped);
    icon.removeAnimation(QStringLiteral("rotateAnimation"));
    testsupport::testClock().runDue();
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(finished);
    EXPECT_TRUE(icon.animationKeys().empty());
}

TEST(Animation, LayerAnimationFillAndKeyframes) {
    View view(QRectF(0, 0, 10, 10));
    auto fade = LayerAnimation::basic(QStringLiteral("opacity"));
    fade.fromValue = 1.0;
    fade.toValue = 0.0;
    fade.duration = 1;
    // Both settings are needed to hold the end: the fill mode keeps the last value in force after
    // the duration, and the next line keeps the animation from being dropped at that point.
    fade.fillMode = LayerAnimation::FillMode::Forwards;
    fade.removedOnCompletion = false;
    view.addAnimation(fade, QStringLiteral("fade"));
    advance(2000);
    EXPECT_EQ(view.presentationAlpha(), 0); // kept at its end
    EXPECT_EQ(view.alpha(), 1);

    auto pop = LayerAnimation::keyframe(QStringLiteral("transform.scale"));
    pop.values = {0.01, 1.05, 1.0};
    // Key times are fractions of the duration: 0.75 of 200 ms is 150 ms, where the value is 1.05.
    // At 175 ms it is half-way from there to 1.0, so 1.025.
    pop.keyTimes = {0, 0.75, 1};
    pop.duration = 0.2;
    View box(QRectF(0, 0, 10, 10));
    box.addAnimation(pop, QStringLiteral("pop"));
    advance(150);
    EXPECT_NEAR(box.presentationValue(QStringLiteral("transform.scale")).toDouble(), 1.05, 1e-4);
    advance(25);
    EXPECT_NEAR(box.presentationValue(QStringLiteral("transform.scale")).toDouble(), 1.025, 1e-4);
    advance(25);
    // Unlike the fade above, this one keeps the default for removal and is gone once its 200 ms
    // are over.
    EXPECT_FALSE(box.hasAnimations());

    // "by" adds to the start.
    auto slide = LayerAnimation::basic(QStringLiteral("position.x"));
    slide.byValue = 40.0;
    slide.duration = 1;
    box.addAnimation(slide, QString());
    advance(500);
    // The box's centre starts at x = 5, and half of the 40 is added to it.
    EXPECT_NEAR(box.presentationPosition().x(), 25, 1e-6);
}

TEST(Animation, CrossDissolveTransitionShowsTheOldLookOnTop) {
    View root(QRectF(0, 0, 100, 100));
    auto* panel = new View(QRectF(0, 0, 50, 50));
    panel->setBackgroundColor(Qt::red);
    root.addSubview(panel);
    Completions done;
    View::transition(
        panel, 0.4, AnimationOptions::TransitionCrossDissolve,
        [&] { panel->setBackgroundColor(Qt::blue); }, done.record());
    // The panel takes its new look at once. The old red look lives on in a second subview placed
    // above it, which fades out.
    EXPECT_EQ(panel->backgroundColor(), QColor(Qt::blue));
    ASSERT_EQ(root.subviews().size(), 2u);
    // Belongs to root and goes away when the transition is over, so this pointer must not be used
    // after the events are processed below.
    View* cover = root.subviews().back();
    // The cover lies over the panel and must not take its touches.
    EXPECT_FALSE(cover->isUserInteractionEnabled());
    advance(200);
    EXPECT_NEAR(cover->presentationAlpha(), 0.5, 0.05);
    advance(200);
    EXPECT_EQ(done.calls, std::vector<bool>{true});
    // The cover is gone from root's subviews once pending events have run, so the count is checked
    // after this and not right after the last advance.
    testsupport::processEvents();
    EXPECT_EQ(root.subviews().size(), 1u);
}

TEST(Animation, TransitionFromViewSwapsViews) {
    const struct {
        const char* name;
        AnimationOptions::Bits options;
    } cases[] = {
        {"flip", AnimationOptions::TransitionFlipFromLeft},
        {"curl", AnimationOptions::TransitionCurlUp},
        {"show and hide",
         AnimationOptions::TransitionCrossDissolve | AnimationOptions::ShowHideTransitionViews},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        View root(QRectF(0, 0, 100, 100));
        auto* container = new View(QRectF(0, 0, 100, 100));
        root.addSubview(container);
        auto* from = new View(QRectF(0, 0, 100, 100));
        auto* to = new View(QRectF(0, 0, 100, 100));
        container->addSubview(from);
        // With this option both views are already in the container and only their hidden flags
        // change places. Without it, the transition has to insert the new view itself, so it
        // starts with no superview.
        const bool showHide = (c.options & AnimationOptions::ShowHideTransitionViews) != 0;
        if (showHide) {
            container->addSubview(to);
            to->setHidden(true);
        }
        Completions done;
        View::transitionFromView(from, to, 0.5, c.options, done.record());
        advance(500);
        testsupport::processEvents();
        EXPECT_EQ(done.calls, std::vector<bool>{true});
        // The new view ends in the old one's container whether it was put there by the test or by
        // the transition.
        EXPECT_EQ(to->superview(), container);
        EXPECT_FALSE(to->isHidden());
        if (showHide) {
            EXPECT_TRUE(from->isHidden());
        }
        EXPECT_EQ(root.subviews().size(), 1u); // the picture is gone
        EXPECT_FALSE(container->hasAnimations());
    }
}

TEST(Animation, DestroyingAnAnimatingViewEndsItsAnimations) {
    // Outside the inner block, so it outlives the view: the completion is written after the view
    // has been destroyed.
    Completions done;
    {
        View view(QRectF(0, 0, 10, 10));
        View::animate(
            1, [&] { view.setAlpha(0); }, done.record());
    }
    testsupport::testClock().runDue();
    EXPECT_EQ(done.calls, std::vector<bool>{false});
    // Well past the planned end of 1 s. The animation must have left the clock with its view, or
    // the completion would come a second time.
    advance(2000); // nothing left to tick
    EXPECT_EQ(done.calls.size(), 1u);
}

TEST(Animation, AutoresizedSubviewsAnimateWithTheirSuperview) {
    View root(QRectF(0, 0, 100, 100));
    auto* bar = new View(QRectF(0, 90, 100, 10));
    // Root grows by 100 both ways. The flexible width takes the growth across, 100 to 200, and the
    // flexible top margin takes it downwards, 90 to 190, while the height stays 10.
    bar->setAutoresizingMask(View::FlexibleWidth | View::FlexibleTopMargin);
    root.addSubview(bar);
    View::animate(1, 0, AnimationOptions::CurveLinear,
                  [&] { root.setFrame(QRectF(0, 0, 200, 200)); });
    // The subview is laid out inside the block, so its change is caught by the same animation as
    // root's. Half-way it is 150 wide at y = 140.
    EXPECT_EQ(bar->frame(), QRectF(0, 190, 200, 10));
    advance(500);
    EXPECT_NEAR(bar->presentationFrame().width(), 150, 1e-6);
    EXPECT_NEAR(bar->presentationFrame().y(), 140, 1e-6);
}

} // namespace animationtest
