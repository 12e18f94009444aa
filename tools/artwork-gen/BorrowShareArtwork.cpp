// The picture a shared borrow carries (the microblog post's picture and the messaging
// platform's thumbnail): an open book handed from one hand to another on the app's red, with a
// small tick, opaque for the JPEG both take.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

const QColor kShareRed(190, 57, 69);
const QColor kShareLight(250, 246, 240);
const QColor kShareLine(224, 214, 200);

void drawShareBorrow(QPainter& p, const QSizeF& s) {
    p.fillRect(QRectF(QPointF(0, 0), s), kShareRed);
    const QPointF centre(s.width() / 2, s.height() * 0.52);
    const qreal half = s.width() * 0.3;
    const qreal height = s.height() * 0.36;
    // The open book.
    p.setPen(QPen(kShareLine, 1.2));
    p.setBrush(kShareLight);
    QPainterPath left;
    left.moveTo(centre.x(), centre.y() - height / 2 + 5);
    left.quadTo(centre.x() - half * 0.5, centre.y() - height / 2 - 4, centre.x() - half,
                centre.y() - height / 2 + 1);
    left.lineTo(centre.x() - half, centre.y() + height / 2);
    left.quadTo(centre.x() - half * 0.5, centre.y() + height / 2 - 6, centre.x(),
                centre.y() + height / 2 + 3);
    left.closeSubpath();
    p.drawPath(left);
    QTransform mirror;
    mirror.translate(2 * centre.x(), 0);
    mirror.scale(-1, 1);
    p.drawPath(mirror.map(left));
    for (int line = 0; line < 3; ++line) {
        const qreal y = centre.y() - height / 4 + line * height / 5;
        p.drawLine(QPointF(centre.x() - half * 0.8, y), QPointF(centre.x() - half * 0.2, y));
        p.drawLine(QPointF(centre.x() + half * 0.2, y), QPointF(centre.x() + half * 0.8, y));
    }
    // The tick of a borrow that went through.
    const QPointF badge(s.width() * 0.76, s.height() * 0.26);
    const qreal radius = s.height() * 0.12;
    p.setPen(Qt::NoPen);
    p.setBrush(kShareLight);
    p.drawEllipse(badge, radius, radius);
    QPen tick(kShareRed, radius * 0.32);
    tick.setCapStyle(Qt::RoundCap);
    tick.setJoinStyle(Qt::RoundJoin);
    p.setPen(tick);
    p.setBrush(Qt::NoBrush);
    QPainterPath mark;
    mark.moveTo(badge + QPointF(-radius * 0.45, 0));
    mark.lineTo(badge + QPointF(-radius * 0.1, radius * 0.35));
    mark.lineTo(badge + QPointF(radius * 0.5, -radius * 0.35));
    p.drawPath(mark);
}

const artwork::Registrar kShareBorrow(QStringLiteral("Icon_shareBorrow.jpg"), {100, 100},
                                      drawShareBorrow);

} // namespace
