/*
 * Static helpers that act on the view or painter passed in and keep nothing between calls. Frame
 * writes go through RXLayout, and setRight() and setBottom() turn an edge into an origin first;
 * reads come straight from the view's frame or centre. The three spinner helpers end in
 * activityWithOrigin(), which creates the spinner and adds it to the view. The drawing routines
 * that take colour values check them before saving the painter, so a list that is too short draws
 * nothing and leaves no save() without its restore().
 */
#include "ui/QVCategory.h"

#include "platform/views/ActivityIndicator.h"
#include "platform/views/View.h"
#include "ui/RXLayout.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

namespace {

constexpr qreal kActivitySide = 20;

// Reads four RGBA values starting at `offset`. A list too short for them gives an invalid colour,
// which callers test with isValid() before drawing. With offset 4 the list needs at least eight
// values.
QColor colorOf(const std::vector<double>& c, size_t offset = 0) {
    if (c.size() < offset + 4) {
        return {};
    }
    return QColor::fromRgbF(float(c[offset]), float(c[offset + 1]), float(c[offset + 2]),
                            float(c[offset + 3]));
}

// The rounded rectangle built from four arcs of `radius` through the sides' mid-points.
QPainterPath roundRectPath(const QRectF& rect, double radius) {
    QPainterPath path;
    // Qt limits the radius to half of each side, so a 20 x 10 rect with radius 8 gets corners 8
    // wide but only 5 high.
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

void QVCategory::setCenterX(platform::View& view, double x) {
    RXLayout::reCenterX(view, x);
}
void QVCategory::setCenterY(platform::View& view, double y) {
    RXLayout::reCenterY(view, y);
}
void QVCategory::setOriginX(platform::View& view, double x) {
    RXLayout::resetOriginX(view, x);
}
void QVCategory::setOriginY(platform::View& view, double y) {
    RXLayout::resetOriginY(view, y);
}
void QVCategory::setOrigin(platform::View& view, const QPointF& o) {
    RXLayout::resetOrigin(view, o);
}
void QVCategory::setWidth(platform::View& view, double w) {
    RXLayout::resetSizeWidth(view, w);
}
void QVCategory::setHeight(platform::View& view, double h) {
    RXLayout::resetSizeHeight(view, h);
}
void QVCategory::setSize(platform::View& view, const QSizeF& s) {
    RXLayout::resetSize(view, s);
}

// The width must be final before this call, because x is worked out from the present one: right
// 100 at width 30 gives x 70. Widening the view afterwards moves its right edge again.
void QVCategory::setRight(platform::View& view, double right) {
    setOriginX(view, right - view.frame().width());
}

// The height must be final first, as the width must for setRight(): bottom 200 at height 50 gives
// y 150.
void QVCategory::setBottom(platform::View& view, double bottom) {
    setOriginY(view, bottom - view.frame().height());
}

double QVCategory::left(const platform::View& view) {
    return view.frame().x();
}
double QVCategory::top(const platform::View& view) {
    return view.frame().y();
}
double QVCategory::right(const platform::View& view) {
    return view.frame().right();
}
double QVCategory::bottom(const platform::View& view) {
    return view.frame().bottom();
}
double QVCategory::centerX(const platform::View& view) {
    return view.center().x();
}
double QVCategory::centerY(const platform::View& view) {
    return view.center().y();
}
double QVCategory::width(const platform::View& view) {
    return view.frame().width();
}
double QVCategory::height(const platform::View& view) {
    return view.frame().height();
}
QPointF QVCategory::origin(const platform::View& view) {
    return view.frame().topLeft();
}
QSizeF QVCategory::size(const platform::View& view) {
    return view.frame().size();
}

// The list is fetched anew after each removal, so no pointer from an outdated copy is used if a
// removal changes the list in other ways. The loop relies on removeFromSuperview() really taking
// the view out of subviews().
void QVCategory::removeAllSubviews(platform::View& view) {
    for (auto subviews = view.subviews(); !subviews.empty(); subviews = view.subviews()) {
        subviews.back()->removeFromSuperview();
    }
}

void QVCategory::dismissAsKeyboardAnimationDidStop(platform::View& view) {
    view.removeFromSuperview();
}

platform::ActivityIndicator* QVCategory::activityWithOrigin(platform::View& view,
                                                            const QPointF& origin) {
    auto* activity =
        new platform::ActivityIndicator(QRectF(origin, QSizeF(kActivitySide, kActivitySide)),
                                        platform::ActivityIndicator::Style::Gray);
    activity->setHidesWhenStopped(true);
    view.addSubview(activity);
    view.bringSubviewToFront(activity);
    return activity;
}

platform::ActivityIndicator* QVCategory::activityAtCenterWithSize(platform::View& view,
                                                                  const QSizeF& size) {
    // Only a size with both sides zero is replaced by the default; 0 x 30 is used as given.
    const QSizeF own =
        size.width() == 0 && size.height() == 0 ? QSizeF(kActivitySide, kActivitySide) : size;
    // Only the frame's width and height are used, since the spinner's origin is relative to
    // `view`. A 100 x 60 view and a 20 x 20 spinner give the origin (40, 20).
    const QRectF frame = view.frame();
    auto* activity = activityWithOrigin(
        view, QPointF((frame.width() - own.width()) / 2, (frame.height() - own.height()) / 2));
    // activityWithOrigin() builds a spinner of kActivitySide, so the wanted size has to be set
    // afterwards. The origin already allows for it.
    setSize(*activity, own);
    return activity;
}

platform::ActivityIndicator* QVCategory::activityAtCenter(platform::View& view) {
    return activityAtCenterWithSize(view, QSizeF(kActivitySide, kActivitySide));
}

void QVCategory::drawGradientInRect(QPainter& painter, const QRectF& rect,
                                    const std::vector<QColor>& colors) {
    if (colors.empty()) {
        return;
    }
    painter.save();
    // Intersecting keeps a clip the caller has set; replacing it would let the gradient paint
    // outside that area.
    painter.setClipRect(rect, Qt::IntersectClip);
    QLinearGradient gradient(QPointF(0, 0), QPointF(0, rect.height()));
    gradient.setSpread(QGradient::PadSpread);
    // Spreads the colours evenly from 0 to 1: three colours get the stops 0, 0.5 and 1. A single
    // colour has no gap to divide by, so its step is 0 and it fills the area evenly.
    const qreal step = colors.size() > 1 ? 1.0 / qreal(colors.size() - 1) : 0;
    for (size_t i = 0; i < colors.size(); ++i) {
        // Rounding in the product could push the last stop just past 1, a position QGradient
        // rejects, hence the cap.
        gradient.setColorAt(std::min(1.0, step * qreal(i)), colors[i]);
    }
    painter.fillRect(painter.clipBoundingRect(), gradient);
    painter.restore();
}

// Runs from the first colour to the second down the middle half of the rect. Fewer than eight
// components draw nothing.
void QVCategory::drawLinearGradientInRect(QPainter& painter, const QRectF& rect,
                                          const std::vector<double>& components) {
    const QColor start = colorOf(components);
    const QColor end = colorOf(components, 4);
    if (!start.isValid() || !end.isValid()) {
        return;
    }
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    // Both ends share one x, so the colour changes only vertically. For y 10 and height 40 the
    // blend runs from 20 to 40; the pad spread leaves the top quarter in the start colour and the
    // bottom quarter in the end colour.
    QLinearGradient gradient(QPointF(rect.x(), rect.y() + rect.height() * 0.25),
                             QPointF(rect.x(), rect.y() + rect.height() * 0.75));
    gradient.setSpread(QGradient::PadSpread);
    gradient.setColorAt(0, start);
    gradient.setColorAt(1, end);
    painter.fillRect(rect, gradient);
    painter.restore();
}

void QVCategory::drawRoundRectangleInRect(QPainter& painter, const QRectF& rect, double radius) {
    painter.save();
    painter.setPen(Qt::NoPen);
    // Fills with the brush the caller has set on the painter, or with black if there is none,
    // because a path without pen and brush would leave no mark.
    painter.setBrush(painter.brush().style() == Qt::NoBrush ? QBrush(Qt::black) : painter.brush());
    painter.drawPath(roundRectPath(rect, radius));
    painter.restore();
}

void QVCategory::drawLineInRect(QPainter& painter, const QRectF& rect,
                                const std::vector<double>& components, double width,
                                Qt::PenCapStyle cap) {
    const QColor color = colorOf(components);
    if (!color.isValid()) {
        return;
    }
    painter.save();
    QPen pen(color, width);
    pen.setCapStyle(cap);
    painter.setPen(pen);
    // The line is the rect's diagonal, so a rect of zero height gives a horizontal line and one of
    // zero width a vertical line.
    painter.drawLine(rect.topLeft(), rect.topLeft() + QPointF(rect.width(), rect.height()));
    painter.restore();
}

void QVCategory::drawLineInRect(QPainter& painter, const QRectF& rect, double red, double green,
                                double blue, double alpha) {
    // The braces build a component list, which selects the other overload with its default width
    // of 1 and flat cap.
    drawLineInRect(painter, rect, {red, green, blue, alpha});
}

void QVCategory::drawRectFill(QPainter& painter, const QRectF& rect,
                              const std::vector<double>& components, double radius) {
    const QColor color = colorOf(components);
    if (!color.isValid()) {
        return;
    }
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // Without a radius the plain rect is drawn and no path has to be built.
    if (radius == 0) {
        painter.drawRect(rect);
    } else {
        painter.drawPath(roundRectPath(rect, radius));
    }
    painter.restore();
}

void QVCategory::drawRectFillColor(QPainter& painter, const QRectF& rect, const QColor& color,
                                   double radius) {
    drawRectFill(painter, rect, {color.redF(), color.greenF(), color.blueF(), color.alphaF()},
                 radius);
}

void QVCategory::strokeLines(QPainter& painter, const QRectF& rect,
                             const std::vector<double>& components) {
    const QColor color = colorOf(components);
    if (!color.isValid()) {
        return;
    }
    const qreal x = rect.x();
    const qreal y = rect.y();
    const qreal w = rect.width();
    const qreal h = rect.height();
    painter.save();
    painter.setPen(QPen(color, 1));
    painter.drawLine(QPointF(x + 0.5, y - 0.5), QPointF(x + w, y - 0.5));
    // A 1-point pen is centred on its path, so a line half a point above the bottom edge covers
    // just the last point: y 0 and height 20 put it at 19.5, covering 19 to 20.
    painter.drawLine(QPointF(x + 0.5, y + h - 0.5), QPointF(x + w - 0.5, y + h - 0.5));
    // The two side lines are moved in by half a point for the same reason, which keeps their full
    // thickness within the rect's width.
    painter.drawLine(QPointF(x + w - 0.5, y), QPointF(x + w - 0.5, y + h));
    painter.drawLine(QPointF(x + 0.5, y), QPointF(x + 0.5, y + h));
    painter.restore();
}
