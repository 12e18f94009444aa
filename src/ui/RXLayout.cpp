/*
 * Changes a view's geometry by reading the current value, altering one part and writing the whole
 * back. The frame functions share changeFrame, while the centre functions go through the view's
 * centre.
 */
#include "ui/RXLayout.h"

#include "platform/views/View.h"

namespace {

// The change works on a copy passed by reference; the view sees nothing until the single setFrame,
// even when two parts change.
template <class Change>
void changeFrame(platform::View& view, Change change) {
    QRectF frame = view.frame();
    change(frame);
    view.setFrame(frame);
}

} // namespace

void RXLayout::reCenterX(platform::View& view, double x) {
    view.setCenter(QPointF(x, view.center().y()));
}

void RXLayout::reCenterY(platform::View& view, double y) {
    view.setCenter(QPointF(view.center().x(), y));
}

void RXLayout::resetOriginX(platform::View& view, double x) {
    // moveLeft shifts the rectangle and keeps its width, where setLeft would keep the right edge:
    // a frame at x 10, 100 wide, moved to 30 still has width 100, not 80.
    changeFrame(view, [x](QRectF& f) { f.moveLeft(x); });
}

void RXLayout::resetOriginY(platform::View& view, double y) {
    changeFrame(view, [y](QRectF& f) { f.moveTop(y); });
}

void RXLayout::resetOrigin_x_y(platform::View& view, double x, double y) {
    changeFrame(view, [x, y](QRectF& f) { f.moveTopLeft(QPointF(x, y)); });
}

void RXLayout::resetOrigin(platform::View& view, const QPointF& origin) {
    resetOrigin_x_y(view, origin.x(), origin.y());
}

void RXLayout::resetOriginXWidth(platform::View& view, double x, double width) {
    changeFrame(view, [x, width](QRectF& f) {
        f.moveLeft(x);
        // setWidth moves the right edge only, so the x just set stays.
        f.setWidth(width);
    });
}

void RXLayout::resetOriginYHeight(platform::View& view, double y, double height) {
    changeFrame(view, [y, height](QRectF& f) {
        f.moveTop(y);
        f.setHeight(height);
    });
}

void RXLayout::resetSizeWidth(platform::View& view, double width) {
    changeFrame(view, [width](QRectF& f) { f.setWidth(width); });
}

void RXLayout::resetSizeHeight(platform::View& view, double height) {
    changeFrame(view, [height](QRectF& f) { f.setHeight(height); });
}

void RXLayout::resetSize(platform::View& view, const QSizeF& size) {
    changeFrame(view, [size](QRectF& f) { f.setSize(size); });
}
