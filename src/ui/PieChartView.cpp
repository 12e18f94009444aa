/*
 * Draws each slice as one thick arc stroke instead of a filled shape, which serves both pie and
 * ring. A first pass over the data source sums the values and a second turns each into an angle.
 * Nothing is cached, so each draw asks for every value twice, and the answers must agree within a
 * draw.
 */
#include "ui/PieChartView.h"

#include <QtGui/QPainter>

#include <numbers>

PieChartView::PieChartView(const QRectF& frame)
    : platform::View(frame) {}

void PieChartView::reloadData() {
    setNeedsDisplay();
}

void PieChartView::draw(QPainter& painter, const QRectF& rect) {
    platform::View::draw(painter, rect);
    if (!datasource_) {
        return;
    }
    const QRectF box = bounds();
    const double radius = box.width() / 2;
    double thickness = radius;
    if (delegate_) {
        if (const auto hole = delegate_->centerCircleRadius()) {
            // With radius 50 and a hole of 30 the stroke is 20 thick. Its centre line then runs at
            // 40, so it covers 30 to 50. Without a hole it is 50 thick around 25 and reaches the
            // middle.
            thickness = radius - *hole;
        }
    }
    const long n = datasource_->numberOfSlicesInPieChartView(this);
    if (n < 1) {
        return;
    }
    double sum = 0;
    for (long i = 0; i < n; ++i) {
        sum += datasource_->valueForSliceAtIndex(this, static_cast<unsigned long>(i));
    }
    // Slices that sum to 0 have no angles: nothing is drawn.
    if (sum == 0) {
        return;
    }
    constexpr double kDegrees = 180 / std::numbers::pi;
    const double arcRadius = radius - thickness / 2;
    const QRectF arcBox(box.left() + radius - arcRadius, box.top() + box.height() / 2 - arcRadius,
                        2 * arcRadius, 2 * arcRadius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // Minus a quarter turn is 12 o'clock.
    float start = float(-std::numbers::pi / 2);
    for (long i = 0; i < n; ++i) {
        const auto index = static_cast<unsigned long>(i);
        // For values 1 and 3 the first slice ends at -pi/2 + 2 pi / 4 = 0, which is 3 o'clock, and
        // the second covers the other three quarters.
        const float end = float(start + datasource_->valueForSliceAtIndex(this, index) * 2 *
                                            std::numbers::pi / sum);
        QPainterPath arc;
        // Angles grow clockwise on screen; Qt's grow counter-clockwise, hence the signs.
        arc.arcMoveTo(arcBox, -start * kDegrees);
        arc.arcTo(arcBox, -start * kDegrees, -(end - start) * kDegrees);
        QPen pen(datasource_->colorForSliceAtIndex(this, index), thickness);
        // Other cap styles would run past the slice's ends into its neighbours.
        pen.setCapStyle(Qt::FlatCap);
        painter.strokePath(arc, pen);
        start = end;
    }
    painter.restore();
}
