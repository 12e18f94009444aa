// The reading page's own pictures: the nine paper textures the texture themes tile behind the
// text, the vignette laid over the seventh of them, and the shadow along the right edge of a
// page sliding over another.
//
// Every texture is drawn from a fixed seed, so the generator writes the same pixels each run,
// and wraps at its edges, so the tiles join without seams.

#include "tools/artwork-gen/ArtworkRegistry.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRadialGradient>

#include <cmath>
#include <cstdint>

namespace {

// A tile's side in points.
constexpr qreal kTile = 96;

// The page's size the vignette is drawn at; the page view stretches it to its bounds.
constexpr QSizeF kMaskSize(375, 667);

// A small generator of our own so every run draws the same texture.
class Seeded {
public:
    explicit Seeded(std::uint32_t seed)
        : state_(seed) {}
    // 0..1.
    qreal next() {
        state_ = state_ * 1664525u + 1013904223u;
        return qreal(state_ >> 8) / qreal(1u << 24);
    }

private:
    std::uint32_t state_;
};

enum class Grain { Fibres, Weave, Speckle, Blotches };

struct Texture {
    const char* name;
    QColor base;
    // What lies on the base: darker or lighter marks in this colour.
    QColor marks;
    Grain grain;
    std::uint32_t seed;
};

// Draws a mark and its copies across the tile's edges, so the pattern wraps.
template <class Draw>
void wrapped(QPainter& p, const QSizeF& size, const Draw& draw) {
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            p.save();
            p.translate(dx * size.width(), dy * size.height());
            draw();
            p.restore();
        }
    }
}

void drawTexture(QPainter& p, const QSizeF& size, const Texture& t) {
    p.fillRect(QRectF(QPointF(0, 0), size), t.base);
    p.setRenderHint(QPainter::Antialiasing);
    Seeded random(t.seed);
    QColor mark = t.marks;
    switch (t.grain) {
    case Grain::Fibres:
        // Short curved fibres lying every way, as in rag paper.
        for (int i = 0; i < 140; ++i) {
            const QPointF a(random.next() * size.width(), random.next() * size.height());
            const qreal angle = random.next() * 2 * M_PI;
            const qreal length = 3 + random.next() * 9;
            const QPointF b = a + QPointF(std::cos(angle), std::sin(angle)) * length;
            const QPointF bend =
                (a + b) / 2 + QPointF(random.next() - 0.5, random.next() - 0.5) * 4;
            mark.setAlphaF(0.08 + random.next() * 0.12);
            QPainterPath fibre(a);
            fibre.quadTo(bend, b);
            wrapped(p, size, [&] {
                p.setPen(QPen(mark, 0.35));
                p.drawPath(fibre);
            });
        }
        break;
    case Grain::Weave:
        // Threads across and down, each a little uneven, as in linen or denim.
        for (qreal y = 0; y < size.height(); y += 2) {
            mark.setAlphaF(0.05 + random.next() * 0.08);
            p.fillRect(QRectF(0, y, size.width(), 0.8), mark);
        }
        for (qreal x = 0; x < size.width(); x += 2) {
            mark.setAlphaF(0.04 + random.next() * 0.07);
            p.fillRect(QRectF(x, 0, 0.8, size.height()), mark);
        }
        break;
    case Grain::Speckle:
        // Fine flecks, as in recycled or rice paper.
        for (int i = 0; i < 700; ++i) {
            const QPointF at(random.next() * size.width(), random.next() * size.height());
            const qreal r = 0.2 + random.next() * 0.5;
            mark.setAlphaF(0.06 + random.next() * 0.18);
            wrapped(p, size, [&] {
                p.setPen(Qt::NoPen);
                p.setBrush(mark);
                p.drawEllipse(at, r, r);
            });
        }
        break;
    case Grain::Blotches:
        // Soft stains under fine flecks, as in old paper or leather.
        for (int i = 0; i < 18; ++i) {
            const QPointF at(random.next() * size.width(), random.next() * size.height());
            const qreal r = 8 + random.next() * 22;
            QColor stain = mark;
            stain.setAlphaF(0.05 + random.next() * 0.07);
            QColor clear = mark;
            clear.setAlphaF(0);
            wrapped(p, size, [&] {
                QRadialGradient gradient(at, r);
                gradient.setColorAt(0, stain);
                gradient.setColorAt(1, clear);
                p.setPen(Qt::NoPen);
                p.setBrush(gradient);
                p.drawEllipse(at, r, r);
            });
        }
        for (int i = 0; i < 300; ++i) {
            const QPointF at(random.next() * size.width(), random.next() * size.height());
            mark.setAlphaF(0.05 + random.next() * 0.1);
            wrapped(p, size, [&] {
                p.setPen(Qt::NoPen);
                p.setBrush(mark);
                p.drawEllipse(at, 0.3, 0.3);
            });
        }
        break;
    }
}

// Light papers for the themes with dark text, dark cloths for the two with light text.
const Texture kTextures[] = {
    {"reader_bg_pattern_images.bundle/wl0", QColor(0xE9, 0xDD, 0xC2), QColor(0x6B, 0x55, 0x33),
     Grain::Fibres, 11},
    {"reader_bg_pattern_images.bundle/wl1", QColor(0xDB, 0xC8, 0xA7), QColor(0x5A, 0x45, 0x2A),
     Grain::Speckle, 23},
    {"reader_bg_pattern_images.bundle/wl2", QColor(0xE7, 0xE5, 0xDF), QColor(0x55, 0x55, 0x50),
     Grain::Weave, 37},
    {"reader_bg_pattern_images.bundle/wl3", QColor(0xDC, 0xE4, 0xD6), QColor(0x3D, 0x55, 0x3A),
     Grain::Fibres, 41},
    {"reader_bg_pattern_images.bundle/wl4", QColor(0xD7, 0xD3, 0xB5), QColor(0x55, 0x52, 0x33),
     Grain::Weave, 53},
    {"reader_bg_pattern_images.bundle/wl5", QColor(0xEC, 0xDB, 0xD7), QColor(0x6E, 0x45, 0x4A),
     Grain::Speckle, 67},
    {"reader_bg_pattern_images.bundle/wl6", QColor(0xE3, 0xD4, 0xB3), QColor(0x7A, 0x5A, 0x2E),
     Grain::Blotches, 71},
    {"reader_bg_pattern_images.bundle/wl7", QColor(0x2C, 0x35, 0x42), QColor(0xA8, 0xB8, 0xCC),
     Grain::Weave, 83},
    {"reader_bg_pattern_images.bundle/wl8", QColor(0x2F, 0x31, 0x2F), QColor(0x00, 0x00, 0x00),
     Grain::Blotches, 97},
};

const artwork::Registrar kTextureRegistrars[] = {
    {kTextures[0].name, QSizeF(kTile, kTile),
     [](QPainter& p, const QSizeF& s) { drawTexture(p, s, kTextures[0]); }},
    {kTextures[1].name, QSizeF(kTile, kTile),
     [](QPainter& p, const QSizeF& s) { drawTexture(p, s, kTextures[1]); }},
    {kTextures[2].name, QSizeF(kTile, kTile),
     [](QPainter& p, const QSizeF& s) { drawTexture(p, s, kTextures[2]); }},
    {kTextures[3].name, QSizeF(kTile, kTile),
     [](QPainter& p, const QSizeF& s) { drawTexture(p, s, kTextures[3]); }},
    {kTextures[4].name, QSizeF(kTile, kTile),
     [](QPainter& p, const QSizeF& s) { drawTexture(p, s, kTextures[4]); }},
    {kTextures[5].name, QSizeF(kTile, kTile),
     [](QPainter& p, const QSizeF& s) { drawTexture(p, s, kTextures[5]); }},
    {kTextures[6].name, QSizeF(kTile, kTile),
     [](QPainter& p, const QSizeF& s) { drawTexture(p, s, kTextures[6]); }},
    {kTextures[7].name, QSizeF(kTile, kTile),
     [](QPainter& p, const QSizeF& s) { drawTexture(p, s, kTextures[7]); }},
    {kTextures[8].name, QSizeF(kTile, kTile),
     [](QPainter& p, const QSizeF& s) { drawTexture(p, s, kTextures[8]); }},
};

// Darkens the page towards its edges, most at the corners, as on an old leaf; clear in the
// middle where the text is.
void drawTextureMask(QPainter& p, const QSizeF& size) {
    const QPointF centre(size.width() / 2, size.height() / 2);
    const qreal reach = std::hypot(size.width(), size.height()) / 2;
    QRadialGradient gradient(centre, reach);
    gradient.setColorAt(0, QColor(0x4A, 0x32, 0x14, 0));
    gradient.setColorAt(0.6, QColor(0x4A, 0x32, 0x14, 0));
    gradient.setColorAt(0.85, QColor(0x4A, 0x32, 0x14, 28));
    gradient.setColorAt(1, QColor(0x4A, 0x32, 0x14, 70));
    p.fillRect(QRectF(QPointF(0, 0), size), gradient);
}

const artwork::Registrar kTextureMask("reader_bg_pattern_images.bundle/wl_mask", kMaskSize,
                                      drawTextureMask);

// The shadow a sliding page casts on the page beneath, beside its right edge: black fading out
// to the right.
void drawRightShadow(QPainter& p, const QSizeF& size) {
    QLinearGradient gradient(QPointF(0, 0), QPointF(size.width(), 0));
    gradient.setColorAt(0, QColor(0, 0, 0, 200));
    gradient.setColorAt(0.4, QColor(0, 0, 0, 90));
    gradient.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRectF(QPointF(0, 0), size), gradient);
}

const artwork::Registrar kRightShadow("right-shadow", QSizeF(10, 40), drawRightShadow);

} // namespace
