// Pictures of the team page's cards: the up and down signs of the reading-impressions boxes,
// the champion's crown and the ribbons under the bookworm avatars, and the three sample
// avatars of the bookworm ranking.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

// Paints the small pictures of the team cards as vector shapes. Each drawing function takes its
// coordinates from the size it is given, so one function can serve several pictures. The constants
// at the end hand a name, a size and a drawing function to artwork::Registrar while static objects
// are initialised. The functions leave their pen, brush and clip set on the painter, so later
// drawing on the same painter inherits them.
const QColor kSignBlue(0, 153, 255);
const QColor kSignRed(241, 90, 90);
const QColor kCrownGold(250, 190, 40);
const QColor kCrownShade(226, 150, 20);
const QColor kRibbonBlue(58, 161, 255);
const QColor kRibbonDark(30, 120, 210);

// A small solid triangle pointing up or down.
void drawSign(QPainter& p, const QSizeF& s, bool up, const QColor& colour) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    QPainterPath path;
    if (up) {
        path.moveTo(s.width() / 2, 0);
        path.lineTo(s.width(), s.height());
        path.lineTo(0, s.height());
    } else {
        path.moveTo(0, 0);
        path.lineTo(s.width(), 0);
        path.lineTo(s.width() / 2, s.height());
    }
    path.closeSubpath();
    p.drawPath(path);
}

// A three-pointed crown with a band and a jewel on each point.
void drawCrown(QPainter& p, const QSizeF& s) {
    p.setRenderHint(QPainter::Antialiasing);
    const double w = s.width();
    const double h = s.height();
    QPainterPath crown;
    crown.moveTo(w * 0.06, h * 0.3);
    crown.lineTo(w * 0.3, h * 0.55);
    crown.lineTo(w * 0.5, h * 0.12);
    crown.lineTo(w * 0.7, h * 0.55);
    crown.lineTo(w * 0.94, h * 0.3);
    crown.lineTo(w * 0.86, h * 0.82);
    crown.lineTo(w * 0.14, h * 0.82);
    crown.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kCrownGold);
    p.drawPath(crown);
    p.setBrush(kCrownShade);
    // The band starts at 0.82 h, where the crown's lower edge lies, and its width of 0.72 w is
    // 0.86 minus 0.14, the crown's two lower corners. Move these numbers together or a step
    // appears.
    p.drawRect(QRectF(w * 0.14, h * 0.82, w * 0.72, h * 0.16));
    const double r = h * 0.09;
    // The jewels repeat the coordinates of the crown's three tips and use the shade brush still
    // set from the band.
    for (const QPointF& jewel :
         {QPointF(w * 0.06, h * 0.3), QPointF(w * 0.5, h * 0.12), QPointF(w * 0.94, h * 0.3)}) {
        p.drawEllipse(jewel, r, r);
    }
}

// A ribbon with folded ends, on which the place text stands.
void drawRibbon(QPainter& p, const QSizeF& s) {
    p.setRenderHint(QPainter::Antialiasing);
    const double w = s.width();
    const double h = s.height();
    const double tail = w * 0.14;
    p.setPen(Qt::NoPen);
    p.setBrush(kRibbonDark);
    for (const bool left : {true, false}) {
        QPainterPath end;
        const double x = left ? 0 : w - tail;
        end.moveTo(x, h * 0.25);
        end.lineTo(x + tail, h * 0.25);
        end.lineTo(x + tail, h);
        end.lineTo(x, h);
        end.lineTo(left ? x + tail * 0.45 : x + tail * 0.55, h * 0.62);
        end.closeSubpath();
        p.drawPath(end);
    }
    p.setBrush(kRibbonBlue);
    // Drawn after the tails so that it hides their inner ends. At 80 by 20 a tail is 11.2 wide and
    // this face runs from 7.84 to 72.16, overlapping each tail by 3.36; it is 16 high, so the
    // tails show 4 below it.
    p.drawRoundedRect(QRectF(tail * 0.7, 0, w - 1.4 * tail, h * 0.8), h * 0.15, h * 0.15);
}

// A round avatar: a coloured disc with a head and shoulders; long hair for the girl.
void drawAvatar(QPainter& p, const QSizeF& s, const QColor& back, const QColor& shirt,
                bool longHair) {
    p.setRenderHint(QPainter::Antialiasing);
    const double w = s.width();
    const double h = s.height();
    QPainterPath disc;
    disc.addEllipse(QRectF(0, 0, w, h));
    // The clip has to come before the fill, which covers the whole rectangle. It also cuts off the
    // shoulders, whose ellipse reaches down to 1.26 h.
    p.setClipPath(disc);
    p.fillRect(QRectF(0, 0, w, h), back);
    const QColor skin(250, 220, 190);
    const QColor hair(70, 50, 40);
    p.setPen(Qt::NoPen);
    if (longHair) {
        p.setBrush(hair);
        // Painted before the shoulders and the face, so only its rim stays visible: the hair spans
        // 0.27 to 0.73 w and the face 0.32 to 0.68 w, which leaves 4 on each side at a width of
        // 80.
        p.drawRoundedRect(QRectF(w * 0.27, h * 0.2, w * 0.46, h * 0.5), w * 0.2, w * 0.2);
    }
    p.setBrush(shirt);
    p.drawEllipse(QRectF(w * 0.16, h * 0.66, w * 0.68, h * 0.6));
    p.setBrush(skin);
    p.drawEllipse(QRectF(w * 0.32, h * 0.24, w * 0.36, h * 0.4));
    p.setBrush(hair);
    QPainterPath fringe;
    fringe.moveTo(w * 0.31, h * 0.42);
    // The first curve arches over the forehead and the second returns lower, so the fringe is a
    // crescent.
    fringe.cubicTo(w * 0.3, h * 0.16, w * 0.7, h * 0.16, w * 0.69, h * 0.42);
    fringe.cubicTo(w * 0.6, h * 0.3, w * 0.42, h * 0.3, w * 0.31, h * 0.42);
    p.drawPath(fringe);
}

const artwork::Registrar kSignUp("sign_up", {8, 4}, [](QPainter& p, const QSizeF& s) {
    drawSign(p, s, true, kSignBlue);
});
const artwork::Registrar kSignDown("sign_down", {8, 4}, [](QPainter& p, const QSizeF& s) {
    drawSign(p, s, false, kSignRed);
});
const artwork::Registrar kCrown("icon_crown", {18, 15}, drawCrown);
const artwork::Registrar kRankingBig("icon_ranking_bg_big", {80, 20}, drawRibbon);
const artwork::Registrar kRanking("icon_ranking_bg", {55, 14}, drawRibbon);
const artwork::Registrar kManOne("man_icon1", {80, 80}, [](QPainter& p, const QSizeF& s) {
    drawAvatar(p, s, QColor(205, 235, 254), QColor(58, 161, 255), false);
});
const artwork::Registrar kManTwo("man_icon2", {80, 80}, [](QPainter& p, const QSizeF& s) {
    drawAvatar(p, s, QColor(222, 240, 220), QColor(96, 170, 110), false);
});
const artwork::Registrar kGirlOne("girl_icon1", {80, 80}, [](QPainter& p, const QSizeF& s) {
    drawAvatar(p, s, QColor(252, 228, 236), QColor(230, 131, 178), true);
});

} // namespace
