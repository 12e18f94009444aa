// The root tab controllers' tab pictures, personal ("TabBar_…") and enterprise ("ToB_TabBar_…")
// edition (the tablet adds messages and settings), each outlined and, as the selected "_HL"
// picture, filled; and the phone's tab bar background "BG_Bar_Bottom". The bars tint the
// pictures, so they are drawn in one colour.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <functional>

namespace {

// Builds each tab picture from paths in fixed coordinates and paints it twice, outlined and
// filled, through one shared routine. That routine erases inner details from a filled shape, so
// they stay visible once the picture has a single tint. Parts that lie outside the filled shape
// are drawn in a separate outlined pass, because erasing there would leave nothing to see. One
// initialiser at the end registers all the pictures while the program's static objects are set up.
const QColor kInk(146, 146, 146);
constexpr qreal kStroke = 1.6;
// The shapes below use absolute coordinates in this 25 by 25 square and ignore the size passed at
// drawing time, so changing it alone would not scale them.
constexpr QSizeF kIconSize(25, 25);

using Shape = std::function<QPainterPath(const QSizeF&)>;

// Draws `shape` outlined, or filled for the selected picture; `detail` is drawn over it in the
// background's colour (cut out) when filled, in the ink when outlined.
void drawIcon(QPainter& p, const QPainterPath& shape, const QPainterPath& detail, bool filled) {
    p.setPen(QPen(kInk, kStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(filled ? QBrush(kInk) : QBrush(Qt::NoBrush));
    p.drawPath(shape);
    // A shape without detail ends here, with the painter's composition mode untouched.
    if (detail.isEmpty()) {
        return;
    }
    // Details are stroked only, never filled, so a closed circle is cut out as a ring and keeps
    // ink in its middle.
    p.setBrush(Qt::NoBrush);
    if (filled) {
        // Clear mode makes the covered pixels transparent whatever the pen's colour; the pen only
        // decides which pixels are covered.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.setPen(QPen(Qt::transparent, kStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    p.drawPath(detail);
    // Callers draw again with the same painter, and in clear mode those strokes would erase
    // instead of paint.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// ---- Personal edition

void store(QPainter& p, bool filled) {
    QPainterPath bag;
    bag.addRoundedRect(QRectF(4.5, 8.5, 16, 13.5), 2, 2);
    QPainterPath handle;
    handle.moveTo(8.5, 10.5);
    handle.lineTo(8.5, 7);
    // Starts at the left end (8.5, 7) and sweeps clockwise over the top to (16.5, 7), where the
    // right side goes down.
    handle.arcTo(QRectF(8.5, 3, 8, 8), 180, -180);
    handle.lineTo(16.5, 10.5);
    drawIcon(p, bag, handle, filled);
    // The filled bag starts at y 8.5, so the handle above it was only erased and has to be drawn
    // again in ink. The pen must be set anew because the cut-out left a transparent one.
    if (filled) {
        p.setPen(QPen(kInk, kStroke, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(8.5, 3, 8, 8), 0, 180 * 16);
    }
}

void shelf(QPainter& p, bool filled) {
    QPainterPath books;
    books.addRoundedRect(QRectF(3.5, 5, 4, 15), 0.8, 0.8);
    books.addRoundedRect(QRectF(10, 7, 4, 13), 0.8, 0.8);
    QTransform tilt;
    // The book is built around its foot at the origin, turned 14 degrees to the left and moved to
    // (19, 20). Its top left corner lands near (13.9, 7.9), against the second book's right edge
    // at x 14.
    tilt.translate(19, 20);
    tilt.rotate(-14);
    QPainterPath leaning;
    leaning.addRoundedRect(QRectF(-2, -13, 4, 13), 0.8, 0.8);
    books.addPath(tilt.map(leaning));
    QPainterPath board;
    board.moveTo(2.5, 22);
    board.lineTo(22.5, 22);
    drawIcon(p, books, {}, filled);
    // The board is a bare line, so it is outlined in both pictures.
    drawIcon(p, board, {}, false);
}

void community(QPainter& p, bool filled) {
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(3, 4, 16, 12), 5, 5);
    // The tail overlaps the bubble between y 15.5 and 16. The path's odd-even fill leaves that
    // overlap empty, but the outline along y 16 covers it.
    bubble.moveTo(7, 15.5);
    bubble.lineTo(6, 20);
    bubble.lineTo(11, 16);
    QPainterPath back;
    back.moveTo(21, 9);
    back.cubicTo(23, 10.5, 23, 16.5, 21, 18);
    back.lineTo(21.5, 22);
    back.lineTo(17.5, 19.5);
    QPainterPath dots;
    for (const qreal x : {7.5, 11.0, 14.5}) {
        // A radius of 0.6 under a pen of 1.6 closes up the middle, giving solid dots 2.8 across
        // without a fill.
        dots.addEllipse(QPointF(x, 10), 0.6, 0.6);
    }
    drawIcon(p, bubble, dots, filled);
    // The second bubble stays an outline in the selected picture too, which sets it apart from the
    // filled one.
    drawIcon(p, back, {}, false);
}

void me(QPainter& p, bool filled) {
    // Head and shoulders are one path, so both fill together; the shoulders start at y 14, below
    // the head's end at 12, to keep them apart.
    QPainterPath person;
    person.addEllipse(QRectF(8, 3, 9, 9));
    person.moveTo(3.5, 22);
    person.cubicTo(4, 16, 8, 14, 12.5, 14);
    person.cubicTo(17, 14, 21, 16, 21.5, 22);
    person.closeSubpath();
    drawIcon(p, person, {}, filled);
}

// ---- Enterprise edition

void readingRoom(QPainter& p, bool filled) {
    QPainterPath book;
    book.moveTo(12.5, 7);
    book.cubicTo(9, 4.5, 5.5, 4.5, 2.5, 5.5);
    book.lineTo(2.5, 20);
    book.cubicTo(5.5, 19, 9, 19, 12.5, 21.5);
    book.cubicTo(16, 19, 19.5, 19, 22.5, 20);
    book.lineTo(22.5, 5.5);
    book.cubicTo(19.5, 4.5, 16, 4.5, 12.5, 7);
    book.closeSubpath();
    QPainterPath spine;
    // The spine stops 0.5 short of the fold at the top and 1 short at the bottom; in the filled
    // picture it becomes a slit between the pages.
    spine.moveTo(12.5, 7.5);
    spine.lineTo(12.5, 20.5);
    drawIcon(p, book, spine, filled);
}

void teamShelf(QPainter& p, bool filled) {
    QPainterPath stack;
    // The books lie 2.5 apart; the outlines take 0.8 from each side, so a gap of 0.9 still
    // separates them when filled.
    stack.addRoundedRect(QRectF(3.5, 17, 18, 4), 1, 1);
    stack.addRoundedRect(QRectF(5.5, 10.5, 15, 4), 1, 1);
    stack.addRoundedRect(QRectF(4.5, 4, 16, 4), 1, 1);
    drawIcon(p, stack, {}, filled);
}

void circle(QPainter& p, bool filled) {
    QPainterPath ring;
    ring.addEllipse(QRectF(3, 3, 19, 19));
    QPainterPath members;
    members.addEllipse(QPointF(12.5, 8.5), 2.2, 2.2);
    members.addEllipse(QPointF(8, 15.5), 2.2, 2.2);
    members.addEllipse(QPointF(17, 15.5), 2.2, 2.2);
    // When filled, each member shows as a cleared ring around a dot of ink with radius 1.4.
    drawIcon(p, ring, members, filled);
}

void teamUser(QPainter& p, bool filled) {
    QPainterPath card;
    card.addRoundedRect(QRectF(3, 5, 19, 15), 2.5, 2.5);
    QPainterPath face;
    face.addEllipse(QRectF(6.5, 8.5, 5, 5));
    // Each move starts a new stroke, so head, shoulders and the two text lines form one detail
    // without joining lines.
    face.moveTo(5.5, 17.5);
    face.cubicTo(6, 15, 12, 15, 12.5, 17.5);
    face.moveTo(15, 10);
    face.lineTo(19, 10);
    face.moveTo(15, 14);
    face.lineTo(19, 14);
    drawIcon(p, card, face, filled);
}

// ---- The tablet's messages and settings tabs

void bell(QPainter& p, bool filled) {
    QPainterPath body;
    body.moveTo(5, 18.5);
    body.cubicTo(6.5, 16.5, 6.5, 14.5, 6.5, 11.5);
    body.cubicTo(6.5, 7.5, 9, 5, 12.5, 5);
    body.cubicTo(16, 5, 18.5, 7.5, 18.5, 11.5);
    body.cubicTo(18.5, 14.5, 18.5, 16.5, 20, 18.5);
    body.closeSubpath();
    QPainterPath clapper;
    clapper.moveTo(10.5, 21);
    clapper.cubicTo(11, 22.5, 14, 22.5, 14.5, 21);
    clapper.moveTo(12.5, 5);
    clapper.lineTo(12.5, 3);
    drawIcon(p, body, {}, filled);
    // The clapper and the knob on top lie outside the body; passed as its detail they would be
    // erased from the selected picture.
    drawIcon(p, clapper, {}, false);
}

// A toothed wheel: `teeth` teeth on a ring of radius 9.5 around a hub of radius 3.
QPainterPath wheel(int teeth) {
    QPainterPath gear;
    const QPointF centre(12.5, 12.5);
    for (int i = 0; i < teeth * 2; ++i) {
        // Even corners are tooth tips and odd ones the valleys between them. With 8 teeth the 16
        // corners are 22.5 degrees apart: the first is (12.5, 2.5), the next about (15.4, 5.6).
        const qreal radius = i % 2 == 0 ? 10 : 7.5;
        const QPointF corner =
            centre + QTransform().rotate(180.0 * i / teeth).map(QPointF(0, -radius));
        if (i == 0) {
            gear.moveTo(corner);
        } else {
            gear.lineTo(corner);
        }
    }
    gear.closeSubpath();
    return gear;
}

void gear(QPainter& p, bool filled) {
    QPainterPath hub;
    hub.addEllipse(QPointF(12.5, 12.5), 3, 3);
    // The hub is not part of the wheel's path; as the detail it is a ring in ink or a cleared
    // ring.
    drawIcon(p, wheel(8), hub, filled);
}

void envelope(QPainter& p, bool filled) {
    QPainterPath letter;
    letter.addRoundedRect(QRectF(3, 6, 19, 13.5), 2, 2);
    QPainterPath flap;
    // The flap is an open V, so only its two strokes are drawn or cut.
    flap.moveTo(4, 7.5);
    flap.lineTo(12.5, 14);
    flap.lineTo(21, 7.5);
    drawIcon(p, letter, flap, filled);
}

void sliders(QPainter& p, bool filled) {
    QPainterPath rails;
    for (const qreal y : {6.5, 12.5, 18.5}) {
        rails.moveTo(3.5, y);
        rails.lineTo(21.5, y);
    }
    QPainterPath knobs;
    knobs.addEllipse(QPointF(16, 6.5), 2.5, 2.5);
    knobs.addEllipse(QPointF(8.5, 12.5), 2.5, 2.5);
    knobs.addEllipse(QPointF(14, 18.5), 2.5, 2.5);
    // The order matters: rails first, then holes punched where the knobs go, then the knobs, which
    // when outlined would otherwise show the rail inside.
    drawIcon(p, rails, {}, false);
    // The rails do not show through the knobs.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    // Black has no effect on the result, since clear mode uses only the area.
    p.fillPath(knobs, Qt::black);
    // Must come before the knobs are drawn, as the shared routine does not set the mode before
    // painting its shape.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    drawIcon(p, knobs, {}, filled);
}

void registerIcon(const QString& name, void (*draw)(QPainter&, bool)) {
    // The function pointer is captured by value because the lambda is kept for later drawing,
    // after this call has returned. Both registrars are temporaries, so the registration rests on
    // their constructor.
    artwork::Registrar(name, kIconSize, [draw](QPainter& p, const QSizeF&) { draw(p, false); });
    // The selected picture's name is the plain one plus the suffix, so "TabBar_Me" also yields
    // "TabBar_Me_HL".
    artwork::Registrar(name + QStringLiteral("_HL"), kIconSize,
                       [draw](QPainter& p, const QSizeF&) { draw(p, true); });
}

// A light bar with a hairline on top; stretched between caps of 5 and 10 points.
void drawBarBottom(QPainter& p, const QSizeF& s) {
    p.fillRect(QRectF(QPointF(), s), QColor(250, 250, 250));
    // Painted second so that it covers the top 0.5 of the bar.
    p.fillRect(QRectF(0, 0, s.width(), 0.5), QColor(210, 210, 210));
}

// The value is never needed; the constant exists so that its initialiser runs the registrations
// once. It stands below the ink colour, which is therefore set up first.
const bool kTabsRegistered = [] {
    registerIcon(QStringLiteral("TabBar_Bookstore"), store);
    registerIcon(QStringLiteral("TabBar_Bookshelft"), shelf);
    registerIcon(QStringLiteral("TabBar_Community"), community);
    registerIcon(QStringLiteral("TabBar_Me"), me);
    registerIcon(QStringLiteral("ToB_TabBar_Icon_Readingroom"), readingRoom);
    registerIcon(QStringLiteral("ToB_TabBar_Icon_Shelf"), teamShelf);
    registerIcon(QStringLiteral("ToB_TabBar_Icon_Circle"), circle);
    registerIcon(QStringLiteral("ToB_TabBar_Icon_User"), teamUser);
    registerIcon(QStringLiteral("TabBar_Notifiction"), bell);
    registerIcon(QStringLiteral("TabBar_Setting"), gear);
    registerIcon(QStringLiteral("ToB_TabBar_Notifiction"), envelope);
    registerIcon(QStringLiteral("ToB_TabBar_Icon_Settings"), sliders);
    // Caps of 10 on both sides of a width of 21 leave one point to stretch, as do caps of 5 in a
    // height of 11.
    artwork::Registrar(QStringLiteral("BG_Bar_Bottom"), QSizeF(21, 11), drawBarBottom);
    return true;
}();

} // namespace
