/*
 * Renders a text once into an image and copies that image to the device while it would still look
 * the same. draw() tests the painter, compares the stored key (scale, phase, area, ink, hints),
 * repaints through the callback on a mismatch and copies with the transform reset. A false result
 * means nothing was drawn.
 */
#include "platform/views/TextPicture.h"

#include "platform/views/RasterBands.h"

#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QTransform>

#include <cmath>

namespace platform {

namespace {

// Pictures larger than this are not kept: such text is drawn each time.
constexpr qint64 kMaxPixels = 1024 * 1024;
// Origins this close within a device pixel place the glyphs alike.
constexpr qreal kPhaseTolerance = 1.0 / 256;

// draw() reads only m11, dx and dy, so rotation, shear, mirroring and uneven scaling are refused,
// as is any mapping beyond the world transform.
bool allowsPicture(const QPainter& painter) {
    const QTransform device = painter.deviceTransform();
    return painter.paintEngine() != nullptr &&
           painter.paintEngine()->type() == QPaintEngine::Raster && painter.opacity() >= 1 &&
           painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
           device == painter.worldTransform() && device.type() <= QTransform::TxScale &&
           device.m11() > 0 && device.m11() == device.m22();
}

} // namespace

bool TextPicture::draw(QPainter& painter, const QRectF& area, const QByteArray& ink,
                       const std::function<void(QPainter&)>& paint) {
    if (area.isEmpty() || !allowsPicture(painter)) {
        return false;
    }
    const QTransform device = painter.deviceTransform();
    const qreal scale = device.m11();
    const QPointF at(device.dx(), device.dy());
    // Flooring keeps the phase in [0, 1) for negative origins too: -0.25 gives whole -1 and phase
    // 0.75.
    const QPoint whole(static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y())));
    const QPointF phase = at - QPointF(whole);
    const bool same = !image_.isNull() && scale_ == scale &&
                      std::abs(phase_.x() - phase.x()) < kPhaseTolerance &&
                      std::abs(phase_.y() - phase.y()) < kPhaseTolerance && area_ == area &&
                      ink_ == ink && hints_ == painter.renderHints();
    if (!same) {
        // With phase 0.25, scale 2, left 2 and width 10, the pixels run from 4.25 to 24.25: offset
        // 4, width 21.
        const QRectF pixels(phase + area.topLeft() * scale, area.size() * scale);
        const QPoint offset(static_cast<int>(std::floor(pixels.left())),
                            static_cast<int>(std::floor(pixels.top())));
        const QSize size(static_cast<int>(std::ceil(pixels.right())) - offset.x(),
                         static_cast<int>(std::ceil(pixels.bottom())) - offset.y());
        if (size.isEmpty() || qint64(size.width()) * size.height() > kMaxPixels) {
            clear();
            return false;
        }
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) {
            clear();
            return false;
        }
        image.fill(Qt::transparent);
        QPainter target(&image);
        target.setRenderHints(painter.renderHints());
        // Pen and font are not compared above, so a change of either must show in `ink`.
        target.setPen(painter.pen());
        target.setFont(painter.font());
        target.setTransform(
            QTransform(scale, 0, 0, scale, phase.x() - offset.x(), phase.y() - offset.y()));
        paint(target);
        target.end();
        image_ = std::move(image);
        scale_ = scale;
        phase_ = phase;
        offset_ = offset;
        area_ = area;
        ink_ = ink;
        hints_ = painter.renderHints();
    }
    painter.save();
    painter.resetTransform();
    // `whole` is not part of the key, so moving by whole pixels reuses the image.
    RasterBands::drawImage(painter, whole + offset_, image_);
    painter.restore();
    return true;
}

void TextPicture::clear() {
    image_ = QImage();
    scale_ = 0;
    ink_.clear();
}

} // namespace platform
