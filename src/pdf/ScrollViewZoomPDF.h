#pragma once
// Zoom helpers the two PDF page containers share over a platform scroll view: where the
// content may rest, whether it is zoomed, a double tap's zoom in or back out, and the one-step
// zoom of the reader's buttons.

#include <QtCore/QPointF>
#include <QtCore/QRectF>

namespace platform {
class ScrollView;
} // namespace platform

namespace ZoomPDF {

// The zoom a double tap on an unzoomed page goes to.
inline constexpr double kZoomInScale = 1.667;
// One step of increaseZoomScale/decreaseZoomScale: a tenth of the zoom range.
inline constexpr double kZoomStepShare = 0.1;

// The largest content offset on each axis, never negative.
QPointF maxOffset(const platform::ScrollView& scrollView);
// `offset` capped at maxOffset on each axis; an infinite coordinate becomes 0.
QPointF fitOffset(const platform::ScrollView& scrollView, const QPointF& offset);
bool isZoomed(const platform::ScrollView& scrollView);
// The rectangle of the frame's size divided by `scale`, centred on `center`.
QRectF zoomRectForScale(const platform::ScrollView& scrollView, double scale,
                        const QPointF& center);
// Zoomed: back to scale 1; else to kZoomInScale about `center` (in the scroll view's content
// coordinates). Always animated; `animated` is kept for the callers that pass it.
void updateZoomScaleWithCenter(platform::ScrollView& scrollView, const QPointF& center,
                               bool animated);
// One step up (down), capped at the maximum (minimum) zoom, animated; the zoom it goes to.
double increaseZoomScale(platform::ScrollView& scrollView);
double decreaseZoomScale(platform::ScrollView& scrollView);

} // namespace ZoomPDF
