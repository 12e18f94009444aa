/*
 * Widens the hit area sideways only, and leaves points outside it to the base test.
 */
#include "src/ui/MyView.h"

MyView::MyView(const QRectF& frame)
    : View(frame) {}

bool MyView::pointInside(const QPointF& point, platform::Event* event) {
    // Only the frame's size is used, as the point is compared from a zero origin.
    const QRectF f = frame();
    if (point.x() >= -kTouchSlop && point.x() <= f.width() + kTouchSlop && point.y() >= 0 &&
        point.y() <= f.height()) {
        return true;
    }
    return View::pointInside(point, event);
}
