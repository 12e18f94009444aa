// Pictures of the store's rows: the cover shown while a cover loads (a plain grey book with a
// lighter band where the title would stand) and the circular arrow of the recommendation
// strip's "change" button.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

const QColor kCoverGrey(224, 224, 224);
const QColor kCoverBand(238, 238, 238);
const QColor kCoverEdge(200, 200, 200);
const QColor kSpine(210, 210, 210);
const QColor kArrowRed(217, 65, 78);

void drawPlaceholderCover(QPainter& p, const QSizeF& s) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kCoverEdge, 1));
    p.setBrush(kCoverGrey);
    p.drawRect(QRectF(0.5, 0.5, s.width() - 1, s.height() - 1));
    p.setPen(Qt::NoPen);
    p.setBrush(kSpine);
    p.drawRect(QRectF(1, 1, s.width() * 0.08, s.height() - 2));
    p.setBrush(kCoverBand);
    p.drawRect(QRectF(s.width() * 0.2, s.height() * 0.22, s.width() * 0.64, s.height() * 0.16));
    p.drawRect(QRectF(s.width() * 0.3, s.height() * 0.44, s.width() * 0.44, s.height() * 0.06));
}

// Three quarters of a circle ending in an arrow head, turning clockwise.
void drawRefresh(QPainter& p, const QSizeF& s) {
    p.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(s.width(), s.height());
    const double pen = side * 0.13;
    const QRectF ring(pen, pen, side - 2 * pen, side - 2 * pen);
    p.setPen(QPen(kArrowRed, pen, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(ring, 90 * 16, -270 * 16);
    QPainterPath head;
    const QPointF tip(ring.center().x(), ring.top());
    head.moveTo(tip + QPointF(-side * 0.05, -side * 0.2));
    head.lineTo(tip + QPointF(side * 0.22, 0));
    head.lineTo(tip + QPointF(-side * 0.05, side * 0.2));
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kArrowRed);
    p.drawPath(head);
}

const artwork::Registrar kPlaceholderCover("Placeholder_BookCover_Medium", {60, 80},
                                           drawPlaceholderCover);
const artwork::Registrar kRefresh("Icon_Refresh", {14, 14}, drawRefresh);

} // namespace
