/*
 * Blends pictures and solid fills into whatever a QPainter is drawing on. Modes that QPainter
 * knows are handed to it as a composition mode. The Color mode is painted onto a transparent layer
 * the size of the device instead, and that layer is then merged pixel by pixel into the painter's
 * QImage. The pixel arithmetic works on premultiplied ARGB32, and the merge pairs layer and target
 * pixels from (0, 0), so the two have to line up.
 */
#include "platform/views/ImageBlend.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

namespace platform {

namespace {

struct Rgb {
    float r, g, b;
};

float lum(const Rgb& c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

// Pulls an out-of-range colour towards its own grey l until the worst channel touches 0 or 1. The
// weights of lum() add up to 1, so scaling around l leaves the luminosity as it was; clamping each
// channel would shift it.
Rgb clipColor(Rgb c) {
    const float l = lum(c);
    const float n = std::min({c.r, c.g, c.b});
    const float x = std::max({c.r, c.g, c.b});
    if (n < 0) {
        const float f = l / (l - n);
        c = {l + (c.r - l) * f, l + (c.g - l) * f, l + (c.b - l) * f};
    }
    if (x > 1) {
        const float f = (1 - l) / (x - l);
        c = {l + (c.r - l) * f, l + (c.g - l) * f, l + (c.b - l) * f};
    }
    return c;
}

// Red (1, 0, 0) has luminosity 0.3; asked for 0.5 it shifts to (1.2, 0.2, 0.2), and clipColor()
// brings that to about (1, 0.29, 0.29), which is still 0.5.
Rgb setLum(const Rgb& c, float l) {
    const float d = l - lum(c);
    return clipColor({c.r + d, c.g + d, c.b + d});
}

// Color shares the SourceOver fallback, but drawImage() and fillRect() branch away before asking
// for it.
QPainter::CompositionMode compositionMode(BlendMode mode) {
    switch (mode) {
    case BlendMode::DestinationIn:
        return QPainter::CompositionMode_DestinationIn;
    case BlendMode::Overlay:
        return QPainter::CompositionMode_Overlay;
    case BlendMode::Normal:
    case BlendMode::Color:
        break;
    }
    return QPainter::CompositionMode_SourceOver;
}

// A transparent layer of the painter's device size, painted with the painter's transform and
// clip, so it lines up pixel for pixel with the device.
template <class Paint>
QImage paintLayer(QPainter& painter, Paint paint) {
    const QPaintDevice* device = painter.device();
    QImage layer(device->width(), device->height(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    QPainter p(&layer);
    p.setRenderHints(painter.renderHints());
    // compositeLayer() writes past the painter's clip, so the clip is applied here. The path is
    // mapped to device coordinates and set while p has no transform yet; set later, it would be
    // transformed twice.
    if (painter.hasClipping()) {
        p.setClipPath(painter.deviceTransform().map(painter.clipPath()));
    }
    p.setTransform(painter.deviceTransform());
    p.setOpacity(painter.opacity());
    paint(p);
    return layer;
}

} // namespace

QRgb ImageBlend::blendColorPixel(QRgb backdrop, QRgb source) {
    const int as = qAlpha(source);
    // The two early returns also keep the divisions by fas and fab below from dividing by zero.
    if (as == 0) {
        return backdrop;
    }
    const int ab = qAlpha(backdrop);
    if (ab == 0) {
        return source;
    }
    if (as == 255 && ab == 255) {
        // Both opaque (the usual case): the blend result alone.
        const Rgb cs{qRed(source) / 255.f, qGreen(source) / 255.f, qBlue(source) / 255.f};
        const Rgb cb{qRed(backdrop) / 255.f, qGreen(backdrop) / 255.f, qBlue(backdrop) / 255.f};
        // Opaque red over grey 128 keeps the grey's luminosity of 0.502 and gives (255, 74, 74).
        const Rgb mixed = setLum(cs, lum(cb));
        const auto channel = [](float v) { return std::clamp(int(v * 255.f + 0.5f), 0, 255); };
        return qRgba(channel(mixed.r), channel(mixed.g), channel(mixed.b), 255);
    }
    const float fas = as / 255.f;
    const float fab = ab / 255.f;
    // Unpremultiplied colours for the blend function.
    const Rgb cs{qRed(source) / 255.f / fas, qGreen(source) / 255.f / fas,
                 qBlue(source) / 255.f / fas};
    const Rgb cb{qRed(backdrop) / 255.f / fab, qGreen(backdrop) / 255.f / fab,
                 qBlue(backdrop) / 255.f / fab};
    const Rgb mixed = setLum(cs, lum(cb));
    // co = cs x as x (1 - ab) + cb x ab x (1 - as) + as x ab x B(cb, cs), premultiplied.
    const float keepS = fas * (1 - fab);
    // The three weights add up to ao: with both alphas at 0.5 they are 0.25 each and ao is 0.75.
    const float keepB = fab * (1 - fas);
    const float both = fas * fab;
    const auto channel = [&](float s, float b, float m) {
        const float v = s * keepS + b * keepB + m * both;
        return std::clamp(int(v * 255.f + 0.5f), 0, 255);
    };
    const float ao = fas + fab * (1 - fas);
    const int alpha = std::clamp(int(ao * 255.f + 0.5f), 0, 255);
    // Channels and alpha are rounded separately; the cap keeps a channel from ending above alpha,
    // which a premultiplied pixel does not allow.
    return qRgba(std::min(channel(cs.r, cb.r, mixed.r), alpha),
                 std::min(channel(cs.g, cb.g, mixed.g), alpha),
                 std::min(channel(cs.b, cb.b, mixed.b), alpha), alpha);
}

void ImageBlend::blendColor(QImage& backdrop, const QImage& source) {
    Q_ASSERT(backdrop.format() == QImage::Format_ARGB32_Premultiplied);
    Q_ASSERT(source.format() == QImage::Format_ARGB32_Premultiplied);
    const int width = std::min(backdrop.width(), source.width());
    const int height = std::min(backdrop.height(), source.height());
    for (int y = 0; y < height; ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        QRgb* dst = nullptr;
        for (int x = 0; x < width; ++x) {
            if (qAlpha(src[x]) == 0) {
                continue;
            }
            // scanLine() on a non-const QImage detaches it, copying pixels that are shared, so the
            // call waits for the first pixel that needs writing.
            if (dst == nullptr) {
                dst = reinterpret_cast<QRgb*>(backdrop.scanLine(y));
            }
            dst[x] = blendColorPixel(dst[x], src[x]);
        }
    }
}

void ImageBlend::fillColorWithinAlpha(QImage& image, const QRect& pixels, const QColor& color) {
    Q_ASSERT(image.format() == QImage::Format_ARGB32_Premultiplied);
    // Parts outside the image are dropped; with nothing left, bottom() is less than top() and the
    // loops do not run.
    const QRect area = pixels.intersected(image.rect());
    const QRgb opaque = qPremultiply(color.rgba());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const int mask = qAlpha(line[x]);
            if (mask == 0) {
                continue;
            }
            // The colour limited by the mask, as a clip to the mask would give it.
            const QRgb source =
                mask == 255 ? opaque
                            : qRgba(qRed(opaque) * mask / 255, qGreen(opaque) * mask / 255,
                                    qBlue(opaque) * mask / 255, qAlpha(opaque) * mask / 255);
            // With a mask of 128 an opaque red comes in as (128, 0, 0) at alpha 128. The divisions
            // round down alike, so no channel exceeds the alpha.
            line[x] = blendColorPixel(line[x], source);
        }
    }
}

void ImageBlend::compositeLayer(QPainter& painter, const QImage& layer, BlendMode mode) {
    Q_UNUSED(mode);
    // The raster engine draws straight into the image, so writing its pixels here is seen by
    // later drawing of the same painter.
    auto* target = dynamic_cast<QImage*>(painter.device());
    // The cast gives null for a device that is not a QImage; apart from the warning the call then
    // does nothing.
    if (target == nullptr || target->format() != QImage::Format_ARGB32_Premultiplied) {
        qWarning("ImageBlend: the color mode needs a painter on a premultiplied ARGB32 image");
        return;
    }
    blendColor(*target, layer);
}

void ImageBlend::drawImage(QPainter& painter, const Image& image, const QRectF& rect,
                           BlendMode mode, qreal alpha) {
    if (image.isNull() || rect.isEmpty()) {
        return;
    }
    if (mode != BlendMode::Color) {
        painter.save();
        painter.setCompositionMode(compositionMode(mode));
        image.draw(painter, rect, alpha);
        painter.restore();
        return;
    }
    compositeLayer(painter, paintLayer(painter, [&](QPainter& p) { image.draw(p, rect, alpha); }),
                   mode);
}

void ImageBlend::fillRect(QPainter& painter, const QRectF& rect, const QColor& color,
                          BlendMode mode, const Image& mask) {
    if (rect.isEmpty()) {
        return;
    }
    const auto paint = [&](QPainter& p) {
        if (mask.isNull()) {
            p.fillRect(rect, color);
            return;
        }
        // The colour where the mask is: the mask's alpha filled with the colour.
        p.save();
        // SourceIn multiplies the colour by the alpha already in the layer, so the mask has to be
        // drawn first, onto an otherwise empty layer.
        mask.draw(p, rect);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(rect, color);
        p.restore();
    };
    if (mode != BlendMode::Color) {
        if (mask.isNull()) {
            painter.save();
            painter.setCompositionMode(compositionMode(mode));
            painter.fillRect(rect, color);
            painter.restore();
            return;
        }
        // The masked fill goes through a layer here too: on the painter itself, SourceIn would
        // take the existing picture as the mask.
        const QImage layer = paintLayer(painter, paint);
        painter.save();
        // The layer is already in device pixels, so the painter's transform must not be applied to
        // it again.
        painter.resetTransform();
        painter.setCompositionMode(compositionMode(mode));
        painter.drawImage(0, 0, layer);
        painter.restore();
        return;
    }
    compositeLayer(painter, paintLayer(painter, paint), mode);
}

} // namespace platform
