// Pictures of the end-of-book page: the filled wide button (a template the theme colour
// tints), the share panel's destination icons with their pressed forms, and the app icon the
// messaging thumbnail falls back to when a book has no cover.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

// Both the wide button and the app icon are filled with this red, so a change here shows in two
// pictures.
const QColor kRed(217, 65, 78);
const QColor kWhite(255, 255, 255);
const QColor kSinaRed(230, 22, 45);
const QColor kWeChatGreen(26, 173, 25);
const QColor kCircleBlue(58, 140, 222);
const QColor kCommunityOrange(245, 140, 40);
// The pressed form of an icon is darker by this factor.
constexpr int kPressedDarker = 125;

void drawFilledWideButton(QPainter& p, const QSizeF& s) {
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    // The corner radius is a fixed 4 points, not a share of the size: at the registered 30 by 44
    // it leaves 22 straight points between the corners.
    p.drawRoundedRect(QRectF(0, 0, s.width(), s.height()), 4, 4);
}

// A round icon of `color` with a white mark drawn by `mark` in a unit box centred on it.
template <class Mark>
void drawRoundIcon(QPainter& p, const QSizeF& s, const QColor& color, Mark mark) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(1, 1, s.width() - 2, s.height() - 2));
    p.save();
    // Translating before scaling keeps the offset in points. At 60 by 60 the mark's 0 to 1 box
    // lands on 15 to 45, so one unit is 30 points, and the marks' pen widths scale with it.
    p.translate(s.width() * 0.25, s.height() * 0.25);
    p.scale(s.width() * 0.5, s.height() * 0.5);
    // The mark starts with no pen and the disc's colour as brush, so each mark has to set its own
    // before drawing.
    mark(p);
    p.restore();
}

// An eye-like swirl: the microblog's mark.
void sinaMark(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.drawEllipse(QRectF(0.05, 0.3, 0.8, 0.6));
    // Black at alpha 160 over the white ellipse gives a grey of about 95, the same on the normal
    // and the pressed disc.
    p.setBrush(QColor(0, 0, 0, 160));
    p.drawEllipse(QRectF(0.3, 0.5, 0.28, 0.24));
    QPen pen(kWhite, 0.08, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from 3 o'clock, so this is
    // the upper right quarter.
    p.drawArc(QRectF(0.55, 0.0, 0.45, 0.45), 0, 90 * 16);
}

// Two speech bubbles: a chat.
void chatMark(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.drawEllipse(QRectF(0.0, 0.1, 0.62, 0.5));
    // The bubbles overlap in the same white with no outline, so they merge into one silhouette.
    p.drawEllipse(QRectF(0.38, 0.42, 0.62, 0.48));
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawEllipse(QRectF(0.16, 0.28, 0.08, 0.08));
    p.drawEllipse(QRectF(0.38, 0.28, 0.08, 0.08));
}

// An aperture of six blades: the circle of friends.
void circleMark(QPainter& p) {
    QPen pen(kWhite, 0.1, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Half the 0.1 pen falls outside the 0.45 radius, which brings the ring exactly to the edge of
    // the unit box.
    p.drawEllipse(QRectF(0.05, 0.05, 0.9, 0.9));
    for (int blade = 0; blade < 6; ++blade) {
        // Saving per blade keeps each angle counted from the upright box; otherwise the shifts and
        // turns would pile up. Each blade runs from the ring to 0.22 from the centre, leaving the
        // middle open.
        p.save();
        p.translate(0.5, 0.5);
        p.rotate(60.0 * blade);
        p.drawLine(QPointF(0.0, -0.45), QPointF(0.22, 0.0));
        p.restore();
    }
}

// Three people: the community.
void communityMark(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.drawEllipse(QRectF(0.36, 0.05, 0.28, 0.28));
    QPainterPath body;
    // A radius of half the 0.5 height turns the sides into half circles.
    body.addRoundedRect(QRectF(0.22, 0.38, 0.56, 0.5), 0.25, 0.25);
    p.drawPath(body);
    // At alpha 170 about a third of the disc's colour shows through, which sets the side figures
    // back.
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawEllipse(QRectF(0.02, 0.2, 0.2, 0.2));
    p.drawEllipse(QRectF(0.78, 0.2, 0.2, 0.2));
}

// A rounded square with an open book: the app's icon.
void drawAppIcon(QPainter& p, const QSizeF& s) {
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawRoundedRect(QRectF(0, 0, s.width(), s.height()), s.width() * 0.2, s.width() * 0.2);
    const qreal w = s.width();
    const qreal h = s.height();
    p.setBrush(kWhite);
    QPainterPath left;
    left.moveTo(w * 0.5, h * 0.3);
    left.cubicTo(w * 0.4, h * 0.24, w * 0.28, h * 0.24, w * 0.2, h * 0.28);
    left.lineTo(w * 0.2, h * 0.74);
    // The lower edge repeats the upper one 0.46 further down (0.28 to 0.74, 0.24 to 0.7, 0.3 to
    // 0.76), so the page is equally high all along.
    left.cubicTo(w * 0.28, h * 0.7, w * 0.4, h * 0.7, w * 0.5, h * 0.76);
    left.closeSubpath();
    p.drawPath(left);
    QPainterPath right;
    // This page mirrors the left one about 0.51: each x is 1.02 minus its partner, as 0.2 becomes
    // 0.82. The 0.02 between them stays red as the spine, about 2.3 points at 114.
    right.moveTo(w * 0.52, h * 0.3);
    right.cubicTo(w * 0.62, h * 0.24, w * 0.74, h * 0.24, w * 0.82, h * 0.28);
    right.lineTo(w * 0.82, h * 0.74);
    right.cubicTo(w * 0.74, h * 0.7, w * 0.62, h * 0.7, w * 0.52, h * 0.76);
    right.closeSubpath();
    p.drawPath(right);
}

using artwork::Registrar;
constexpr QSizeF kShareIcon(60, 60);

const Registrar filledButton(QStringLiteral("Btn_Red_S44"), {30, 44}, drawFilledWideButton);
const Registrar sina(QStringLiteral("Share_Sina"), kShareIcon,
                     [](QPainter& p, const QSizeF& s) { drawRoundIcon(p, s, kSinaRed, sinaMark); });
const Registrar sinaPressed(QStringLiteral("Share_Sina_Press"), kShareIcon,
                            [](QPainter& p, const QSizeF& s) {
                                // A factor of 125 divides the brightness by 1.25, taking the red
                                // channel from 230 to 184. Only the disc colour passed in changes;
                                // the mark is drawn with the same code.
                                drawRoundIcon(p, s, kSinaRed.darker(kPressedDarker), sinaMark);
                            });
const Registrar chat(QStringLiteral("Share_WeChat"), kShareIcon, [](QPainter& p, const QSizeF& s) {
    drawRoundIcon(p, s, kWeChatGreen, chatMark);
});
const Registrar chatPressed(QStringLiteral("Share_WeChat_Press"), kShareIcon,
                            [](QPainter& p, const QSizeF& s) {
                                drawRoundIcon(p, s, kWeChatGreen.darker(kPressedDarker), chatMark);
                            });
const Registrar circle(QStringLiteral("Share_FriendsCircle"), kShareIcon,
                       [](QPainter& p, const QSizeF& s) {
                           drawRoundIcon(p, s, kCircleBlue, circleMark);
                       });
const Registrar circlePressed(QStringLiteral("Share_FriendsCircle_Press"), kShareIcon,
                              [](QPainter& p, const QSizeF& s) {
                                  drawRoundIcon(p, s, kCircleBlue.darker(kPressedDarker),
                                                circleMark);
                              });
const Registrar community(QStringLiteral("Share_Community"), kShareIcon,
                          [](QPainter& p, const QSizeF& s) {
                              drawRoundIcon(p, s, kCommunityOrange, communityMark);
                          });
const Registrar communityPressed(QStringLiteral("Share_Community_Press"), kShareIcon,
                                 [](QPainter& p, const QSizeF& s) {
                                     drawRoundIcon(p, s, kCommunityOrange.darker(kPressedDarker),
                                                   communityMark);
                                 });
const Registrar appIcon(QStringLiteral("Icon-114.png"), {114, 114}, drawAppIcon);

} // namespace
