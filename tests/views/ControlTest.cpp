/*
 * Sends injected touches to a Control in a window and checks which events it sends, how its state
 * changes and how its targets are called. The fixture puts the control inside a TouchCounter and
 * record() adds one logging action per entry of kEventNames, so a test performs touches and
 * compares the log with a list of short names. Touches that a disabled control lets through show
 * up in the host's counters instead. Time is advanced before separate touch sequences, because a
 * touch soon after a tap would count as a repeat.
 */
#include "platform/views/Control.h"

#include "platform/views/Button.h"
#include "platform/views/EventInjector.h"
#include "platform/views/TapGestureRecognizer.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace controltest {

namespace {

using platform::Control;
using platform::Event;
using platform::EventInjector;
using platform::TouchSet;
using platform::View;
using platform::Window;

// Pairs one control event with the short name that the expected lists use.
struct EventName {
    unsigned event;
    const char* name;
};

// An event missing from this table leaves no trace in the log, so a test can't notice it being
// sent.
constexpr EventName kEventNames[] = {
    {Control::TouchDown, "down"},
    {Control::TouchDownRepeat, "repeat"},
    {Control::TouchDragInside, "in"},
    {Control::TouchDragOutside, "out"},
    {Control::TouchDragEnter, "enter"},
    {Control::TouchDragExit, "exit"},
    {Control::TouchUpInside, "up-in"},
    {Control::TouchUpOutside, "up-out"},
    {Control::TouchCancel, "cancel"},
    {Control::ValueChanged, "value"},
    {Control::PrimaryActionTriggered, "primary"},
};

// Writes the name of every control event the control sends.
void record(Control* control, QStringList* log) {
    // An action isn't told which event caused it, so each event gets its own action, with its name
    // captured by value.
    for (const EventName& entry : kEventNames) {
        const QString name = QString::fromLatin1(entry.name);
        control->addAction([log, name](Control*, Event*) { log->append(name); }, entry.event);
    }
}

// Counts the touches that reach it (the responder chain from a disabled control).
class TouchCounter : public View {
public:
    using View::View;
    int began = 0;
    int ended = 0;
    void touchesBegan(const TouchSet&, Event*) override { ++began; }
    void touchesEnded(const TouchSet&, Event*) override { ++ended; }
};

// Offers the three method shapes the tests register: no arguments, the sender, and a sender of a
// derived type with the event. They are plain member functions, handed to addTarget() by pointer.
class Receiver : public QObject {
public:
    int plain = 0;
    int withSender = 0;
    Control* lastSender = nullptr;
    void onPlain() { ++plain; }
    void onSender(Control* sender) {
        ++withSender;
        lastSender = sender;
    }
    void onButton(platform::Button* sender, Event*) { lastSender = sender; }
};

// The control covers x 100 to 200 and y 100 to 144, so the usual touch at (150, 120) falls inside
// it, and the host fills the area around it.
class ControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Far from any earlier tap, so the first touch is a first tap.
        EventInjector::advance(1000);
        window = std::make_unique<Window>();
        window->makeKeyAndVisible();
        host = new TouchCounter(QRectF(0, 0, 375, 667));
        window->addSubview(host);
        control = new Control(QRectF(100, 100, 100, 44));
        host->addSubview(control);
        // The recorder is registered before a test adds its own actions, so it counts as one
        // action in actionCount() and runs on the same sends as theirs.
        record(control, &log);
    }

    std::unique_ptr<Window> window;
    TouchCounter* host = nullptr;
    Control* control = nullptr;
    QStringList log;
};

struct TrackCase {
    const char* name;
    std::vector<QPointF> moves; // after touching down at (150, 120)
    // True ends the sequence with touchCancel() in place of touchUp().
    bool cancel;
    QStringList expected;
};

TEST_F(ControlTest, TouchSequencesSendTheirEvents) {
    // The control's right edge is at x 200. A move to 260 is 60 points past it, within the
    // 70-point margin, and still counts as inside; a move to 300 is 100 points past it and counts
    // as outside. Crossing that limit sends the drag event first and then the exit or enter event.
    const std::vector<TrackCase> cases = {
        {"tap", {}, false, {"down", "up-in", "primary"}},
        {"drag inside", {{160, 125}}, false, {"down", "in", "up-in", "primary"}},
        // 70 points around the bounds still count as inside.
        {"drag into the margin", {{260, 120}}, false, {"down", "in", "up-in", "primary"}},
        {"drag out", {{300, 120}}, false, {"down", "out", "exit", "up-out"}},
        {"drag out and back",
         {{300, 120}, {150, 120}},
         false,
         {"down", "out", "exit", "in", "enter", "up-in", "primary"}},
        {"cancel", {}, true, {"down", "cancel"}},
    };
    for (const TrackCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one control and one log, so the previous case's events must be cleared
        // first.
        log.clear();
        // Without this gap the next touch could count as a second tap and put "repeat" into the
        // log.
        EventInjector::advance(1000);
        EventInjector in(window.get());
        const int id = in.touchDown(QPointF(150, 120));
        EXPECT_TRUE(control->isHighlighted());
        EXPECT_TRUE(control->isTracking());
        for (const QPointF& point : c.moves) {
            in.touchMove(id, point);
        }
        if (c.cancel) {
            in.touchCancel(id);
        } else {
            in.touchUp(id);
        }
        EXPECT_EQ(log, c.expected);
        EXPECT_FALSE(control->isHighlighted());
        EXPECT_FALSE(control->isTracking());
    }
}

TEST_F(ControlTest, HighlightFollowsTheFingerInAndOut) {
    EventInjector in(window.get());
    const int id = in.touchDown(QPointF(150, 120));
    // This is 150 points past the right edge, beyond the margin. The highlight goes off while the
    // finger is still down, and returning within the bounds turns it on again.
    in.touchMove(id, QPointF(350, 120));
    EXPECT_FALSE(control->isHighlighted());
    EXPECT_FALSE(control->isTouchInside());
    in.touchMove(id, QPointF(190, 140));
    EXPECT_TRUE(control->isHighlighted());
    EXPECT_TRUE(control->isTouchInside());
    in.touchUp(id);
}

TEST_F(ControlTest, SecondTapOfADoubleTapAlsoSendsTouchDownRepeat) {
    EventInjector in(window.get());
    // Both taps send their own down and up-in; only the second touch adds a repeat, hence the
    // counts 2, 1 and 2.
    in.tap(QPointF(150, 120), 2);
    EXPECT_EQ(log.count(QStringLiteral("down")), 2);
    EXPECT_EQ(log.count(QStringLiteral("repeat")), 1);
    EXPECT_EQ(log.count(QStringLiteral("up-in")), 2);
}

TEST_F(ControlTest, DisabledControlPassesTouchesToItsSuperview) {
    control->setEnabled(false);
    EXPECT_EQ(control->state(), Control::StateDisabled);
    EventInjector in(window.get());
    // The touch is not lost: the control logs nothing, while the host sees one begin and one end.
    in.tap(QPointF(150, 120));
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(host->began, 1);
    EXPECT_EQ(host->ended, 1);
}

TEST_F(ControlTest, DisablingWhileTrackingCancels) {
    EventInjector in(window.get());
    const int id = in.touchDown(QPointF(150, 120));
    // Disabling sends the cancel at once, with the finger still down. The later lift must add
    // neither an up event nor a second cancel.
    control->setEnabled(false);
    EXPECT_FALSE(control->isTracking());
    EXPECT_FALSE(control->isHighlighted());
    in.touchUp(id);
    EXPECT_EQ(log, (QStringList{"down", "cancel"}));
}

TEST_F(ControlTest, StatesCombine) {
    control->setSelected(true);
    control->setHighlighted(true);
    EXPECT_EQ(control->state(), Control::StateSelected | Control::StateHighlighted);
    // The states are bits joined with OR, and disabling adds its bit without clearing the others.
    // A highlight set from code survives here, unlike the one from a tracked touch in the test
    // above.
    control->setEnabled(false);
    EXPECT_EQ(control->state(),
              Control::StateSelected | Control::StateHighlighted | Control::StateDisabled);
}

TEST_F(ControlTest, TargetsAndMethods) {
    Receiver receiver;
    control->addTarget(&receiver, &Receiver::onPlain, Control::TouchUpInside);
    // Adding the same method again only adds events: it still runs once per send.
    control->addTarget(&receiver, &Receiver::onPlain,
                       Control::TouchUpInside | Control::ValueChanged);
    control->addTarget(&receiver, &Receiver::onSender, Control::ValueChanged);
    EXPECT_EQ(control->allTargets(), std::vector<QObject*>{&receiver});
    EXPECT_EQ(control->actionCount(Control::TouchUpInside), 2); // the recorder and onPlain

    // Both events go out in one send, so onPlain, registered for both, runs once and not twice.
    control->sendActionsForControlEvents(Control::TouchUpInside | Control::ValueChanged);
    EXPECT_EQ(receiver.plain, 1);
    EXPECT_EQ(receiver.withSender, 1);
    EXPECT_EQ(receiver.lastSender, control);

    // Only the TouchUpInside registration goes. The next send leaves plain at 1, and the
    // ValueChanged send after it raises plain and withSender to 2.
    control->removeTarget(&receiver, &Receiver::onPlain, Control::TouchUpInside);
    control->sendActionsForControlEvents(Control::TouchUpInside);
    EXPECT_EQ(receiver.plain, 1);
    control->sendActionsForControlEvents(Control::ValueChanged);
    EXPECT_EQ(receiver.plain, 2);

    EXPECT_EQ(receiver.withSender, 2);

    // Without a method or an event mask, the call drops all of the receiver's registrations, so
    // even a send of AllEvents changes no count.
    control->removeTarget(&receiver);
    EXPECT_TRUE(control->allTargets().empty());
    control->sendActionsForControlEvents(Control::AllEvents);
    EXPECT_EQ(receiver.plain, 2);
    EXPECT_EQ(receiver.withSender, 2);
}

TEST_F(ControlTest, ActionsOfADestroyedTargetAreDropped) {
    auto receiver = std::make_unique<Receiver>();
    control->addTarget(receiver.get(), &Receiver::onPlain, Control::TouchUpInside);
    // The target dies without removeTarget() being called; the control has to notice by itself and
    // forget the action.
    receiver.reset();
    EXPECT_TRUE(control->allTargets().empty());
    control->sendActionsForControlEvents(Control::TouchUpInside); // must not call through
    EXPECT_EQ(control->actionCount(Control::TouchUpInside), 1);   // the recorder only
}

// The deletion happens in the middle of a send, so the control must stop there: the action
// registered after it may not run. The fixture's control pointer dangles from then on, which is
// why the test looks at a QPointer, which Qt clears when the object is destroyed.
TEST_F(ControlTest, AnActionMayDestroyItsControl) {
    QPointer<Control> watched(control);
    int after = 0;
    control->addAction([&](Control* sender, Event*) { delete sender; }, Control::TouchUpInside);
    control->addAction([&](Control*, Event*) { ++after; }, Control::TouchUpInside);
    EventInjector in(window.get());
    in.tap(QPointF(150, 120));
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(after, 0);
}

TEST_F(ControlTest, ActionMethodTakesTheSenderType) {
    Receiver receiver;
    auto* button = new platform::Button(platform::Button::Type::System, QRectF(10, 10, 60, 30));
    host->addSubview(button);
    // onButton takes a Button* where the other methods take a Control*, so the sender has to
    // arrive as the derived type.
    button->addTarget(&receiver, &Receiver::onButton, Control::TouchUpInside);
    EventInjector in(window.get());
    // The button's frame starts at (10, 10) and measures 60 by 30, so (40, 25) is its centre.
    in.tap(QPointF(40, 25));
    EXPECT_EQ(receiver.lastSender, button);
}

TEST_F(ControlTest, ButtonsWinOverAnAncestorsSingleTap) {
    auto* button = new platform::Button(platform::Button::Type::System, QRectF(10, 10, 60, 30));
    host->addSubview(button);
    int buttonTaps = 0;
    button->addAction([&](Control*, Event*) { ++buttonTaps; }, Control::TouchUpInside);
    auto* tap = new platform::TapGestureRecognizer();
    int hostTaps = 0;
    tap->addAction([&](platform::GestureRecognizer* r) {
        // A recognizer's action can run in more than one state, so only the ended state is counted
        // as a tap.
        if (r->state() == platform::GestureRecognizer::State::Ended) {
            ++hostTaps;
        }
    });
    host->addGestureRecognizer(tap);

    EventInjector in(window.get());
    // The touch lies within both the button and the host that has the recognizer, and only the
    // button may react.
    in.tap(QPointF(40, 25));
    EXPECT_EQ(buttonTaps, 1);
    EXPECT_EQ(hostTaps, 0);
    in.tap(QPointF(300, 500)); // elsewhere the host's tap works
    EXPECT_EQ(hostTaps, 1);
}

} // namespace

} // namespace controltest
