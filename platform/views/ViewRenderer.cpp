#include "platform/views/ViewRenderer.h"

#include "platform/views/ScratchImage.h"
#include "platform/views/View.h"
#include "platform/views/ViewEffect.h"

#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsItem>
#include <QtWidgets/QStyleOptionGraphicsItem>

#include <cmath>

namespace platform {

namespace {

void renderWithin(QGraphicsItem* item, QPainter& painter, bool asRoot, const QRectF& visible);

// The painter's device area in device pixels: nothing outside it can show.
QRectF deviceArea(const QPainter& painter) {
    const QPaintDevice* device = painter.device();
    return device ? QRectF(0, 0, device->width(), device->height()) : QRectF();
}

// Clips to the item's shape. A view clipping to its bounds has a rectangular shape, and a
// rectangle clips far faster than a path, which the raster engine turns into a span mask.
void clipToShape(QGraphicsItem* item, QPainter& painter) {
    if (View::fromItem(item)) {
        painter.setClipRect(item->boundingRect(), Qt::IntersectClip);
    } else {
        painter.setClipPath(item->shape(), Qt::IntersectClip);
    }
}

// Whether the item and everything it draws lie outside `visible` (device pixels), so that
// painting it can be skipped. Only decided where the extent is known without walking the
// subtree: items that clip their children, or have none, and draw no shadow beyond themselves.
bool isOutside(QGraphicsItem* item, const QPainter& painter, const QRectF& visible) {
    if (!(item->flags() & QGraphicsItem::ItemClipsChildrenToShape) &&
        !item->childItems().isEmpty()) {
        return false;
    }
    if (View* view = View::fromItem(item); view && view->shadowOpacity() > 0) {
        return false;
    }
    const QGraphicsItem* parent = item->parentItem();
    const QTransform world =
        (parent ? item->itemTransform(parent) : item->sceneTransform()) * painter.worldTransform();
    return !world.mapRect(item->boundingRect()).intersects(visible);
}

// Whether a view that the painter's clip path could round is drawn through a layer instead: a
// small one, whose layer is cheap to fill and cover, while the clip path costs every frame a
// pass over its outline, and its drawing (a picture, say) then goes through the engine's worker
// threads, as each row of a rounded clip is a run of its own.
bool drawsBetterInLayer(const View& view, const QPainter& painter) {
    constexpr qreal kMostLayerPixels = 256 * 256;
    const QRectF device = painter.worldTransform().mapRect(view.boundingRect());
    return device.width() * device.height() <= kMostLayerPixels;
}

void paintItemAndChildren(QGraphicsItem* item, QPainter& painter, QRectF visible) {
    QStyleOptionGraphicsItem option;
    option.exposedRect = item->boundingRect();
    option.rect = option.exposedRect.toAlignedRect();
    painter.save();
    if (item->flags() & QGraphicsItem::ItemClipsToShape) {
        clipToShape(item, painter);
    }
    item->paint(&painter, &option, nullptr);
    painter.restore();
    const QList<QGraphicsItem*> children = item->childItems();
    if (children.isEmpty()) {
        return;
    }
    painter.save();
    if (item->flags() & QGraphicsItem::ItemClipsChildrenToShape) {
        clipToShape(item, painter);
        visible &= painter.worldTransform().mapRect(item->boundingRect());
    }
    for (QGraphicsItem* child : children) {
        renderWithin(child, painter, false, visible);
    }
    painter.restore();
}

void renderWithin(QGraphicsItem* item, QPainter& painter, bool asRoot, const QRectF& visible) {
    if (!asRoot &&
        (!item->isVisible() || item->opacity() <= 0 || isOutside(item, painter, visible))) {
        return;
    }
    painter.save();
    if (!asRoot) {
        QGraphicsItem* const parent = item->parentItem();
        painter.setTransform(parent ? item->itemTransform(parent) : item->sceneTransform(), true);
        painter.setOpacity(painter.opacity() * item->opacity());
    }
    View* const view = View::fromItem(item);
    const bool effect = view && ViewEffect::isNeeded(*view);
    if (effect && ViewEffect::clipPathSuffices(*view, painter) &&
        !drawsBetterInLayer(*view, painter)) {
        // A rounded clip the painter's soft clip path gives as the layer would, without one.
        painter.setClipPath(view->roundedBoundsPath(), Qt::IntersectClip);
        paintItemAndChildren(item, painter, visible);
    } else if (effect) {
        // Render into device pixels, then clip, mask and shadow as the scene does.
        const QTransform world = painter.worldTransform();
        QRectF area = item->boundingRect();
        if (!view->clipsToBounds()) {
            area |= item->childrenBoundingRect();
        }
        QRect device = world.mapRect(area).toAlignedRect();
        if (!ViewEffect::isShadowed(*view)) {
            // Only the part that can show is rendered, masked and copied: a panel taller than
            // the screen costs what its visible part does. (A shadow is blurred from pixels
            // beyond the visible edge, so a shadowed view keeps its whole layer.)
            device &= visible.toAlignedRect();
        }
        if (!device.isEmpty()) {
            ScratchImage scratch(device.size());
            QImage& layer = scratch.image();
            {
                QPainter p(&layer);
                p.setRenderHints(painter.renderHints());
                p.setTransform(world * QTransform::fromTranslate(-device.left(), -device.top()));
                paintItemAndChildren(item, p, deviceArea(p));
            }
            painter.setWorldTransform(QTransform());
            ViewEffect::composite(*view, std::move(layer), QPointF(device.topLeft()), world,
                                  painter);
        }
    } else {
        paintItemAndChildren(item, painter, visible);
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
    renderWithin(item, painter, asRoot, deviceArea(painter));
}

} // namespace platform
