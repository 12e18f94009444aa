#include "src/ui/QVToastRoundProgressView.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

constexpr qreal kRingInset = 2;
constexpr qreal kRingWidth = 2;
const QColor kDiscColor(255, 255, 255, 25);

} // namespace

QVToastRoundProgressView::QVToastRoundProgressView(const QRectF& frame)
    : ProgressView(frame) {
    setBackgroundColor(Qt::transparent);
}

QVToastRoundProgressView* QVToastRoundProgressView::initWithDefaultSize() {
    return new QVToastRoundProgressView(QRectF(0, 0, kDefaultSide, kDefaultSide));
}

void QVToastRoundProgressView::draw(QPainter& painter, const QRectF& rect) {
    Q_UNUSED(rect);
    const QRectF b = bounds();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = b.adjusted(kRingInset, kRingInset, -kRingInset, -kRingInset);
    painter.setPen(QPen(Qt::white, kRingWidth));
    painter.setBrush(kDiscColor);
    painter.drawEllipse(ring);

    // The sector from the top (-pi/2) to progress x 2pi - pi/2, centred in the bounds.
    const QPointF centre(b.width() / 2, b.height() / 2);
    const qreal radius = (b.width() - 2 * kRingInset) / 2;
    const qreal sweep = presentedProgress() * 360.0;
    QPainterPath sector(centre);
    // Qt counts angles counter-clockwise from three o'clock; the pie runs clockwise from twelve.
    sector.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), 90,
                 -sweep);
    sector.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPath(sector);
    painter.restore();
}
