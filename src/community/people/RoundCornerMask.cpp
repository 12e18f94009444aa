/*
 * Draws the circle, surround and badge that lie over a square picture. The setters only store a
 * value and ask for a redraw; draw() then paints from the stored values, back to front.
 */
#include "src/community/people/RoundCornerMask.h"

#include <QtGui/QPainter>

RoundCornerMask::RoundCornerMask(const QRectF& frame)
    : View(frame) {
    setBackgroundColor(Qt::transparent);
    setClipsToBounds(true);
    setUserInteractionEnabled(false);
}

void RoundCornerMask::setColorOuter(const QColor& color) {
    colorOuter_ = color;
    setNeedsDisplay();
}

void RoundCornerMask::setColorBorder(const QColor& color) {
    colorBorder_ = color;
    setNeedsDisplay();
}

void RoundCornerMask::setVImage(const platform::Image& image) {
    vImage_ = image;
    setNeedsDisplay();
}

void RoundCornerMask::draw(QPainter& painter, const QRectF& rect) {
    const qreal w = rect.width();
    const qreal h = rect.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colorBorder_, 0.5));
    // The inset keeps the whole stroke inside the view: at width 56 the radius is 27.5 and the 0.5
    // pen reaches 27.75 of the 28 available.
    const qreal radius = w / 2 - 0.5;
    painter.drawEllipse(rect.center(), radius, radius);
    if (colorOuter_.isValid()) {
        // A ring as wide as the view, centred on the circle: everything outside it is painted.
        painter.setPen(QPen(colorOuter_, w));
        painter.drawEllipse(QPointF(w / 2, h / 2), w, w);
    }
    painter.restore();
    // Painted after the surround, which would otherwise cover the badge in its corner.
    if (!vImage_.isNull()) {
        const QSizeF size = vImage_.size();
        vImage_.drawAtPoint(painter, QPointF(w - size.width(), h - size.height()));
    }
}
