#pragma once
// Distances inset from the four edges of a rectangle, in points (top, left, bottom, right).

#include <QtCore/QRectF>

namespace platform {

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;

    QRectF inset(const QRectF& rect) const { return rect.adjusted(left, top, -right, -bottom); }

    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

} // namespace platform
