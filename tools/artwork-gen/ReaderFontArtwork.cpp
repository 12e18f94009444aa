// Preview pictures of the four built-in reader fonts, named after their display names: the
// name written in a look close to the font, shown over a font row until the font itself is
// downloaded. They are drawn in one ink because the row tints them with its text colour.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QFont>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTransform>

namespace {

const QColor kInk(51, 51, 51);
// The row's title is 16 points on a phone; the picture covers the title's box, filling its
// width, so it is a little taller than the title's line: only empty space above and below the
// name is ever cut off.
constexpr qreal kTextSize = 16;
constexpr qreal kHeight = 30;

QSizeF boxFor(int characters) {
    return {characters * kTextSize, kHeight};
}

struct Look {
    const char* family;
    QFont::Weight weight;
    qreal shear;      // lean of the strokes, as a brush leans
    qreal widthScale; // narrower or wider characters
    qreal outline;    // a stroke around the glyphs that rounds and thickens them
    qreal bounce;     // up and down of alternate characters
};

// Writes `text` one character at a time so that each can be placed on its own.
void drawName(QPainter& p, const QSizeF& box, const QString& text, const Look& look) {
    QFont font(QString::fromLatin1(look.family));
    font.setPixelSize(int(kTextSize));
    font.setWeight(look.weight);
    const qreal advance = box.width() / text.size();
    QPainterPath path;
    for (int i = 0; i < text.size(); ++i) {
        QPainterPath glyph;
        glyph.addText(0, 0, font, text.mid(i, 1));
        const QRectF bounds = glyph.boundingRect();
        QTransform place;
        const qreal lift = (i % 2 == 0 ? -1 : 1) * look.bounce;
        place.translate(i * advance + (advance - bounds.width() * look.widthScale) / 2,
                        box.height() / 2 - bounds.center().y() + lift);
        place.shear(-look.shear, 0);
        place.scale(look.widthScale, 1);
        place.translate(-bounds.left(), 0);
        path.addPath(place.map(glyph));
    }
    p.setBrush(kInk);
    if (look.outline > 0) {
        p.setPen(QPen(kInk, look.outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    } else {
        p.setPen(Qt::NoPen);
    }
    p.drawPath(path);
}

// Fangsong: thin serif strokes on narrow, upright-leaning characters.
void drawFangSong(QPainter& p, const QSizeF& s) {
    drawName(p, s, QStringLiteral("方正仿宋"),
             {"Noto Serif CJK SC", QFont::Light, 0.08, 0.9, 0, 0});
}

// Lanting Hei: a light, even sans.
void drawLanTingHei(QPainter& p, const QSizeF& s) {
    drawName(p, s, QStringLiteral("方正兰亭黑"), {"Noto Sans CJK SC", QFont::Light, 0, 1, 0, 0});
}

// Kaiti: brush strokes, leaning, with swelling ends.
void drawKaiTi(QPainter& p, const QSizeF& s) {
    drawName(p, s, QStringLiteral("方正楷体"),
             {"Noto Serif CJK SC", QFont::Medium, 0.14, 0.95, 0.4, 0});
}

// Miaowu Hei: round and heavy, the characters hopping along the line.
void drawMiaoWuHei(QPainter& p, const QSizeF& s) {
    drawName(p, s, QStringLiteral("方正喵呜黑"),
             {"Noto Sans CJK SC", QFont::Black, 0, 0.95, 0.5, 0.8});
}

using artwork::Registrar;

const Registrar fangSong(QStringLiteral("方正仿宋"), boxFor(4), drawFangSong);
const Registrar lanTingHei(QStringLiteral("方正兰亭黑"), boxFor(5), drawLanTingHei);
const Registrar kaiTi(QStringLiteral("方正楷体"), boxFor(4), drawKaiTi);
const Registrar miaoWuHei(QStringLiteral("方正喵呜黑"), boxFor(5), drawMiaoWuHei);

} // namespace
