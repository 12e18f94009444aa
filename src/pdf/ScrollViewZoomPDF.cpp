/*
 * Works out offsets and zoom changes from a scroll view's own state and keeps none itself. The
 * offset helpers only compute a point for the caller to apply, while the zoom helpers change the
 * scroll view, with animation.
 */
#include "pdf/ScrollViewZoomPDF.h"

#include "platform/views/ScrollView.h"

#include <algorithm>
#include <cmath>

namespace ZoomPDF {

namespace {

// With a range of 1 to 10 a step is (10 - 1) x 0.1 = 0.9, so 1 goes to 1.9 and 9.5 stops at 10.
double zoomStep(const platform::ScrollView& scrollView) {
    return (scrollView.maximumZoomScale() - scrollView.minimumZoomScale()) * kZoomStepShare;
}

// Only the upper end is capped: with a cap of 300, 450 becomes 300 and 120 stays.
qreal fitCoordinate(qreal value, qreal cap) {
    if (std::isinf(value)) {
        return 0;
    }
    return std::min(value, cap);
}

} // namespace

QPointF maxOffset(const platform::ScrollView& scrollView) {
    const QSizeF content = scrollView.contentSize();
    const QSizeF size = scrollView.bounds().size();
    return {std::max<qreal>(content.width() - size.width(), 0),
            std::max<qreal>(content.height() - size.height(), 0)};
}

QPointF fitOffset(const platform::ScrollView& scrollView, const QPointF& offset) {
    const QPointF cap = maxOffset(scrollView);
    return {fitCoordinate(offset.x(), cap.x()), fitCoordinate(offset.y(), cap.y())};
}

bool isZoomed(const platform::ScrollView& scrollView) {
    return scrollView.zoomScale() > scrollView.minimumZoomScale();
}

QRectF zoomRectForScale(const platform::ScrollView& scrollView, double scale,
                        const QPointF& center) {
    // A 400 x 800 frame at scale 2 gives a 200 x 400 rectangle, which fills the frame when shown
    // at that scale.
    const QSizeF size = scrollView.frame().size() / scale;
    return {center.x() - size.width() / 2, center.y() - size.height() / 2, size.width(),
            size.height()};
}

void updateZoomScaleWithCenter(platform::ScrollView& scrollView, const QPointF& center,
                               bool /*animated*/) {
    if (isZoomed(scrollView)) {
        // The bounds are as large as the visible area, so a rectangle of that size fits at scale
        // 1.
        scrollView.zoomToRect(scrollView.bounds(), true);
        return;
    }
    // The zoom rectangle is in the zooming view's own coordinates; the tap is in the content's.
    QPointF centerInView = center;
    // Without a delegate or a zooming view the centre is used unconverted.
    if (auto* delegate = scrollView.delegate()) {
        if (platform::View* view = delegate->viewForZoomingInScrollView(&scrollView)) {
            centerInView = scrollView.convertPointToView(center, view);
        }
    }
    scrollView.zoomToRect(zoomRectForScale(scrollView, kZoomInScale, centerInView), true);
}

double increaseZoomScale(platform::ScrollView& scrollView) {
    const double zoom = scrollView.zoomScale();
    if (zoom >= scrollView.maximumZoomScale()) {
        return zoom;
    }
    const double target = std::min(zoom + zoomStep(scrollView), scrollView.maximumZoomScale());
    scrollView.setZoomScale(target, true);
    return target;
}

double decreaseZoomScale(platform::ScrollView& scrollView) {
    const double zoom = scrollView.zoomScale();
    if (zoom <= scrollView.minimumZoomScale()) {
        return zoom;
    }
    const double target = std::max(zoom - zoomStep(scrollView), scrollView.minimumZoomScale());
    scrollView.setZoomScale(target, true);
    return target;
}

} // namespace ZoomPDF
