// The picture a shared borrow carries (the microblog post's picture and the messaging
// platform's thumbnail): a book on the app's red with the tick of a borrow that went through,
// opaque for the JPEG both take.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

const QColor kShareRed(190, 57, 69);
const QColor kShareLight(250, 246, 240);
const QColor kShareLine(224, 214, 200);

void drawShareBorrow(QPainter& p, const QSizeF& s) {
    p.fillRect(QRectF(QPointF(0, 0), s), kShareRed);
    // A closed book standing slightly turned, its spine on the left and two title lines.
    const QRectF cover(s.width() * 0.3, s.height() * 0.28, s.width() * 0.36, s.height() * 0.5);
    p.save();
    p.translate(cover.center());
    p.rotate(-8);
    p.translate(-cover.center());
    p.setPen(QPen(kShareLine, 1.2));
    p.setBrush(kShareLight);
    p.drawRoundedRect(cover, 3, 3);
    p.drawLine(QPointF(cover.left() + cover.width() * 0.16, cover.top()),
               QPointF(cover.left() + cover.width() * 0.16, cover.bottom()));
    for (const qreal at : {0.3, 0.42}) {
        const qreal y = cover.top() + cover.height() * at;
        p.drawLine(QPointF(cover.left() + cover.width() * 0.32, y),
                   QPointF(cover.right() - cover.width() * 0.14, y));
    }
    p.restore();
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
