/*
 * Draws a popover's arrow as a filled triangle with a shadow. The two-argument setFrame builds the
 * path, in the view's own coordinates, together with its matching shadow and mask, and draw fills
 * that path. Until it has run the path is empty, and the one-argument setFrame leaves the path
 * unchanged, so a new size or direction needs the two-argument form.
 */
#include "ui/ZMActionSheetTriangle.h"

#include <QtGui/QPainter>

namespace {

const QColor kDefaultFill(252, 252, 252);

} // namespace

ZMActionSheetTriangle::ZMActionSheetTriangle(const QRectF& frame)
    : View(frame) {}

void ZMActionSheetTriangle::setFrame(const QRectF& frame, unsigned direction) {
    View::setFrame(frame);
    setBackgroundColor(QColor());
    const qreal aw = frame.width();
    const qreal ah = frame.height();
    QPolygonF triangle;
    QRectF mask;
    switch (direction) {
    case Left:
        triangle << QPointF(aw, 0) << QPointF(0, ah / 2) << QPointF(aw, ah);
        mask = QRectF(-2, 0, aw + 2, ah + 4);
        break;
    case Right:
        triangle << QPointF(0, 0) << QPointF(aw, ah / 2) << QPointF(0, ah);
        mask = QRectF(0, 0, aw + 2, ah + 4);
        break;
    // In a 20 by 10 frame the tip is at (10, 0) and the base runs along y = 10. The mask spans y
    // from -2 to 10, leaving room for shadow above the tip and none below the base.
    case Up:
        triangle << QPointF(0, ah) << QPointF(aw / 2, 0) << QPointF(aw, ah);
        mask = QRectF(0, -2, aw + 4, ah + 2);
        break;
    // Down, and also any number outside the enum.
    default:
        triangle << QPointF(0, 0) << QPointF(aw / 2, ah) << QPointF(aw, 0);
        mask = QRectF(0, 0, aw + 4, ah + 2);
        break;
    }
    path_ = QPainterPath();
    path_.addPolygon(triangle);
    path_.closeSubpath();
    setShadowPath(path_);
    // The mask keeps the shadow from spilling over the side that joins the sheet.
    auto* maskView = new View(mask);
    maskView->setBackgroundColor(Qt::black);
    setMaskView(maskView);
    setShadowColor(Qt::black);
    setShadowRadius(1);
    setShadowOpacity(0.5);
    setNeedsDisplay();
}

void ZMActionSheetTriangle::setArrowColor(const QColor& color) {
    arrowColor_ = color;
    setNeedsDisplay();
}

QColor ZMActionSheetTriangle::fillColor() const {
    return arrowColor_.isValid() ? arrowColor_ : kDefaultFill;
}

void ZMActionSheetTriangle::draw(QPainter& painter, const QRectF& rect) {
    View::draw(painter, rect);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path_, fillColor());
    painter.restore();
}
