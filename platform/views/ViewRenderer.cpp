#include "platform/views/ViewRenderer.h"

#include "platform/views/ScratchImage.h"
#include "platform/views/View.h"
#include "platform/views/ViewEffect.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRegion>
#include <QtWidgets/QGraphicsItem>
#include <QtWidgets/QStyleOptionGraphicsItem>

#include <cmath>

namespace platform {

namespace {

// Where on the painter a subtree draws, in device pixels.
struct Within {
    // What can show: nothing outside it is drawn.
    QRectF visible;
    // What a layer of a view in the subtree spans at most: what can show in the whole of the
    // layers and clips around it. Where one view is drawn a part at a time (`visible` a band
    // of it), layers inside it still span the whole, so that each part of them comes out as
    // it does when the view is drawn at once.
    QRectF extent;
    // Whether the painter's clip may soften pixels on its edge.
    bool softClip = false;
};

void renderWithin(QGraphicsItem* item, QPainter& painter, bool asRoot, const Within& within);

// The device pixels wholly inside `rect`; empty when none.
QRect innerPixels(const QRectF& rect) {
    const int left = int(std::ceil(rect.left()));
    const int top = int(std::ceil(rect.top()));
    const int right = int(std::floor(rect.right()));
    const int bottom = int(std::floor(rect.bottom()));
    return right > left && bottom > top ? QRect(QPoint(left, top), QPoint(right - 1, bottom - 1))
                                        : QRect();
}

// The painter's device area in device pixels: nothing outside it can show.
QRectF deviceArea(const QPainter& painter) {
    const QPaintDevice* device = painter.device();
    return device ? QRectF(0, 0, device->width(), device->height()) : QRectF();
}

// Clips to the item's shape. A view clipping to its bounds has a rectangular shape, and a
// rectangle clips far faster than a path, which the raster engine turns into a span mask.
// True when the clip is a path, which may soften the pixels on its edge.
bool clipToShape(QGraphicsItem* item, QPainter& painter) {
    if (View::fromItem(item)) {
        painter.setClipRect(item->boundingRect(), Qt::IntersectClip);
        return false;
    }
    painter.setClipPath(item->shape(), Qt::IntersectClip);
    return true;
}

// Whether the painter's clip may soften pixels on its edge: anything but none or an upright
// rectangle, which the engine keeps on whole device pixels.
bool hasSoftClip(const QPainter& painter) {
    if (!painter.hasClipping()) {
        return false;
    }
    const QPainterPath clip = painter.clipPath();
    const QRectF box = clip.boundingRect();
    if (painter.worldTransform().type() > QTransform::TxScale || clip.elementCount() > 5) {
        return true;
    }
    for (int i = 0; i < clip.elementCount(); ++i) {
        const QPainterPath::Element element = clip.elementAt(i);
        if (element.isCurveTo() || (element.x != box.left() && element.x != box.right()) ||
            (element.y != box.top() && element.y != box.bottom())) {
            return true;
        }
    }
    return false;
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

void paintItemAndChildren(QGraphicsItem* item, QPainter& painter, Within within) {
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
        within.softClip = clipToShape(item, painter) || within.softClip;
        const QRectF mapped = painter.worldTransform().mapRect(item->boundingRect());
        within.visible &= mapped;
        within.extent &= mapped;
    }
    for (QGraphicsItem* child : children) {
        renderWithin(child, painter, false, within);
    }
    painter.restore();
}

// Whether a masked view may draw the inside of its mask straight onto the painter, as the
// masked layer would give it: the view fills its bounds opaquely itself (so what its layer holds
// there does not depend on what lies beneath), and the painter lays each drawing as the layer
// would be laid (unfaded, over, upright, with no soft clip edge to fade each drawing on).
bool drawsMaskInsideStraight(const View& view, const QPainter& painter, bool softClip) {
    const QColor background = view.presentationBackgroundColor();
    const QTransform& world = painter.worldTransform();
    return view.maskView() && !softClip && !ViewEffect::isShadowed(view) &&
           view.cornerRadius() <= 0 &&
           view.presentationValue(QStringLiteral("cornerRadius")).toDouble() <= 0 &&
           background.isValid() && background.alpha() == 255 && painter.opacity() >= 1 &&
           painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
           world.type() <= QTransform::TxScale && world.m11() > 0 && world.m22() > 0;
}

// The view and its subtree rendered into a layer covering `piece` (device pixels) of its
// whole layer `whole`, then clipped, masked and shadowed onto the painter (whose world
// transform is `world`).
void renderThroughLayer(QGraphicsItem* item, View& view, QPainter& painter, const QTransform& world,
                        const QRect& piece, const QRect& whole) {
    ScratchImage scratch(piece.size());
    QImage& layer = scratch.image();
    {
        QPainter p(&layer);
        p.setRenderHints(painter.renderHints());
        p.setTransform(world * QTransform::fromTranslate(-piece.left(), -piece.top()));
        paintItemAndChildren(
            item, p, Within{deviceArea(p), QRectF(whole.translated(-piece.topLeft())), false});
    }
    painter.save();
    painter.setWorldTransform(QTransform());
    ViewEffect::composite(view, std::move(layer), QPointF(piece.topLeft()), world, painter);
    painter.restore();
}

void renderWithin(QGraphicsItem* item, QPainter& painter, bool asRoot, const Within& within) {
    if (!asRoot &&
        (!item->isVisible() || item->opacity() <= 0 || isOutside(item, painter, within.visible))) {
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
        paintItemAndChildren(item, painter, Within{within.visible, within.extent, true});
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
            device &= within.extent.toAlignedRect();
        }
        // A masked view that fills itself opaquely draws the inside of its mask straight, a
        // band at a time under a clip of whole pixels: a panel with rounded corners then puts
        // only its corners and edges through layers, rather than its whole area every frame.
        const QRegion straight =
            drawsMaskInsideStraight(*view, painter, within.softClip)
                ? ViewEffect::maskInterior(*view, world, device) &
                      QRegion(innerPixels(world.mapRect(item->boundingRect()))) &
                      QRegion(within.visible.toAlignedRect())
                : QRegion();
        for (const QRect& band : straight) {
            painter.save();
            painter.setWorldTransform(QTransform());
            painter.setClipRect(band, Qt::IntersectClip);
            painter.setWorldTransform(world);
            paintItemAndChildren(
                item, painter,
                Within{within.visible & QRectF(band), QRectF(device), within.softClip});
            painter.restore();
        }
        // A layer spans the whole of what it may (each band of a view drawn in bands lays the
        // same layer), as the mask's edge comes out a shade different where a layer is cut.
        // (An unshadowed layer wholly outside what can show is left out.)
        const bool hidden =
            !ViewEffect::isShadowed(*view) && !device.intersects(within.visible.toAlignedRect());
        const QRegion layered = hidden ? QRegion() : QRegion(device) - straight;
        // A piece beyond all the mask may cover shows nothing.
        const QRect reach = ViewEffect::maskReach(*view, world);
        for (const QRect& piece : layered) {
            if (reach.isNull() || piece.intersects(reach)) {
                renderThroughLayer(item, *view, painter, world, piece, device);
            }
        }
    } else {
        paintItemAndChildren(item, painter, within);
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
    const QRectF area = deviceArea(painter);
    renderWithin(item, painter, asRoot, Within{area, area, hasSoftClip(painter)});
}

} // namespace platform
