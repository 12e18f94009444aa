// The pictures of the reader's chrome: the top bar's back, bookmark, read-aloud and audio
// icons, the battery gauge at the foot of a page, and the ribbon hanging from a bookmarked
// page. All are drawn in one dark grey on a clear ground, because the reader tints each of
// them with a colour of its theme.

#include "tools/artwork-gen/ArtworkRegistry.h"
#include "tools/artwork-gen/BookmarkShape.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

using artwork::bookmarkShape;

const QColor kInk(51, 51, 51);
// The top bar's icons share one box and stroke so they sit evenly in a row.
constexpr QSizeF kIconSize(24, 24);
constexpr qreal kStroke = 1.8;

QPen roundPen(qreal width = kStroke) {
    return QPen(kInk, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A chevron pointing left, a little left of the middle.
void drawBack(QPainter& p, const QSizeF& s) {
    p.setPen(roundPen(2.2));
    p.drawPolyline(QPolygonF({QPointF(s.width() * 0.6, s.height() * 0.18),
                              QPointF(s.width() * 0.3, s.height() * 0.5),
                              QPointF(s.width() * 0.6, s.height() * 0.82)}));
}

const QRectF kBookmarkBox(6.5, 3.5, 11, 17);

void drawBookmarkUnmarked(QPainter& p, const QSizeF&) {
    p.setPen(roundPen());
    p.setBrush(Qt::NoBrush);
    p.drawPath(bookmarkShape(kBookmarkBox));
}

void drawBookmarkMarked(QPainter& p, const QSizeF&) {
    p.setPen(roundPen());
    p.setBrush(kInk);
    p.drawPath(bookmarkShape(kBookmarkBox));
}

// A pair of headphones: the audio tracks of the book.
void drawAudio(QPainter& p, const QSizeF& s) {
    p.setPen(roundPen());
    p.setBrush(Qt::NoBrush);
    const QRectF arc(4, 4, s.width() - 8, s.height() - 6);
    p.drawArc(arc, 0, 180 * 16);
    p.setBrush(kInk);
    p.drawRoundedRect(QRectF(3.5, 12, 4.5, 8), 1.5, 1.5);
    p.drawRoundedRect(QRectF(s.width() - 8, 12, 4.5, 8), 1.5, 1.5);
}

// A speaker sending out two waves: the book read aloud.
void drawReadAloud(QPainter& p, const QSizeF& s) {
    QPainterPath speaker;
    speaker.moveTo(3.5, 9);
    speaker.lineTo(7.5, 9);
    speaker.lineTo(12, 5);
    speaker.lineTo(12, 19);
    speaker.lineTo(7.5, 15);
    speaker.lineTo(3.5, 15);
    speaker.closeSubpath();
    p.setPen(roundPen());
    p.setBrush(kInk);
    p.drawPath(speaker);
    p.setBrush(Qt::NoBrush);
    const QPointF c(12, s.height() / 2);
    p.drawArc(QRectF(c.x() - 4, c.y() - 4, 8, 8), -50 * 16, 100 * 16);
    p.drawArc(QRectF(c.x() - 8, c.y() - 8, 16, 16), -50 * 16, 100 * 16);
}

// The outline of a battery, its terminal on the right. The level bar lies 2 points inside it.
void drawBatteryBody(QPainter& p, const QSizeF& s) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(0.5, 0.5, s.width() - 3.5, s.height() - 1), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawRoundedRect(QRectF(s.width() - 2.5, s.height() * 0.3, 2.5, s.height() * 0.4), 1, 1);
}

// The level: a band as high as the inside of the body with clear rows above and below, so
// that a bar the body's height fits inside its outline. Stretched across the middle column.
void drawBatteryLevel(QPainter& p, const QSizeF& s) {
    p.fillRect(QRectF(0, 2.5, s.width(), s.height() - 5), kInk);
}

// The ribbon of a bookmarked page: a band hanging from the top edge with a swallowtail, drawn
// as a template (the page tints it in the accent colour).
void drawRibbon(QPainter& p, const QSizeF& s) {
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawPath(bookmarkShape(QRectF(0, 0, s.width(), s.height())));
}

using artwork::Registrar;

const Registrar back(QStringLiteral("Reader_Btn_Back"), kIconSize, drawBack);
const Registrar unmarked(QStringLiteral("Reader_Btn_Bookmark_Unmark"), kIconSize,
                         drawBookmarkUnmarked);
const Registrar marked(QStringLiteral("Reader_Btn_Bookmark_Marked"), kIconSize, drawBookmarkMarked);
const Registrar audio(QStringLiteral("Reader_Btn_Audio"), kIconSize, drawAudio);
const Registrar readAloud(QStringLiteral("Reader_Btn_Read"), kIconSize, drawReadAloud);
const Registrar batteryBody(QStringLiteral("Reader_Battery_Body"), {26, 12}, drawBatteryBody);
const Registrar batteryLevel(QStringLiteral("Reader_Battery_Level"), {4, 12}, drawBatteryLevel);
const Registrar ribbon(QStringLiteral("Dropdown_Bookmark_Marked"), {14, 30}, drawRibbon);

} // namespace
