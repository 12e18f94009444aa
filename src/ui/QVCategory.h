#pragma once
// Frame accessors, a spinner placed in a view, and small drawing routines for custom drawing
// code, added to every view.

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtGui/QColor>

#include <vector>

class QPainter;

namespace platform {
class ActivityIndicator;
class View;
} // namespace platform

class QVCategory {
public:
    // ---- Frame accessors (write back the whole frame with one part changed) ----
    static void setCenterX(platform::View& view, double x);
    static void setCenterY(platform::View& view, double y);
    static void setOriginX(platform::View& view, double x);
    static void setOriginY(platform::View& view, double y);
    static void setLeft(platform::View& view, double x) { setOriginX(view, x); }
    static void setTop(platform::View& view, double y) { setOriginY(view, y); }
    static void setOrigin(platform::View& view, const QPointF& origin);
    static void setWidth(platform::View& view, double width);
    static void setHeight(platform::View& view, double height);
    static void setSize(platform::View& view, const QSizeF& size);
    // The right (bottom) edge moves to the value; the size stays.
    static void setRight(platform::View& view, double right);
    static void setBottom(platform::View& view, double bottom);
    static double left(const platform::View& view);
    static double top(const platform::View& view);
    static double right(const platform::View& view);
    static double bottom(const platform::View& view);
    static double centerX(const platform::View& view);
    static double centerY(const platform::View& view);
    static double width(const platform::View& view);
    static double height(const platform::View& view);
    static QPointF origin(const platform::View& view);
    static QSizeF size(const platform::View& view);

    // Removes the subviews, last first, until none is left.
    static void removeAllSubviews(platform::View& view);
    // An animation-end target: the view leaves its superview.
    static void dismissAsKeyboardAnimationDidStop(platform::View& view);

    // A grey spinner (hidden while stopped), added on top of `view` and not yet spinning.
    static platform::ActivityIndicator* activityWithOrigin(platform::View& view,
                                                           const QPointF& origin);
    // Centred in the view; a zero size means 20 x 20.
    static platform::ActivityIndicator* activityAtCenterWithSize(platform::View& view,
                                                                 const QSizeF& size);
    static platform::ActivityIndicator* activityAtCenter(platform::View& view);

    // ---- Drawing into a painter (its state is saved and restored around each) ----
    static void drawGradientInRect(QPainter& painter, const QRectF& rect,
                                   const std::vector<QColor>& colors);
    // `components`: two RGBA colours, eight values 0..1.
    static void drawLinearGradientInRect(QPainter& painter, const QRectF& rect,
                                         const std::vector<double>& components);
    static void drawRoundRectangleInRect(QPainter& painter, const QRectF& rect, double radius);
    // A line from the rect's origin to origin + size; `components` RGBA 0..1.
    static void drawLineInRect(QPainter& painter, const QRectF& rect,
                               const std::vector<double>& components, double width = 1,
                               Qt::PenCapStyle cap = Qt::FlatCap);
    static void drawLineInRect(QPainter& painter, const QRectF& rect, double red, double green,
                               double blue, double alpha);
    // Fills the rect (rounded when `radius` > 0); nothing without components.
    static void drawRectFill(QPainter& painter, const QRectF& rect,
                             const std::vector<double>& components, double radius);
    static void drawRectFillColor(QPainter& painter, const QRectF& rect, const QColor& color,
                                  double radius);
    // 1-point lines along the four edges, half a point inside.
    static void strokeLines(QPainter& painter, const QRectF& rect,
                            const std::vector<double>& components);
};
