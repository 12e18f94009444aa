// Pictures of the team edition's bar and welcome card: the organisation's logo placeholders
// (a wide one for the reading room's bar, a round one for the card), the room's search button
// and the card's tick box, unticked and ticked.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

const QColor kTeamBlue(68, 108, 179);
const QColor kLightBlue(214, 226, 245);
const QColor kBoxGrey(180, 180, 180);

// An open book in the team colour, centred in `area`.
void drawBookMark(QPainter& p, const QRectF& area) {
    const double w = area.width();
    const double h = area.height();
    QPainterPath book;
    const QPointF c = area.center();
    book.moveTo(c.x(), c.y() - h * 0.28);
    book.lineTo(c.x() - w * 0.42, c.y() - h * 0.38);
    book.lineTo(c.x() - w * 0.42, c.y() + h * 0.28);
    book.lineTo(c.x(), c.y() + h * 0.38);
    book.lineTo(c.x() + w * 0.42, c.y() + h * 0.28);
    book.lineTo(c.x() + w * 0.42, c.y() - h * 0.38);
    book.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kTeamBlue);
    p.drawPath(book);
    p.setPen(QPen(Qt::white, qMax(1.0, w * 0.03)));
    p.drawLine(QPointF(c.x(), c.y() - h * 0.26), QPointF(c.x(), c.y() + h * 0.34));
}

// The bar's placeholder: the book and a rounded plate, 80 x 26.
void drawLogoDefault(QPainter& p, const QSizeF& s) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kLightBlue);
    p.drawRoundedRect(QRectF(0, 0, s.width(), s.height()), s.height() / 2, s.height() / 2);
    drawBookMark(p, QRectF(s.width() / 2 - s.height() * 0.5, s.height() * 0.15, s.height(),
                           s.height() * 0.7));
}

// The card's placeholder: the book in a light circle.
void drawLogoDefaultRound(QPainter& p, const QSizeF& s) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kLightBlue);
    p.drawEllipse(QRectF(0, 0, s.width(), s.height()));
    drawBookMark(p, QRectF(s.width() * 0.25, s.height() * 0.3, s.width() * 0.5, s.height() * 0.4));
}

// A magnifying glass, white for the team edition's blue bar.
void drawSearch(QPainter& p, const QSizeF& s) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const double r = s.width() * 0.3;
    const QPointF c(s.width() * 0.42, s.height() * 0.42);
    p.drawEllipse(c, r, r);
    p.drawLine(QPointF(c.x() + r * 0.72, c.y() + r * 0.72),
               QPointF(s.width() * 0.88, s.height() * 0.88));
}

void drawBox(QPainter& p, const QSizeF& s, bool ticked) {
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0.75, 0.75, s.width() - 1.5, s.height() - 1.5);
    p.setPen(QPen(ticked ? kTeamBlue : kBoxGrey, 1.5));
    p.setBrush(ticked ? kTeamBlue : QColor(Qt::white));
    p.drawRoundedRect(box, 2, 2);
    if (ticked) {
        p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        tick.moveTo(s.width() * 0.24, s.height() * 0.52);
        tick.lineTo(s.width() * 0.43, s.height() * 0.72);
        tick.lineTo(s.width() * 0.78, s.height() * 0.3);
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    }
}

void drawBoxUnselected(QPainter& p, const QSizeF& s) {
    drawBox(p, s, false);
}

void drawBoxSelected(QPainter& p, const QSizeF& s) {
    drawBox(p, s, true);
}

const artwork::Registrar kLogo("ToB_Icon_Logo_Default", {80, 26}, drawLogoDefault);
const artwork::Registrar kLogoRound("ToB_Icon_Logo_Default_Round", {70, 70}, drawLogoDefaultRound);
const artwork::Registrar kSearch("ToB_Navibar_Icon_Search", {22, 22}, drawSearch);
const artwork::Registrar kBoxOff("check_box_unselected", {14, 14}, drawBoxUnselected);
const artwork::Registrar kBoxOn("check_box_selected", {14, 14}, drawBoxSelected);

} // namespace
