/*
 * Derives new pictures from a given one: stretchable versions whose caps come from half its size,
 * a copy redrawn at another size, and JPEG data reduced towards a byte limit. The JPEG loop builds
 * on the redraw, whose null result on an invalid canvas ends it.
 */
#include "ui/Resizable.h"

#include "ui/ImageCanvas.h"

#include <algorithm>
#include <cmath>

platform::Image Resizable::resizableImageWithName(const QString& name) {
    const platform::Image image = platform::Image::named(name);
    if (image.isNull()) {
        return image;
    }
    return image.stretchableImage(int(image.size().width() / 2), int(image.size().height() / 2));
}

platform::Image Resizable::resizabledImage(const platform::Image& image) {
    const qreal halfW = image.size().width() / 2;
    const qreal halfH = image.size().height() / 2;
    return image.resizableImage(platform::EdgeInsets(halfH, halfW, halfH, halfW));
}

platform::Image Resizable::zododev_resizeImageToSize(const platform::Image& image,
                                                     const QSizeF& size) {
    ImageCanvas canvas(size);
    if (!canvas.isValid()) {
        return {};
    }
    image.draw(canvas.painter(), QRectF(QPointF(0, 0), size));
    return canvas.image();
}

QByteArray Resizable::JPEG_DataWithQualityLimitToSize(const platform::Image& image, double quality,
                                                      qint64 limit, int* encodings) {
    int count = 0;
    const double q = quality < 0 ? 0.1 : std::min(quality, 1.0);
    const auto encode = [&](const platform::Image& img) {
        ++count;
        return img.jpegData(q);
    };
    platform::Image working = image;
    QByteArray data = encode(working);
    for (int i = 0; i < kMaxReductions && data.size() > limit && !data.isEmpty(); ++i) {
        // Bytes grow roughly with area, so each side shrinks by the square root of the overshoot,
        // and further by the root of the quality. With limit 32000, 128000 bytes and q 0.81, f is
        // 0.5 * 0.9 = 0.45, so 1000 points become 450. The quality itself stays unchanged between
        // rounds.
        const double f = std::sqrt(double(limit) / double(data.size())) * std::sqrt(q);
        working = zododev_resizeImageToSize(
            working, QSizeF(working.size().width() * f, working.size().height() * f));
        // Keeps the data of the last encoding, which is still over the limit.
        if (working.isNull()) {
            break;
        }
        data = encode(working);
    }
    if (encodings != nullptr) {
        *encodings = count;
    }
    return data;
}

QByteArray Resizable::wxThumbDataWithCompressionQuality(const platform::Image& image,
                                                        double quality, int* encodings) {
    return JPEG_DataWithQualityLimitToSize(image, quality, kWxThumbByteLimit, encodings);
}
