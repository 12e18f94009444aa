// The shelf tab's bar buttons (add and menu), the check mark of the chosen display mode, and
// the plus of the move screen's new-folder field. The bar pictures and the check mark are drawn
// black: the bar's button and the menu row show them in the theme colour.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

const QColor kFieldGrey(153, 153, 153);

QPen roundPen(const QColor& color, qreal width) {
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A plus centred in the picture, its arms `fraction` of the side long.
void drawPlus(QPainter& p, const QSizeF& s, const QColor& color, qreal width, qreal fraction) {
    p.setPen(roundPen(color, width));
    const qreal half = s.width() * fraction / 2;
    const QPointF c(s.width() / 2, s.height() / 2);
    p.drawLine(c - QPointF(half, 0), c + QPointF(half, 0));
    p.drawLine(c - QPointF(0, half), c + QPointF(0, half));
}

void drawAdd(QPainter& p, const QSizeF& s) {
    drawPlus(p, s, Qt::black, 2, 0.7);
}

// Three lines, the lowest shorter, as a list of options.
void drawMenu(QPainter& p, const QSizeF& s) {
    p.setPen(roundPen(Qt::black, 2));
    const qreal left = s.width() * 0.16;
    const qreal right = s.width() * 0.84;
    for (int i = 0; i < 3; ++i) {
        const qreal y = s.height() * (0.28 + 0.22 * i);
        p.drawLine(QPointF(left, y), QPointF(i == 2 ? s.width() * 0.6 : right, y));
    }
}

void drawListCheckmark(QPainter& p, const QSizeF& s) {
    QPainterPath tick;
    tick.moveTo(s.width() * 0.08, s.height() * 0.55);
    tick.lineTo(s.width() * 0.38, s.height() * 0.8);
    tick.lineTo(s.width() * 0.92, s.height() * 0.2);
    p.setPen(roundPen(Qt::black, 2));
    p.drawPath(tick);
}

// A thin grey ring with a plus, before the new-folder name.
void drawFieldAdd(QPainter& p, const QSizeF& s) {
    p.setPen(QPen(kFieldGrey, 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(0.5, 0.5, s.width() - 1, s.height() - 1));
    drawPlus(p, s, kFieldGrey, 1.4, 0.46);
}

const artwork::Registrar kAdd("Btn_Bar_Add", QSizeF(22, 22), drawAdd);
const artwork::Registrar kMenu("Btn_Bar_Menu", QSizeF(22, 22), drawMenu);
const artwork::Registrar kCheckmark("Icon_List_Checkmark", QSizeF(13, 16), drawListCheckmark);
const artwork::Registrar kFieldAddIcon("TextFiled_Icon_Add", QSizeF(20, 20), drawFieldAdd);

} // namespace
