/*
 * Crops pictures and stamps the watermark, working in bitmap pixels rather than points: sizes are
 * multiplied by the image's scale first, and results are made at scale 1.
 */
#include "ui/qvfolian.h"

#include "ui/ImageCanvas.h"

platform::Image qvfolian::imageCroppedToRect(const platform::Image& image, const QRectF& rect) {
    if (image.isNull()) {
        return image;
    }
    // Fractional edges are rounded outward, so x from 0.4 to 10.6 covers pixels 0 to 10, and the
    // result is then clipped to the bitmap. A rectangle wholly outside it gives an empty image.
    const QRect pixels = rect.toAlignedRect().intersected(image.qimage().rect());
    if (pixels.isEmpty()) {
        return {};
    }
    return platform::Image(image.qimage().copy(pixels), 1);
}

platform::Image qvfolian::imageByAddingQVFolianWaterMark(const platform::Image& image) {
    if (image.isNull()) {
        return image;
    }
    const QSizeF pixels(image.size().width() * image.scale(),
                        image.size().height() * image.scale());
    ImageCanvas canvas(pixels, 1);
    if (!canvas.isValid()) {
        return {};
    }
    image.draw(canvas.painter(), QRectF(QPointF(0, 0), pixels));
    const platform::Image mark = platform::Image::named(QString::fromLatin1(kWaterMarkImageName));
    // Without the mark image the picture is returned unmarked. A 100 by 40 mark on a 400 by 300
    // canvas lands at (300, 260).
    if (!mark.isNull()) {
        const QSizeF markPixels(mark.size().width() * mark.scale(),
                                mark.size().height() * mark.scale());
        const QRectF markRect(
            QPointF(pixels.width() - markPixels.width(), pixels.height() - markPixels.height()),
            markPixels);
        mark.draw(canvas.painter(), markRect);
    }
    return canvas.image();
}

platform::Image imageCroppedByLRRate(const platform::Image& image, double rate) {
    const QSizeF size = image.size();
    const qreal scale = image.scale();
    // For a width of 200 at scale 2 and a rate of 0.25, the crop starts at pixel 100 and is 200
    // wide. A rate of 0.5 leaves no width and yields an empty image.
    return qvfolian::imageCroppedToRect(image, QRectF(size.width() * rate * scale, 0,
                                                      (1 - 2 * rate) * size.width() * scale,
                                                      size.height() * scale));
}
