// The like mark at the head of a post's likes row: a red thumb raised over a short cuff.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

const QColor kLikeMarkRed(217, 65, 78);

void drawLikeMark(QPainter& p, const QSizeF& s) {
    const qreal w = s.width();
    const qreal h = s.height();
    p.setPen(Qt::NoPen);
    p.setBrush(kLikeMarkRed);
    // The cuff at the left.
    p.drawRoundedRect(QRectF(0.06 * w, 0.42 * h, 0.2 * w, 0.52 * h), 1, 1);
    // The hand: a rounded block with the thumb rising from its upper left.
    QPainterPath hand;
    hand.moveTo(0.32 * w, 0.44 * h);
    hand.lineTo(0.5 * w, 0.1 * h);
    hand.quadTo(0.62 * w, 0.02 * h, 0.64 * w, 0.18 * h);
    hand.lineTo(0.6 * w, 0.38 * h);
    hand.lineTo(0.86 * w, 0.38 * h);
    hand.quadTo(0.98 * w, 0.4 * h, 0.94 * w, 0.54 * h);
    hand.lineTo(0.84 * w, 0.88 * h);
    hand.quadTo(0.8 * w, 0.94 * h, 0.72 * w, 0.94 * h);
    hand.lineTo(0.32 * w, 0.94 * h);
    hand.closeSubpath();
    p.drawPath(hand);
}

const artwork::Registrar likeMark(QStringLiteral("icon_points_good_mark"), {18, 18}, drawLikeMark);

} // namespace
