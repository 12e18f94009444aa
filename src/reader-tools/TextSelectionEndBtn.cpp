#include "reader-tools/TextSelectionEndBtn.h"

#include <QtGui/QPainter>
#include <QtGui/QPen>

#include <algorithm>
#include <cmath>

const QColor TextSelectionEndBtn::kBarColor(40, 114, 238);
const QString TextSelectionEndBtn::kKnobImageName =
    QStringLiteral("TextSelection.bundle/icon_handle.png");

TextSelectionEndBtn::TextSelectionEndBtn(bool isAtEnd)
    : platform::Button(Type::Custom, QRectF(0, 0, kSize, kSize))
    , isAtEnd_(isAtEnd) {
    setBackgroundColor(Qt::transparent);
}

void TextSelectionEndBtn::updateHeight(double height, const QPointF& position) {
    if (!std::isfinite(position.x()) || !std::isfinite(position.y()) || !std::isfinite(height)) {
        return;
    }
    lineHeight_ = height;
    const double width = frame().width();
    const double handleHeight = std::max(2 * height + kKnobGap, kMinHeight);
    // Half of what the bar and the knob leave free goes above, half below; the start handle
    // has its knob area above the bar.
    double top = position.y() - (handleHeight - height - kKnobGap) / 2;
    if (!isAtEnd_) {
        top -= kKnobGap;
    }
    // Whole points, halves away from zero, as single-precision arithmetic rounds them.
    const double y = std::round(float(top));
    const double x = position.x() - width / 2 + 1;
    setFrame(QRectF(x, y, width, handleHeight));
    if (platform::View* parent = superview()) {
        parent->bringSubviewToFront(this);
    }
    setNeedsDisplay();
}

void TextSelectionEndBtn::draw(QPainter& painter, const QRectF& rect) {
    (void)rect;
    // The whole handle is drawn every time, whatever part of it is asked for. The view fills
    // its own (transparent) background before this.
    const QRectF r = bounds();
    painter.save();
    painter.translate(r.topLeft());

    const double w = r.width();
    const double h = r.height();
    const double line = lineHeight_;
    painter.setPen(QPen(kBarColor, kBarWidth, Qt::SolidLine, Qt::FlatCap));
    const double barX = (w - 1) / 2;
    const platform::Image knob = platform::Image::named(kKnobImageName);
    const QSizeF knobSize = knob.size();
    const double knobX = (w - knobSize.width()) / 2;
    if (isAtEnd_) {
        const double barTop = (h - line - kKnobGap) / 2;
        const double barBottom = (h + line - kKnobGap) / 2;
        painter.drawLine(QPointF(barX, barTop), QPointF(barX, barBottom));
        if (!knob.isNull()) {
            painter.drawImage(QRectF(QPointF(knobX, barBottom), knobSize), knob.qimage());
        }
    } else {
        const double barTop = (h - line + kKnobGap) / 2;
        const double barBottom = (h + line + kKnobGap) / 2;
        painter.drawLine(QPointF(barX, barTop), QPointF(barX, barBottom));
        if (!knob.isNull()) {
            // The knob's lowest 2 points overlap the top of the bar.
            const double knobTop = std::ceil(barTop) - knobSize.height() + 2;
            painter.drawImage(QRectF(QPointF(knobX, knobTop), knobSize), knob.qimage());
        }
    }
    painter.restore();
}
