/*
 * Shows a text label in a bubble whose pointer touches a given point. setPopPoint() does the
 * placing: it measures the text, picks the frame from the point and the superview's width, and
 * records where the pointer goes; draw() then traces the outline from that state. Font size and
 * draw type must therefore be set before setPopPoint(), since changing them later does not place
 * the bubble again.
 */
#include "ui/QVPopShowView.h"

#include "platform/views/Label.h"

#include <QtGui/QPainter>

namespace {
constexpr qreal kTextRoom = 20;
constexpr qreal kEdge = 0.5; // outlines sit half a point inside, so the whole line shows
} // namespace

QVPopShowView::QVPopShowView(const QRectF& frame)
    : platform::View(frame) {
    setBackgroundColor(Qt::transparent);
    textLab_ = new platform::Label();
    textLab_->setTextAlignment(platform::TextAlignment::Center);
    addSubview(textLab_);
}

void QVPopShowView::setDrawType(int type) {
    drawType_ = type;
    setNeedsDisplay();
}

void QVPopShowView::setTextColor(const QColor& color) {
    textColor_ = color;
    textLab_->setTextColor(color);
}

void QVPopShowView::setTextLabFontSize(double size) {
    textLabFontSize_ = size;
    textLab_->setFont(platform::systemFont(size));
}

void QVPopShowView::setLineStrokeColor(const QColor& color) {
    lineStrokeColor_ = color;
    setNeedsDisplay();
}

void QVPopShowView::setLineFillColor(const QColor& color) {
    lineFillColor_ = color;
    setNeedsDisplay();
}

void QVPopShowView::setPopPoint(const QPointF& point, const QString& text,
                                platform::View* superView) {
    popPoint_ = point;
    const qreal px = point.x();
    const qreal py = point.y();
    const qreal superWidth = superView ? superView->bounds().width() : 0;
    const qreal height = frame().height();

    textLab_->setText(text);
    textLab_->sizeToFit();
    // The text is centred, so the extra room leaves 10 points on each side of it.
    const qreal labelWidth = textLab_->bounds().width() + kTextRoom;
    const qreal labelHeight = textLab_->bounds().height();

    // In every branch x + pointerX equals px, so the tip stays on the point while the box shifts.
    // With a label width of 80 in a superview 300 wide, px 150 gives x 110 and pointerX 40; px
    // 270, if more than kPointer from the edge, gives x 220 and pointerX 50. Nearer to an edge
    // than kPointer, the box slides past that edge so that the pointer keeps its full slope.
    if (drawType_ == Plain || drawType_ == Above) {
        qreal x = 0;
        qreal pointerX = 0;
        if (px <= kPointer) {
            x = px - kPointer;
            pointerX = kPointer;
        } else if (px < labelWidth / 2) {
            x = 0;
            pointerX = px;
        } else if (px < superWidth - labelWidth / 2) {
            x = px - labelWidth / 2;
            pointerX = labelWidth / 2;
        } else if (px < superWidth - kPointer) {
            x = superWidth - labelWidth;
            pointerX = labelWidth - (superWidth - px);
        } else {
            x = px - labelWidth + kPointer;
            pointerX = labelWidth - kPointer;
        }
        // The current height is kept and the bottom edge lies at py, where the tip is; the label
        // is centred in the part above the pointer.
        setFrame(QRectF(x, py - height, labelWidth, height));
        textLab_->setFrame(
            QRectF(0, (height - kPointer - labelHeight) / 2, labelWidth, labelHeight));
        startPoint_ = QPointF(pointerX, height);
    } else {
        const qreal width = labelWidth + kPointer;
        const qreal y = py - height / 2;
        const qreal labelY = (height - labelHeight) / 2;
        // The requested side is only a starting value: the bubble goes right of the point unless
        // it would pass the superview's right edge. A total width of 90 at px 220 in 300 would end
        // at 310, so it goes left and starts at 130. A null superview counts as width 0.
        if (px + width > superWidth) {
            setFrame(QRectF(px - width, y, width, height));
            textLab_->setFrame(QRectF(0, labelY, labelWidth, labelHeight));
            drawType_ = Left;
        } else {
            setFrame(QRectF(px, y, width, height));
            textLab_->setFrame(QRectF(kPointer, labelY, labelWidth, labelHeight));
            drawType_ = Right;
        }
    }
    setNeedsDisplay();
}

void QVPopShowView::draw(QPainter& painter, const QRectF& rect) {
    platform::View::draw(painter, rect);
    const qreal w = bounds().width();
    const qreal h = bounds().height();
    const qreal p = kPointer;
    QPolygonF outline;
    switch (drawType_) {
    case Above: {
        const qreal sx = startPoint_.x();
        const qreal sy = startPoint_.y();
        // Starts at the tip; drawPolygon() joins the last point back to it, which draws the
        // pointer's other slope.
        outline << QPointF(sx, sy) << QPointF(sx - p, sy - p) << QPointF(kEdge, h - p)
                << QPointF(kEdge, kEdge) << QPointF(w - kEdge, kEdge) << QPointF(w - kEdge, h - p)
                << QPointF(sx + p, h - p);
        break;
    }
    case Right:
        outline << QPointF(0, h / 2) << QPointF(p, h / 2 - p) << QPointF(p, kEdge)
                << QPointF(w - kEdge, kEdge) << QPointF(w - kEdge, h - kEdge)
                << QPointF(p, h - kEdge) << QPointF(p, h / 2 + p);
        break;
    case Left:
        outline << QPointF(w, h / 2) << QPointF(w - p, h / 2 - p) << QPointF(w - p, kEdge)
                << QPointF(kEdge, kEdge) << QPointF(kEdge, h - kEdge) << QPointF(w - p, h - kEdge)
                << QPointF(w - p, h / 2 + p);
        break;
    default:
        return; // no outline: only the label shows
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // An invalid colour turns off its own part, leaving a bubble without a line or without a fill.
    painter.setPen(lineStrokeColor_.isValid() ? QPen(lineStrokeColor_, 1) : QPen(Qt::NoPen));
    painter.setBrush(lineFillColor_.isValid() ? QBrush(lineFillColor_) : QBrush(Qt::NoBrush));
    painter.drawPolygon(outline);
    painter.restore();
}
