// The page container's geometry: where a tap on the page turns back, turns forward or toggles
// the bars, and the frame of a page view.

#include "controller/bookshelf/read/ReadBookViewController.h"

#include "controller/bookshelf/read/PagesinfoCaculateProgressView.h"

#include <algorithm>

namespace {

// The bands reach this far past the thirds of the height.
constexpr qreal kBandOverlap = 16;
// The height of a status bar that leaves the page as it is.
constexpr qreal kPlainStatusBarHeight = 20;

} // namespace

ReadBookViewController::TapZone ReadBookViewController::tapZoneAtPoint(const QPointF& point,
                                                                       const QSizeF& size) {
    const qreal w = size.width();
    const qreal h = size.height();
    const qreal x = point.x();
    const qreal y = point.y();
    if (x < 2 * w / 3 && y < h / 3 - kBandOverlap) {
        return TapZone::Previous;
    }
    if (x < w / 3 && y > h / 3 - kBandOverlap) {
        return TapZone::Previous;
    }
    if (x > 2 * w / 3 && y < 2 * h / 3 + kBandOverlap) {
        return TapZone::Next;
    }
    if (x > w / 3 && y > 2 * h / 3 + kBandOverlap) {
        return TapZone::Next;
    }
    return TapZone::Middle;
}

QRectF ReadBookViewController::contentViewFrameIn(const QRectF& bounds,
                                                  const QRectF& statusBarFrame,
                                                  bool statusBarVisible) {
    QRectF frame = bounds;
    const qreal side = std::min(statusBarFrame.width(), statusBarFrame.height());
    if (statusBarVisible && side > kPlainStatusBarHeight) {
        frame.setHeight(frame.height() + side - kPlainStatusBarHeight);
    }
    return frame;
}
