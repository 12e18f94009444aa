/*
 * Blurs a copy of a picture by sliding an averaging window along its rows and then its columns, as
 * often as asked, and paints a tint on top. blurAsync() runs the same work on a global queue and
 * hands the result to the main queue, where the completion runs unless its context has gone.
 */
#include "platform/components/ImageBlur.h"

#include "platform/core/DispatchQueue.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

namespace {

// One box-blur pass along rows (horizontal) or columns, with the edge pixels repeated, on
// premultiplied ARGB so that transparent pixels do not darken their neighbours.
void boxPass(QImage& image, int radius, bool horizontal) {
    const int w = image.width();
    const int h = image.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    const int window = 2 * radius + 1;
    // Results are written back into the image, so the window reads from this copy; otherwise it
    // would average pixels already blurred.
    std::vector<QRgb> line(static_cast<size_t>(length));
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> QRgb& {
            return horizontal ? reinterpret_cast<QRgb*>(image.scanLine(l))[i]
                              : reinterpret_cast<QRgb*>(image.scanLine(i))[l];
        };
        for (int i = 0; i < length; ++i) {
            line[static_cast<size_t>(i)] = at(i);
        }
        auto pixel = [&](int i) { return line[static_cast<size_t>(std::clamp(i, 0, length - 1))]; };
        long a = 0, r = 0, g = 0, b = 0;
        for (int i = -radius; i <= radius; ++i) {
            const QRgb p = pixel(i);
            a += qAlpha(p);
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
        }
        for (int i = 0; i < length; ++i) {
            at(i) = qRgba(static_cast<int>(r / window), static_cast<int>(g / window),
                          static_cast<int>(b / window), static_cast<int>(a / window));
            // The sums follow the window by dropping one pixel and adding one, so the cost per
            // pixel doesn't grow with the radius. With radius 1, values 0, 30, 60 give sums 30,
            // 90, 150 and results 10, 30, 50.
            const QRgb out = pixel(i - radius);
            const QRgb in = pixel(i + radius + 1);
            a += qAlpha(in) - qAlpha(out);
            r += qRed(in) - qRed(out);
            g += qGreen(in) - qGreen(out);
            b += qBlue(in) - qBlue(out);
        }
    }
}

} // namespace

Image ImageBlur::blurred(const Image& image, const Options& options) {
    if (image.isNull()) {
        return image;
    }
    QImage pixels = image.qimage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A radius of 10 points at scale 2 is 20 pixels, a window of 41; negative radii count as 0.
    const int radius =
        static_cast<int>(std::lround(std::max<qreal>(options.radius, 0) * image.scale()));
    if (radius > 0) {
        for (int pass = 0; pass < std::max(options.iterations, 1); ++pass) {
            boxPass(pixels, radius, true);
            boxPass(pixels, radius, false);
        }
    }
    if (options.tintColor.isValid() && options.tintColor.alpha() > 0) {
        QPainter painter(&pixels);
        // Only where the picture has pixels: a tint does not fill transparent margins.
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        painter.fillRect(pixels.rect(), options.tintColor);
    }
    return Image(pixels, image.scale());
}

void ImageBlur::blurAsync(const Image& image, const Options& options, Completion completion,
                          QObject* context) {
    // A null guard can mean that no context was given or that it was destroyed; this flag tells
    // them apart, as only the second case drops the completion.
    const bool hasContext = context != nullptr;
    QPointer<QObject> guard(context);
    DispatchQueue::global(DispatchQueue::Priority::Default)
        ->async([image, options, completion = std::move(completion), guard, hasContext] {
            Image result = blurred(image, options);
            DispatchQueue::main()->async(
                [result = std::move(result), completion, guard, hasContext] {
                    if (hasContext && !guard) {
                        return;
                    }
                    if (completion) {
                        completion(result);
                    }
                });
        });
}

} // namespace platform
