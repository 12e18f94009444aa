// The read cards' pictures: the upper part of a card for each kind (a diagonal gradient in the
// kind's colours with a faint pattern of rings, its middle band left plain for the brand and
// the kind's name written over it), the grey picture of a card no longer valid, the white lower
// part with rounded bottom corners, and the corner ribbons of a card in use and of a card
// waiting to be used.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QFont>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

constexpr qreal kCardCorner = 6;
const QSizeF kCardUpper(343, 82);
const QSizeF kCardLower(343, 70);
const QSizeF kCardRibbon(43, 39);

// The upper part: rounded top corners, square bottom ones.
QPainterPath cardUpperShape(const QSizeF& s) {
    QPainterPath path;
    path.moveTo(0, s.height());
    path.lineTo(0, kCardCorner);
    path.quadTo(0, 0, kCardCorner, 0);
    path.lineTo(s.width() - kCardCorner, 0);
    path.quadTo(s.width(), 0, s.width(), kCardCorner);
    path.lineTo(s.width(), s.height());
    path.closeSubpath();
    return path;
}

void drawCardUpper(QPainter& p, const QSizeF& s, const QColor& from, const QColor& to) {
    const QPainterPath shape = cardUpperShape(s);
    QLinearGradient fill(QPointF(0, 0), QPointF(s.width(), s.height()));
    fill.setColorAt(0, from);
    fill.setColorAt(1, to);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(shape);
    // Rings on the right, clipped to the card.
    p.save();
    p.setClipPath(shape);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 40), 1.5));
    for (int ring = 1; ring <= 4; ++ring) {
        const qreal radius = ring * s.height() * 0.35;
        p.drawEllipse(QPointF(s.width() * 0.92, s.height() * 0.9), radius, radius);
    }
    p.restore();
}

struct CardColours {
    const char* name;
    QColor from;
    QColor to;
};

const CardColours kCardKinds[] = {
    {"30DaysCard", QColor(88, 172, 232), QColor(40, 110, 190)},
    {"90DaysCard", QColor(98, 196, 140), QColor(34, 130, 92)},
    {"180DaysCard", QColor(246, 170, 72), QColor(214, 108, 36)},
    {"360DaysCard", QColor(226, 84, 96), QColor(160, 32, 52)},
    {"7DaysCard", QColor(160, 120, 220), QColor(98, 64, 170)},
    {"failedReadCard", QColor(200, 200, 200), QColor(150, 150, 150)},
};

void drawCardLower(QPainter& p, const QSizeF& s) {
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(s.width(), 0);
    path.lineTo(s.width(), s.height() - kCardCorner);
    path.quadTo(s.width(), s.height(), s.width() - kCardCorner, s.height());
    path.lineTo(kCardCorner, s.height());
    path.quadTo(0, s.height(), 0, s.height() - kCardCorner);
    path.closeSubpath();
    p.setPen(QPen(QColor(229, 229, 229), 0.5));
    p.setBrush(Qt::white);
    p.drawPath(path);
    // The dashed tear line between the two parts.
    p.setPen(QPen(QColor(220, 220, 220), 1, Qt::DashLine));
    p.drawLine(QPointF(8, 30), QPointF(s.width() - 8, 30));
}

// A triangle over the top-left corner with its word along the diagonal.
void drawCardRibbon(QPainter& p, const QSizeF& s, const QColor& colour, const QString& word) {
    QPainterPath corner;
    corner.moveTo(0, 0);
    corner.lineTo(s.width(), 0);
    corner.lineTo(0, s.height());
    corner.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(corner);
    p.save();
    p.translate(s.width() * 0.36, s.height() * 0.36);
    p.rotate(-42);
    QFont font;
    font.setBold(true);
    font.setPixelSize(9);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(-20, -8, 40, 12), Qt::AlignCenter, word);
    p.restore();
}

struct CardArtworks {
    CardArtworks() {
        for (const CardColours& kind : kCardKinds) {
            const QColor from = kind.from;
            const QColor to = kind.to;
            artwork::Registrar(
                QString::fromLatin1(kind.name), kCardUpper,
                [from, to](QPainter& p, const QSizeF& s) { drawCardUpper(p, s, from, to); });
        }
        artwork::Registrar(QStringLiteral("ZestCard_white_BG_withCorners"), kCardLower,
                           drawCardLower);
        artwork::Registrar(
            QStringLiteral("usingCard"), kCardRibbon, [](QPainter& p, const QSizeF& s) {
                drawCardRibbon(p, s, QColor(255, 196, 46), QString::fromUtf8("使用中"));
            });
        artwork::Registrar(
            QStringLiteral("unUsingCard"), kCardRibbon, [](QPainter& p, const QSizeF& s) {
                drawCardRibbon(p, s, QColor(120, 200, 120), QString::fromUtf8("待使用"));
            });
    }
};

const CardArtworks kCardArtworks;

} // namespace
