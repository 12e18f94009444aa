// The delete zone of a shelf drag: a trash can on a round, translucent dark plate; while an
// item hovers over it the plate turns red and the lid lifts.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

const QColor kPlate(0, 0, 0, 110);
const QColor kHoverPlate(220, 60, 50, 220);
const QColor kCan(255, 255, 255);

void drawTrash(QPainter& p, const QSizeF& s, const QColor& plate, qreal lidLift, qreal lidTilt) {
    const qreal w = s.width();
    const qreal h = s.height();
    p.setPen(Qt::NoPen);
    p.setBrush(plate);
    p.drawEllipse(QRectF(w * 0.06, h * 0.06, w * 0.88, h * 0.88));

    QPen line(kCan, w * 0.045);
    line.setCapStyle(Qt::RoundCap);
    line.setJoinStyle(Qt::RoundJoin);
    p.setPen(line);
    p.setBrush(Qt::NoBrush);
    // The can: a slightly tapered body with three ribs.
    QPainterPath body;
    body.moveTo(w * 0.35, h * 0.40);
    body.lineTo(w * 0.38, h * 0.72);
    body.lineTo(w * 0.62, h * 0.72);
    body.lineTo(w * 0.65, h * 0.40);
    p.drawPath(body);
    for (const qreal x : {0.44, 0.50, 0.56}) {
        p.drawLine(QPointF(w * x, h * 0.47), QPointF(w * x, h * 0.65));
    }
    // The lid with its handle, lifted and tilted on hover.
    p.save();
    p.translate(w * 0.68, h * (0.34 - lidLift));
    p.rotate(-lidTilt);
    p.drawLine(QPointF(-w * 0.38, 0), QPointF(0, 0));
    p.drawLine(QPointF(-w * 0.24, 0), QPointF(-w * 0.24, -h * 0.05));
    p.drawLine(QPointF(-w * 0.24, -h * 0.05), QPointF(-w * 0.14, -h * 0.05));
    p.drawLine(QPointF(-w * 0.14, -h * 0.05), QPointF(-w * 0.14, 0));
    p.restore();
}

const artwork::Registrar kTrash(QStringLiteral("Icon_Bookshelf_Trash"), {66, 66},
                                [](QPainter& p, const QSizeF& s) {
                                    drawTrash(p, s, kPlate, 0, 0);
                                });
const artwork::Registrar kTrashHover(QStringLiteral("Icon_Bookshelf_Trash_Hover"), {66, 66},
                                     [](QPainter& p, const QSizeF& s) {
                                         drawTrash(p, s, kHoverPlate, 0.05, 18);
                                     });

} // namespace
