/*
 * Drives a long-press recognizer with injected touches and a stepped clock, and checks which
 * actions it reports and in what order. Each test builds a fresh PressFixture, or one for each row
 * of cases, which puts the recognizer on the scene's child view and logs its actions as strings
 * such as "press:began". The clock steps are in milliseconds, while the recognizer's own duration
 * is set in seconds.
 */
#include "platform/views/LongPressGestureRecognizer.h"

#include "tests/views/GestureTestSupport.h"

#include <gtest/gtest.h>

namespace longpressgesturerecognizertest {

namespace {

using gesturetest::Scene;
using platform::EventInjector;
using platform::GestureRecognizer;
using platform::LongPressGestureRecognizer;

// In the injector's coordinates. Inside the child this is (50, 50), as the location check after a
// move by 80 to (130, 50) shows.
const QPointF kInChild(150, 150);

// The logger keeps a pointer to this object's actions list, so a fixture must stay where it was
// built and not be copied.
struct PressFixture {
    PressFixture() {
        press = new LongPressGestureRecognizer;
        gesturetest::logActions(press, QStringLiteral("press"), &actions);
        scene.child->addGestureRecognizer(press);
    }
    Scene scene;
    LongPressGestureRecognizer* press = nullptr;
    QStringList actions;
};

TEST(LongPressGestureRecognizerTest, BeginsAtTheMinimumDurationAndFollowsTheFinger) {
    PressFixture f;
    const int id = f.scene.injector.touchDown(kInChild);
    // Stops one millisecond short, so the next step of 1 pins the default duration at exactly 500.
    EventInjector::advance(499);
    EXPECT_TRUE(f.actions.isEmpty());
    EventInjector::advance(1);
    EXPECT_EQ(f.actions, QStringList{"press:began"});
    // Once begun, the finger may wander.
    f.scene.injector.touchMove(id, kInChild + QPointF(80, 0));
    EXPECT_EQ(f.press->locationInView(f.scene.child), QPointF(130, 50));
    f.scene.injector.touchUp(id);
    EXPECT_EQ(f.actions, (QStringList{"press:began", "press:changed", "press:ended"}));
}

TEST(LongPressGestureRecognizerTest, FailsWhenTheFingerMovesOrLiftsEarly) {
    const struct {
        const char* name;
        qreal move;
        bool liftEarly;
    } cases[] = {{"moved", 11, false}, {"lifted", 0, true}, {"movedWithinAllowance", 10, false}};
    // The finger moves or lifts at 200 ms, well before 500, and the wait then runs to 1000 ms. A
    // move of 11 fails while 10 still begins, so the default allowance includes its limit.
    for (const auto& c : cases) {
        PressFixture f;
        const int id = f.scene.injector.touchDown(kInChild);
        EventInjector::advance(200);
        if (c.move > 0) {
            f.scene.injector.touchMove(id, kInChild + QPointF(0, c.move));
        }
        if (c.liftEarly) {
            f.scene.injector.touchUp(id);
        }
        EventInjector::advance(800);
        const bool began = f.actions.contains(QStringLiteral("press:began"));
        EXPECT_EQ(began, std::string(c.name) == "movedWithinAllowance") << c.name;
        f.scene.injector.touchUp(id);
    }
}

TEST(LongPressGestureRecognizerTest, SettingsChangeDurationMovementAndFingers) {
    PressFixture f;
    f.press->setMinimumPressDuration(1.0);
    f.press->setAllowableMovement(30);
    f.press->setNumberOfTouchesRequired(2);
    const std::vector<int> ids =
        f.scene.injector.touchesDown({kInChild, kInChild + QPointF(20, 0)});
    // 25 points is over the default allowance of 10 but under the 30 set here, and a single finger
    // moves, so the press survives only if the new setting is used.
    f.scene.injector.touchesMove({{ids[0], kInChild + QPointF(0, 25)}});
    EventInjector::advance(999);
    EXPECT_TRUE(f.actions.isEmpty());
    EventInjector::advance(1);
    EXPECT_EQ(f.actions, QStringList{"press:began"});
    f.scene.injector.touchesUp(ids);

    // One finger of two is not enough.
    f.actions.clear();
    // Held for 1500 ms, longer than the required second, so only the missing finger can stop it.
    const int single = f.scene.injector.touchDown(kInChild);
    EventInjector::advance(1500);
    f.scene.injector.touchUp(single);
    EXPECT_TRUE(f.actions.isEmpty());
}

TEST(LongPressGestureRecognizerTest, TapFirstThenPress) {
    PressFixture f;
    f.press->setNumberOfTapsRequired(1);
    // A press without the tap first does nothing.
    f.scene.injector.longPress(kInChild, 800);
    // The press above lasted longer than the default 500 ms, so only the missing tap held it back.
    // This pause keeps it apart from the tap that follows.
    EventInjector::advance(1000);
    EXPECT_TRUE(f.actions.isEmpty());
    f.scene.injector.tap(kInChild);
    EventInjector::advance(100);
    const int id = f.scene.injector.touchDown(kInChild);
    EventInjector::advance(500);
    EXPECT_EQ(f.actions, QStringList{"press:began"});
    f.scene.injector.touchUp(id);
}

TEST(LongPressGestureRecognizerTest, CancelledTouchCancelsARunningPress) {
    PressFixture f;
    const int id = f.scene.injector.touchDown(kInChild);
    EventInjector::advance(600);
    f.scene.injector.touchCancel(id);
    EXPECT_EQ(f.actions, (QStringList{"press:began", "press:cancelled"}));
    // After a cancel the recognizer is already back in its starting state, ready for another
    // touch.
    EXPECT_EQ(f.press->state(), GestureRecognizer::State::Possible);
}

} // namespace

} // namespace longpressgesturerecognizertest
