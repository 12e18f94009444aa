/*
 * Exercises a switch through taps, drags and setOn, and compares its state, its thumb's place and
 * its drawn pixels. The fixture counts ValueChanged, which separates a change made by a finger
 * from one made in code. Taps and drags use window coordinates, and the injected clock has to be
 * moved on for the thumb to slide and for gestures to stay apart.
 */
#include "platform/views/Switch.h"

#include "platform/views/EventInjector.h"
#include "platform/views/Window.h"

#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace switchtest {

namespace {

using platform::Control;
using platform::EventInjector;
using platform::Switch;
using platform::Window;

class SwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventInjector::advance(1000);
        window = std::make_unique<Window>();
        window->makeKeyAndVisible();
        // The size asked for is deliberately not the switch's own, so the size test can see that
        // only the origin is kept.
        toggle = new Switch(QRectF(100, 100, 200, 200));
        window->addSubview(toggle);
        toggle->addAction([this](Control*, platform::Event*) { ++changes; }, Control::ValueChanged);
    }

    std::unique_ptr<Window> window;
    Switch* toggle = nullptr;
    int changes = 0;
};

TEST_F(SwitchTest, AlwaysItsOwnSize) {
    EXPECT_EQ(toggle->frame(), QRectF(100, 100, Switch::kWidth, Switch::kHeight));
    EXPECT_EQ(toggle->sizeThatFits(QSizeF(500, 500)), QSizeF(51, 31));
}

TEST_F(SwitchTest, TapTogglesAndSlidesTheThumb) {
    EXPECT_FALSE(toggle->isOn());
    const qreal offX = toggle->thumbFrame().x();
    EventInjector in(window.get());
    in.tap(QPointF(125, 115));
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(changes, 1);
    // The thumb slides over a quarter of a second.
    EventInjector::advance(100);
    // At 100 of 250 ms the thumb has left its place but has not arrived.
    const qreal midway = toggle->thumbFrame().x();
    EXPECT_GT(midway, offX);
    EventInjector::advance(300);
    // The thumb is 27 wide and rests 2 from the right edge: 51 - 2 - 27 = 22.
    EXPECT_DOUBLE_EQ(toggle->thumbFrame().x(), Switch::kWidth - 2 - 27);

    EventInjector::advance(1000);
    in.tap(QPointF(125, 115));
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(changes, 2);
}

TEST_F(SwitchTest, SetOnSendsNothing) {
    toggle->setOn(true);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(changes, 0);
    // Correct without moving the clock, since setOn without an animation argument places the thumb
    // at once.
    EXPECT_DOUBLE_EQ(toggle->thumbFrame().x(), 22);
}

struct DragCase {
    const char* name;
    bool startOn;
    qreal toX; // window x the finger ends at (the switch spans 100..151)
    bool endOn;
    int changes;
};

TEST_F(SwitchTest, DraggingTheThumbSetsTheSideItEndsOn) {
    const DragCase cases[] = {
        {"off, dragged right", false, 160, true, 1},
        {"off, dragged a little", false, 110, false, 0},
        {"on, dragged left", true, 80, false, 1},
        {"on, dragged further right", true, 200, true, 0},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        EventInjector::advance(1000);
        toggle->setOn(c.startOn);
        // Cleared for each row, as the fixture's counter would otherwise carry over from the row
        // before.
        changes = 0;
        // Both points lie on the thumb. When on, it covers window x 122 to 149, because the switch
        // starts at 100.
        const qreal start = c.startOn ? 137 : 115;
        EventInjector in(window.get());
        // The finger travels toX - 115 from either start. For a toX of 80 that is -35, so the row
        // that begins on runs from 137 to 102.
        in.drag(QPointF(start, 115), QPointF(c.toX + (start - 115), 115), 200, 8);
        EventInjector::advance(500);
        EXPECT_EQ(toggle->isOn(), c.endOn);
        EXPECT_EQ(changes, c.changes);
    }
}

TEST_F(SwitchTest, TrackTakesTheOnTintWhileOn) {
    toggle->setOnTintColor(QColor(255, 0, 0));
    toggle->setOffBorderColor(QColor(0, 0, 255));
    // Draws the switch anew at each call, so a later call shows the state at that time.
    const auto pixel = [this](const QPoint& at) {
        QImage image(51, 31, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        toggle->render(painter);
        painter.end();
        return image.pixelColor(at);
    };
    // Off: a white track with a blue edge; on: a red track (the thumb covers the other end).
    EXPECT_EQ(pixel(QPoint(40, 15)), QColor(Qt::white));
    EXPECT_EQ(pixel(QPoint(25, 0)).blue(), 255);
    toggle->setOn(true);
    // x 10 lies left of the thumb, which starts at 22 when on, so the track shows there.
    EXPECT_EQ(pixel(QPoint(10, 15)), QColor(255, 0, 0));
}

} // namespace

} // namespace switchtest
