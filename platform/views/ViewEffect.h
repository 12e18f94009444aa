#pragma once
// What a view draws through an offscreen layer: rounded clipping of its content and subviews
// with antialiased corners, its mask view, and its shadow. Installed on a view only while it
// needs one of them; snapshots composite the same way.

#include <QtCore/QPointF>
#include <QtGui/QImage>
#include <QtGui/QRegion>
#include <QtGui/QTransform>
#include <QtWidgets/QGraphicsEffect>

class QPainter;

namespace platform {

class View;

class ViewEffect final : public QGraphicsEffect {
    Q_OBJECT

public:
    explicit ViewEffect(View* view);

    // The view's properties changed: recompute the area and redraw.
    void refresh();

    QRectF boundingRectFor(const QRectF& rect) const override;

    // Draws `layer` (the view and its subviews, rendered in device pixels with its top-left at
    // `offset`) onto `painter` (device coordinates) with the view's rounded clip, mask and
    // shadow applied. `world` maps the view's bounds coordinates to device pixels.
    static void composite(View& view, QImage layer, const QPointF& offset, const QTransform& world,
                          QPainter& painter);
    static bool isNeeded(const View& view);
    // Whether the view draws a shadow (which spreads beyond its drawing).
    static bool isShadowed(const View& view);
    // Whether the view's rounded clip comes out the same as an antialiased clip path while the
    // view draws straight onto `painter`, with no offscreen layer: the clip is all the view
    // needs (no mask, no shadow), the painter antialiases (as the layer's drawing would), and
    // only one drawing lands inside the clip (what the view draws itself, with no background,
    // no contents picture and no visible child beneath or above it). Two drawings clipped one
    // after the other would each be faded at the soft edge, letting the one beneath show
    // through there, where the layer fades them once, together. (A view off whole device
    // pixels may still differ on its outermost soft pixels, where a clip rectangle of its own
    // drawing is softened by the path's, but is left hard in a layer.)
    static bool clipPathSuffices(const View& view, const QPainter& painter);

    // Device pixels of `within` that the view's mask covers wholly, where the mask is a plain
    // shape (one opaque fill of a path, as a rounded rectangle's): the larger of the bands of
    // its inside clear of its edges (a rounded rectangle's rows or columns between its
    // corners), on which the masked layer keeps every pixel as drawn. Empty for any other mask,
    // or none. `world` maps the view's bounds coordinates to device pixels
    // (a scale and a move).
    static QRegion maskInterior(const View& view, const QTransform& world, const QRect& within);
    // The device pixels a plain shape mask may cover at all (nothing of the view shows beyond
    // them); null for any other mask, or none.
    static QRect maskReach(const View& view, const QTransform& world);

protected:
    void draw(QPainter* painter) override;

private:
    View* view_;
};

} // namespace platform
