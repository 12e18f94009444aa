// The paper the gift message page writes on, one sheet per screen shape and orientation: a
// translucent cream leaf, so the reader's background colour still shows through, with a
// double rule in seal red a little inside its edge, a small square knot in each corner and a
// scatter of pale fibres. The fibres are placed by a fixed low-discrepancy sequence, so every
// run draws the same pixels.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace {

const QColor kPaper(246, 238, 220, 150);
const QColor kRule(158, 62, 48, 150);
const QColor kFibre(160, 138, 104, 46);
// Fibres per square point.
constexpr qreal kFibreDensity = 110.0 / (320.0 * 568.0);

// The fractional part, for the sequence that places the fibres evenly without a pattern.
qreal fraction(qreal value) {
    return value - std::floor(value);
}

void drawFibres(QPainter& p, const QSizeF& s) {
    p.setPen(QPen(kFibre, 0.7, Qt::SolidLine, Qt::RoundCap));
    const int count = int(s.width() * s.height() * kFibreDensity);
    // The plastic number's powers spread points evenly over the unit square.
    constexpr qreal kA = 0.7548776662466927;
    constexpr qreal kB = 0.5698402909980532;
    for (int i = 1; i <= count; ++i) {
        const QPointF at(fraction(0.5 + kA * i) * s.width(), fraction(0.5 + kB * i) * s.height());
        const qreal angle = fraction(0.61803398875 * i) * M_PI;
        const qreal length = 5 + 12 * fraction(0.41421356237 * i);
        const QPointF half(std::cos(angle) * length / 2, std::sin(angle) * length / 2);
        p.drawLine(at - half, at + half);
    }
}

// A square knot: a small square with a smaller one inside, centred on `centre`.
void drawKnot(QPainter& p, const QPointF& centre, qreal side) {
    p.drawRect(QRectF(centre - QPointF(side / 2, side / 2), QSizeF(side, side)));
    const qreal inner = side * 0.4;
    p.drawRect(QRectF(centre - QPointF(inner / 2, inner / 2), QSizeF(inner, inner)));
}

void drawPaper(QPainter& p, const QSizeF& s) {
    p.fillRect(QRectF(QPointF(), s), kPaper);
    drawFibres(p, s);
    p.setBrush(Qt::NoBrush);
    const qreal margin = std::round(std::min(s.width(), s.height()) * 0.05);
    const QRectF outer = QRectF(QPointF(), s).adjusted(margin, margin, -margin, -margin);
    const QRectF inner = outer.adjusted(5, 5, -5, -5);
    p.setPen(QPen(kRule, 1.6));
    p.drawRect(outer);
    p.setPen(QPen(kRule, 0.6));
    p.drawRect(inner);
    p.setPen(QPen(kRule, 1));
    const qreal knot = std::max(8.0, margin * 0.6);
    for (const QPointF& corner :
         {inner.topLeft(), inner.topRight(), inner.bottomLeft(), inner.bottomRight()}) {
        const QPointF inward((corner.x() < s.width() / 2 ? 1 : -1) * (knot / 2 + 3),
                             (corner.y() < s.height() / 2 ? 1 : -1) * (knot / 2 + 3));
        drawKnot(p, corner + inward, knot);
    }
}

using artwork::Registrar;

const Registrar kPadPortrait(QStringLiteral("book_gift_message_bg_pad"), {768, 1024}, drawPaper);
const Registrar kPadLandscape(QStringLiteral("book_gift_message_bg_landscape_pad"), {1024, 768},
                              drawPaper);
const Registrar kSmallPortrait(QStringLiteral("book_gift_message_bg_4s"), {320, 480}, drawPaper);
const Registrar kSmallLandscape(QStringLiteral("book_gift_message_bg_landscape_4s"), {480, 320},
                                drawPaper);
const Registrar kPhonePortrait(QStringLiteral("book_gift_message_bg_5s"), {320, 568}, drawPaper);
const Registrar kPhoneLandscape(QStringLiteral("book_gift_message_bg_landscape_5s"), {568, 320},
                                drawPaper);

} // namespace
