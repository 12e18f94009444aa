/*
 * Runs the base drawing, then passes itself with the painter to the delegate, which tells by that
 * pointer which marks to draw.
 */
#include "controller/bookshelf/read/PageMarkLayer.h"

#include "controller/bookshelf/read/NoteLayerDelegate.h"

PageMarkLayer::PageMarkLayer(const QRectF& frame)
    : platform::View(frame) {
    setBackgroundColor(Qt::transparent);
    setUserInteractionEnabled(false);
}

void PageMarkLayer::draw(QPainter& painter, const QRectF& rect) {
    platform::View::draw(painter, rect);
    if (layerDelegate_) {
        layerDelegate_->drawLayer(this, &painter);
    }
}
