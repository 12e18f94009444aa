// The tracking-changed signal of a control: sent once when it starts following a touch and
// once when it stops, however the touch ends, with isTracking() already matching.

#include "platform/views/Control.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Slider.h"
#include "platform/views/Window.h"

#include <gtest/gtest.h>

#include <vector>

namespace controltrackingtest {

namespace {

using platform::EventInjector;
using platform::Window;

// A control that stops following the touch after `movesFollowed` moves, or never starts.
class PickyControl : public platform::Control {
public:
    using Control::Control;
    // False makes beginTracking() refuse the touch, so tracking never starts.
    bool acceptsTouch = true;
    // Large enough that a test which leaves it alone never runs out of moves.
    int movesFollowed = 1000;

protected:
    bool beginTracking(platform::Touch*, platform::Event*) override { return acceptsTouch; }
    bool continueTracking(platform::Touch*, platform::Event*) override {
        // The count drops before it is compared. With 2, the first move leaves 1 and tracking goes
        // on; the second leaves 0 and tracking stops.
        return --movesFollowed > 0;
    }
};

// Keeps the value carried by each signal beside what isTracking() answered at that moment. If the
// two lists are equal, the flag had already changed when the signal went out.
struct TrackingLog {
    std::vector<bool> sent;
    std::vector<bool> isTrackingWhenSent;
    std::vector<unsigned> eventsAfter;

    void watch(platform::Control* control) {
        // The lambda captures this, so the log must stay at the same address for as long as the
        // control can send.
        QObject::connect(control, &platform::Control::trackingChanged, [this, control](bool now) {
            sent.push_back(now);
            isTrackingWhenSent.push_back(control->isTracking());
        });
    }
};

class ControlTracking : public ::testing::Test {
protected:
    void SetUp() override {
        EventInjector::advance(1000);
        window.makeKeyAndVisible();
        control = new PickyControl(QRectF(0, 100, 100, 50));
        window.addSubview(control);
        // Connected before a test adds its own observer. Qt calls slots in the order they were
        // connected, so the log sees each signal first.
        log.watch(control);
    }

    Window window;
    PickyControl* control = nullptr;
    TrackingLog log;
};

TEST_F(ControlTracking, ATapBeginsAndEndsOnce) {
    EventInjector in(&window);
    const int id = in.touchDown(QPointF(50, 120));
    EXPECT_EQ(log.sent, (std::vector<bool>{true}));
    in.touchMove(id, QPointF(60, 125));
    in.touchMove(id, QPointF(400, 600)); // far outside: still tracked
    EXPECT_EQ(log.sent, (std::vector<bool>{true}));
    // Moving far outside did not end the tracking; only the lift does, giving one true and one
    // false in all.
    in.touchUp(id);
    EXPECT_EQ(log.sent, (std::vector<bool>{true, false}));
    EXPECT_EQ(log.isTrackingWhenSent, log.sent);
    EXPECT_FALSE(control->isTracking());
}

TEST_F(ControlTracking, EveryWayOfStoppingEndsTheTracking) {
    EventInjector in(&window);
    // Cancelled by the system.
    int id = in.touchDown(QPointF(50, 120));
    in.touchCancel(id);
    EXPECT_EQ(log.sent, (std::vector<bool>{true, false}));

    // Disabled under the finger.
    id = in.touchDown(QPointF(50, 120));
    // The signal comes from setEnabled() itself, before the finger is lifted.
    control->setEnabled(false);
    EXPECT_EQ(log.sent, (std::vector<bool>{true, false, true, false}));
    in.touchUp(id);
    EXPECT_EQ(log.sent.size(), 4u) << "the lift after the cancel sends nothing more";
    // Needed for the next part, since a disabled control would not start tracking again.
    control->setEnabled(true);

    // The control declines to follow on the second move; the lift sends nothing more.
    control->movesFollowed = 2;
    // No moves have been made in this test so far, so the count is still 2: the move to x 55 is
    // followed and the move to x 60 is declined.
    id = in.touchDown(QPointF(50, 120));
    in.touchMove(id, QPointF(55, 120));
    EXPECT_TRUE(control->isTracking());
    in.touchMove(id, QPointF(60, 120));
    EXPECT_FALSE(control->isTracking());
    in.touchUp(id);
    // Three touches, ended by a cancel, by disabling and by the control's own refusal, give three
    // true and false pairs.
    EXPECT_EQ(log.sent, (std::vector<bool>{true, false, true, false, true, false}));
    EXPECT_EQ(log.isTrackingWhenSent, log.sent);
}

TEST_F(ControlTracking, ATouchTheControlDeclinesSendsNothing) {
    // Refusing to track is separate from sending touch events: the tap below still sends
    // TouchUpInside, but trackingChanged stays silent.
    control->acceptsTouch = false;
    std::vector<unsigned> upInside;
    control->addAction([&](platform::Control*, platform::Event*) { upInside.push_back(1); },
                       platform::Control::TouchUpInside);
    EventInjector in(&window);
    in.tap(QPointF(50, 120));
    EXPECT_TRUE(log.sent.empty());
    EXPECT_EQ(upInside.size(), 1u) << "the touch events are still sent";

    // A slider follows only a touch that starts on its thumb.
    auto* slider = new platform::Slider(QRectF(0, 300, 228, platform::Slider::kHeight));
    window.addSubview(slider);
    TrackingLog sliderLog;
    sliderLog.watch(slider);
    // The slider is still at its lowest value, so its thumb is at the left end and a touch at x
    // 200 misses it.
    in.tap(QPointF(200, 300 + platform::Slider::kHeight / 2));
    EXPECT_TRUE(sliderLog.sent.empty());
    const QPointF thumb = slider->convertPointToView(
        slider
            ->thumbRectForBounds(slider->bounds(), slider->trackRectForBounds(slider->bounds()), 0)
            .center(),
        nullptr);
    in.drag(thumb, thumb + QPointF(60, 0), 300, 5);
    EXPECT_EQ(sliderLog.sent, (std::vector<bool>{true, false}));
}

TEST_F(ControlTracking, AnObserverMayDeleteTheControl) {
    // This slot runs after the log's, which still needs a live control to call isTracking(). The
    // deletion takes place inside the control's own signal, so code that runs after the signal
    // must not touch the control again.
    QObject::connect(control, &platform::Control::trackingChanged, [this](bool now) {
        if (!now) {
            delete control;
            // Cleared so that the test can tell the deletion happened without reading freed
            // memory.
            control = nullptr;
        }
    });
    EventInjector in(&window);
    in.tap(QPointF(50, 120));
    EXPECT_EQ(control, nullptr);
    EXPECT_EQ(log.sent, (std::vector<bool>{true, false}));
}

} // namespace

} // namespace controltrackingtest
