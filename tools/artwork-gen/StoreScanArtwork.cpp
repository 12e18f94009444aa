// Pictures of the barcode search: the scan window's frame (four corner brackets over a faint
// outline) and the sweeping line (brightest in the middle, fading to both ends). Both are drawn
// in one colour: the page tints them with the theme colour.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

namespace {

const QColor kInk(255, 255, 255);

void drawFrame(QPainter& p, const QSizeF& s) {
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = s.width();
    const qreal h = s.height();
    QColor faint = kInk;
    faint.setAlphaF(0.35);
    p.setPen(QPen(faint, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
    const qreal arm = std::min(w, h) * 0.12;
    const qreal thick = 3;
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    // Top left, top right, bottom left, bottom right: a horizontal and a vertical bar each.
    p.drawRect(QRectF(0, 0, arm, thick));
    p.drawRect(QRectF(0, 0, thick, arm));
    p.drawRect(QRectF(w - arm, 0, arm, thick));
    p.drawRect(QRectF(w - thick, 0, thick, arm));
    p.drawRect(QRectF(0, h - thick, arm, thick));
    p.drawRect(QRectF(0, h - arm, thick, arm));
    p.drawRect(QRectF(w - arm, h - thick, arm, thick));
    p.drawRect(QRectF(w - thick, h - arm, thick, arm));
}

void drawLine(QPainter& p, const QSizeF& s) {
    QLinearGradient fade(0, 0, s.width(), 0);
    QColor clear = kInk;
    clear.setAlphaF(0);
    fade.setColorAt(0, clear);
    fade.setColorAt(0.5, kInk);
    fade.setColorAt(1, clear);
    p.fillRect(QRectF(QPointF(0, 0), s), fade);
}

const artwork::Registrar kFrame("Barcode_Frame", {240, 180}, drawFrame);
const artwork::Registrar kLine("Barcode_Line", {240, 2}, drawLine);

} // namespace
