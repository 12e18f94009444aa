// Pictures of the community's people screens: the follow buttons of user rows, of the
// recommended-users strip and of the profile header, the VIP and role badges on avatars, the
// gender marks, the like button, the reader mark of book rows, the strip's "all users" face and
// the empty-list illustrations of user, favourite, note and post lists.

#include "tools/artwork-gen/ArtworkRegistry.h"
#include "tools/artwork-gen/BookmarkShape.h"
#include "tools/artwork-gen/Fonts.h"
#include "tools/artwork-gen/Pens.h"

#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace {

const QColor kThemeRed(217, 65, 78);
const QColor kFollowedGrey(165, 165, 165);
const QColor kBadgeGrey(178, 178, 178);
const QColor kVerifiedOrange(248, 124, 32);
const QColor kMemberGold(240, 192, 40);
const QColor kCampusGreen(60, 170, 110);
const QColor kBoyBlue(74, 144, 226);
const QColor kGirlPink(240, 110, 160);
const QColor kReaderGrey(165, 165, 165);
const QColor kReaderHighlightedGrey(191, 191, 191);
const QColor kMoreDisc(238, 238, 238);
const QColor kMoreDots(153, 153, 153);
// The light greys of empty-state illustrations.
const QColor kEmptyFill(226, 226, 226);
const QColor kEmptyInk(186, 186, 186);

using artwork::cjkFont;
using artwork::roundPen;

// ---- Follow buttons

enum class Face { Outlined, Filled };

// A pill outlined (or filled) in `color` with `text` centred in it, a plus sign before the text
// when `plus`. A filled pill has its text cut out, so a template tint shows the text in the
// colour behind the button.
void drawPill(QPainter& p, const QSizeF& s, const QColor& color, const QString& text, bool plus,
              Face face, qreal fontPoints) {
    const QRectF box(0.5, 0.5, s.width() - 1, s.height() - 1);
    const qreal radius = box.height() / 2;
    if (face == Face::Filled) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
    } else {
        p.setPen(QPen(color, 1));
        p.setBrush(Qt::NoBrush);
    }
    p.drawRoundedRect(box, radius, radius);

    const QFont font = cjkFont(fontPoints, face == Face::Filled);
    const QFontMetricsF metrics(font);
    const qreal textWidth = metrics.horizontalAdvance(text);
    const qreal plusSide = plus ? fontPoints * 0.7 : 0;
    const qreal plusGap = plus ? fontPoints * 0.2 : 0;
    const qreal left = (s.width() - plusSide - plusGap - textWidth) / 2;
    if (face == Face::Filled) {
        p.setCompositionMode(QPainter::CompositionMode_Clear);
    }
    if (plus) {
        const qreal cy = s.height() / 2;
        p.setPen(QPen(face == Face::Filled ? Qt::black : color, fontPoints * 0.12, Qt::SolidLine,
                      Qt::FlatCap));
        p.drawLine(QPointF(left, cy), QPointF(left + plusSide, cy));
        p.drawLine(QPointF(left + plusSide / 2, cy - plusSide / 2),
                   QPointF(left + plusSide / 2, cy + plusSide / 2));
    }
    p.setFont(font);
    p.setPen(face == Face::Filled ? QColor(Qt::black) : color);
    p.drawText(QRectF(left + plusSide + plusGap, 0, textWidth + 1, s.height()), Qt::AlignCenter,
               text);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// User rows (70 x 28): the follow face is tinted in the theme colour by the row, the others
// keep their grey.
void drawFollowLarge(QPainter& p, const QSizeF& s) {
    drawPill(p, s, kThemeRed, QStringLiteral("关注"), true, Face::Outlined, 13);
}

void drawFollowingLarge(QPainter& p, const QSizeF& s) {
    drawPill(p, s, kFollowedGrey, QStringLiteral("已关注"), false, Face::Outlined, 13);
}

void drawMutualLarge(QPainter& p, const QSizeF& s) {
    drawPill(p, s, kFollowedGrey, QStringLiteral("互相关注"), false, Face::Outlined, 12);
}

// The recommended-users strip's cells (under a 60-point avatar).
void drawFollowSmall(QPainter& p, const QSizeF& s) {
    drawPill(p, s, kThemeRed, QStringLiteral("关注"), true, Face::Outlined, 11);
}

void drawFollowingSmall(QPainter& p, const QSizeF& s) {
    drawPill(p, s, kFollowedGrey, QStringLiteral("已关注"), false, Face::Outlined, 11);
}

// The strip's "follow them all" button; its background, drawn as a template in the tint.
void drawOneKeyFollow(QPainter& p, const QSizeF& s) {
    const QRectF box(0.5, 0.5, s.width() - 1, s.height() - 1);
    p.setPen(QPen(kThemeRed, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, 4, 4);
    p.setFont(cjkFont(14));
    p.drawText(box, Qt::AlignCenter, QStringLiteral("一键关注"));
}

// The profile header's button (100 x 24), shown as a template in the theme colour: following
// is the filled call to action, the two followed states are outlined.
void drawFollowHomepage(QPainter& p, const QSizeF& s) {
    drawPill(p, s, kThemeRed, QStringLiteral("关注"), true, Face::Filled, 13);
}

void drawFollowingHomepage(QPainter& p, const QSizeF& s) {
    drawPill(p, s, kThemeRed, QStringLiteral("已关注"), false, Face::Outlined, 13);
}

void drawBothFollowingHomepage(QPainter& p, const QSizeF& s) {
    drawPill(p, s, kThemeRed, QStringLiteral("互相关注"), false, Face::Outlined, 13);
}

// ---- Badges

// A "V" stroke in `area`.
void drawV(QPainter& p, const QRectF& area, const QColor& color, qreal width) {
    p.setPen(roundPen(color, width));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(
        QPolygonF({area.topLeft(), QPointF(area.center().x(), area.bottom()), area.topRight()}));
}

// The VIP mark next to the header's avatar: a rounded square with a white V.
void drawVipSquare(QPainter& p, const QSizeF& s, const QColor& color) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(0, 0, s.width(), s.height()), 3, 3);
    drawV(p, QRectF(s.width() * 0.28, s.height() * 0.3, s.width() * 0.44, s.height() * 0.42),
          Qt::white, s.width() * 0.12);
}

void drawVipRed(QPainter& p, const QSizeF& s) {
    drawVipSquare(p, s, kThemeRed);
}

void drawVipGray(QPainter& p, const QSizeF& s) {
    drawVipSquare(p, s, kBadgeGrey);
}

// A disc with a white rim, the badge that sits on an avatar's lower right.
void drawBadgeDisc(QPainter& p, const QSizeF& s, const QColor& color) {
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(color);
    p.drawEllipse(QRectF(0.5, 0.5, s.width() - 1, s.height() - 1));
}

void drawBadgeV(QPainter& p, const QSizeF& s, const QColor& color) {
    drawBadgeDisc(p, s, color);
    drawV(p, QRectF(s.width() * 0.3, s.height() * 0.33, s.width() * 0.4, s.height() * 0.36),
          Qt::white, s.width() * 0.12);
}

void drawBadgeVRed(QPainter& p, const QSizeF& s) {
    drawBadgeV(p, s, kThemeRed);
}

void drawBadgeVO(QPainter& p, const QSizeF& s) {
    drawBadgeV(p, s, kVerifiedOrange);
}

void drawBadgeMember(QPainter& p, const QSizeF& s) {
    drawBadgeV(p, s, kMemberGold);
}

// A campus user: a mortarboard on a green disc.
void drawBadgeCampus(QPainter& p, const QSizeF& s) {
    drawBadgeDisc(p, s, kCampusGreen);
    const qreal w = s.width();
    const qreal h = s.height();
    QPainterPath board;
    board.moveTo(w * 0.5, h * 0.27);
    board.lineTo(w * 0.82, h * 0.42);
    board.lineTo(w * 0.5, h * 0.57);
    board.lineTo(w * 0.18, h * 0.42);
    board.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(board);
    p.drawRoundedRect(QRectF(w * 0.32, h * 0.5, w * 0.36, h * 0.2), w * 0.06, w * 0.06);
}

// ---- Gender marks

void drawBoy(QPainter& p, const QSizeF& s) {
    p.setPen(Qt::NoPen);
    p.setBrush(kBoyBlue);
    p.drawEllipse(QRectF(0, 0, s.width(), s.height()));
    const qreal w = s.width();
    p.setPen(roundPen(Qt::white, 1.3));
    p.setBrush(Qt::NoBrush);
    const QRectF ring(w * 0.22, w * 0.36, w * 0.38, w * 0.38);
    p.drawEllipse(ring);
    const QPointF tip(w * 0.76, w * 0.24);
    p.drawLine(
        QPointF(ring.center().x() + ring.width() * 0.35, ring.center().y() - ring.height() * 0.35),
        tip);
    p.drawLine(tip, QPointF(tip.x() - w * 0.2, tip.y()));
    p.drawLine(tip, QPointF(tip.x(), tip.y() + w * 0.2));
}

void drawGirl(QPainter& p, const QSizeF& s) {
    p.setPen(Qt::NoPen);
    p.setBrush(kGirlPink);
    p.drawEllipse(QRectF(0, 0, s.width(), s.height()));
    const qreal w = s.width();
    p.setPen(roundPen(Qt::white, 1.3));
    p.setBrush(Qt::NoBrush);
    const QRectF ring(w * 0.31, w * 0.16, w * 0.38, w * 0.38);
    p.drawEllipse(ring);
    p.drawLine(QPointF(w * 0.5, ring.bottom()), QPointF(w * 0.5, w * 0.85));
    p.drawLine(QPointF(w * 0.36, w * 0.71), QPointF(w * 0.64, w * 0.71));
}

// ---- Like button

QPainterPath heartPath(const QRectF& r) {
    QPainterPath heart;
    const qreal x = r.x();
    const qreal y = r.y();
    const qreal w = r.width();
    const qreal h = r.height();
    heart.moveTo(x + w * 0.5, y + h);
    heart.cubicTo(x + w * 0.1, y + h * 0.7, x, y + h * 0.45, x, y + h * 0.28);
    heart.cubicTo(x, y + h * 0.08, x + w * 0.18, y, x + w * 0.3, y);
    heart.cubicTo(x + w * 0.4, y, x + w * 0.47, y + h * 0.08, x + w * 0.5, y + h * 0.18);
    heart.cubicTo(x + w * 0.53, y + h * 0.08, x + w * 0.6, y, x + w * 0.7, y);
    heart.cubicTo(x + w * 0.82, y, x + w, y + h * 0.08, x + w, y + h * 0.28);
    heart.cubicTo(x + w, y + h * 0.45, x + w * 0.9, y + h * 0.7, x + w * 0.5, y + h);
    heart.closeSubpath();
    return heart;
}

// A ring with a heart in it; the liked face is filled in the theme colour.
void drawLike(QPainter& p, const QSizeF& s, bool on) {
    const QColor color = on ? kThemeRed : kFollowedGrey;
    const QRectF ring(1, 1, s.width() - 2, s.height() - 2);
    p.setPen(QPen(color, 1.2));
    p.setBrush(on ? QBrush(color) : QBrush(Qt::NoBrush));
    p.drawEllipse(ring);
    const QRectF heart(s.width() * 0.3, s.height() * 0.34, s.width() * 0.4, s.height() * 0.34);
    p.setPen(roundPen(on ? QColor(Qt::white) : color, 1.6));
    p.setBrush(on ? QBrush(Qt::white) : QBrush(Qt::NoBrush));
    p.drawPath(heartPath(heart));
}

void drawLikeOff(QPainter& p, const QSizeF& s) {
    drawLike(p, s, false);
}

void drawLikeOn(QPainter& p, const QSizeF& s) {
    drawLike(p, s, true);
}

// ---- Reader mark, "all users" face

// A person's head and shoulders filling `area`.
void drawPerson(QPainter& p, const QRectF& area, const QColor& color) {
    const qreal w = area.width();
    const qreal h = area.height();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(area.x() + w * 0.3, area.y(), w * 0.4, h * 0.42));
    QPainterPath shoulders;
    shoulders.moveTo(area.x(), area.bottom());
    shoulders.cubicTo(area.x(), area.y() + h * 0.5, area.right(), area.y() + h * 0.5, area.right(),
                      area.bottom());
    shoulders.closeSubpath();
    p.drawPath(shoulders);
}

void drawReader(QPainter& p, const QSizeF& s) {
    drawPerson(p, QRectF(1, 0.5, s.width() - 2, s.height() - 1), kReaderGrey);
}

void drawReaderHighlighted(QPainter& p, const QSizeF& s) {
    drawPerson(p, QRectF(1, 0.5, s.width() - 2, s.height() - 1), kReaderHighlightedGrey);
}

// A light disc with three dots, in the place of an avatar.
void drawMoreUsers(QPainter& p, const QSizeF& s) {
    p.setPen(Qt::NoPen);
    p.setBrush(kMoreDisc);
    p.drawEllipse(QRectF(0, 0, s.width(), s.height()));
    p.setBrush(kMoreDots);
    const qreal r = s.width() * 0.05;
    for (int i = -1; i <= 1; ++i) {
        p.drawEllipse(QPointF(s.width() / 2 + i * s.width() * 0.17, s.height() / 2), r, r);
    }
}

// ---- Empty lists (248 x 128, the size of the empty-state view's picture)

// Two people, one in front of the other: nobody followed, no fans.
void drawEmptyUsers(QPainter& p, const QSizeF& s) {
    const qreal cx = s.width() / 2;
    QPen ink = roundPen(kEmptyInk, 1.5);
    // The one behind, outlined with a dash.
    QPen dashed(kEmptyInk, 1.2, Qt::DashLine);
    p.setPen(dashed);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(cx + 8, 16, 30, 30));
    QPainterPath back;
    back.moveTo(cx + 2, 100);
    back.cubicTo(cx + 2, 52, cx + 58, 52, cx + 58, 100);
    p.drawPath(back);
    // The one in front.
    p.setPen(ink);
    p.setBrush(kEmptyFill);
    p.drawEllipse(QRectF(cx - 36, 26, 36, 36));
    QPainterPath front;
    front.moveTo(cx - 50, 108);
    front.cubicTo(cx - 50, 58, cx + 14, 58, cx + 14, 108);
    front.closeSubpath();
    p.drawPath(front);
}

// A ribbon bookmark with a star on it: nothing kept as a favourite.
void drawEmptyCollection(QPainter& p, const QSizeF& s) {
    const qreal cx = s.width() / 2;
    const QPainterPath ribbon = artwork::bookmarkShape(QRectF(cx - 30, 12, 60, 102));
    p.setPen(roundPen(kEmptyInk, 1.5));
    p.setBrush(kEmptyFill);
    p.drawPath(ribbon);
    QPainterPath star;
    const QPointF c(cx, 50);
    for (int i = 0; i < 10; ++i) {
        const qreal r = i % 2 == 0 ? 16 : 7;
        const qreal a = (-90 + i * 36) * 3.14159265358979 / 180;
        const QPointF point(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0) {
            star.moveTo(point);
        } else {
            star.lineTo(point);
        }
    }
    star.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(star);
}

// A lined notepad with a pencil across its corner: no notes.
void drawEmptyNote(QPainter& p, const QSizeF& s) {
    const qreal cx = s.width() / 2;
    const QRectF pad(cx - 34, 12, 62, 100);
    p.setPen(roundPen(kEmptyInk, 1.5));
    p.setBrush(kEmptyFill);
    p.drawRoundedRect(pad, 4, 4);
    p.setPen(QPen(kEmptyInk, 1.2, Qt::DashLine));
    for (int i = 0; i < 5; ++i) {
        const qreal y = pad.top() + 22 + i * 15;
        p.drawLine(QPointF(pad.left() + 10, y), QPointF(pad.right() - (i == 4 ? 26 : 10), y));
    }
    // The pencil, its point on the last line and its end past the pad's right edge.
    p.save();
    p.translate(cx + 6, 88);
    p.rotate(-45);
    p.setPen(roundPen(kEmptyInk, 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(0, -6, 52, 12));
    QPainterPath tip;
    tip.moveTo(0, -6);
    tip.lineTo(-12, 0);
    tip.lineTo(0, 6);
    p.drawPath(tip);
    p.restore();
}

// A sheet of writing with a speech bubble over its corner: no posts of that kind yet.
void drawEmptyEssay(QPainter& p, const QSizeF& s) {
    const qreal cx = s.width() / 2;
    const QRectF sheet(cx - 40, 14, 64, 98);
    p.setPen(roundPen(kEmptyInk, 1.5));
    p.setBrush(kEmptyFill);
    p.drawRoundedRect(sheet, 4, 4);
    p.setPen(roundPen(kEmptyInk, 1.5));
    for (int i = 0; i < 5; ++i) {
        const qreal y = sheet.top() + 20 + i * 14;
        p.drawLine(QPointF(sheet.left() + 10, y), QPointF(sheet.right() - (i == 4 ? 28 : 10), y));
    }
    // The bubble, its tail pointing down at the sheet.
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(cx + 6, 52, 44, 32), 8, 8);
    QPainterPath tail;
    tail.moveTo(cx + 14, 82);
    tail.lineTo(cx + 10, 94);
    tail.lineTo(cx + 24, 82);
    tail.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(bubble.united(tail));
    p.setPen(Qt::NoPen);
    p.setBrush(kEmptyInk);
    for (const qreal x : {cx + 18, cx + 28, cx + 38}) {
        p.drawEllipse(QPointF(x, 68), 2.5, 2.5);
    }
}

using artwork::Registrar;

const Registrar followLarge(QStringLiteral("Add_Focus_Large"), {70, 28}, drawFollowLarge);
const Registrar followingLarge(QStringLiteral("Already_Focus_Large"), {70, 28}, drawFollowingLarge);
const Registrar mutualLarge(QStringLiteral("EachOther_Focus_Large"), {70, 28}, drawMutualLarge);
const Registrar followSmall(QStringLiteral("Add_Focus"), {56, 22}, drawFollowSmall);
const Registrar followingSmall(QStringLiteral("Already_Focus"), {56, 22}, drawFollowingSmall);
const Registrar oneKeyFollow(QStringLiteral("A_Key_Focus"), {90, 36}, drawOneKeyFollow);
const Registrar followHomepage(QStringLiteral("Btn_Follow_Homepage"), {100, 24},
                               drawFollowHomepage);
const Registrar followingHomepage(QStringLiteral("Btn_Following_Homepage"), {100, 24},
                                  drawFollowingHomepage);
const Registrar bothFollowingHomepage(QStringLiteral("Btn_BothFollowing_Homepage"), {100, 24},
                                      drawBothFollowingHomepage);
const Registrar vipRed(QStringLiteral("Badge_VIP~Red"), {15, 15}, drawVipRed);
const Registrar vipGray(QStringLiteral("Badge_VIP~Gray"), {15, 15}, drawVipGray);
const Registrar badgeVRed(QStringLiteral("Badge_Profile_VRed"), {14, 14}, drawBadgeVRed);
const Registrar badgeVO(QStringLiteral("Badge_Profile_VO"), {14, 14}, drawBadgeVO);
const Registrar badgeMember(QStringLiteral("Icon_v_member"), {14, 14}, drawBadgeMember);
const Registrar badgeCampus(QStringLiteral("icon_indicator_xiaoyuan"), {14, 14}, drawBadgeCampus);
const Registrar boy(QStringLiteral("Icon_Boy"), {16, 16}, drawBoy);
const Registrar girl(QStringLiteral("Icon_Girl"), {16, 16}, drawGirl);
const Registrar likeOff(QStringLiteral("Icon_LikeBtn_normal"), {54, 54}, drawLikeOff);
const Registrar likeOn(QStringLiteral("Icon_LikeBtn_selected"), {54, 54}, drawLikeOn);
const Registrar reader(QStringLiteral("Icon_Booklist_Reader"), {12, 12}, drawReader);
const Registrar readerHighlighted(QStringLiteral("Icon_Booklist_Reader_HL"), {12, 12},
                                  drawReaderHighlighted);
const Registrar moreUsers(QStringLiteral("Recommend_MoreBtn"), {60, 60}, drawMoreUsers);
const Registrar emptyUsers(QStringLiteral("Icon_Users"), {248, 128}, drawEmptyUsers);
const Registrar emptyCollection(QStringLiteral("Icon_Collection"), {248, 128}, drawEmptyCollection);
const Registrar emptyNote(QStringLiteral("Icon_Emptynote"), {248, 128}, drawEmptyNote);
const Registrar emptyEssay(QStringLiteral("Icon_Essay"), {248, 128}, drawEmptyEssay);

} // namespace
