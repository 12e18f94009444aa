#pragma once
// Drawing pictures and fills with a blend mode: normal, destination-in and overlay through
// QPainter's composition modes, and the non-separable "color" mode (the source's hue and
// saturation with the backdrop's luminosity) computed per pixel on premultiplied ARGB32 by the
// published compositing formulas. The "color" mode needs a painter on a QImage.

#include "platform/views/Image.h"

#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtGui/QImage>

class QPainter;

namespace platform {

enum class BlendMode { Normal, DestinationIn, Overlay, Color };

class ImageBlend {
public:
    // Draws `image` stretched into `rect` (the painter's coordinates) with `mode`.
    static void drawImage(QPainter& painter, const Image& image, const QRectF& rect, BlendMode mode,
                          qreal alpha = 1);
    // Fills `rect` with `color` in `mode`; with a `mask`, only where the mask (drawn into `rect`)
    // is opaque, in proportion to its alpha.
    static void fillRect(QPainter& painter, const QRectF& rect, const QColor& color, BlendMode mode,
                         const Image& mask = Image());

    // The "color" mode of `source` over `backdrop`, both premultiplied ARGB32 of one size;
    // the backdrop takes the result. Pixels where the source is transparent are left alone.
    static void blendColor(QImage& backdrop, const QImage& source);
    // Fills `pixels` (a rectangle of the image's own pixels) with `color` in the "color" mode,
    // with the image as its own mask: each pixel takes the colour in proportion to its alpha.
    static void fillColorWithinAlpha(QImage& image, const QRect& pixels, const QColor& color);
    // One pixel of blendColor() (premultiplied values).
    static QRgb blendColorPixel(QRgb backdrop, QRgb source);

private:
    static void compositeLayer(QPainter& painter, const QImage& layer, BlendMode mode);
};

} // namespace platform
