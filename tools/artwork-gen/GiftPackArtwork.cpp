// The gift-pack popup's pictures: the round close button, the claim button (a gold seal with
// "领"), and the panels behind the popup's texts: a red gift box under a burst of light
// (waiting, and the campaign over), an open box with a ribbon of confetti (received) and a box
// flying off on two wings (flown away). Each panel leaves its middle band plain for the texts
// the popup writes over it.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QFont>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace {

const QColor kGiftRed(206, 48, 52);
const QColor kGiftDarkRed(150, 28, 34);
const QColor kGiftGold(246, 196, 72);
const QColor kGiftLightGold(255, 232, 150);
const QColor kGiftShadow(0, 0, 0, 60);

void drawGiftClose(QPainter& p, const QSizeF& s) {
    const QRectF circle(1, 1, s.width() - 2, s.height() - 2);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawEllipse(circle);
    const qreal inset = s.width() * 0.32;
    QPen cross(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap);
    p.setPen(cross);
    p.drawLine(QPointF(inset, inset), QPointF(s.width() - inset, s.height() - inset));
    p.drawLine(QPointF(s.width() - inset, inset), QPointF(inset, s.height() - inset));
}

void drawGiftReceive(QPainter& p, const QSizeF& s) {
    const QRectF seal(2, 2, s.width() - 4, s.height() - 4);
    QRadialGradient shine(seal.center() - QPointF(seal.width() * 0.15, seal.height() * 0.15),
                          seal.width() * 0.7);
    shine.setColorAt(0, kGiftLightGold);
    shine.setColorAt(1, kGiftGold.darker(115));
    p.setPen(QPen(kGiftDarkRed, 2));
    p.setBrush(shine);
    p.drawEllipse(seal);
    QFont font;
    font.setBold(true);
    font.setPixelSize(int(s.height() * 0.45));
    p.setFont(font);
    p.setPen(kGiftDarkRed);
    p.drawText(seal, Qt::AlignCenter, QString::fromUtf8("领"));
}

// Rays of light from `centre`, fading outwards.
void drawGiftRays(QPainter& p, const QPointF& centre, qreal radius) {
    QRadialGradient glow(centre, radius);
    glow.setColorAt(0, QColor(255, 240, 180, 170));
    glow.setColorAt(1, QColor(255, 240, 180, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    constexpr int kRays = 16;
    for (int i = 0; i < kRays; i += 2) {
        const qreal a0 = 2 * M_PI * i / kRays;
        const qreal a1 = 2 * M_PI * (i + 1) / kRays;
        QPainterPath ray(centre);
        ray.lineTo(centre + QPointF(std::cos(a0), std::sin(a0)) * radius);
        ray.lineTo(centre + QPointF(std::cos(a1), std::sin(a1)) * radius);
        ray.closeSubpath();
        p.drawPath(ray);
    }
}

// A gift box of `box` with its lid lifted by `lift` points.
void drawGiftBox(QPainter& p, const QRectF& box, qreal lift) {
    const qreal lidHeight = box.height() * 0.28;
    const QRectF body(box.left() + box.width() * 0.06, box.top() + lidHeight, box.width() * 0.88,
                      box.height() - lidHeight);
    const QRectF lid(box.left(), box.top() - lift, box.width(), lidHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(kGiftShadow);
    p.drawEllipse(QRectF(body.left(), body.bottom() - 6, body.width(), 12));
    p.setBrush(kGiftRed);
    p.drawRoundedRect(body, 4, 4);
    p.setBrush(kGiftRed.lighter(112));
    p.drawRoundedRect(lid, 4, 4);
    p.setBrush(kGiftGold);
    const qreal band = box.width() * 0.12;
    p.drawRect(QRectF(body.center().x() - band / 2, body.top(), band, body.height()));
    p.drawRect(QRectF(lid.center().x() - band / 2, lid.top(), band, lid.height()));
    // The bow on the lid.
    const QPointF knot(lid.center().x(), lid.top());
    p.setPen(QPen(kGiftGold.darker(120), 1.5));
    for (const int side : {-1, 1}) {
        QPainterPath loop(knot);
        loop.cubicTo(knot + QPointF(side * band * 2.2, -band * 2.2),
                     knot + QPointF(side * band * 2.6, band * 0.4), knot);
        p.drawPath(loop);
    }
}

// The plain band the popup's texts sit on: from a third of the height to the bottom.
void drawGiftPaper(QPainter& p, const QSizeF& s, qreal top) {
    const QRectF paper(s.width() * 0.12, top, s.width() * 0.76,
                       s.height() - top - s.height() * 0.06);
    p.setPen(QPen(kGiftGold, 2));
    p.setBrush(kGiftDarkRed);
    p.drawRoundedRect(paper, 12, 12);
}

void drawGiftBag(QPainter& p, const QSizeF& s) {
    drawGiftPaper(p, s, s.height() * 0.3);
    drawGiftRays(p, QPointF(s.width() / 2, s.height() * 0.2), s.width() * 0.32);
    drawGiftBox(p, QRectF(s.width() * 0.36, s.height() * 0.08, s.width() * 0.28, s.height() * 0.2),
                0);
}

void drawGiftBagSuccess(QPainter& p, const QSizeF& s) {
    drawGiftPaper(p, s, s.height() * 0.45);
    drawGiftRays(p, QPointF(s.width() / 2, s.height() * 0.3), s.width() * 0.4);
    drawGiftBox(p, QRectF(s.width() * 0.34, s.height() * 0.16, s.width() * 0.32, s.height() * 0.26),
                s.height() * 0.08);
    // Confetti over the open box, placed by a fixed sequence so every run draws the same.
    p.setPen(Qt::NoPen);
    const QColor colours[] = {kGiftGold, Qt::white, kGiftLightGold, kGiftRed.lighter(140)};
    for (int i = 0; i < 28; ++i) {
        const qreal x = s.width() * (0.22 + 0.56 * std::fmod(0.618034 * i, 1.0));
        const qreal y = s.height() * (0.02 + 0.16 * std::fmod(0.754878 * i, 1.0));
        p.setBrush(colours[i % 4]);
        p.drawRect(QRectF(x, y, 4, 2.5));
    }
}

void drawGiftBagFly(QPainter& p, const QSizeF& s) {
    drawGiftPaper(p, s, s.height() * 0.3);
    const QRectF box(s.width() * 0.6, s.height() * 0.06, s.width() * 0.2, s.height() * 0.15);
    // Two wings carrying the box away up to the right.
    p.setPen(QPen(QColor(220, 220, 220), 1.2));
    p.setBrush(Qt::white);
    for (const int side : {-1, 1}) {
        const QPointF root(box.center().x() + side * box.width() * 0.45, box.center().y());
        QPainterPath wing(root);
        wing.cubicTo(root + QPointF(side * box.width() * 0.5, -box.height() * 1.1),
                     root + QPointF(side * box.width() * 1.1, -box.height() * 0.5),
                     root + QPointF(side * box.width() * 0.2, box.height() * 0.2));
        wing.closeSubpath();
        p.drawPath(wing);
    }
    drawGiftBox(p, box, 0);
    // Its trail.
    QPen trail(QColor(255, 255, 255, 150), 2, Qt::DashLine, Qt::RoundCap);
    p.setPen(trail);
    p.drawLine(QPointF(s.width() * 0.3, s.height() * 0.26), box.bottomLeft());
}

const artwork::Registrar kGiftCloseArt(QStringLiteral("close"), {32, 32}, drawGiftClose);
const artwork::Registrar kGiftReceiveArt(QStringLiteral("receive"), {60, 60}, drawGiftReceive);
const artwork::Registrar kGiftBagArt(QStringLiteral("giftBag"), {320, 320}, drawGiftBag);
const artwork::Registrar kGiftBagSuccessArt(QStringLiteral("giftBagSuccess"), {320, 283},
                                            drawGiftBagSuccess);
const artwork::Registrar kGiftBagFlyArt(QStringLiteral("giftBagFly"), {320, 320}, drawGiftBagFly);

} // namespace
