/*
 * Gives a view a mask the size of its bounds with the chosen corners rounded; a call after a
 * resize replaces the mask.
 */
#include "app/RXADDCorners.h"

#include "platform/views/Geometry.h"
#include "platform/views/ShapeLayer.h"
#include "platform/views/View.h"

void RXADDCorners::addMaskTo(platform::View& view, unsigned corners) {
    const QRectF bounds = view.bounds();
    if (const auto* existing = qobject_cast<const platform::ShapeLayer*>(view.maskView());
        existing && existing->path().boundingRect() == bounds) {
        return;
    }
    auto* mask = new platform::ShapeLayer(bounds);
    mask->setPath(platform::geometry::roundedRect(bounds, kCornerRadius, corners));
    // The filled path is the part that stays visible.
    mask->setFillColor(Qt::white);
    mask->setBackgroundColor(Qt::transparent);
    view.setMaskView(mask);
}
