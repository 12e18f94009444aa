/*
 * Draws a round lens that shows another view enlarged around one point. The view to magnify has to
 * be set before the touch point, because the point is converted from that view's coordinates to
 * place the lens; without it the point is stored and the lens stays put. Drawing on screen and
 * exporting an image share one routine, which renders the target through a shifted and scaled
 * painter.
 */
#include "platform/components/MagnifierView.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace platform {

MagnifierView::MagnifierView(qreal diameter)
    : View(QRectF(0, 0, diameter, diameter)) {
    setUserInteractionEnabled(false);
    setCornerRadius(diameter / 2);
    setBorderWidth(1);
    setBorderColor(QColor(160, 160, 160));
    setShadowColor(QColor(0, 0, 0));
    setShadowOpacity(0.3);
    setShadowOffset(QSizeF(0, 2));
    setShadowRadius(4);
}

MagnifierView::~MagnifierView() = default;

void MagnifierView::setViewToMagnify(View* view) {
    target_ = view;
    setNeedsDisplay();
}

void MagnifierView::setTouchPoint(const QPointF& point) {
    touchPoint_ = point;
    if (target_ && superview()) {
        const QPointF at = target_->convertPointToView(point, superview());
        // With the default diameter of 118, a point at y 300 puts the centre at 300 - 59 - 16 =
        // 225, so the lower edge lies at 284.
        setCenter(QPointF(at.x(), at.y() - bounds().height() / 2 - kLift));
    }
    setNeedsDisplay();
}

void MagnifierView::setMagnification(qreal scale) {
    scale_ = scale > 0 ? scale : kDefaultScale;
    setNeedsDisplay();
}

void MagnifierView::paintMagnified(QPainter& painter) const {
    if (!target_ || rendering_) {
        return;
    }
    // The lens may sit inside the view it magnifies: its own drawing is skipped while that view
    // renders into it.
    rendering_ = true;
    painter.save();
    const QSizeF size = bounds().size();
    painter.translate(size.width() / 2, size.height() / 2);
    painter.scale(scale_, scale_);
    // The transforms bring the touched point to the lens's centre: at scale 1.5 in a lens 118
    // wide, a point 10 to its right is drawn at 59 + 15 = 74.
    const QPointF shown = touchPoint_ - target_->bounds().topLeft();
    painter.translate(-shown.x(), -shown.y());
    target_->render(painter);
    painter.restore();
    rendering_ = false;
}

QImage MagnifierView::magnifiedImage() const {
    const QSizeF size = bounds().size();
    QImage image(static_cast<int>(std::ceil(size.width())),
                 static_cast<int>(std::ceil(size.height())), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintMagnified(painter);
    return image;
}

void MagnifierView::draw(QPainter& painter, const QRectF&) {
    if (rendering_) {
        return;
    }
    const QRectF r(bounds().topLeft(), bounds().size());
    QPainterPath lens;
    lens.addEllipse(r);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(lens, Qt::IntersectClip);
    painter.fillRect(r, Qt::white);
    painter.translate(r.topLeft());
    paintMagnified(painter);
    painter.restore();
}

} // namespace platform
