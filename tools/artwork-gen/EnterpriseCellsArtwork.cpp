// Pictures of the enterprise home's cells: the grey arrow at the right of a module's title
// row, and the ribbon under the hours in the reading-time circle of the team statistics.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

const QColor kArrowGrey(165, 165, 165);
const QColor kRibbonBlue(68, 108, 179);
const QColor kRibbonLight(120, 160, 220);

// A thin chevron pointing right.
void drawArrowRight(QPainter& p, const QSizeF& s) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kArrowGrey, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(s.width() * 0.25, s.height() * 0.15);
    path.lineTo(s.width() * 0.75, s.height() * 0.5);
    path.lineTo(s.width() * 0.25, s.height() * 0.85);
    p.drawPath(path);
}

// A banner with forked ends and the word "小时" (hours) on it.
void drawReadTimeRibbon(QPainter& p, const QSizeF& s) {
    p.setRenderHint(QPainter::Antialiasing);
    const double w = s.width();
    const double h = s.height();
    const double fork = h * 0.35;
    p.setPen(Qt::NoPen);
    p.setBrush(kRibbonLight);
    for (const double x : {0.0, w - w * 0.22}) {
        QPainterPath tail;
        const bool left = x == 0.0;
        tail.moveTo(x, h * 0.25);
        tail.lineTo(x + w * 0.22, h * 0.25);
        tail.lineTo(x + w * 0.22, h);
        tail.lineTo(x, h);
        tail.lineTo(left ? x + fork : x + w * 0.22 - fork, h * 0.625);
        tail.closeSubpath();
        p.drawPath(tail);
    }
    p.setBrush(kRibbonBlue);
    p.drawRoundedRect(QRectF(w * 0.12, 0, w * 0.76, h * 0.78), 1.5, 1.5);
    QFont font = p.font();
    font.setPixelSize(int(h * 0.5));
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(w * 0.12, 0, w * 0.76, h * 0.78), Qt::AlignCenter, QString::fromUtf8("小时"));
}

const artwork::Registrar kArrowRight("ToB_Icon_Arrow_Right", {8, 13}, drawArrowRight);
const artwork::Registrar kReadTimeRibbon("ToB_TeamReadTimeRibbon", {44, 16}, drawReadTimeRibbon);

} // namespace
