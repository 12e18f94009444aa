#include "platform/views/ViewRenderer.h"

#include "platform/views/View.h"
#include "platform/views/ViewEffect.h"

#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsItem>
#include <QtWidgets/QStyleOptionGraphicsItem>

#include <cmath>

namespace platform {

namespace {

void paintItemAndChildren(QGraphicsItem* item, QPainter& painter) {
    QStyleOptionGraphicsItem option;
    option.exposedRect = item->boundingRect();
    option.rect = option.exposedRect.toAlignedRect();
    painter.save();
    if (item->flags() & QGraphicsItem::ItemClipsToShape) {
        painter.setClipPath(item->shape(), Qt::IntersectClip);
    }
    item->paint(&painter, &option, nullptr);
    painter.restore();
    painter.save();
    if (item->flags() & QGraphicsItem::ItemClipsChildrenToShape) {
        painter.setClipPath(item->shape(), Qt::IntersectClip);
    }
    for (QGraphicsItem* child : item->childItems()) {
        ViewRenderer::renderItem(child, painter, false);
    }
    painter.restore();
}

} // namespace

void ViewRenderer::renderTree(View& view, QPainter& painter) {
    painter.save();
    const QPointF origin = view.presentationBounds().topLeft();
    painter.translate(-origin.x(), -origin.y());
    renderItem(&view, painter, true);
    painter.restore();
}

void ViewRenderer::renderItem(QGraphicsItem* item, QPainter& painter, bool asRoot) {
    if (!asRoot && (!item->isVisible() || item->opacity() <= 0)) {
        return;
    }
    painter.save();
    if (!asRoot) {
        QGraphicsItem* const parent = item->parentItem();
        painter.setTransform(parent ? item->itemTransform(parent) : item->sceneTransform(), true);
        painter.setOpacity(painter.opacity() * item->opacity());
    }
    View* const view = View::fromItem(item);
    if (view && ViewEffect::isNeeded(*view)) {
        // Render into device pixels, then clip, mask and shadow as the scene does.
        const QTransform world = painter.worldTransform();
        QRectF area = item->boundingRect();
        if (!view->clipsToBounds()) {
            area |= item->childrenBoundingRect();
        }
        const QRect device = world.mapRect(area).toAlignedRect();
        if (!device.isEmpty()) {
            QImage layer(device.size(), QImage::Format_ARGB32_Premultiplied);
            layer.fill(Qt::transparent);
            {
                QPainter p(&layer);
                p.setRenderHints(painter.renderHints());
                p.setTransform(world * QTransform::fromTranslate(-device.left(), -device.top()));
                paintItemAndChildren(item, p);
            }
            painter.setWorldTransform(QTransform());
            ViewEffect::composite(*view, std::move(layer), QPointF(device.topLeft()), world,
                                  painter);
        }
    } else {
        paintItemAndChildren(item, painter);
    }
    painter.restore();
}

} // namespace platform
