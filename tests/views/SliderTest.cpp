/*
 * Exercises a slider through its geometry, its setters and injected drags. The fixture nests the
 * slider in a host view inside a window and logs the value at each ValueChanged, so a test can
 * tell a change made by a finger from one made in code. Drags start at the thumb's centre, which
 * the fixture works out from the slider's own track and thumb rectangles. The animation test moves
 * the injected clock instead and looks at the frames shown on the way.
 */
#include "platform/views/Slider.h"

#include "platform/views/EventInjector.h"
#include "platform/views/PanGestureRecognizer.h"
#include "platform/views/Window.h"

#include <gtest/gtest.h>

#include <memory>

namespace viewsslidertest {

namespace {

using platform::Control;
using platform::EventInjector;
using platform::Slider;
using platform::Window;

class SliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventInjector::advance(1000);
        window = std::make_unique<Window>();
        window->makeKeyAndVisible();
        // The view between window and slider gives the pan test an ancestor to attach its
        // recogniser to.
        host = new platform::View(QRectF(0, 0, 375, 400));
        window->addSubview(host);
        // A 228-point track: the thumb's centre travels 200 points, from x 14 to 214.
        slider = new Slider(QRectF(0, 100, 228, Slider::kHeight));
        host->addSubview(slider);
        slider->addAction([this](Control*, platform::Event*) { values.push_back(slider->value()); },
                          Control::ValueChanged);
    }

    // Follows the current value: x is 14 at value 0 and 114 at 0.5. The null target view gives the
    // coordinates the injector needs.
    QPointF thumbCenter() const {
        const QRectF track = slider->trackRectForBounds(slider->bounds());
        return slider->convertPointToView(
            slider->thumbRectForBounds(slider->bounds(), track, slider->value()).center(), nullptr);
    }

    std::unique_ptr<Window> window;
    platform::View* host = nullptr;
    Slider* slider = nullptr;
    std::vector<float> values;
};

TEST_F(SliderTest, ValueIsClampedToTheRange) {
    slider->setMinimumValue(10);
    slider->setMaximumValue(20);
    const std::pair<float, float> cases[] = {{15, 15}, {5, 10}, {25, 20}};
    for (const auto& [given, kept] : cases) {
        slider->setValue(given);
        EXPECT_FLOAT_EQ(slider->value(), kept);
    }
    // Neither setValue nor a change of the range sends an action, even when the value had to be
    // clamped.
    EXPECT_TRUE(values.empty());
}

TEST_F(SliderTest, ThumbFollowsTheValue) {
    const QRectF track = slider->trackRectForBounds(slider->bounds());
    EXPECT_EQ(track, QRectF(0, 14.5, 228, 2));
    EXPECT_DOUBLE_EQ(slider->thumbRectForBounds(slider->bounds(), track, 0).center().x(), 14);
    // Half of the 200 points of travel, plus the 14 at the left end: 14 + 0.5 * 200 = 114.
    EXPECT_DOUBLE_EQ(slider->thumbRectForBounds(slider->bounds(), track, 0.5f).center().x(), 114);
    EXPECT_DOUBLE_EQ(slider->thumbRectForBounds(slider->bounds(), track, 1).center().x(), 214);
}

TEST_F(SliderTest, DraggingTheThumbChangesTheValueContinuously) {
    EventInjector in(window.get());
    // Both ends are computed before the drag begins. The 100 points are covered in 5 steps of 20,
    // and each step adds 20 / 200 = 0.1 to the value.
    in.drag(thumbCenter(), thumbCenter() + QPointF(100, 0), 300, 5);
    EXPECT_NEAR(slider->value(), 0.5, 0.001);
    ASSERT_EQ(values.size(), 5u);
    EXPECT_NEAR(values.front(), 0.1, 0.001);
    EXPECT_NEAR(values.back(), 0.5, 0.001);
}

TEST_F(SliderTest, NotContinuousSendsOnceAtTheEnd) {
    slider->setContinuous(false);
    EventInjector in(window.get());
    // The finger goes 300 points where the thumb has 200, so the value stops at 1.
    in.drag(thumbCenter(), thumbCenter() + QPointF(300, 0), 300, 5);
    EXPECT_FLOAT_EQ(slider->value(), 1);
    EXPECT_EQ(values, std::vector<float>{1});
}

TEST_F(SliderTest, TouchesAwayFromTheThumbDoNothing) {
    EventInjector in(window.get());
    // The touch lands on the track, but at value 0 the thumb covers just x 0 to 28. The slider
    // does not jump to a touched place.
    in.drag(QPointF(150, 115), QPointF(200, 115), 300, 5);
    EXPECT_FLOAT_EQ(slider->value(), 0);
    EXPECT_TRUE(values.empty());
}

TEST_F(SliderTest, AnAncestorsPanWaitsWhileTheThumbMoves) {
    auto* pan = new platform::PanGestureRecognizer();
    int panned = 0;
    pan->addAction([&](platform::GestureRecognizer* r) {
        // Counting Began alone gives one per gesture, however many moves follow.
        if (r->state() == platform::GestureRecognizer::State::Began) {
            ++panned;
        }
    });
    host->addGestureRecognizer(pan);
    EventInjector in(window.get());
    in.drag(thumbCenter(), thumbCenter() + QPointF(100, 0), 300, 5);
    EXPECT_EQ(panned, 0);
    EXPECT_NEAR(slider->value(), 0.5, 0.001);
    // Away from the thumb the pan works.
    in.drag(QPointF(100, 300), QPointF(200, 300), 300, 5);
    // This also shows that the recogniser is attached and working, which gives the zero above its
    // meaning.
    EXPECT_EQ(panned, 1);
}

TEST_F(SliderTest, AnimatedValueSlidesTheThumb) {
    slider->setValue(1, true);
    // The value changes at once; the animation concerns only what is shown.
    EXPECT_FLOAT_EQ(slider->value(), 1);
    EventInjector::advance(150);
    window->layoutIfNeeded();
    const QRectF track = slider->trackRectForBounds(slider->bounds());
    const qreal endX = slider->thumbRectForBounds(slider->bounds(), track, 1).x();
    // Some subview (the thumb) is on its way, not yet at the end.
    bool moving = false;
    for (platform::View* part : slider->subviews()) {
        const QRectF shown = part->presentationFrame();
        // The thumb is recognised by its width. Its left edge runs from 0 to endX, 214 - 14 = 200,
        // and must be strictly between the two.
        if (shown.width() == Slider::kThumbSize && shown.x() > 0 && shown.x() < endX) {
            moving = true;
        }
    }
    EXPECT_TRUE(moving);
    EventInjector::advance(300);
    EXPECT_TRUE(values.empty());
}

} // namespace

} // namespace viewsslidertest
