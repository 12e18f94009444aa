// Pictures of the store's cells: the clock of the special-price title row (drawn in black, shown
// as a template in the theme colour), the small downward arrow of the titled section footer and
// the upward arrow of the home page's back-to-top button (black, shown as a template).

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QPainter>

namespace {

const QColor kStoreFooterGrey(165, 165, 165);

QPen storeRoundPen(const QColor& color, qreal width) {
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A clock face with its hands at two o'clock.
void drawStoreClock(QPainter& p, const QSizeF& s) {
    const qreal pen = s.width() * 0.1;
    const QRectF face(pen, pen, s.width() - 2 * pen, s.height() - 2 * pen);
    p.setPen(storeRoundPen(Qt::black, pen));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(face);
    const QPointF c = face.center();
    p.drawLine(c, QPointF(c.x(), face.top() + face.height() * 0.2));
    p.drawLine(c, QPointF(c.x() + face.width() * 0.26, c.y() - face.height() * 0.1));
}

// A chevron pointing down inside a thin ring.
void drawStoreDownArrow(QPainter& p, const QSizeF& s) {
    const QRectF ring(0.75, 0.75, s.width() - 1.5, s.height() - 1.5);
    p.setPen(storeRoundPen(kStoreFooterGrey, 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(ring);
    p.setPen(storeRoundPen(kStoreFooterGrey, 1.4));
    p.drawPolyline(QPolygonF({QPointF(s.width() * 0.3, s.height() * 0.42),
                              QPointF(s.width() * 0.5, s.height() * 0.62),
                              QPointF(s.width() * 0.7, s.height() * 0.42)}));
}

// A chevron pointing up over a short stem, in the middle of the round button it fills.
void drawStoreUpArrow(QPainter& p, const QSizeF& s) {
    p.setPen(storeRoundPen(Qt::black, s.width() * 0.06));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(s.width() * 0.34, s.height() * 0.5),
                              QPointF(s.width() * 0.5, s.height() * 0.34),
                              QPointF(s.width() * 0.66, s.height() * 0.5)}));
    p.drawLine(QPointF(s.width() * 0.5, s.height() * 0.36),
               QPointF(s.width() * 0.5, s.height() * 0.68));
}

const artwork::Registrar kStoreClock("clock_36", {18, 18}, drawStoreClock);
const artwork::Registrar kStoreDownArrow("Down_Arrow", {16, 16}, drawStoreDownArrow);
const artwork::Registrar kStoreUpArrow("Up_Arrow", {44, 44}, drawStoreUpArrow);

} // namespace
