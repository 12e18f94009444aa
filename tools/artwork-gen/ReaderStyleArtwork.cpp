// The pictures of the reader's style and layout sections: the font size steps, the more
// colours button, the line height and paragraph margin steps and the three text block widths.
// All are drawn in one dark grey on a clear ground, because the sections tint them with a
// colour of the reader theme (the chosen text block in the accent colour).

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtCore/QtMath>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace {

const QColor kInk(51, 51, 51);
constexpr QSizeF kStepSize(24, 24);
// The more colours picture fills the theme buttons' 32-point disc box.
constexpr QSizeF kDiscSize(32, 32);
constexpr QSizeF kBlockSize(32, 32);
constexpr qreal kStroke = 1.6;

QPen roundPen(qreal width = kStroke) {
    return QPen(kInk, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A letter "A" drawn as strokes in `box`, so it looks the same whatever fonts are installed.
void drawLetterA(QPainter& p, const QRectF& box, qreal stroke) {
    p.setPen(roundPen(stroke));
    p.setBrush(Qt::NoBrush);
    const QPointF apex(box.center().x(), box.top());
    p.drawPolyline(QPolygonF({box.bottomLeft(), apex, box.bottomRight()}));
    const qreal barY = box.top() + box.height() * 0.62;
    const qreal inset = box.width() * 0.5 * 0.62;
    p.drawLine(QPointF(box.left() + inset, barY), QPointF(box.right() - inset, barY));
}

// A small "+" or "-" whose centre is `c`.
void drawSign(QPainter& p, const QPointF& c, qreal half, bool plus) {
    p.setPen(roundPen());
    p.drawLine(QPointF(c.x() - half, c.y()), QPointF(c.x() + half, c.y()));
    if (plus) {
        p.drawLine(QPointF(c.x(), c.y() - half), QPointF(c.x(), c.y() + half));
    }
}

// A small "A" with a minus: smaller text.
void drawFontSizeDown(QPainter& p, const QSizeF&) {
    drawLetterA(p, QRectF(3, 9, 10, 11), 1.5);
    drawSign(p, QPointF(18.5, 8), 3, false);
}

// A large "A" with a plus: larger text.
void drawFontSizeUp(QPainter& p, const QSizeF&) {
    drawLetterA(p, QRectF(2, 4, 14, 16), 1.8);
    drawSign(p, QPointF(19.5, 7), 3, true);
}

// A ring of six small discs around a centre disc: a palette of more colours.
void drawMoreColor(QPainter& p, const QSizeF& s) {
    const QPointF c(s.width() / 2, s.height() / 2);
    p.setPen(roundPen(1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, s.width() / 2 - 1, s.height() / 2 - 1);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    const qreal r = s.width() * 0.26;
    for (int i = 0; i < 6; ++i) {
        const QPointF at = c + QPointF(r * std::cos(i * M_PI / 3), r * std::sin(i * M_PI / 3));
        p.drawEllipse(at, 2.6, 2.6);
    }
    p.drawEllipse(c, 2.2, 2.2);
}

// Three text lines with `gap` between them, right of a vertical arrow pair: heads pointing
// away from the middle (more space) or two arrows meeting at a bar in the middle (less).
void drawSpacing(QPainter& p, const QSizeF& s, qreal gap, bool outwards) {
    p.setPen(roundPen());
    const qreal top = s.height() / 2 - gap;
    for (int i = 0; i < 3; ++i) {
        const qreal y = top + i * gap;
        p.drawLine(QPointF(10, y), QPointF(21, y));
    }
    const qreal x = 4.5;
    const qreal mid = s.height() / 2;
    const qreal y0 = 3.5;
    const qreal y1 = s.height() - 3.5;
    const qreal head = 2.4;
    if (outwards) {
        p.drawLine(QPointF(x, y0), QPointF(x, y1));
        p.drawPolyline(QPolygonF(
            {QPointF(x - head, y0 + head), QPointF(x, y0), QPointF(x + head, y0 + head)}));
        p.drawPolyline(QPolygonF(
            {QPointF(x - head, y1 - head), QPointF(x, y1), QPointF(x + head, y1 - head)}));
        return;
    }
    p.drawLine(QPointF(x - head - 0.5, mid), QPointF(x + head + 0.5, mid));
    p.drawLine(QPointF(x, y0), QPointF(x, mid - 2));
    p.drawLine(QPointF(x, mid + 2), QPointF(x, y1));
    p.drawPolyline(QPolygonF({QPointF(x - head, mid - 2 - head), QPointF(x, mid - 2),
                              QPointF(x + head, mid - 2 - head)}));
    p.drawPolyline(QPolygonF({QPointF(x - head, mid + 2 + head), QPointF(x, mid + 2),
                              QPointF(x + head, mid + 2 + head)}));
}

void drawLineHeightDown(QPainter& p, const QSizeF& s) {
    drawSpacing(p, s, 3.5, false);
}

void drawLineHeightUp(QPainter& p, const QSizeF& s) {
    drawSpacing(p, s, 6.5, true);
}

// Two paragraphs of two lines each (the first line indented), `gap` apart.
void drawParagraphs(QPainter& p, const QSizeF& s, qreal gap) {
    p.setPen(roundPen());
    const qreal line = 3.2;
    const qreal top = (s.height() - (2 * line + gap)) / 2;
    for (int para = 0; para < 2; ++para) {
        const qreal y = top + para * (line + gap);
        p.drawLine(QPointF(9, y), QPointF(21, y));
        p.drawLine(QPointF(3, y + line), QPointF(21, y + line));
    }
}

void drawParaMarginDown(QPainter& p, const QSizeF& s) {
    drawParagraphs(p, s, 4.5);
}

void drawParaMarginUp(QPainter& p, const QSizeF& s) {
    drawParagraphs(p, s, 11.5);
}

// A page with lines of text that keep `margin` from its sides: the text block's width.
void drawBlock(QPainter& p, const QSizeF& s, qreal margin) {
    const QRectF page(5.5, 2.5, s.width() - 11, s.height() - 5);
    p.setPen(roundPen(1.3));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(page, 2, 2);
    p.setPen(roundPen(1.8));
    for (int i = 0; i < 5; ++i) {
        const qreal y = page.top() + 6 + i * 4.5;
        const qreal right = i == 4 ? page.center().x() : page.right() - margin;
        p.drawLine(QPointF(page.left() + margin, y), QPointF(right, y));
    }
}

void drawBlockSmall(QPainter& p, const QSizeF& s) {
    drawBlock(p, s, 7);
}

void drawBlockMedium(QPainter& p, const QSizeF& s) {
    drawBlock(p, s, 4.5);
}

void drawBlockLarge(QPainter& p, const QSizeF& s) {
    drawBlock(p, s, 2.5);
}

using artwork::Registrar;

const Registrar fontDown(QStringLiteral("Reader_Btn_FontSize_Down"), kStepSize, drawFontSizeDown);
const Registrar fontUp(QStringLiteral("Reader_Btn_FontSize_Up"), kStepSize, drawFontSizeUp);
const Registrar moreColor(QStringLiteral("Reader_Btn_MoreColor"), kDiscSize, drawMoreColor);
const Registrar lineDown(QStringLiteral("Reader_Btn_LineHeight_Down"), kStepSize,
                         drawLineHeightDown);
const Registrar lineUp(QStringLiteral("Reader_Btn_LineHeight_Up"), kStepSize, drawLineHeightUp);
const Registrar paraDown(QStringLiteral("Reader_Btn_ParaMargin_Down"), kStepSize,
                         drawParaMarginDown);
const Registrar paraUp(QStringLiteral("Reader_Btn_ParaMargin_Up"), kStepSize, drawParaMarginUp);
const Registrar blockSmall(QStringLiteral("Reader_Btn_TextBlock_Small"), kBlockSize,
                           drawBlockSmall);
const Registrar blockMedium(QStringLiteral("Reader_Btn_TextBlock_Medium"), kBlockSize,
                            drawBlockMedium);
const Registrar blockLarge(QStringLiteral("Reader_Btn_TextBlock_Large"), kBlockSize,
                           drawBlockLarge);

} // namespace
