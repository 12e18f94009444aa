/*
 * Keeps a touch's place in window coordinates and converts it when a view asks, so the answer
 * follows the view's geometry at the time of the call.
 */
#include "platform/views/Touch.h"

#include "platform/core/Clock.h"
#include "platform/views/View.h"

namespace platform {

Touch::Touch(int identifier, const QPointF& locationInWindow, double timestamp)
    : identifier_(identifier)
    , location_(locationInWindow)
    , previousLocation_(locationInWindow)
    , timestamp_(timestamp) {}

QPointF Touch::locationInView(const View* view) const {
    return view ? view->convertPointFromView(location_, nullptr) : location_;
}

QPointF Touch::previousLocationInView(const View* view) const {
    return view ? view->convertPointFromView(previousLocation_, nullptr) : previousLocation_;
}

void Touch::setLocationInWindow(const QPointF& location) {
    // The order matters: assigning location_ first would make both locations equal and lose the
    // distance moved.
    previousLocation_ = location_;
    location_ = location;
}

void Touch::resetLocationInWindow(const QPointF& location) {
    previousLocation_ = location;
    location_ = location;
}

View* Touch::view() const {
    return view_;
}

View* Touch::window() const {
    return window_;
}

void Touch::setView(View* view) {
    view_ = view;
}

void Touch::setWindow(View* window) {
    window_ = window;
}

double Touch::currentTimestamp() {
    // Nanoseconds to seconds: 1,500,000,000 gives 1.5.
    return Clock::current().monotonicNanos() / 1e9;
}

} // namespace platform
