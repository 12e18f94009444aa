/*
 * Turns a mode into a rectangle by stretching, by uniform scaling about the centre, or by placing
 * the content at its own size. The first switch settles the modes that resize; the second moves a
 * centred rectangle to an edge or corner. Nothing is clipped, so the result can reach outside the
 * bounds.
 */
#include "platform/views/ContentMode.h"

#include <algorithm>

namespace platform {

QRectF contentRect(ContentMode mode, const QSizeF& contentSize, const QRectF& bounds) {
    if (contentSize.width() <= 0 || contentSize.height() <= 0) {
        return bounds;
    }
    const qreal w = contentSize.width();
    const qreal h = contentSize.height();
    switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
        return bounds;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        const qreal sx = bounds.width() / w;
        const qreal sy = bounds.height() / h;
        // Content of 100x50 in bounds of 200x200 gives sx 2 and sy 4: fit takes 2 for 200x100,
        // fill takes 4 for 400x200.
        const qreal s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        const QSizeF size(w * s, h * s);
        return {bounds.center().x() - size.width() / 2, bounds.center().y() - size.height() / 2,
                size.width(), size.height()};
    }
    default:
        break;
    }
    // Center keeps both values; Top replaces only y, so x stays centred.
    qreal x = bounds.center().x() - w / 2;
    qreal y = bounds.center().y() - h / 2;
    switch (mode) {
    case ContentMode::Top:
        y = bounds.top();
        break;
    case ContentMode::Bottom:
        y = bounds.bottom() - h;
        break;
    case ContentMode::Left:
        x = bounds.left();
        break;
    case ContentMode::Right:
        x = bounds.right() - w;
        break;
    case ContentMode::TopLeft:
        x = bounds.left();
        y = bounds.top();
        break;
    case ContentMode::TopRight:
        x = bounds.right() - w;
        y = bounds.top();
        break;
    case ContentMode::BottomLeft:
        x = bounds.left();
        y = bounds.bottom() - h;
        break;
    case ContentMode::BottomRight:
        x = bounds.right() - w;
        y = bounds.bottom() - h;
        break;
    default:
        break;
    }
    return {x, y, w, h};
}

} // namespace platform
