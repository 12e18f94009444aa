// The clear button of an open shelf folder's name header: a light disc with a dark cross, on
// the header's black band; pressed, the disc turns fully white.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QPainter>

#include <algorithm>

namespace {

void drawClear(QPainter& p, const QSizeF& s, const QColor& disc) {
    p.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(s.width(), s.height());
    const QRectF ring((s.width() - side) / 2 + 1, (s.height() - side) / 2 + 1, side - 2, side - 2);
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(ring);
    const double arm = side * 0.18;
    const QPointF c = ring.center();
    p.setPen(QPen(QColor(51, 51, 51), side * 0.1, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(-arm, -arm), c + QPointF(arm, arm));
    p.drawLine(c + QPointF(-arm, arm), c + QPointF(arm, -arm));
}

const artwork::Registrar kClear("Btn_FolderName_Clear", {20, 20}, [](QPainter& p, const QSizeF& s) {
    drawClear(p, s, QColor(255, 255, 255, 150));
});
const artwork::Registrar kClearPressed("Btn_FolderName_Clear_HL", {20, 20},
                                       [](QPainter& p, const QSizeF& s) {
                                           drawClear(p, s, QColor(255, 255, 255));
                                       });

} // namespace
