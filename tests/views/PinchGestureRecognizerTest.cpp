/*
 * Plays two-finger and one-finger touches into a fresh scene and checks the pinch recognizer's
 * state, scale and velocity. The injector sends the touches to the scene's root view, where the
 * recognizer is attached, and its actions report back. Scale is the ratio of the present finger
 * distance to a reference distance, which setScale moves.
 */
#include "platform/views/PinchGestureRecognizer.h"

#include "tests/views/GestureTestSupport.h"

#include <gtest/gtest.h>

namespace pinchgesturerecognizertest {

namespace {

using gesturetest::Scene;
using platform::EventInjector;
using platform::GestureRecognizer;
using platform::PinchGestureRecognizer;

const QPointF kCenter(187, 333);

TEST(PinchGestureRecognizerTest, ScaleFollowsTheFingersDistance) {
    const struct {
        qreal from;
        qreal to;
        qreal scale;
        bool velocityUp;
    } cases[] = {{100, 200, 2, true}, {200, 50, 0.25, false}};
    for (const auto& c : cases) {
        Scene scene;
        auto* pinch = new PinchGestureRecognizer;
        QStringList actions;
        gesturetest::logActions(pinch, QStringLiteral("pinch"), &actions);
        qreal scale = 0;
        qreal velocity = 0;
        pinch->addAction([&](GestureRecognizer* r) {
            // Only changes are recorded, so after the gesture the two variables hold the values of
            // the last change.
            if (r->state() == GestureRecognizer::State::Changed) {
                scale = pinch->scale();
                velocity = pinch->velocity();
            }
        });
        scene.root->addGestureRecognizer(pinch);
        scene.injector.pinch(kCenter, c.from, c.to, 200, 10, 30);
        // The end distance over the start distance: 200 / 100 gives 2, and 50 / 200 gives 0.25.
        // Closing fingers give a velocity that is not positive.
        EXPECT_NEAR(scale, c.scale, 1e-9);
        EXPECT_EQ(velocity > 0, c.velocityUp);
        EXPECT_EQ(actions.first(), QStringLiteral("pinch:began"));
        EXPECT_EQ(actions.last(), QStringLiteral("pinch:ended"));
        EXPECT_EQ(pinch->locationInView(nullptr), kCenter);
    }
}

TEST(PinchGestureRecognizerTest, SetScaleRebasesAndSmallChangesDoNotBegin) {
    Scene scene;
    auto* pinch = new PinchGestureRecognizer;
    scene.root->addGestureRecognizer(pinch);
    const std::vector<int> ids =
        scene.injector.touchesDown({kCenter - QPointF(50, 0), kCenter + QPointF(50, 0)});
    // From 100 to 108 points apart is too small a change to begin.
    scene.injector.touchesMove({{ids[1], kCenter + QPointF(58, 0)}});
    EXPECT_EQ(pinch->state(), GestureRecognizer::State::Possible);
    scene.injector.touchesMove({{ids[1], kCenter + QPointF(100, 0)}});
    EXPECT_EQ(pinch->state(), GestureRecognizer::State::Began);
    // 150 points apart against the first 100, not against the 108 of the ignored move.
    EXPECT_NEAR(pinch->scale(), 1.5, 1e-9);
    pinch->setScale(1);
    // With the scale set to 1 at 150 points apart, 300 points apart now reads as 2.
    scene.injector.touchesMove({{ids[1], kCenter + QPointF(250, 0)}});
    EXPECT_NEAR(pinch->scale(), 2, 1e-9);
    // Ended with a finger still down; back to possible once it lifts too.
    scene.injector.touchUp(ids[0]);
    EXPECT_EQ(pinch->state(), GestureRecognizer::State::Ended);
    scene.injector.touchUp(ids[1]);
    EXPECT_EQ(pinch->state(), GestureRecognizer::State::Possible);
}

TEST(PinchGestureRecognizerTest, OneFingerNeverBegins) {
    Scene scene;
    auto* pinch = new PinchGestureRecognizer;
    QStringList actions;
    gesturetest::logActions(pinch, QStringLiteral("pinch"), &actions);
    scene.root->addGestureRecognizer(pinch);
    scene.injector.drag(kCenter, kCenter + QPointF(100, 100));
    // An empty log means that no action was sent at all, not even for a failed gesture.
    EXPECT_TRUE(actions.isEmpty());
}

} // namespace

} // namespace pinchgesturerecognizertest
