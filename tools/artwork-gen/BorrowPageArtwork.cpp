// The state pictures of the try-and-borrow page, in the light greys of empty-state pages with
// one accent: a book handed over with a tick (borrowed, or readers lend it), a closed book with
// an hourglass (borrowed before, or taken), and two readers with a book between them (a borrow
// that failed).

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

// kPaper fills the open pages and the hourglass, kCover the closed book and the readers; kInk
// outlines them all, and kAccent is kept for the one part that tells the state.
const QColor kPaper(236, 236, 236);
const QColor kCover(214, 214, 214);
const QColor kInk(176, 176, 176);
const QColor kAccent(232, 84, 68);

QPen inkPen(qreal width) {
    QPen pen(kInk, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// An open book centred at `centre`, `width` wide.
void drawOpenBook(QPainter& p, const QPointF& centre, qreal width) {
    const qreal half = width / 2;
    // Sizes follow the width: at 120 wide, half is 60 and the height 50.4. The 6, 4 and 2 point
    // offsets that bend the page edges are fixed and do not scale.
    const qreal height = width * 0.42;
    p.setPen(inkPen(1.5));
    p.setBrush(kPaper);
    QPainterPath left;
    left.moveTo(centre.x(), centre.y() - height / 2 + 6);
    left.quadTo(centre.x() - half * 0.5, centre.y() - height / 2 - 4, centre.x() - half,
                centre.y() - height / 2 + 2);
    left.lineTo(centre.x() - half, centre.y() + height / 2);
    left.quadTo(centre.x() - half * 0.5, centre.y() + height / 2 - 6, centre.x(),
                centre.y() + height / 2 + 4);
    // Closing runs from the foot of the spine back to its top, so this edge draws the spine.
    left.closeSubpath();
    p.drawPath(left);
    QTransform mirror;
    // Scaling applies to a point before the translation, so x becomes 2 * centre.x - x. With the
    // centre at 120, the outer edge at 60 lands on 180 and the spine stays put.
    mirror.translate(2 * centre.x(), 0);
    mirror.scale(-1, 1);
    p.drawPath(mirror.map(left));
    // At a height of 50.4 the three lines sit 12.6 and 2.5 above the centre and 7.6 below it.
    for (int line = 0; line < 3; ++line) {
        const qreal y = centre.y() - height / 4 + line * height / 5;
        p.drawLine(QPointF(centre.x() - half * 0.8, y), QPointF(centre.x() - half * 0.2, y));
        p.drawLine(QPointF(centre.x() + half * 0.2, y), QPointF(centre.x() + half * 0.8, y));
    }
}

// Leaves the painter with no pen and the accent brush, so a caller must set its own pen before
// stroking a mark on the disc.
void drawBadge(QPainter& p, const QPointF& centre, qreal radius) {
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(centre, radius, radius);
}

void drawSucceed(QPainter& p, const QSizeF& s) {
    // The book goes first because the disc, reaching down to y 57.4 at 240 x 140, overlaps the top
    // of the right page.
    drawOpenBook(p, QPointF(s.width() / 2, s.height() * 0.55), s.width() * 0.5);
    const QPointF badge(s.width() * 0.7, s.height() * 0.28);
    const qreal radius = s.height() * 0.13;
    drawBadge(p, badge, radius);
    QPen tick(Qt::white, radius * 0.28);
    tick.setCapStyle(Qt::RoundCap);
    tick.setJoinStyle(Qt::RoundJoin);
    p.setPen(tick);
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    // The tick's points are fractions of the radius, so it stays inside the disc at any size; for
    // 18.2 it runs from 8.2 left of the centre to 9.1 right.
    path.moveTo(badge + QPointF(-radius * 0.45, 0));
    path.lineTo(badge + QPointF(-radius * 0.1, radius * 0.35));
    path.lineTo(badge + QPointF(radius * 0.5, -radius * 0.35));
    p.drawPath(path);
}

void drawNotMuch(QPainter& p, const QSizeF& s) {
    // A closed book standing.
    const QRectF book(s.width() * 0.36, s.height() * 0.2, s.width() * 0.22, s.height() * 0.66);
    p.setPen(inkPen(1.5));
    p.setBrush(kCover);
    p.drawRoundedRect(book, 3, 3);
    p.drawLine(QPointF(book.left() + book.width() * 0.18, book.top()),
               QPointF(book.left() + book.width() * 0.18, book.bottom()));
    p.drawLine(QPointF(book.left() + book.width() * 0.35, book.top() + book.height() * 0.25),
               QPointF(book.right() - book.width() * 0.15, book.top() + book.height() * 0.25));
    // An hourglass beside it.
    const QPointF glass(s.width() * 0.68, s.height() * 0.62);
    // Half the glass's width and height. At 240 x 140 its left edge is 163.2 - 19.6 = 143.6, which
    // clears the book's right edge at 139.2.
    const qreal gw = s.height() * 0.14;
    const qreal gh = s.height() * 0.2;
    p.setPen(inkPen(1.5));
    p.setBrush(kPaper);
    QPainterPath hourglass;
    hourglass.moveTo(glass + QPointF(-gw, -gh));
    hourglass.lineTo(glass + QPointF(gw, -gh));
    // The path passes through the centre twice, so one outline makes two triangles that meet at
    // the neck.
    hourglass.lineTo(glass);
    hourglass.lineTo(glass + QPointF(gw, gh));
    hourglass.lineTo(glass + QPointF(-gw, gh));
    hourglass.lineTo(glass);
    hourglass.closeSubpath();
    p.drawPath(hourglass);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    QPainterPath sand;
    // The heap's base is narrower than the bulb's, and its peak lies 0.45 of the way down from the
    // neck, which keeps the sand within the slanted sides.
    sand.moveTo(glass + QPointF(-gw * 0.7, gh));
    sand.lineTo(glass + QPointF(gw * 0.7, gh));
    sand.lineTo(glass + QPointF(0, gh * 0.45));
    sand.closeSubpath();
    p.drawPath(sand);
}

// A reader's head and shoulders centred at `centre`.
void drawReader(QPainter& p, const QPointF& centre, qreal size) {
    p.setPen(inkPen(1.5));
    p.setBrush(kCover);
    // For a size of 70 the head ends 16.1 above the centre and the shoulders start at 9.8, leaving
    // a gap between them.
    p.drawEllipse(centre + QPointF(0, -size * 0.45), size * 0.22, size * 0.22);
    QPainterPath body;
    body.moveTo(centre + QPointF(-size * 0.4, size * 0.45));
    body.quadTo(centre + QPointF(-size * 0.38, -size * 0.12), centre + QPointF(0, -size * 0.14));
    body.quadTo(centre + QPointF(size * 0.38, -size * 0.12),
                centre + QPointF(size * 0.4, size * 0.45));
    body.closeSubpath();
    p.drawPath(body);
}

void drawHavePerson(QPainter& p, const QSizeF& s) {
    const qreal size = s.height() * 0.5;
    // At 240 x 140 the bodies end at x 100 and resume at 140, which leaves room for the book from
    // 105.6 to 134.4.
    drawReader(p, QPointF(s.width() * 0.3, s.height() * 0.55), size);
    drawReader(p, QPointF(s.width() * 0.7, s.height() * 0.55), size);
    // The book between them, crossed out.
    const QRectF book(s.width() * 0.44, s.height() * 0.5, s.width() * 0.12, s.height() * 0.26);
    p.setPen(inkPen(1.5));
    p.setBrush(kPaper);
    p.drawRoundedRect(book, 2, 2);
    QPen cross(kAccent, s.height() * 0.03);
    cross.setCapStyle(Qt::RoundCap);
    p.setPen(cross);
    // One diagonal stroke, drawn last to lie over the book and run 4 points past its corners.
    p.drawLine(book.topLeft() + QPointF(-4, -4), book.bottomRight() + QPointF(4, 4));
}

// Each string names the written file, so changing it renames the picture. The size in points
// reaches the draw function as `s`: 240 x 140 gives 480 x 280 pixels at 2x.
const artwork::Registrar kSucceed(QStringLiteral("Icon_TryBorrow_succeed"), {240, 140},
                                  drawSucceed);
const artwork::Registrar kNotMuch(QStringLiteral("Icon_TryBorro_NotMuch"), {240, 140}, drawNotMuch);
const artwork::Registrar kHavePerson(QStringLiteral("Icon_TryBorrow_havePerson"), {240, 140},
                                     drawHavePerson);

} // namespace
