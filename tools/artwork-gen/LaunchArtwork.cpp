// The launch pictures: the splash pictures the package's "intro" list names, the three
// new-feature pages (the last with the call to action its transparent start button covers),
// the two steps of the shelf guide and the one-picture guides of the reader. Each is drawn for
// the phone's screen in points; the app scales the full-screen ones to the screen it runs on.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRadialGradient>

#include <cmath>

namespace {

// Every colour and size here must stay above the registrars at the end, because objects in one
// file are initialised from top to bottom and the registrars read `kScreen`.
const QSizeF kScreen(375, 667);
const QColor kBrand(217, 65, 78);
const QColor kInk(51, 51, 51);
const QColor kPaper(252, 250, 245);
// Alpha 235 of 255 is about 92 % opaque, so a little of what lies under a guide shows through its
// lines.
const QColor kHint(255, 255, 255, 235);

void fillVertical(QPainter& p, const QSizeF& size, const QColor& top, const QColor& bottom) {
    QLinearGradient gradient(QPointF(0, 0), QPointF(0, size.height()));
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    p.fillRect(QRectF(QPointF(0, 0), size), gradient);
}

// An open book seen from the front, its spine at `center`.
void drawOpenBook(QPainter& p, const QPointF& center, qreal width, const QColor& cover,
                  const QColor& page) {
    // At a width of 230 the book is 96.6 high. The cover reaches 6 points past the pages at each
    // side and sits 6 lower, so it shows as a rim beside and below them.
    const qreal half = width / 2;
    const qreal height = width * 0.42;
    p.setPen(Qt::NoPen);
    p.setBrush(cover);
    p.drawRoundedRect(
        QRectF(center.x() - half - 6, center.y() - height / 2 + 6, width + 12, height), 6, 6);
    // Each horizontal offset is multiplied by `side`, so the same path gives the left leaf for -1
    // and its mirror image for 1.
    for (const int side : {-1, 1}) {
        QPainterPath leaf;
        const qreal edge = center.x() + side * half;
        leaf.moveTo(center.x(), center.y() - height / 2 + 8);
        leaf.cubicTo(center.x() + side * half * 0.4, center.y() - height / 2 - 6,
                     edge - side * half * 0.2, center.y() - height / 2 - 4, edge,
                     center.y() - height / 2);
        leaf.lineTo(edge, center.y() + height / 2 - 6);
        leaf.cubicTo(edge - side * half * 0.2, center.y() + height / 2 - 10,
                     center.x() + side * half * 0.4, center.y() + height / 2 - 12, center.x(),
                     center.y() + height / 2);
        leaf.closeSubpath();
        p.setBrush(page);
        p.drawPath(leaf);
        p.setPen(QPen(QColor(0, 0, 0, 40), 1.2));
        for (int line = 0; line < 5; ++line) {
            // Five lines spread evenly from 18 below the top to 18 above the bottom; a width of
            // 240 gives a height of 100.8 and steps of 16.2. The height has to stay above 36 or
            // the lines would run upwards.
            const qreal y = center.y() - height / 2 + 18 + line * (height - 36) / 4;
            p.drawLine(QPointF(center.x() + side * 12, y), QPointF(edge - side * 12, y - 2));
        }
        // Without this the second leaf would get the text lines' pen as an outline.
        p.setPen(Qt::NoPen);
    }
}

// A row of page dots with `current` (from 0) filled.
void drawPageDots(QPainter& p, const QSizeF& size, int current, const QColor& color) {
    // Matches the three new-feature pages, which pass 0, 1 and 2; another value of `current` would
    // leave all dots faint.
    constexpr int kPages = 3;
    constexpr qreal kDot = 7;
    constexpr qreal kGap = 12;
    // The row is 3 * 7 + 2 * 12 = 45 wide, so on a 375-point screen it starts at 165 and the dots
    // begin at 165, 184 and 203.
    const qreal left = size.width() / 2 - (kPages * kDot + (kPages - 1) * kGap) / 2;
    for (int i = 0; i < kPages; ++i) {
        QColor dot = color;
        dot.setAlphaF(i == current ? 1.0 : 0.3);
        p.setBrush(dot);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(left + i * (kDot + kGap), size.height() * 0.93, kDot, kDot));
    }
}

// A shelf of book spines standing on a board at `baseline`.
void drawShelf(QPainter& p, qreal left, qreal right, qreal baseline, int seed) {
    // `seed` is the index of the first book and must not be negative, since it picks the colour
    // through `i % 6`. The same seed gives the same row each time, and different seeds make two
    // shelves look different.
    const QColor spines[] = {QColor(217, 65, 78),  QColor(54, 126, 214), QColor(241, 176, 58),
                             QColor(76, 175, 120), QColor(120, 96, 180), QColor(70, 70, 70)};
    qreal x = left;
    int i = seed;
    p.setPen(Qt::NoPen);
    // A book is started only while more than 14 points, the smallest width, are left. A wider last
    // book can pass `right`: from 50 to 325 with seed 0 it starts at 309, is 21 wide and ends at
    // 330, still above the board, which ends at 333.
    while (x < right - 14) {
        // Widths run from 14 to 24 and heights from 70 to 105; book 1, for example, is 21 wide and
        // 83 high. The smallest width still leaves 8 points for the band across the spine.
        const qreal w = 14 + (i * 7) % 11;
        const qreal h = 70 + (i * 13) % 36;
        p.setBrush(spines[i % 6]);
        p.drawRoundedRect(QRectF(x, baseline - h, w, h), 2, 2);
        p.setBrush(QColor(255, 255, 255, 90));
        p.drawRect(QRectF(x + 3, baseline - h + 10, w - 6, 3));
        x += w + 3;
        ++i;
    }
    p.setBrush(QColor(150, 110, 80));
    p.drawRect(QRectF(left - 8, baseline, right - left + 16, 8));
}

// ---- Splash pictures ----

void drawSplashMorning(QPainter& p, const QSizeF& size) {
    fillVertical(p, size, QColor(255, 214, 170), QColor(236, 98, 88));
    // The outer stop is the same colour at zero alpha, and a gradient continues its last stop
    // beyond the radius. Filling the whole picture therefore tints only the circle of 90 points
    // around the sun.
    QRadialGradient sun(QPointF(size.width() * 0.7, size.height() * 0.28), 90);
    sun.setColorAt(0, QColor(255, 250, 220));
    sun.setColorAt(1, QColor(255, 250, 220, 0));
    p.fillRect(QRectF(QPointF(0, 0), size), sun);
    drawOpenBook(p, QPointF(size.width() / 2, size.height() * 0.7), 230, QColor(120, 40, 46),
                 kPaper);
}

void drawSplashNight(QPainter& p, const QSizeF& size) {
    fillVertical(p, size, QColor(24, 36, 72), QColor(52, 78, 140));
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 40; ++i) {
        // The remainders scatter the stars without a random source, so each run draws the same
        // sky. Star 4 lands at 389.2 - 375 = 14.2 across and 214.8 down; the second remainder
        // keeps the stars in the upper 55 %.
        const qreal x = std::fmod(i * 97.3, size.width());
        const qreal y = std::fmod(i * 53.7, size.height() * 0.55);
        p.setBrush(QColor(255, 255, 255, 80 + (i * 37) % 150));
        p.drawEllipse(QPointF(x, y), 1.2, 1.2);
    }
    p.setBrush(QColor(255, 246, 210));
    p.drawEllipse(QPointF(size.width() * 0.25, size.height() * 0.2), 26, 26);
    // A second disc, shifted right and up, covers part of the moon and leaves a crescent. Its
    // colour repeats the top stop of the sky's gradient, so the two have to change together.
    p.setBrush(QColor(24, 36, 72));
    p.drawEllipse(QPointF(size.width() * 0.25 + 11, size.height() * 0.2 - 6), 24, 24);
    drawShelf(p, 30, size.width() - 30, size.height() * 0.86, 2);
}

// ---- New-feature pages ----

void drawFeatureBackground(QPainter& p, const QSizeF& size, const QColor& tone) {
    fillVertical(p, size, Qt::white, tone);
}

void drawFeatureShelf(QPainter& p, const QSizeF& size) {
    drawFeatureBackground(p, size, QColor(255, 232, 226));
    // Seeds 0 and 3 start the rows with different books. The baselines are about 133 points apart
    // on the phone's screen, enough for the tallest book (105) and the upper board (8).
    drawShelf(p, 50, size.width() - 50, size.height() * 0.42, 0);
    drawShelf(p, 50, size.width() - 50, size.height() * 0.62, 3);
    drawPageDots(p, size, 0, kBrand);
}

void drawFeatureReading(QPainter& p, const QSizeF& size) {
    drawFeatureBackground(p, size, QColor(226, 238, 255));
    const QRectF phone(size.width() / 2 - 80, size.height() * 0.2, 160, 290);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawRoundedRect(phone, 18, 18);
    p.setBrush(kPaper);
    const QRectF page = phone.adjusted(8, 24, -8, -24);
    p.drawRect(page);
    p.setPen(QPen(QColor(0, 0, 0, 70), 2));
    for (int line = 0; line < 12; ++line) {
        // The last line lies 16 + 11 * 19 = 225 below the top of a page 242 high. A change to the
        // count or the step has to keep it inside.
        const qreal y = page.top() + 16 + line * 19;
        // Each fourth line stops 50 points short of the edge instead of 12, like the end of a
        // paragraph.
        p.drawLine(QPointF(page.left() + 12, y),
                   QPointF(page.right() - (line % 4 == 3 ? 50 : 12), y));
    }
    drawPageDots(p, size, 1, QColor(54, 126, 214));
}

void drawFeatureStart(QPainter& p, const QSizeF& size) {
    drawFeatureBackground(p, size, QColor(255, 241, 214));
    drawOpenBook(p, QPointF(size.width() / 2, size.height() * 0.42), 240, kBrand, kPaper);
    // The call to action the transparent start button lies over (centred at 83 % down).
    const QRectF pill(size.width() / 2 - 90, size.height() * 0.83 - 22, 180, 44);
    p.setPen(Qt::NoPen);
    p.setBrush(kBrand);
    // The radius is half the height of 44, which makes the ends full half circles.
    p.drawRoundedRect(pill, 22, 22);
    QPainterPath arrow;
    const QPointF c = pill.center();
    arrow.moveTo(c.x() - 14, c.y());
    arrow.lineTo(c.x() + 12, c.y());
    // A second `moveTo` starts a separate stroke, so the head is not joined to the far end of the
    // shaft.
    arrow.moveTo(c.x() + 3, c.y() - 9);
    arrow.lineTo(c.x() + 12, c.y());
    arrow.lineTo(c.x() + 3, c.y() + 9);
    p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arrow);
    drawPageDots(p, size, 2, kBrand);
}

// ---- Guides (drawn over a dimmed window, so on transparency) ----

// A hand-drawn arrow from `from` to `to` with a head at `to`.
void drawArrow(QPainter& p, const QPointF& from, const QPointF& to, qreal bend) {
    QPainterPath path;
    path.moveTo(from);
    // The control point of the curve moves right and up by `bend`; 0 leaves it halfway, and the
    // arrow is straight.
    const QPointF mid = (from + to) / 2 + QPointF(bend, -bend);
    path.quadTo(mid, to);
    p.setPen(QPen(kHint, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    // A quadratic curve arrives at its end along the line from its control point, so the head
    // follows the curve and not the straight line between the two ends.
    const QPointF direction = to - mid;
    const qreal angle = std::atan2(direction.y(), direction.x());
    // 2.6 radians is about 149 degrees, so both strokes point back, some 31 degrees off the shaft.
    // For an arrow to the right they end about 12 points behind the tip and 7 above and below it.
    for (const qreal turn : {2.6, -2.6}) {
        p.drawLine(to, to + QPointF(std::cos(angle + turn), std::sin(angle + turn)) * 14);
    }
}

// A fingertip: a ring with a dot, where the hint says to touch.
void drawTouch(QPainter& p, const QPointF& at) {
    p.setPen(QPen(kHint, 2.5));
    p.setBrush(QColor(255, 255, 255, 50));
    // With a point and two radii, `drawEllipse` centres on the point: the ring is 44 across.
    // Callers start their arrows outside this radius.
    p.drawEllipse(at, 22, 22);
    p.setPen(Qt::NoPen);
    p.setBrush(kHint);
    p.drawEllipse(at, 8, 8);
}

void drawShelfGuideStep1(QPainter& p, const QSizeF& size) {
    // A book on the shelf is pressed and held, then moved: the shelf can be rearranged.
    const QPointF book(size.width() * 0.3, size.height() * 0.32);
    p.setPen(QPen(kHint, 2, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(book.x() - 40, book.y() - 54, 80, 108), 6, 6);
    drawTouch(p, book);
    drawArrow(p, book + QPointF(30, 40), QPointF(size.width() * 0.7, size.height() * 0.5), 30);
}

void drawShelfGuideAdd(QPainter& p, const QSizeF& size) {
    // A bubble under the top-right button: books are added there.
    const QRectF bubble(size.width() * 0.35, size.height() * 0.3, size.width() * 0.55,
                        size.height() * 0.6);
    QPainterPath path;
    path.addRoundedRect(bubble, 10, 10);
    // The tip keeps 22 points from the right edge at any width, while the bubble scales with the
    // picture: 298 in the 320-point picture, 746 in the 768-point one.
    const qreal tip = size.width() - 22;
    QPainterPath pointer;
    pointer.moveTo(tip - 10, bubble.top());
    pointer.lineTo(tip, 0);
    pointer.lineTo(tip + 10, bubble.top());
    pointer.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kHint);
    p.drawPath(path.united(pointer));
    p.setPen(QPen(kBrand, 3, Qt::SolidLine, Qt::RoundCap));
    // Half the bubble's height from its left side puts the plus equally far from the left, top and
    // bottom edges: 26.4 points in the 320 by 88 picture.
    const QPointF plus(bubble.left() + bubble.height() / 2, bubble.center().y());
    p.drawLine(plus - QPointF(9, 0), plus + QPointF(9, 0));
    p.drawLine(plus - QPointF(0, 9), plus + QPointF(0, 9));
    p.setPen(QPen(kInk, 2.5, Qt::SolidLine, Qt::RoundCap));
    const qreal textLeft = plus.x() + 22;
    // Two strokes stand for lines of text, the second 26 points shorter.
    p.drawLine(QPointF(textLeft, bubble.center().y() - 5),
               QPointF(bubble.right() - 14, bubble.center().y() - 5));
    p.drawLine(QPointF(textLeft, bubble.center().y() + 6),
               QPointF(bubble.right() - 40, bubble.center().y() + 6));
}

void drawTocGuide(QPainter& p, const QSizeF& size) {
    // From the left edge to the right: the catalogue.
    const QPointF start(18, size.height() * 0.45);
    // The centre is 18 points from the edge and the ring's radius is 22, so the edge cuts the ring
    // a little, as for a touch that begins at the border.
    drawTouch(p, start);
    drawArrow(p, start + QPointF(26, 0), QPointF(size.width() * 0.62, size.height() * 0.45), 0);
}

void drawNotesGuide(QPainter& p, const QSizeF& size) {
    // From the right edge to the left: the notes.
    const QPointF start(size.width() - 18, size.height() * 0.45);
    drawTouch(p, start);
    // Mirrors the catalogue's guide: the tips lie at 38 % and 62 % of the width, and both arrows
    // start 26 points from the touch, just clear of its ring.
    drawArrow(p, start - QPointF(26, 0), QPointF(size.width() * 0.38, size.height() * 0.45), 0);
}

void drawBrightnessGuide(QPainter& p, const QSizeF& size) {
    // Up and down along the left side: the brightness; a sun above.
    const qreal x = size.width() * 0.2;
    drawTouch(p, QPointF(x, size.height() * 0.5));
    // The arrows start 4 % of the height from the touch, 26.7 points on the phone's screen, which
    // clears the ring. A much lower picture would let them start inside it.
    drawArrow(p, QPointF(x, size.height() * 0.46), QPointF(x, size.height() * 0.3), 0);
    drawArrow(p, QPointF(x, size.height() * 0.54), QPointF(x, size.height() * 0.7), 0);
    const QPointF sun(x, size.height() * 0.22);
    p.setPen(QPen(kHint, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(sun, 10, 10);
    for (int ray = 0; ray < 8; ++ray) {
        // Eight rays 45 degrees apart, from 15 to 21 points out, leave a gap around the disc of
        // radius 10.
        const qreal a = ray * M_PI / 4;
        p.drawLine(sun + QPointF(std::cos(a), std::sin(a)) * 15,
                   sun + QPointF(std::cos(a), std::sin(a)) * 21);
    }
}

void drawRotateGuide(QPainter& p, const QSizeF& size) {
    // A device turning a quarter: the document follows the rotation (unless locked).
    const QPointF c(size.width() / 2, size.height() * 0.45);
    p.setPen(QPen(kHint, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(c.x() - 40, c.y() - 70, 80, 140), 12, 12);
    // The dashed outline is drawn around the origin after the move to `c`, so it turns about the
    // device's own centre. The arc below is given in picture coordinates and needs the old
    // transform back.
    p.save();
    p.translate(c);
    p.rotate(90);
    p.setPen(QPen(kHint, 2, Qt::DashLine));
    p.drawRoundedRect(QRectF(-40, -70, 80, 140), 12, 12);
    p.restore();
    const QRectF arc(c.x() - 110, c.y() - 110, 220, 220);
    p.setPen(QPen(kHint, 3, Qt::SolidLine, Qt::RoundCap));
    // Angles are in sixteenths of a degree, counter-clockwise from three o'clock, so the arc spans
    // 30 to 90 degrees.
    p.drawArc(arc, 30 * 16, 60 * 16);
    // The head sits at the 30-degree end, so the arrow reads clockwise from the top, the way
    // `rotate(90)` turns. The sine is negated because y grows downwards; the offset from the
    // centre is about (95, -55).
    const QPointF end = c + QPointF(std::cos(M_PI / 6), -std::sin(M_PI / 6)) * 110;
    p.drawLine(end, end + QPointF(-4, -14));
    p.drawLine(end, end + QPointF(-14, 2));
}

const artwork::Registrar kSplash1("Splash_Intro_1.jpg", kScreen, drawSplashMorning);
const artwork::Registrar kSplash2("Splash_Intro_2.jpg", kScreen, drawSplashNight);
// The number in the name is one more than the page index the function gives to `drawPageDots`, so
// reordering the pages means changing both.
const artwork::Registrar kFeature1("new_feature_1.jpg", kScreen, drawFeatureShelf);
const artwork::Registrar kFeature2("new_feature_2.jpg", kScreen, drawFeatureReading);
const artwork::Registrar kFeature3("new_feature_3.jpg", kScreen, drawFeatureStart);
const artwork::Registrar kShelfGuide("Bookshelf_Guide", kScreen, drawShelfGuideStep1);
// One function serves both sizes: the bubble takes its share of the picture, 176 by 52.8 here and
// 422.4 by 84 for the wider one, while stroke widths and corner radii stay fixed.
const artwork::Registrar kShelfGuideAdd("Bookshelf_Guide_Add", QSizeF(320, 88), drawShelfGuideAdd);
const artwork::Registrar kShelfGuideAddPad("Bookshelf_Guide_Add_iPad", QSizeF(768, 140),
                                           drawShelfGuideAdd);
const artwork::Registrar kTocGuide("TOC_Guide", kScreen, drawTocGuide);
const artwork::Registrar kNotesGuide("Notes_Guide", kScreen, drawNotesGuide);
const artwork::Registrar kBrightnessGuide("Brightness_Guide", kScreen, drawBrightnessGuide);
const artwork::Registrar kRotateGuide("Rotate_Guide", kScreen, drawRotateGuide);

} // namespace
