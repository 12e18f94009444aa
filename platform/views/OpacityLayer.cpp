#include "platform/views/OpacityLayer.h"

#include "platform/views/Geometry.h"
#include "platform/views/ScratchImage.h"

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
        QPainter inLayer(&layer);
        inLayer.setRenderHints(painter.renderHints());
        inLayer.setFont(painter.font());
        inLayer.setPen(painter.pen());
        inLayer.setTransform(world * QTransform::fromTranslate(-placed.left(), -placed.top()));
        draw(inLayer);
    }
    painter.save();
    painter.resetTransform();
    painter.drawImage(placed.topLeft(), layer);
    painter.restore();
}

} // namespace platform
