// Pictures of the typed button's states in "QVButton.bundle": radio marks, hearts, stars, the
// close, share and more icons, the tagged boxes of the choice buttons and their corner ticks.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>
#include <numbers>

namespace {

using artwork::Registrar;

// Paints the button pictures and registers them during static initialisation. The table in
// buttonPictures ties each name and size to a lambda that fixes the state flag or tick size and
// calls one draw function; the loop after it passes every row to a Registrar. The draw functions
// share only these colours and set their own pen and brush. drawTaggedBox alone builds on another
// picture, that of drawCornerTick.
const QColor kRed(0xf2, 0x30, 0x30);
const QColor kGrey(0xbf, 0xbf, 0xbf);
const QColor kDark(0x68, 0x68, 0x68);

// Every draw function below calls this first, so curves and diagonals come out smooth whatever
// hints the painter arrives with.
void antialias(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
}

// A round mark: an empty ring, or a red ring with a dot.
void drawRadio(QPainter& p, const QSizeF& s, bool on) {
    antialias(p);
    const QRectF ring(1, 1, s.width() - 2, s.height() - 2);
    p.setPen(QPen(on ? kRed : kGrey, 1.2));
    p.setBrush(Qt::white);
    p.drawEllipse(ring);
    if (on) {
        p.setPen(Qt::NoPen);
        p.setBrush(kRed);
        // At 18 by 18 the dot has a radius of 4.32 inside a ring of radius 8, which leaves a white
        // band between them.
        p.drawEllipse(ring.center(), s.width() * 0.24, s.height() * 0.24);
    }
}

void drawHeart(QPainter& p, const QSizeF& s, bool filled) {
    antialias(p);
    const qreal w = s.width();
    const qreal h = s.height();
    QPainterPath heart;
    // Runs from the bottom tip up the left side to the notch at 0.3 of the height, then down the
    // right. The right half mirrors the left, each pair of x factors adding up to 1 (0.05 and
    // 0.95, 0.3 and 0.7), so a change on one side needs its twin on the other.
    heart.moveTo(w / 2, h * 0.88);
    heart.cubicTo(w * 0.05, h * 0.55, w * 0.02, h * 0.18, w * 0.3, h * 0.15);
    heart.cubicTo(w * 0.42, h * 0.14, w / 2, h * 0.24, w / 2, h * 0.3);
    heart.cubicTo(w / 2, h * 0.24, w * 0.58, h * 0.14, w * 0.7, h * 0.15);
    heart.cubicTo(w * 0.98, h * 0.18, w * 0.95, h * 0.55, w / 2, h * 0.88);
    p.setPen(QPen(filled ? kRed : kDark, 1.2));
    // Both arms are spelled out as QBrush because a QColor and a Qt::BrushStyle share no common
    // type for the conditional.
    p.setBrush(filled ? QBrush(kRed) : QBrush(Qt::NoBrush));
    p.drawPath(heart);
}

void drawStarMark(QPainter& p, const QSizeF& s, bool filled) {
    antialias(p);
    QPolygonF star;
    // The extra 0.5 lowers the star, whose upper tip reaches further from the centre than its
    // lower ones: at 20 by 20 the tip is at 0.9 and the lower tips at about 18.3.
    const QPointF c(s.width() / 2, s.height() / 2 + 0.5);
    for (int i = 0; i < 10; ++i) {
        // Tips and notches alternate in steps of 36 degrees, starting straight up. Both radii come
        // from the width, so the star keeps its proportions but expects a roughly square picture.
        const qreal r = (i % 2 == 0 ? 0.48 : 0.2) * s.width();
        const qreal a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        star << QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
    }
    p.setPen(QPen(filled ? kRed : kDark, 1.1));
    p.setBrush(filled ? QBrush(kRed) : QBrush(Qt::NoBrush));
    p.drawPolygon(star);
}

// A round close button; pressed, it darkens.
void drawClose(QPainter& p, const QSizeF& s, bool pressed) {
    antialias(p);
    p.setPen(Qt::NoPen);
    p.setBrush(pressed ? QColor(0, 0, 0, 110) : QColor(0, 0, 0, 60));
    p.drawEllipse(QRectF(1, 1, s.width() - 2, s.height() - 2));
    p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
    // One inset serves both axes, so the cross is even only in a square picture. At 24 by 24 it
    // runs from 8.16 to 15.84.
    const qreal m = s.width() * 0.34;
    p.drawLine(QPointF(m, m), QPointF(s.width() - m, s.height() - m));
    p.drawLine(QPointF(s.width() - m, m), QPointF(m, s.height() - m));
}

// An arrow leaving a box, the share icon.
void drawShare(QPainter& p, const QSizeF& s, bool pressed) {
    antialias(p);
    const QColor ink = pressed ? kRed : kDark;
    p.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const qreal w = s.width();
    const qreal h = s.height();
    QPainterPath box;
    // The box is left open at the top between 0.35 and 0.65 of the width, so the arrow's shaft at
    // the middle passes through without crossing an edge.
    box.moveTo(w * 0.35, h * 0.4);
    box.lineTo(w * 0.18, h * 0.4);
    box.lineTo(w * 0.18, h * 0.88);
    box.lineTo(w * 0.82, h * 0.88);
    box.lineTo(w * 0.82, h * 0.4);
    box.lineTo(w * 0.65, h * 0.4);
    p.drawPath(box);
    p.drawLine(QPointF(w / 2, h * 0.64), QPointF(w / 2, h * 0.1));
    p.drawPolyline(QPolygonF(
        {QPointF(w * 0.34, h * 0.25), QPointF(w / 2, h * 0.1), QPointF(w * 0.66, h * 0.25)}));
}

// Three dots, the more icon.
void drawMore(QPainter& p, const QSizeF& s, bool pressed) {
    antialias(p);
    p.setPen(Qt::NoPen);
    p.setBrush(pressed ? kRed : kDark);
    for (int i = 0; i < 3; ++i) {
        // The centres scale with the width, 4.4, 10 and 15.6 at 20 wide, but the radius stays 1.8,
        // so a much narrower picture would make the dots touch.
        p.drawEllipse(QPointF(s.width() * (0.22 + 0.28 * i), s.height() / 2), 1.8, 1.8);
    }
}

// A small red triangle in the bottom-right corner with a white tick on it.
void drawCornerTick(QPainter& p, const QSizeF& s, qreal size) {
    antialias(p);
    // `size` is the length of the two legs along the picture's edges. With 14 in a 24 by 24
    // picture the corners are (24, 10), (24, 24) and (10, 24).
    QPolygonF corner({QPointF(s.width(), s.height() - size), QPointF(s.width(), s.height()),
                      QPointF(s.width() - size, s.height())});
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawPolygon(corner);
    p.setPen(QPen(Qt::white, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The tick's bend, at (17, 19.8) in that example. Only this point moves with `size`; the
    // strokes keep their fixed lengths.
    const QPointF o(s.width() - size * 0.5, s.height() - size * 0.3);
    p.drawPolyline(QPolygonF({o + QPointF(-1.5, -1.5), o, o + QPointF(3, -3.5)}));
}

// A choice box with a red outline and the corner tick.
void drawTaggedBox(QPainter& p, const QSizeF& s) {
    antialias(p);
    p.setPen(QPen(kRed, 1));
    p.setBrush(Qt::white);
    // The half-point inset keeps the whole 1-wide outline inside the picture, as a stroke is
    // centred on its path.
    p.drawRoundedRect(QRectF(0.5, 0.5, s.width() - 1, s.height() - 1), 4, 4);
    // Set after the box so that only the tick is trimmed, half a point short of the right and
    // bottom edges. The clip is not undone here, so anything drawn later with this painter is
    // trimmed too.
    p.setClipRect(QRectF(0, 0, s.width() - 0.5, s.height() - 0.5));
    drawCornerTick(p, s, 12);
}

// A selectable box with a down arrow at its right; disabled, it is greyed.
void drawDropBox(QPainter& p, const QSizeF& s, bool enabled) {
    antialias(p);
    p.setPen(QPen(enabled ? QColor(0x84, 0x86, 0x89) : QColor(0xe0, 0xe1, 0xe1), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(0.5, 0.5, s.width() - 1, s.height() - 1), 2, 2);
    p.setPen(QPen(enabled ? kDark : QColor(0xd9, 0xd9, 0xd9), 1.2, Qt::SolidLine, Qt::RoundCap,
                  Qt::RoundJoin));
    // Measured from the right edge, so the arrow keeps its place in a wider box. At 24 by 24 this
    // is (15, 16), with the arrow's point at (15, 17.5).
    const QPointF c(s.width() - 9, s.height() / 2 + 4);
    p.drawPolyline(QPolygonF({c + QPointF(-3.5, -2), c + QPointF(0, 1.5), c + QPointF(3.5, -2)}));
}

// A soft pink tag face.
void drawPinkFace(QPainter& p, const QSizeF& s) {
    antialias(p);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xfe, 0xf4, 0xf4));
    // With no outline to make room for, the face fills the picture to its edges.
    p.drawRoundedRect(QRectF(0, 0, s.width(), s.height()), 2, 2);
}

// The lambda is called on the spot; the bool exists only to make the loop run during
// initialisation. The colours are defined earlier in the same source, so they are initialised
// first.
const bool buttonPictures = [] {
    struct Picture {
        const char* name;
        QSizeF points;
        artwork::DrawFn draw;
    };
    using P = QPainter;
    using S = QSizeF;
    // The endings do not mean the same in every group: in J, L and Q, 01 is the chosen or filled
    // state, while in K, M and N, 02 is the pressed one.
    const Picture pictures[] = {
        {"iButton_F_01", {12, 12}, [](P& p, const S& s) { drawPinkFace(p, s); }},
        {"iButton_J_01", {18, 18}, [](P& p, const S& s) { drawRadio(p, s, true); }},
        {"iButton_J_02", {18, 18}, [](P& p, const S& s) { drawRadio(p, s, false); }},
        {"iButton_K_01", {24, 24}, [](P& p, const S& s) { drawClose(p, s, false); }},
        {"iButton_K_02", {24, 24}, [](P& p, const S& s) { drawClose(p, s, true); }},
        {"iButton_L_01", {20, 18}, [](P& p, const S& s) { drawHeart(p, s, true); }},
        {"iButton_L_02", {20, 18}, [](P& p, const S& s) { drawHeart(p, s, false); }},
        {"iButton_M_01", {20, 20}, [](P& p, const S& s) { drawShare(p, s, false); }},
        {"iButton_M_02", {20, 20}, [](P& p, const S& s) { drawShare(p, s, true); }},
        {"iButton_N_01", {20, 20}, [](P& p, const S& s) { drawMore(p, s, false); }},
        {"iButton_N_02", {20, 20}, [](P& p, const S& s) { drawMore(p, s, true); }},
        {"iButton_Q_01", {20, 20}, [](P& p, const S& s) { drawStarMark(p, s, true); }},
        {"iButton_Q_02", {20, 20}, [](P& p, const S& s) { drawStarMark(p, s, false); }},
        {"iButton_RY_03", {60, 30}, [](P& p, const S& s) { drawTaggedBox(p, s); }},
        {"iButton_T_01", {24, 24}, [](P& p, const S& s) { drawDropBox(p, s, true); }},
        {"iButton_T_03", {24, 24}, [](P& p, const S& s) { drawDropBox(p, s, false); }},
        {"iButton_V_03", {24, 24}, [](P& p, const S& s) { drawCornerTick(p, s, 14); }},
    };
    for (const Picture& picture : pictures) {
        // The full name carries the bundle as a prefix, as in "QVButton.bundle/iButton_J_01". The
        // Registrar is a temporary gone at the end of the statement, so a registration must not
        // depend on that object staying alive.
        Registrar(QStringLiteral("QVButton.bundle/") + QString::fromLatin1(picture.name),
                  picture.points, picture.draw);
    }
    return true;
}();

} // namespace
