#pragma once
// Changing one component of a view's frame or centre without rebuilding the whole rectangle
// (the "reset" and "reCenter" family; QVCategory has the same under the set… names).

#include <QtCore/QPointF>
#include <QtCore/QSizeF>

namespace platform {
class View;
}

class RXLayout {
public:
    static void reCenterX(platform::View& view, double x);
    static void reCenterY(platform::View& view, double y);
    static void resetOriginX(platform::View& view, double x);
    static void resetOriginY(platform::View& view, double y);
    static void resetOrigin_x_y(platform::View& view, double x, double y);
    static void resetOrigin(platform::View& view, const QPointF& origin);
    static void resetOriginXWidth(platform::View& view, double x, double width);
    static void resetOriginYHeight(platform::View& view, double y, double height);
    static void resetSizeWidth(platform::View& view, double width);
    static void resetSizeHeight(platform::View& view, double height);
    static void resetSize(platform::View& view, const QSizeF& size);
};
