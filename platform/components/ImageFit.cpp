/*
 * Cuts a picture to the part a view shows and scales it to that view's device pixels; one validity
 * test guards both this and the suffix that names the result in the cache.
 */
#include "platform/components/ImageFit.h"

#include <cmath>

namespace platform {

bool ImageFit::isValid() const {
    const bool scaling = mode == ContentMode::ScaleToFill || mode == ContentMode::ScaleAspectFit ||
                         mode == ContentMode::ScaleAspectFill || mode == ContentMode::Redraw;
    return scaling && !box.isEmpty() && scale > 0 && !part.isEmpty();
}

QString ImageFit::cacheSuffix() const {
    if (!isValid()) {
        return QString();
    }
    return QStringLiteral("#fit=%1x%2@%3/%4/%5,%6,%7,%8")
        .arg(box.width())
        .arg(box.height())
        .arg(scale)
        .arg(int(mode))
        .arg(part.x())
        .arg(part.y())
        .arg(part.width())
        .arg(part.height());
}

Image ImageFit::apply(const Image& image) const {
    if (image.isNull() || !isValid()) {
        return image;
    }
    const QImage& pixels = image.qimage();
    // The part on whole pixels, as an image view cuts it.
    const QRect cut = image.pixelsOfPart(part);
    if (cut.isEmpty()) {
        return Image();
    }
    // A 300 x 400 picture at scale 1, fitted by aspect into a 100 x 100 box at scale 2, shows as
    // 75 x 100 points, so the target is 150 x 200 pixels.
    const QSizeF shown =
        contentRect(mode, QSizeF(cut.size()) / image.scale(), QRectF(QPointF(0, 0), box)).size() *
        scale;
    const QSize target(int(std::lround(shown.width())), int(std::lround(shown.height())));
    // A side under half a device pixel rounds to 0, and the answer is then a null image.
    if (target.isEmpty()) {
        return Image();
    }
    QImage fitted = cut == pixels.rect() ? pixels : pixels.copy(cut);
    if (fitted.size() != target) {
        fitted = fitted.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // The two formats the paint engine blends straight onto the screen.
    fitted = fitted.convertToFormat(fitted.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                             : QImage::Format_RGB32);
    // Carries the fit's scale, so that 150 pixels at scale 2 still measure 75 points.
    return Image(std::move(fitted), scale);
}

} // namespace platform
