// Pictures of the reader's list rows: the row arrow (a template the rows tint with the
// reader's secondary text colour) and the default avatar of a person row.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

// A chevron pointing right, centred in the picture, in black for tinting.
void drawReaderArrowRight(QPainter& p, const QSizeF& s) {
    p.setPen(QPen(Qt::black, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(
        QPolygonF({QPointF(s.width() * 0.25, 1.5), QPointF(s.width() - 1.8, s.height() / 2),
                   QPointF(s.width() * 0.25, s.height() - 1.5)}));
}

// A grey disc with a light head and shoulders.
void drawDefaultAvatar(QPainter& p, const QSizeF& s) {
    const QRectF disc(0, 0, s.width(), s.height());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(214, 217, 222));
    p.drawEllipse(disc);
    QPainterPath clip;
    clip.addEllipse(disc);
    p.setClipPath(clip);
    p.setBrush(QColor(250, 250, 252));
    const qreal w = s.width();
    const qreal h = s.height();
    p.drawEllipse(QRectF(w * 0.32, h * 0.2, w * 0.36, h * 0.36));
    p.drawEllipse(QRectF(w * 0.14, h * 0.62, w * 0.72, h * 0.6));
}

using artwork::Registrar;

const Registrar readerArrowRight(QStringLiteral("Reader_Icon_Arrow_Right"), {8, 13},
                                 drawReaderArrowRight);
const Registrar defaultAvatar(QStringLiteral("DefaultAvatar_Big"), {80, 80}, drawDefaultAvatar);

} // namespace
