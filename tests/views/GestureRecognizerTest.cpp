/*
 * Checks what a recogniser keeps hold of (its actions, delegate, view and failure requirements)
 * while those objects are repeated, moved or destroyed. Tests that need touches attach a heap-made
 * tap recogniser to the child view of a Scene and inject taps in window coordinates. Counters,
 * captured variables or the scene's log then show which actions ran. The tests of the delegate and
 * of failure requirements need neither view nor touches.
 */
#include "platform/views/TapGestureRecognizer.h"
#include "platform/views/TouchDispatcher.h"
#include "tests/views/GestureTestSupport.h"

#include <gtest/gtest.h>

namespace gesturerecognizertest {

namespace {

using gesturetest::Scene;
using platform::GestureRecognizer;
using platform::TapGestureRecognizer;

// The middle of the Scene's child, which covers (100, 100) to (200, 200) in the window; in the
// child's own coordinates this is (50, 50).
const QPointF kInChild(150, 150);

class Target : public QObject {
public:
    void onTap(TapGestureRecognizer* recognizer) {
        ++calls;
        location = recognizer->locationInView(recognizer->view());
    }
    void other(GestureRecognizer*) { ++otherCalls; }
    int calls = 0;
    int otherCalls = 0;
    QPointF location;
};

// ScriptedDelegate has no QObject base of its own; with one, the delegate's destruction can be
// noticed.
class QObjectDelegate : public QObject, public gesturetest::ScriptedDelegate {};

TEST(GestureRecognizerTest, SameTargetAndMethodAreAddedOnce) {
    Scene scene;
    auto* tap = new TapGestureRecognizer;
    scene.child->addGestureRecognizer(tap);
    Target target;
    tap->addTarget(&target, &Target::onTap);
    tap->addTarget(&target, &Target::onTap);
    tap->addTarget(&target, &Target::other);
    // The repeated onTap counts once and the other method separately, hence 2.
    EXPECT_EQ(tap->actionCount(), 2);
    scene.injector.tap(kInChild);
    EXPECT_EQ(target.calls, 1);
    EXPECT_EQ(target.otherCalls, 1);
    // In the view's own coordinates.
    EXPECT_EQ(target.location, QPointF(50, 50));

    tap->removeTarget(&target, &Target::onTap);
    scene.injector.tap(kInChild);
    EXPECT_EQ(target.calls, 1);
    EXPECT_EQ(target.otherCalls, 2);
    // Without a method, every remaining action of the target goes.
    tap->removeTarget(&target);
    EXPECT_EQ(tap->actionCount(), 0);
}

TEST(GestureRecognizerTest, ActionsOfADestroyedTargetAreDropped) {
    Scene scene;
    auto* tap = new TapGestureRecognizer;
    scene.child->addGestureRecognizer(tap);
    int calls = 0;
    {
        QObject owner;
        tap->addTarget(&owner, [&calls](GestureRecognizer*) { ++calls; });
    }
    // The two actions add different amounts, so 10 means only this one ran; 11 would mean the
    // destroyed owner's action ran too.
    tap->addAction([&calls](GestureRecognizer*) { calls += 10; });
    scene.injector.tap(kInChild);
    EXPECT_EQ(calls, 10);
    EXPECT_EQ(tap->actionCount(), 1);
}

TEST(GestureRecognizerTest, DelegateThatIsAQObjectIsForgottenWhenDestroyed) {
    auto delegate = std::make_unique<QObjectDelegate>();
    TapGestureRecognizer tap;
    tap.setDelegate(delegate.get());
    EXPECT_EQ(tap.delegate(), delegate.get());
    delegate.reset();
    EXPECT_EQ(tap.delegate(), nullptr);
}

TEST(GestureRecognizerTest, ActionMayDeleteItsRecogniser) {
    Scene scene;
    auto* tap = new TapGestureRecognizer;
    scene.child->addGestureRecognizer(tap);
    int calls = 0;
    // The recogniser is deleted while its own actions are being run. The run must stop there: had
    // the second action followed, calls would be 101.
    tap->addAction([&calls](GestureRecognizer* r) {
        ++calls;
        delete r;
    });
    tap->addAction([&calls](GestureRecognizer*) { calls += 100; });
    scene.injector.tap(kInChild);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(scene.child->gestureRecognizers().empty());
    // A second tap at the same place shows that the dispatcher holds no pointer to the deleted
    // recogniser.
    scene.injector.tap(kInChild);
    EXPECT_TRUE(platform::TouchDispatcher::shared().engagedRecognizers().empty());
}

TEST(GestureRecognizerTest, MovingToAnotherViewCancelsAndFollowsTheNewView) {
    Scene scene;
    auto* tap = new TapGestureRecognizer;
    scene.child->addGestureRecognizer(tap);
    EXPECT_EQ(tap->view(), scene.child);
    const int id = scene.injector.touchDown(kInChild);
    // The touch is still down here. The move resets the recogniser, but the child keeps its touch
    // and logs an ordinary end, not a cancellation.
    scene.root->addGestureRecognizer(tap);
    EXPECT_EQ(tap->view(), scene.root);
    EXPECT_EQ(tap->state(), GestureRecognizer::State::Possible);
    EXPECT_EQ(tap->numberOfTouches(), 0);
    scene.injector.touchUp(id);
    EXPECT_EQ(scene.takeLog(), (QStringList{"child:began", "child:ended"}));
}

TEST(GestureRecognizerTest, FailureRequirementsSkipItselfDuplicatesAndDestroyedOnes) {
    TapGestureRecognizer tap;
    auto other = std::make_unique<TapGestureRecognizer>();
    tap.requireGestureRecognizerToFail(&tap);
    tap.requireGestureRecognizerToFail(nullptr);
    tap.requireGestureRecognizerToFail(other.get());
    tap.requireGestureRecognizerToFail(other.get());
    EXPECT_EQ(tap.failureRequirements(), std::vector<GestureRecognizer*>{other.get()});
    other.reset();
    EXPECT_TRUE(tap.failureRequirements().empty());
}

TEST(GestureRecognizerTest, StateChangesAreSignalledIncludingFailureAndReset) {
    Scene scene;
    auto* tap = new TapGestureRecognizer;
    scene.child->addGestureRecognizer(tap);
    QStringList states;
    QObject::connect(tap, &GestureRecognizer::stateChanged, [&states](GestureRecognizer::State s) {
        states << gesturetest::stateName(s);
    });
    scene.injector.tap(kInChild);
    // The tap gives "ended", and moving 40 points gives "failed"; each is followed by the return
    // to "possible".
    scene.injector.drag(kInChild, kInChild + QPointF(40, 0));
    EXPECT_EQ(states, (QStringList{"ended", "possible", "failed", "possible"}));
}

} // namespace

} // namespace gesturerecognizertest
