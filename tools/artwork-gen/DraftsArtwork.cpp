// The picture of the empty drafts box: an open tray with a blank sheet leaning out of it and a
// pencil laid across, in the light greys of empty-state pages.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

const QColor kTray(214, 214, 214);
const QColor kTrayEdge(196, 196, 196);
const QColor kSheet(240, 240, 240);
const QColor kInk(186, 186, 186);

void drawEmptyDrafts(QPainter& p, const QSizeF& s) {
    const qreal w = s.width();
    const qreal h = s.height();
    QPen outline(kInk, 1.5);
    outline.setJoinStyle(Qt::RoundJoin);
    outline.setCapStyle(Qt::RoundCap);
    // The sheet, tilted out of the tray, with dashed lines where the words would go.
    p.save();
    p.translate(w * 0.5, h * 0.62);
    p.rotate(-8);
    p.setPen(outline);
    p.setBrush(kSheet);
    p.drawRoundedRect(QRectF(-w * 0.16, -h * 0.56, w * 0.32, h * 0.6), 2, 2);
    QPen dashed(kInk, 1.2, Qt::DashLine);
    p.setPen(dashed);
    for (int line = 0; line < 3; ++line) {
        const qreal y = -h * (0.44 - line * 0.11);
        p.drawLine(QPointF(-w * 0.11, y), QPointF(w * (line == 2 ? 0.02 : 0.11), y));
    }
    p.restore();
    // The tray: a front wall over the sheet's foot and its darker rim.
    QPainterPath tray;
    tray.moveTo(w * 0.24, h * 0.6);
    tray.lineTo(w * 0.76, h * 0.6);
    tray.lineTo(w * 0.72, h * 0.88);
    tray.lineTo(w * 0.28, h * 0.88);
    tray.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kTray);
    p.drawPath(tray);
    p.setBrush(kTrayEdge);
    p.drawRoundedRect(QRectF(w * 0.22, h * 0.57, w * 0.56, h * 0.05), 2, 2);
    // The pencil across the tray's right corner.
    p.save();
    p.translate(w * 0.7, h * 0.5);
    p.rotate(35);
    p.setPen(outline);
    p.setBrush(kSheet);
    p.drawRect(QRectF(-w * 0.015, -h * 0.3, w * 0.03, h * 0.26));
    QPainterPath tip;
    tip.moveTo(-w * 0.015, -h * 0.04);
    tip.lineTo(w * 0.015, -h * 0.04);
    tip.lineTo(0, h * 0.04);
    tip.closeSubpath();
    p.setBrush(kTrayEdge);
    p.drawPath(tip);
    p.restore();
}

const artwork::Registrar kEmptyDrafts(QStringLiteral("Icon_Drafts"), {248, 128}, drawEmptyDrafts);

} // namespace
