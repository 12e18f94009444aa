// The pictures of the reader's small buttons: the jump back and forward arrows beside the
// page slider, the bottom bar's option icons (catalogue, settings, notes, more), the night-mode
// discs floating above the bar and the simplified/traditional text toggle.
//
// The arrows and option icons are drawn in one dark grey on a clear ground because the reader
// tints them with its theme colours. The night-mode discs and the text toggle are shown as
// drawn, so they carry their own colours and read on light and dark pages alike.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QFont>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace {

const QColor kInk(51, 51, 51);
constexpr qreal kStroke = 1.8;
// The jump arrows sit in the top bar's icon box; the option icons are a little larger, so
// that with a title under them they fill the option button (28 + gap + title).
constexpr QSizeF kJumpSize(24, 24);
constexpr QSizeF kOptionSize(28, 28);
constexpr QSizeF kNightDiscSize(44, 44);
constexpr QSizeF kTextToggleSize(30, 30);

QPen roundPen(qreal width = kStroke, const QColor& color = kInk) {
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// ---- Jump arrows: a three-quarter turn with an arrow head, back turning left

void drawTurnArrow(QPainter& p, const QSizeF& s, bool forward) {
    p.save();
    if (forward) {
        // The forward arrow is the back arrow seen in a mirror.
        p.translate(s.width(), 0);
        p.scale(-1, 1);
    }
    p.setPen(roundPen());
    p.setBrush(Qt::NoBrush);
    const QRectF ring(5, 5, s.width() - 10, s.height() - 10);
    // From the top, round through the right and the bottom to the left side.
    p.drawArc(ring, 100 * 16, -280 * 16);
    // The head at the arc's start, pointing left along the top.
    const QPointF tip(ring.center().x() - 1.5, ring.top());
    p.drawPolyline(QPolygonF({tip + QPointF(4, -4), tip, tip + QPointF(4, 4)}));
    p.restore();
}

void drawJumpBack(QPainter& p, const QSizeF& s) {
    drawTurnArrow(p, s, false);
}

void drawJumpForward(QPainter& p, const QSizeF& s) {
    drawTurnArrow(p, s, true);
}

// ---- Option icons

// A list: three bullets with lines beside them.
void drawCatalogue(QPainter& p, const QSizeF& s) {
    p.setPen(roundPen());
    for (int row = 0; row < 3; ++row) {
        const qreal y = 8 + row * 6;
        p.drawPoint(QPointF(6, y));
        p.drawLine(QPointF(10, y), QPointF(s.width() - 5, y));
    }
}

// "Aa": the text settings.
void drawSettings(QPainter& p, const QSizeF& s) {
    p.setPen(roundPen());
    p.setBrush(Qt::NoBrush);
    // A large A.
    p.drawPolyline(QPolygonF({QPointF(3.5, 22), QPointF(10, 6), QPointF(16.5, 22)}));
    p.drawLine(QPointF(6, 16), QPointF(14, 16));
    // A small a: a bowl and a stem.
    p.drawEllipse(QRectF(17.5, 14.5, 6, 7.5));
    p.drawLine(QPointF(23.5, 13.5), QPointF(23.5, 22));
    (void)s;
}

// A page with a pencil across its corner: the notes.
void drawNotes(QPainter& p, const QSizeF& s) {
    p.setPen(roundPen());
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(5, 4, 15, 20), 2, 2);
    p.drawLine(QPointF(8.5, 10), QPointF(16, 10));
    p.drawLine(QPointF(8.5, 14), QPointF(13, 14));
    // The pencil.
    QPainterPath pencil;
    pencil.moveTo(24.5, 9);
    pencil.lineTo(26.5, 11);
    pencil.lineTo(17.5, 20);
    pencil.lineTo(14.5, 21);
    pencil.lineTo(15.5, 18);
    pencil.closeSubpath();
    // The page is cut away under the pencil (and a hair around it), so the icon stays one
    // shape when tinted.
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(QPen(Qt::black, kStroke + 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::black);
    p.drawPath(pencil);
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.drawPath(pencil);
    (void)s;
}

// Three dots in a row: more.
void drawMore(QPainter& p, const QSizeF& s) {
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    for (int i = -1; i <= 1; ++i) {
        p.drawEllipse(QPointF(s.width() / 2 + i * 7, s.height() / 2), 2.2, 2.2);
    }
}

// ---- Night-mode discs: a round button with a soft shadow and its own colours

void drawDisc(QPainter& p, const QSizeF& s, const QColor& fill, const QColor& rim) {
    const QRectF disc(4, 4, s.width() - 8, s.height() - 8);
    p.setPen(Qt::NoPen);
    for (int ring = 3; ring >= 1; --ring) {
        p.setBrush(QColor(0, 0, 0, 14));
        p.drawEllipse(disc.adjusted(-ring, -ring + 1, ring, ring + 1));
    }
    p.setBrush(fill);
    p.setPen(QPen(rim, 0.8));
    p.drawEllipse(disc);
}

// Shown while night mode is on: a sun on a dark disc, a tap goes back to day.
void drawDaylight(QPainter& p, const QSizeF& s) {
    drawDisc(p, s, QColor(58, 58, 60), QColor(90, 90, 92));
    const QPointF c(s.width() / 2, s.height() / 2);
    const QColor sun(255, 204, 64);
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(c, 5, 5);
    p.setPen(roundPen(1.8, sun));
    for (int ray = 0; ray < 8; ++ray) {
        const qreal angle = ray * M_PI / 4;
        const QPointF dir(std::cos(angle), std::sin(angle));
        p.drawLine(c + dir * 8, c + dir * 11);
    }
}

// Shown while night mode is off: a crescent moon on a white disc.
void drawNight(QPainter& p, const QSizeF& s) {
    drawDisc(p, s, Qt::white, QColor(220, 220, 220));
    const QPointF c(s.width() / 2, s.height() / 2);
    QPainterPath moon;
    moon.addEllipse(c, 9, 9);
    QPainterPath bite;
    bite.addEllipse(c + QPointF(5, -4), 8, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(72, 84, 110));
    p.drawPath(moon.subtracted(bite));
}

// ---- Simplified / traditional toggle: the character in a rounded frame

void drawTextToggle(QPainter& p, const QSizeF& s, const QString& character, bool on) {
    const QColor grey(128, 128, 128);
    const QRectF frame(2, 2, s.width() - 4, s.height() - 4);
    p.setPen(QPen(grey, 1.2));
    p.setBrush(on ? QBrush(grey) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(frame, 4, 4);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(16);
    p.setFont(font);
    p.setPen(on ? Qt::white : grey);
    p.drawText(frame, Qt::AlignCenter, character);
}

void drawSimplified(QPainter& p, const QSizeF& s) {
    drawTextToggle(p, s, QStringLiteral("简"), false);
}

void drawUnsimplified(QPainter& p, const QSizeF& s) {
    drawTextToggle(p, s, QStringLiteral("繁"), true);
}

using artwork::Registrar;

const Registrar jumpBack(QStringLiteral("Reader_Icon_Progress_Back"), kJumpSize, drawJumpBack);
const Registrar jumpForward(QStringLiteral("Reader_Icon_Progress_Forward"), kJumpSize,
                            drawJumpForward);
const Registrar catalogue(QStringLiteral("Reader_Btn_TOC"), kOptionSize, drawCatalogue);
const Registrar settings(QStringLiteral("Reader_Btn_Setting"), kOptionSize, drawSettings);
const Registrar notes(QStringLiteral("Reader_Btn_Note"), kOptionSize, drawNotes);
const Registrar more(QStringLiteral("Reader_Btn_More"), kOptionSize, drawMore);
const Registrar daylight(QStringLiteral("Reader_Btn_Theme_Daylight"), kNightDiscSize, drawDaylight);
const Registrar night(QStringLiteral("Reader_Btn_Theme_Night"), kNightDiscSize, drawNight);
const Registrar simplified(QStringLiteral("Reader_Btn_Font_Simplified"), kTextToggleSize,
                           drawSimplified);
const Registrar unsimplified(QStringLiteral("Reader_Btn_Font_Unsimplified"), kTextToggleSize,
                             drawUnsimplified);

} // namespace
