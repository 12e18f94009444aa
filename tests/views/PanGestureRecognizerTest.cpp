/*
 * Feeds injected touches to a PanGestureRecognizer on a child view and checks when it begins, what
 * translation and velocity it reports, and how it resets. PanFixture attaches the recognizer and
 * records its actions as text such as "pan:began", so the sequence of states can be compared as a
 * list. Some tests use drag() for a whole gesture; others send single touches by id and move the
 * clock with EventInjector::advance between them, because velocity depends on that time.
 */
#include "platform/views/PanGestureRecognizer.h"

#include "tests/views/GestureTestSupport.h"

#include <gtest/gtest.h>

namespace pangesturerecognizertest {

namespace {

using gesturetest::Scene;
using gesturetest::ScriptedDelegate;
using platform::EventInjector;
using platform::GestureRecognizer;
using platform::PanGestureRecognizer;

const QPointF kInChild(150, 150);

struct PanFixture {
    // The members are all constructed before this body runs, so &actions is valid although the
    // list is declared last. Its address is handed to the logger, so a fixture must not be copied
    // or moved.
    PanFixture() {
        pan = new PanGestureRecognizer;
        gesturetest::logActions(pan, QStringLiteral("pan"), &actions);
        scene.child->addGestureRecognizer(pan);
    }
    Scene scene;
    PanGestureRecognizer* pan = nullptr;
    QStringList actions;
};

TEST(PanGestureRecognizerTest, BeginsPastTheHysteresis) {
    PanFixture f;
    const int id = f.scene.injector.touchDown(kInChild);
    f.scene.injector.touchMove(id, kInChild + QPointF(6, 8)); // exactly 10 points
    EXPECT_TRUE(f.actions.isEmpty());
    // Now 11 points from the touch-down, although only about 6.7 from the previous point. The
    // distance from the start decides, and it must exceed 10, not just reach it.
    f.scene.injector.touchMove(id, kInChild + QPointF(0, 11));
    EXPECT_EQ(f.actions, QStringList{"pan:began"});
    f.scene.injector.touchUp(id);
    EXPECT_EQ(f.actions, (QStringList{"pan:began", "pan:ended"}));
}

TEST(PanGestureRecognizerTest, TranslationCountsFromTheTouchDownAlsoInShouldBegin) {
    PanFixture f;
    ScriptedDelegate delegate;
    QPointF atShouldBegin;
    QPointF velocityAtShouldBegin;
    delegate.shouldBegin = [&](GestureRecognizer*) {
        // Read while the recognizer is still asking for leave to begin, when the movement so far
        // must already be measurable.
        atShouldBegin = f.pan->translationInView(f.scene.child);
        velocityAtShouldBegin = f.pan->velocityInView(f.scene.child);
        return true;
    };
    f.pan->setDelegate(&delegate);
    QPointF atEnd;
    f.pan->addAction([&](GestureRecognizer* r) {
        if (r->state() == GestureRecognizer::State::Ended) {
            // Taken inside the action, because the translation is back at zero once the gesture is
            // over.
            atEnd = f.pan->translationInView(nullptr);
        }
    });
    // Six steps of (10, -5) each. The first is already about 11.2 points long, so shouldBegin is
    // asked there and sees exactly one step.
    f.scene.injector.drag(kInChild, kInChild + QPointF(60, -30), 60, 6);
    EXPECT_EQ(atShouldBegin, QPointF(10, -5));
    EXPECT_GT(velocityAtShouldBegin.x(), 0);
    EXPECT_LT(velocityAtShouldBegin.y(), 0);
    EXPECT_EQ(atEnd, QPointF(60, -30));
}

TEST(PanGestureRecognizerTest, TranslationAndVelocityInAScaledView) {
    PanFixture f;
    f.scene.child->setTransform(QTransform::fromScale(2, 2));
    QPointF translation;
    QPointF velocity;
    f.pan->addAction([&](GestureRecognizer* r) {
        // Each change overwrites the last, so the values checked are those of the final move.
        if (r->state() == GestureRecognizer::State::Changed) {
            translation = f.pan->translationInView(f.scene.child);
            velocity = f.pan->velocityInView(f.scene.child);
        }
    });
    // 100 points in 100 ms on screen: 1000 points per second, half that in the scaled view.
    f.scene.injector.drag(kInChild, kInChild + QPointF(100, 0), 100, 10);
    EXPECT_NEAR(translation.x(), 50, 1e-6);
    EXPECT_NEAR(translation.y(), 0, 1e-6);
    EXPECT_NEAR(velocity.x(), 500, 1e-6);
}

TEST(PanGestureRecognizerTest, SetTranslationRebasesAndRestingKillsVelocity) {
    PanFixture f;
    const int id = f.scene.injector.touchDown(kInChild);
    // Gives the two positions different times; velocity needs an interval to be worked out from.
    EventInjector::advance(10);
    f.scene.injector.touchMove(id, kInChild + QPointF(30, 0));
    // Makes the current position count as (5, 5). The next move, from 30 to 40, adds 10 and gives
    // (15, 5) instead of 40.
    f.pan->setTranslation(QPointF(5, 5), f.scene.child);
    EventInjector::advance(10);
    f.scene.injector.touchMove(id, kInChild + QPointF(40, 0));
    EXPECT_EQ(f.pan->translationInView(f.scene.child), QPointF(15, 5));
    EXPECT_GT(f.pan->velocityInView(nullptr).x(), 0);
    // The finger stays down but does not move for 150 ms, so the speed of the last move no longer
    // counts.
    EventInjector::advance(150);
    EXPECT_EQ(f.pan->velocityInView(nullptr), QPointF(0, 0));
    f.scene.injector.touchUp(id);
}

TEST(PanGestureRecognizerTest, TouchCountLimits) {
    const struct {
        const char* name;
        int minimum;
        int maximum;
        int fingers;
        bool begins;
    } cases[] = {
        {"oneFingerDefault", 1, INT_MAX, 1, true},
        {"twoFingersNeededOneGiven", 2, INT_MAX, 1, false},
        {"twoFingersNeededTwoGiven", 2, INT_MAX, 2, true},
        {"extraFingerIgnored", 1, 1, 2, true},
    };
    for (const auto& c : cases) {
        // A fresh fixture for every case keeps limits and logged actions from leaking into the
        // next.
        PanFixture f;
        f.pan->setMinimumNumberOfTouches(c.minimum);
        f.pan->setMaximumNumberOfTouches(c.maximum);
        int touchesAtBegin = 0;
        f.pan->addAction([&](GestureRecognizer* r) {
            if (r->state() == GestureRecognizer::State::Began) {
                touchesAtBegin = r->numberOfTouches();
            }
        });
        f.scene.injector.drag(kInChild, kInChild + QPointF(0, 40), 100, 4, c.fingers);
        EXPECT_EQ(f.actions.contains(QStringLiteral("pan:began")), c.begins) << c.name;
        if (c.begins) {
            // Fingers beyond the maximum are not counted: with a maximum of 1 and two fingers
            // down, min(2, 1) = 1 touch is reported.
            EXPECT_EQ(touchesAtBegin, std::min(c.fingers, c.maximum)) << c.name;
        }
    }
}

TEST(PanGestureRecognizerTest, LiftingOneOfTwoFingersDoesNotJumpTheTranslation) {
    PanFixture f;
    const std::vector<int> ids =
        f.scene.injector.touchesDown({kInChild, kInChild + QPointF(40, 0)});
    f.scene.injector.touchesMove(
        {{ids[0], kInChild + QPointF(0, 20)}, {ids[1], kInChild + QPointF(40, 20)}});
    ASSERT_EQ(f.actions, QStringList{"pan:began"});
    // The midpoint of the two fingers lies 20 points right of the first, so lifting the second
    // shifts it by -20 in x. The translation must absorb that and stay (0, 20).
    f.scene.injector.touchUp(ids[1]);
    EXPECT_EQ(f.pan->translationInView(nullptr), QPointF(0, 20));
    f.scene.injector.touchMove(ids[0], kInChild + QPointF(0, 30));
    EXPECT_EQ(f.pan->translationInView(nullptr), QPointF(0, 30));
    f.scene.injector.touchUp(ids[0]);
    // Just one "pan:changed", from the last move: lifting the second finger neither ends the pan
    // nor reports a change.
    EXPECT_EQ(f.actions, (QStringList{"pan:began", "pan:changed", "pan:ended"}));
}

TEST(PanGestureRecognizerTest, ResetsForTheNextDrag) {
    PanFixture f;
    f.scene.injector.drag(kInChild, kInChild + QPointF(50, 0));
    EXPECT_EQ(f.pan->state(), GestureRecognizer::State::Possible);
    EXPECT_EQ(f.pan->translationInView(nullptr), QPointF(0, 0));
    // Cleared so that first() below belongs to the second drag.
    f.actions.clear();
    f.scene.injector.drag(kInChild, kInChild + QPointF(0, 50), 300, 5);
    EXPECT_EQ(f.actions.first(), QStringLiteral("pan:began"));
    EXPECT_EQ(f.actions.last(), QStringLiteral("pan:ended"));
}

} // namespace

} // namespace pangesturerecognizertest
