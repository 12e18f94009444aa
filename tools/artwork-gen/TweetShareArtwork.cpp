// The header and footer of a post drawn as a picture for sharing: a band in the app's red
// with an open book and the app's name on top, and a quiet line with the invitation to read
// below, both on the picture's near-white.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

// Draws the strips above and below a shared post. Both functions fill the whole strip near-white
// first, then add the same book figure and one line of text, and both are handed to
// artwork::Registrar at the end. The texts start at x = 70 in both strips, so they line up.
const QColor kTweetShareRed(190, 57, 69);
const QColor kTweetShareWhite(252, 252, 252);
const QColor kTweetShareGrey(165, 165, 165);
const QColor kTweetShareRule(224, 224, 224);

// The given centre is the anchor of the spine, not the middle of the figure, which reaches from
// 0.25 of the height above it to 0.7 below. Each page is an open path mirrored by the sign of
// side, and the spine is drawn once at the end.
void drawOpenBook(QPainter& p, const QPointF& centre, qreal width, const QColor& colour) {
    const qreal half = width / 2;
    const qreal height = width * 0.55;
    p.setPen(QPen(colour, width * 0.06, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    for (const int side : {-1, 1}) {
        QPainterPath page;
        page.moveTo(centre + QPointF(0, height * 0.15));
        page.quadTo(centre + QPointF(side * half * 0.5, -height * 0.1),
                    centre + QPointF(side * half, height * 0.05 - height * 0.3));
        page.lineTo(centre + QPointF(side * half, height * 0.55));
        page.quadTo(centre + QPointF(side * half * 0.5, height * 0.35),
                    centre + QPointF(0, height * 0.7));
        p.drawPath(page);
    }
    p.drawLine(centre + QPointF(0, height * 0.15), centre + QPointF(0, height * 0.7));
}

void drawTop(QPainter& p, const QSizeF& s) {
    p.fillRect(QRectF(QPointF(0, 0), s), kTweetShareWhite);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(0, 0, s.width(), s.height() - 8), kTweetShareRed);
    // With a strip height of 80 the anchor is y = 30.4. The figure's middle lies about 4.5 lower,
    // at 34.9, close to the middle of the 72 high red band.
    drawOpenBook(p, QPointF(40, s.height() * 0.38), 36, kTweetShareWhite);
    QFont font;
    font.setPixelSize(20);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kTweetShareWhite);
    // The rectangle ends 20 before the right edge. The literal's bytes are decoded as UTF-8, so
    // the source file must stay in that encoding.
    p.drawText(QRectF(70, 0, s.width() - 90, s.height() - 8), Qt::AlignVCenter | Qt::AlignLeft,
               QString::fromUtf8("Quiva阅读 · 社区"));
}

void drawBottom(QPainter& p, const QSizeF& s) {
    p.fillRect(QRectF(QPointF(0, 0), s), kTweetShareWhite);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kTweetShareRule, 1));
    // At y = 0.5 the pen of width 1 covers exactly the top row.
    p.drawLine(QPointF(30, 0.5), QPointF(s.width() - 30, 0.5));
    drawOpenBook(p, QPointF(48, s.height() * 0.4), 24, kTweetShareRed);
    QFont font;
    font.setPixelSize(13);
    p.setFont(font);
    p.setPen(kTweetShareGrey);
    p.drawText(QRectF(70, 4, s.width() - 100, s.height() - 4), Qt::AlignVCenter | Qt::AlignLeft,
               QString::fromUtf8("来自 Quiva阅读，一起读好书"));
}

const artwork::Registrar kTweetShareTop(QStringLiteral("Share_Tweet_Top"), {320, 80}, drawTop);
const artwork::Registrar kTweetShareBottom(QStringLiteral("Share_Tweet_Bottom"), {320, 50},
                                           drawBottom);

} // namespace
