// The pictures of the reader's bookmark and note lists: the small bookmark at the head of a
// bookmark row, the selection marks of their edit mode (all in one dark grey, since the rows
// tint them with a reader colour), and the illustrations of the empty bookmark and note lists
// in a day and a night version (the lists pick the one of the reader theme).

#include "tools/artwork-gen/ArtworkRegistry.h"
#include "tools/artwork-gen/BookmarkShape.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

using artwork::bookmarkShape;

const QColor kInk(51, 51, 51);

// The illustration's colours by theme: the page, its lines and the accent of the mark.
struct Palette {
    QColor page;
    QColor outline;
    QColor lines;
    QColor accent;
    QColor shadow;
};
const Palette kDay{QColor(255, 255, 255), QColor(196, 200, 206), QColor(222, 225, 230),
                   QColor(230, 120, 90), QColor(0, 0, 0, 18)};
const Palette kNight{QColor(52, 54, 58), QColor(86, 89, 95), QColor(72, 75, 80),
                     QColor(150, 86, 68), QColor(0, 0, 0, 60)};

void drawRowBookmark(QPainter& p, const QSizeF& s) {
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawPath(bookmarkShape(QRectF(s.width() * 0.2, 0.5, s.width() * 0.6, s.height() - 1)));
}

// A ring with a check mark inside.
void drawSelected(QPainter& p, const QSizeF& s) {
    const QRectF ring(1, 1, s.width() - 2, s.height() - 2);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    QPainterPath disc;
    disc.addEllipse(ring);
    QPainterPath check;
    check.moveTo(s.width() * 0.28, s.height() * 0.52);
    check.lineTo(s.width() * 0.44, s.height() * 0.68);
    check.lineTo(s.width() * 0.74, s.height() * 0.36);
    QPainterPathStroker stroker;
    stroker.setWidth(s.width() * 0.1);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    // The check is cut out of the disc, so the tint shows as a disc with a clear check.
    p.drawPath(disc.subtracted(stroker.createStroke(check)));
}

void drawUnselected(QPainter& p, const QSizeF& s) {
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(1.6, 1.6, s.width() - 3.2, s.height() - 3.2));
}

// An open book of two pages with grey lines, centred in the picture.
void drawOpenBook(QPainter& p, const QSizeF& s, const Palette& c, QRectF* leftPage,
                  QRectF* rightPage) {
    const qreal pageW = 70;
    const qreal pageH = 92;
    const QPointF centre(s.width() / 2, s.height() / 2 + 4);
    const QRectF left(centre.x() - pageW, centre.y() - pageH / 2, pageW, pageH);
    const QRectF right(centre.x(), centre.y() - pageH / 2, pageW, pageH);
    p.setPen(Qt::NoPen);
    p.setBrush(c.shadow);
    p.drawRoundedRect(left.united(right).translated(0, 4), 4, 4);
    p.setPen(QPen(c.outline, 1.2));
    p.setBrush(c.page);
    p.drawRoundedRect(left, 3, 3);
    p.drawRoundedRect(right, 3, 3);
    p.setPen(QPen(c.lines, 3, Qt::SolidLine, Qt::RoundCap));
    for (const QRectF& page : {left, right}) {
        for (int line = 0; line < 6; ++line) {
            const qreal y = page.top() + 22 + line * 11;
            const qreal inset = line == 5 ? 28 : 12;
            p.drawLine(QPointF(page.left() + 12, y), QPointF(page.right() - inset, y));
        }
    }
    *leftPage = left;
    *rightPage = right;
}

void drawBookmarkNull(QPainter& p, const QSizeF& s, const Palette& c) {
    QRectF left;
    QRectF right;
    drawOpenBook(p, s, c, &left, &right);
    p.setPen(Qt::NoPen);
    p.setBrush(c.accent);
    p.drawPath(bookmarkShape(QRectF(right.right() - 26, right.top() - 6, 14, 34)));
}

void drawNoteNull(QPainter& p, const QSizeF& s, const Palette& c) {
    QRectF left;
    QRectF right;
    drawOpenBook(p, s, c, &left, &right);
    // One line underlined in the accent colour, and a pencil over the page.
    p.setPen(QPen(c.accent, 2, Qt::SolidLine, Qt::RoundCap));
    const qreal y = left.top() + 22 + 2 * 11 + 5;
    p.drawLine(QPointF(left.left() + 12, y), QPointF(left.right() - 12, y));
    p.save();
    p.translate(right.center() + QPointF(16, 6));
    p.rotate(-45);
    p.setPen(Qt::NoPen);
    p.setBrush(c.accent);
    p.drawRoundedRect(QRectF(-6, -34, 12, 52), 2, 2);
    QPainterPath tip;
    tip.moveTo(-6, 18);
    tip.lineTo(6, 18);
    tip.lineTo(0, 30);
    tip.closeSubpath();
    p.setBrush(c.outline);
    p.drawPath(tip);
    p.restore();
}

// The size of the empty lists' picture.
constexpr QSizeF kNullSize(248, 128);

using artwork::Registrar;

const Registrar rowBookmark(QStringLiteral("Reader_Icon_List_Bookmark"), {12, 16}, drawRowBookmark);
const Registrar selected(QStringLiteral("Reader_Icon_List_Selected"), {22, 22}, drawSelected);
const Registrar unselected(QStringLiteral("Reader_Icon_List_Unselected"), {22, 22}, drawUnselected);
const Registrar bookmarkNullDay(QStringLiteral("Bookmark_Null~Standard"), kNullSize,
                                [](QPainter& p, const QSizeF& s) { drawBookmarkNull(p, s, kDay); });
const Registrar bookmarkNullNight(QStringLiteral("Bookmark_Null~Night"), kNullSize,
                                  [](QPainter& p, const QSizeF& s) {
                                      drawBookmarkNull(p, s, kNight);
                                  });
const Registrar noteNullDay(QStringLiteral("Note_Null~Standard"), kNullSize,
                            [](QPainter& p, const QSizeF& s) { drawNoteNull(p, s, kDay); });
const Registrar noteNullNight(QStringLiteral("Note_Null~Night"), kNullSize,
                              [](QPainter& p, const QSizeF& s) { drawNoteNull(p, s, kNight); });

} // namespace
