// Pictures of the reading-experience page: the four figures' icons (days since joining, total
// reading time, reviews written, books shared), each a line drawing on a light disc, and the
// category legend's colour mark, drawn in one colour so the legend tints it per category.

#include "tools/artwork-gen/ArtworkRegistry.h"
#include "tools/artwork-gen/Pens.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

const QColor kDisc(236, 236, 236);
const QColor kInk(102, 102, 102);

// The light disc every figure icon sits on; the drawing after it is in a 56-point frame.
void drawDisc(QPainter& p, const QSizeF& s) {
    p.setPen(Qt::NoPen);
    p.setBrush(kDisc);
    p.drawEllipse(QRectF(0, 0, s.width(), s.height()));
    p.scale(s.width() / 56, s.height() / 56);
    p.setPen(artwork::roundPen(kInk, 2));
    p.setBrush(Qt::NoBrush);
}

// A calendar leaf with two rings on top and a tick on it.
void drawRegDays(QPainter& p, const QSizeF& s) {
    drawDisc(p, s);
    p.drawRoundedRect(QRectF(16, 18, 24, 22), 3, 3);
    p.drawLine(QPointF(16, 25), QPointF(40, 25));
    p.drawLine(QPointF(22, 15), QPointF(22, 20));
    p.drawLine(QPointF(34, 15), QPointF(34, 20));
    p.drawPolyline(QPolygonF({QPointF(22.5, 32), QPointF(26.5, 35.5), QPointF(33.5, 29)}));
}

// A clock face with its hands at ten past ten.
void drawReadTime(QPainter& p, const QSizeF& s) {
    drawDisc(p, s);
    p.drawEllipse(QPointF(28, 28), 13, 13);
    p.drawLine(QPointF(28, 28), QPointF(28, 20));
    p.drawLine(QPointF(28, 28), QPointF(34, 31));
}

// A speech bubble with two lines of text.
void drawBookReviews(QPainter& p, const QSizeF& s) {
    drawDisc(p, s);
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(15, 17, 26, 18), 4, 4);
    QPainterPath tail;
    tail.moveTo(21, 34);
    tail.lineTo(19, 41);
    tail.lineTo(28, 34);
    tail.closeSubpath();
    p.drawPath(bubble.united(tail));
    p.drawLine(QPointF(20, 23.5), QPointF(36, 23.5));
    p.drawLine(QPointF(20, 28.5), QPointF(31, 28.5));
}

// A closed book with an arrow leaving it to the upper right.
void drawShareBooks(QPainter& p, const QSizeF& s) {
    drawDisc(p, s);
    p.drawRoundedRect(QRectF(16, 18, 17, 22), 2, 2);
    p.drawLine(QPointF(20, 18), QPointF(20, 40));
    QPainterPath arrow;
    arrow.moveTo(28, 32);
    arrow.cubicTo(30, 24, 34, 21, 41, 21);
    p.drawPath(arrow);
    p.drawPolyline(QPolygonF({QPointF(37, 17), QPointF(41, 21), QPointF(37, 25)}));
}

// A rounded bar in one colour; the legend tints it.
void drawPieLegend(QPainter& p, const QSizeF& s) {
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawRoundedRect(QRectF(0, 0, s.width(), s.height()), 3, 3);
}

using artwork::Registrar;

const Registrar regDays(QStringLiteral("Icon_DataViz_RegDays"), {56, 56}, drawRegDays);
const Registrar readTime(QStringLiteral("Icon_DataViz_ReadTime"), {56, 56}, drawReadTime);
// The name is the one the page loads.
const Registrar bookReviews(QStringLiteral("Icon_DataViz_BookReivews"), {56, 56}, drawBookReviews);
const Registrar shareBooks(QStringLiteral("Icon_DataViz_ShareBooks"), {56, 56}, drawShareBooks);
const Registrar pieLegend(QStringLiteral("Icon_DataViz_PieLegend"), {18, 12}, drawPieLegend);

} // namespace
