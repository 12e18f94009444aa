/*
 * Lets a callback paint at full opacity into an image covering just the visible device pixels,
 * then applies the painter's opacity once as that image is copied back; text goes the same way
 * after its area is widened.
 */
#include "platform/views/OpacityLayer.h"

#include "platform/views/Geometry.h"
#include "platform/views/ScratchImage.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QTransform>

namespace platform {

void OpacityLayer::draw(QPainter& painter, const QRectF& area,
                        const std::function<void(QPainter&)>& draw) {
    const qreal opacity = painter.opacity();
    const QTransform world = painter.combinedTransform();
    if (opacity >= 1 || !painter.device() || world.type() > QTransform::TxScale) {
        draw(painter);
        return;
    }
    if (opacity <= 0) {
        return;
    }
    const QRect placed = geometry::visibleDevicePixels(painter, area);
    if (placed.isEmpty()) {
        return;
    }
    ScratchImage scratch(placed.size());
    QImage& layer = scratch.image();
    {
        // The inner scope ends this painter before the layer is copied.
        QPainter inLayer(&layer);
        inLayer.setRenderHints(painter.renderHints());
        inLayer.setFont(painter.font());
        inLayer.setPen(painter.pen());
        // With `placed` starting at (30, 12), what would land on device pixel (35, 20) lands on
        // layer pixel (5, 8).
        inLayer.setTransform(world * QTransform::fromTranslate(-placed.left(), -placed.top()));
        draw(inLayer);
    }
    painter.save();
    // The layer is already in device pixels, so it must not be transformed again.
    painter.resetTransform();
    painter.drawImage(placed.topLeft(), layer);
    painter.restore();
}

void OpacityLayer::drawText(QPainter& painter, const QRectF& textArea, const QFont& font,
                            qreal fontScale, const std::function<void(QPainter&)>& draw) {
    if (painter.opacity() >= 1) {
        draw(painter);
        return;
    }
    const qreal margin = QFontMetricsF(font).height() * fontScale;
    OpacityLayer::draw(painter, textArea.adjusted(-margin, -margin, margin, margin), draw);
}

} // namespace platform
