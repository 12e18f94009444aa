// The PDF reader's rotation-lock button: a padlock inside a turning arrow, open while the
// screen turns with the device and closed while it is locked. Drawn in white, as the button
// lays it on a dark veil over the page.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

constexpr QSizeF kLockSize(28, 28);
constexpr qreal kStroke = 1.8;

QPen whitePen() {
    return QPen(Qt::white, kStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Most of a circle round the lock, with an arrow head at its open end.
void drawTurningArrow(QPainter& p, const QSizeF& s) {
    p.setPen(whitePen());
    p.setBrush(Qt::NoBrush);
    const QRectF ring(2.5, 2.5, s.width() - 5, s.height() - 5);
    p.drawArc(ring, 60 * 16, 300 * 16);
    // The head at the arc's end (60 degrees), pointing along the turn.
    const QPointF tip(ring.center().x() + ring.width() / 4, ring.top() + 1.5);
    p.drawPolyline(QPolygonF({tip + QPointF(-4, -2.5), tip, tip + QPointF(-1, 4)}));
}

// The padlock's body with its shackle, closed or swung open to the right.
void drawPadlock(QPainter& p, const QSizeF& s, bool locked) {
    const qreal cx = s.width() / 2;
    const QRectF body(cx - 5, 13, 10, 7.5);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(body, 1.5, 1.5);
    p.setPen(whitePen());
    p.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    const qreal left = locked ? cx - 3 : cx + 1;
    shackle.moveTo(left, locked ? 13 : 11);
    shackle.lineTo(left, 10);
    shackle.arcTo(QRectF(left, 7, 6, 6), 180, -180);
    shackle.lineTo(left + 6, 13);
    p.drawPath(shackle);
}

const artwork::Registrar unlocked(QStringLiteral("Reader_DirectionUnlocked"), kLockSize,
                                  [](QPainter& p, const QSizeF& s) {
                                      drawTurningArrow(p, s);
                                      drawPadlock(p, s, false);
                                  });
const artwork::Registrar locked(QStringLiteral("Reader_DirectionLocked"), kLockSize,
                                [](QPainter& p, const QSizeF& s) {
                                    drawTurningArrow(p, s);
                                    drawPadlock(p, s, true);
                                });

} // namespace
