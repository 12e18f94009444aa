/*
 * Paints a view's subtree into an off-screen bitmap and wraps it as an image that carries its
 * scale. The whole-view form hands the presentation bounds to the rectangle form, and the picture
 * view is built on the whole-view form.
 */
#include "platform/views/Snapshot.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/View.h"
#include "platform/views/ViewRenderer.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace platform {

Image Snapshot::image(View& view, qreal scale) {
    return image(view, view.presentationBounds(), scale);
}

Image Snapshot::image(View& view, const QRectF& rect, qreal scale) {
    if (scale <= 0) {
        scale = DeviceProfile::current().scale();
    }
    if (rect.isEmpty()) {
        return {};
    }
    // Rounds up so that a fractional edge keeps its pixels: 10.2 points at scale 2 make 20.4, so
    // 21 pixels.
    QImage pixels(std::max(1, static_cast<int>(std::ceil(rect.width() * scale))),
                  std::max(1, static_cast<int>(std::ceil(rect.height() * scale))),
                  QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    {
        // The painter must end before the pixels are moved out, hence the inner scope.
        QPainter painter(&pixels);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                               QPainter::TextAntialiasing);
        painter.scale(scale, scale);
        // A part starting 20 points right of the bounds' corner is drawn 20 points further left,
        // which puts it at the bitmap's origin.
        const QPointF shift = rect.topLeft() - view.presentationBounds().topLeft();
        painter.translate(-shift.x(), -shift.y());
        ViewRenderer::renderTree(view, painter);
    }
    return Image(std::move(pixels), scale);
}

std::unique_ptr<View> Snapshot::view(View& view) {
    auto copy = std::make_unique<View>(QRectF(QPointF(0, 0), view.bounds().size()));
    copy->setContents(image(view));
    copy->setUserInteractionEnabled(false);
    return copy;
}

} // namespace platform
