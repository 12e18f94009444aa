// Observing the controls' properties that screens watch: told once per change, with old and new
// values, and never after the observer's owner is gone.

#include "platform/views/Button.h"
#include "platform/views/EventInjector.h"
#include "platform/views/PageControl.h"
#include "platform/views/Slider.h"
#include "platform/views/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace controlobservationtest {

namespace {

using platform::EventInjector;
using platform::Window;

// Each pair is (old, new) in the order the calls arrive, so a whole history compares in one
// EXPECT_EQ.
template <typename T>
using Changes = std::vector<std::pair<T, T>>;

// The returned lambda keeps a reference to the vector, which must therefore outlive the
// observation.
template <typename T>
auto recorder(Changes<T>& into) {
    return [&into](const T& old, const T& now) { into.emplace_back(old, now); };
}

} // namespace

TEST(ControlObservation, PageControlCurrentPageFromCodeAndFromTaps) {
    EventInjector::advance(1000);
    Window window;
    window.makeKeyAndVisible();
    auto* dots = new platform::PageControl(QRectF(0, 100, 200, 37));
    dots->setNumberOfPages(3);
    window.addSubview(dots);
    auto owner = std::make_unique<QObject>();
    Changes<int> pages;
    dots->currentPageChanges().observe(owner.get(), recorder(pages));

    // From page 0 of 3 this records {0, 2}. The tap at x 20 of a 200-point-wide control lies left
    // of its middle and steps back one page, {2, 1}. Shrinking to one page then forces page 1 down
    // to 0, {1, 0}.
    dots->setCurrentPage(2);
    dots->setCurrentPage(7); // clamped to 2: no change
    EventInjector in(&window);
    in.tap(QPointF(20, 118));  // back to 1
    dots->setNumberOfPages(1); // clamps to 0
    EXPECT_EQ(pages, (Changes<int>{{0, 2}, {2, 1}, {1, 0}}));

    // With the owner gone, the move from page 0 to page 2 below is a real change, yet the list
    // must stay at three entries.
    owner.reset();
    dots->setNumberOfPages(3);
    dots->setCurrentPage(2);
    EXPECT_EQ(pages.size(), 3u);
}

TEST(ControlObservation, SliderTrackingFromGrabToLift) {
    EventInjector::advance(1000);
    Window window;
    window.makeKeyAndVisible();
    auto* slider = new platform::Slider(QRectF(0, 100, 228, platform::Slider::kHeight));
    window.addSubview(slider);
    QObject owner;
    Changes<bool> tracking;
    std::vector<bool> seenDuring;
    slider->trackingChanges().observe(&owner, recorder(tracking));
    slider->trackingChanges().observe(&owner, [&](bool, bool now) { seenDuring.push_back(now); });
    EventInjector in(&window);
    // The thumb rectangle for value 0 is in the slider's own coordinates; converting to nullptr
    // gives the window coordinates that the injected touches use.
    const QPointF thumb = slider->convertPointToView(
        slider
            ->thumbRectForBounds(slider->bounds(), slider->trackRectForBounds(slider->bounds()), 0)
            .center(),
        nullptr);
    in.drag(thumb, thumb + QPointF(60, 0), 300, 5);
    EXPECT_EQ(tracking, (Changes<bool>{{false, true}, {true, false}}));

    // A touch away from the thumb tracks nothing.
    in.tap(QPointF(200, 100 + platform::Slider::kHeight / 2));
    EXPECT_EQ(tracking.size(), 2u);

    // A cancelled touch ends the tracking too.
    const int id = in.touchDown(slider->convertPointToView(
        slider
            ->thumbRectForBounds(slider->bounds(), slider->trackRectForBounds(slider->bounds()),
                                 slider->value())
            .center(),
        nullptr));
    // The drag moved the thumb, so the touch above was aimed with slider->value() instead of 0.
    // Had it missed the thumb, no tracking would have begun and the cancel would have nothing to
    // end.
    in.touchCancel(id);
    EXPECT_EQ(tracking,
              (Changes<bool>{{false, true}, {true, false}, {false, true}, {true, false}}));
    EXPECT_EQ(seenDuring.size(), 4u);
}

TEST(ControlObservation, ButtonEnabledState) {
    platform::Button button(platform::Button::Type::Custom, QRectF(0, 0, 80, 40));
    auto owner = std::make_unique<QObject>();
    Changes<bool> enabled;
    button.enabledChanges().observe(owner.get(), recorder(enabled));
    button.setEnabled(false);
    // Repeating the same value must add no entry, which is why only two pairs are expected for
    // three calls.
    button.setEnabled(false);
    button.setEnabled(true);
    EXPECT_EQ(enabled, (Changes<bool>{{true, false}, {false, true}}));
    owner.reset();
    button.setEnabled(false);
    EXPECT_EQ(enabled.size(), 2u);
}

} // namespace controlobservationtest
