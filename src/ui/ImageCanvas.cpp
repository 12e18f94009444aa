/*
 * Provides a bitmap that is drawn on in points and handed over as an image. The constructor opens
 * a painter on it, and image() closes that painter, so drawing has to be finished first.
 */
#include "ui/ImageCanvas.h"

#include "platform/core/DeviceProfile.h"

#include <cmath>

qreal ImageCanvas::screenScale() {
    return platform::DeviceProfile::current().scale();
}

ImageCanvas::ImageCanvas(const QSizeF& points, qreal scale)
    : points_(points)
    , scale_(scale > 0 ? scale : screenScale()) {
    // Rounded to whole pixels: 10.4 points at scale 2 are 20.8, so 21.
    const QSize pixels(int(std::lround(points.width() * scale_)),
                       int(std::lround(points.height() * scale_)));
    // An empty size leaves no painter and a null bitmap, which image() copes with.
    if (pixels.isEmpty()) {
        return;
    }
    pixels_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    if (pixels_.isNull()) {
        return;
    }
    // A new QImage holds undefined pixels until it is filled.
    pixels_.fill(Qt::transparent);
    painter_ = std::make_unique<QPainter>(&pixels_);
    painter_->setRenderHint(QPainter::Antialiasing);
    painter_->setRenderHint(QPainter::SmoothPixmapTransform);
    painter_->setRenderHint(QPainter::TextAntialiasing);
    painter_->scale(scale_, scale_);
}

platform::Image ImageCanvas::image() {
    if (painter_) {
        // Ended before the pixels are passed on; a second call skips this and returns the same
        // picture.
        painter_->end();
        painter_.reset();
    }
    return platform::Image(pixels_, scale_);
}
