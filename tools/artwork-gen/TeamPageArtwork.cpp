// Pictures of the team reading-experience page: the head's background with its soft shapes,
// the rule under the organisation's line and the reading badge; the cards' title ornaments;
// the night and day icons of the reading-period selector; the top bar's back and share
// buttons (drawn dark, tinted by the app).

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace teampageartwork {

// Draws the team page's background, ornaments and icons, with shapes placed mostly as fractions of
// the picture's size. Each drawing function is passed to an artwork::Registrar constant at the
// end, directly or through a lambda that fixes its direction flag. Within a function the order of
// calls matters, because later shapes cover earlier ones and a pen or brush stays set until it is
// replaced. The functions share only the colour constants.
const QColor kSkyTop(38, 112, 214);
const QColor kSkyBottom(64, 170, 255);
const QColor kOrnament(0, 153, 255);
const QColor kNight(120, 132, 170);
const QColor kSun(255, 176, 46);
const QColor kGold(255, 206, 92);

void drawHeadBackground(QPainter& p, const QSizeF& s) {
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient line leans to the right: at 375 by 385 it runs from (0, 0) to (112.5, 385), so
    // the bands of equal colour are slightly tilted.
    QLinearGradient sky(0, 0, s.width() * 0.3, s.height());
    sky.setColorAt(0, kSkyTop);
    sky.setColorAt(1, kSkyBottom);
    p.fillRect(QRectF(QPointF(0, 0), s), sky);
    p.setPen(Qt::NoPen);
    // Soft circles behind the logo and the figures.
    p.setBrush(QColor(255, 255, 255, 26));
    // Both radii come from the width, which keeps the shape a circle in a picture that is not
    // square. At 375 by 385 the centre is (318.75, 46.2) and the radius 120, so the picture's top
    // and right edges cut it.
    p.drawEllipse(QPointF(s.width() * 0.85, s.height() * 0.12), s.width() * 0.32, s.width() * 0.32);
    p.setBrush(QColor(255, 255, 255, 18));
    p.drawEllipse(QPointF(s.width() * 0.1, s.height() * 0.7), s.width() * 0.28, s.width() * 0.28);
    // A gentle wave along the bottom.
    QPainterPath wave;
    wave.moveTo(0, s.height() * 0.9);
    // The two control points lie above and below the end points, which gives one crest and one
    // trough. The lines that follow close the shape along the bottom edge.
    wave.cubicTo(s.width() * 0.3, s.height() * 0.82, s.width() * 0.6, s.height() * 0.98, s.width(),
                 s.height() * 0.88);
    wave.lineTo(s.width(), s.height());
    wave.lineTo(0, s.height());
    wave.closeSubpath();
    p.setBrush(QColor(255, 255, 255, 30));
    p.drawPath(wave);
}

// A line that fades out at both ends.
void drawWriteLine(QPainter& p, const QSizeF& s) {
    QLinearGradient line(0, 0, s.width(), 0);
    // The colour is white at all three stops and only the opacity changes, from 0 up to 150 in the
    // middle and back to 0.
    line.setColorAt(0, QColor(255, 255, 255, 0));
    line.setColorAt(0.5, QColor(255, 255, 255, 150));
    line.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(QRectF(QPointF(0, 0), s), line);
}

// A rosette badge with a ribbon and an open book.
void drawBadge(QPainter& p, const QSizeF& s) {
    p.setRenderHint(QPainter::Antialiasing);
    const double w = s.width();
    const double h = s.height();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 70));
    QPainterPath ribbon;
    ribbon.moveTo(w * 0.36, h * 0.55);
    ribbon.lineTo(w * 0.28, h);
    ribbon.lineTo(w * 0.4, h * 0.9);
    ribbon.lineTo(w * 0.47, h);
    // The notch between the two tails starts at 0.6 h. The disc painted next reaches down to 0.78
    // h, so it hides this point and the ribbon's upper edge.
    ribbon.lineTo(w * 0.5, h * 0.6);
    ribbon.lineTo(w * 0.53, h);
    ribbon.lineTo(w * 0.6, h * 0.9);
    ribbon.lineTo(w * 0.72, h);
    ribbon.lineTo(w * 0.64, h * 0.55);
    ribbon.closeSubpath();
    p.drawPath(ribbon);
    // At 64 by 50 the centre is (32, 20) and the radius 19, so the disc runs from y = 1 to y = 39.
    // The paler disc on top has radius 13.68 and leaves a gold rim of 5.32.
    const QPointF c(w / 2, h * 0.4);
    const double r = h * 0.38;
    p.setBrush(kGold);
    p.drawEllipse(c, r, r);
    p.setBrush(QColor(255, 255, 255, 220));
    p.drawEllipse(c, r * 0.72, r * 0.72);
    QPainterPath book;
    // The spine's ends lie 0.1 r lower than the page corners at the top and at the bottom alike,
    // which makes the flat shape read as an open book.
    book.moveTo(c.x(), c.y() - r * 0.25);
    book.lineTo(c.x() - r * 0.5, c.y() - r * 0.35);
    book.lineTo(c.x() - r * 0.5, c.y() + r * 0.3);
    book.lineTo(c.x(), c.y() + r * 0.4);
    book.lineTo(c.x() + r * 0.5, c.y() + r * 0.3);
    book.lineTo(c.x() + r * 0.5, c.y() - r * 0.35);
    book.closeSubpath();
    p.setBrush(kGold.darker(130));
    p.drawPath(book);
}

// The title ornament: a thin line ending in a diamond next to the text; `towardsRight` puts
// the diamond at the right end.
void drawSign(QPainter& p, const QSizeF& s, bool towardsRight) {
    p.setRenderHint(QPainter::Antialiasing);
    const double mid = s.height() / 2;
    const double d = s.height() * 0.3;
    // The extra 1 keeps the diamond off the edge. At 31 by 11, d is 3.3, so towards the right the
    // tip is 26.7 and the diamond spans 23.4 to 30; towards the left it spans 1 to 7.6.
    const double tip = towardsRight ? s.width() - d - 1 : d + 1;
    QLinearGradient fade(0, 0, s.width(), 0);
    // The transparent stop belongs at the end away from the diamond, so both stops swap with the
    // direction. Swapping only one would put two colours on the same position.
    fade.setColorAt(towardsRight ? 0 : 1,
                    QColor(kOrnament.red(), kOrnament.green(), kOrnament.blue(), 0));
    fade.setColorAt(towardsRight ? 1 : 0, kOrnament);
    p.setPen(QPen(QBrush(fade), 1));
    // The line stops at the diamond's near corner, d away from its centre, so the two shapes meet
    // without overlapping.
    p.drawLine(QPointF(towardsRight ? 0 : tip + d, mid),
               QPointF(towardsRight ? tip - d : s.width(), mid));
    QPainterPath diamond;
    diamond.moveTo(tip, mid - d);
    diamond.lineTo(tip + d, mid);
    diamond.lineTo(tip, mid + d);
    diamond.lineTo(tip - d, mid);
    diamond.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kOrnament);
    p.drawPath(diamond);
}

void drawNight(QPainter& p, const QSizeF& s) {
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath moon;
    moon.addEllipse(QRectF(0.5, 0.5, s.width() - 1, s.height() - 1));
    QPainterPath bite;
    // This ellipse is shifted right and up beyond the moon's box. Subtracting it leaves a crescent
    // along the left and lower edges.
    bite.addEllipse(QRectF(s.width() * 0.35, -s.height() * 0.1, s.width() * 0.8, s.height() * 0.8));
    p.setPen(Qt::NoPen);
    p.setBrush(kNight);
    p.drawPath(moon.subtracted(bite));
}

void drawSun(QPainter& p, const QSizeF& s) {
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(s.width() / 2, s.height() / 2);
    p.setPen(QPen(kSun, s.width() * 0.08, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 8; ++i) {
        // Saving and restoring per ray keeps the rotations from adding up: each ray is turned by
        // 45 times i degrees from upright, and eight of them complete the circle.
        p.save();
        p.translate(c);
        p.rotate(45.0 * i);
        p.drawLine(QPointF(0, -s.height() * 0.36), QPointF(0, -s.height() * 0.47));
        p.restore();
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kSun);
    p.drawEllipse(c, s.width() * 0.24, s.width() * 0.24);
}

// A back chevron, dark, to be tinted.
void drawBack(QPainter& p, const QSizeF& s) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The pen width is a fixed 2.2 and does not grow with the picture. In the 22 by 22 icon the
    // tip is at (5.5, 11).
    p.drawPolyline(QPolygonF({QPointF(s.width() * 0.7, s.height() * 0.15),
                              QPointF(s.width() * 0.25, s.height() * 0.5),
                              QPointF(s.width() * 0.7, s.height() * 0.85)}));
}

// A share arrow leaving a tray, dark, to be tinted.
void drawShare(QPainter& p, const QSizeF& s) {
    p.setRenderHint(QPainter::Antialiasing);
    const double w = s.width();
    const double h = s.height();
    p.setPen(QPen(Qt::black, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // The outline stays open between 0.3 w and 0.7 w at the top; the arrow's shaft passes through
    // that gap.
    p.drawPolyline(QPolygonF({QPointF(w * 0.3, h * 0.42), QPointF(w * 0.15, h * 0.42),
                              QPointF(w * 0.15, h * 0.9), QPointF(w * 0.85, h * 0.9),
                              QPointF(w * 0.85, h * 0.42), QPointF(w * 0.7, h * 0.42)}));
    p.drawLine(QPointF(w * 0.5, h * 0.65), QPointF(w * 0.5, h * 0.1));
    p.drawPolyline(QPolygonF(
        {QPointF(w * 0.33, h * 0.26), QPointF(w * 0.5, h * 0.1), QPointF(w * 0.67, h * 0.26)}));
}

const artwork::Registrar kHeadBackground("TeamExperience_Head_bg", {375, 385}, drawHeadBackground);
const artwork::Registrar kWriteLine("write_line", {300, 1}, drawWriteLine);
const artwork::Registrar kBadge("bg_huizhang", {64, 50}, drawBadge);
// The left ornament gets true, because its diamond must be at its right end to stand next to the
// text.
const artwork::Registrar kSignLeft("sign_left", {31, 11},
                                   [](QPainter& p, const QSizeF& s) { drawSign(p, s, true); });
const artwork::Registrar kSignRight("sign_right", {31, 11},
                                    [](QPainter& p, const QSizeF& s) { drawSign(p, s, false); });
const artwork::Registrar kNightIcon("icon_night", {9, 9}, drawNight);
const artwork::Registrar kSunIcon("icon_sun", {9, 9}, drawSun);
const artwork::Registrar kBack("navbar_back", {22, 22}, drawBack);
const artwork::Registrar kShare("navbar_share", {22, 22}, drawShare);

} // namespace teampageartwork
