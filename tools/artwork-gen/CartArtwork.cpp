// The cart's pictures: the bar button's trolley (drawn black: the button shows it in the theme
// colour) and the empty cart's larger grey trolley.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

const QColor kEmptyGrey(200, 200, 200);

// A trolley filling the picture: the handle at the top left, the basket, two wheels.
void drawTrolley(QPainter& p, const QSizeF& s, const QColor& color, qreal width) {
    const qreal w = s.width();
    const qreal h = s.height();
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath basket;
    basket.moveTo(w * 0.06, h * 0.14);
    basket.lineTo(w * 0.22, h * 0.14);
    basket.lineTo(w * 0.34, h * 0.64);
    basket.lineTo(w * 0.82, h * 0.64);
    basket.lineTo(w * 0.92, h * 0.3);
    basket.lineTo(w * 0.26, h * 0.3);
    p.drawPath(basket);
    p.setBrush(color);
    p.setPen(Qt::NoPen);
    const qreal r = w * 0.075;
    p.drawEllipse(QPointF(w * 0.4, h * 0.82), r, r);
    p.drawEllipse(QPointF(w * 0.76, h * 0.82), r, r);
}

void drawBarCart(QPainter& p, const QSizeF& s) {
    drawTrolley(p, s, Qt::black, 1.8);
}

void drawEmptyCart(QPainter& p, const QSizeF& s) {
    drawTrolley(p, s, kEmptyGrey, 5);
}

const artwork::Registrar kBarCart("Btn_Bar_Cart", QSizeF(22, 22), drawBarCart);
const artwork::Registrar kEmptyCart("Icon_Empty_ShoppingCart", QSizeF(120, 120), drawEmptyCart);

} // namespace
