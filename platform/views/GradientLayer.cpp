/*
 * Fills a view's bounds with a gradient whose colours, locations and end points are values
 * addressed by key path. The setters hand new values to setValueForKeyPath, while storeModelValue
 * and modelValue write and read the fields behind those keys and leave other keys to View. Drawing
 * takes the presentation values, not the fields. The gradient type has no key and is set directly.
 */
#include "platform/views/GradientLayer.h"

#include <QtGui/QConicalGradient>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QRadialGradient>

#include <cmath>

namespace platform {

namespace {
const QString kColors = QStringLiteral("colors");
const QString kLocations = QStringLiteral("locations");
const QString kStartPoint = QStringLiteral("startPoint");
const QString kEndPoint = QStringLiteral("endPoint");
} // namespace

GradientLayer::GradientLayer(const QRectF& frame)
    : View(frame) {
    setUserInteractionEnabled(false);
}

void GradientLayer::setColors(const QList<QColor>& colors) {
    setValueForKeyPath(kColors, QVariant::fromValue(colors));
}
void GradientLayer::setLocations(const QList<qreal>& locations) {
    setValueForKeyPath(kLocations, QVariant::fromValue(locations));
}
void GradientLayer::setStartPoint(const QPointF& point) {
    setValueForKeyPath(kStartPoint, point);
}
void GradientLayer::setEndPoint(const QPointF& point) {
    setValueForKeyPath(kEndPoint, point);
}
void GradientLayer::setGradientType(Type type) {
    // With no key path for the type, storeModelValue never sees it, so the repaint has to be asked
    // for here.
    type_ = type;
    update();
}

QVariant GradientLayer::modelValue(const QString& keyPath) const {
    if (keyPath == kColors)
        return QVariant::fromValue(colors_);
    if (keyPath == kLocations)
        return QVariant::fromValue(locations_);
    if (keyPath == kStartPoint)
        return start_;
    if (keyPath == kEndPoint)
        return end_;
    return View::modelValue(keyPath);
}

bool GradientLayer::storeModelValue(const QString& keyPath, const QVariant& value) {
    if (keyPath == kColors)
        colors_ = value.value<QList<QColor>>();
    else if (keyPath == kLocations)
        locations_ = value.value<QList<qreal>>();
    else if (keyPath == kStartPoint)
        start_ = value.toPointF();
    else if (keyPath == kEndPoint)
        end_ = value.toPointF();
    else
        return View::storeModelValue(keyPath, value);
    // Reached only for the four keys above; other keys have already returned through View.
    update();
    return true;
}

void GradientLayer::draw(QPainter& painter, const QRectF&) {
    const auto colors = presentationValue(kColors).value<QList<QColor>>();
    if (colors.isEmpty()) {
        return;
    }
    const auto locations = presentationValue(kLocations).value<QList<qreal>>();
    const QPointF s = presentationValue(kStartPoint).toPointF();
    const QPointF e = presentationValue(kEndPoint).toPointF();
    const QRectF b = presentationBounds();
    // Maps the unit square onto the bounds: with bounds of 200 by 100 at the origin, (0.5, 1)
    // becomes (100, 100).
    const auto at = [&b](const QPointF& unit) {
        return QPointF(b.left() + unit.x() * b.width(), b.top() + unit.y() * b.height());
    };
    QGradientStops stops;
    for (qsizetype i = 0; i < colors.size(); ++i) {
        // Locations count only when there is one for each colour. Otherwise three colours land at
        // 0, 0.5 and 1, and a single colour at 0, which avoids dividing by zero.
        const qreal position = locations.size() == colors.size()
                                   ? locations[i]
                                   : (colors.size() > 1 ? qreal(i) / qreal(colors.size() - 1) : 0);
        stops.append({std::clamp<qreal>(position, 0, 1), colors[i]});
    }
    // A stable sort keeps colours with equal positions in the order they were given.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    QBrush brush;
    switch (type_) {
    case Type::Axial: {
        QLinearGradient g(at(s), at(e));
        g.setStops(stops);
        brush = QBrush(g);
        break;
    }
    case Type::Radial: {
        const QPointF c = at(s);
        const QPointF edge = at(e);
        // The radius is a distance in points, so the shape stays a circle in bounds that are not
        // square. A centre of (50, 50) and an edge of (80, 90) give 50.
        QRadialGradient g(c, std::hypot(edge.x() - c.x(), edge.y() - c.y()));
        g.setStops(stops);
        brush = QBrush(g);
        break;
    }
    case Type::Conic: {
        const QPointF c = at(s);
        const QPointF edge = at(e);
        // With y pointing down, atan2 grows clockwise, while QConicalGradient counts its degrees
        // counter-clockwise, hence the minus. An end point straight below the centre gives -90.
        QConicalGradient g(c, -qRadiansToDegrees(std::atan2(edge.y() - c.y(), edge.x() - c.x())));
        g.setStops(stops);
        brush = QBrush(g);
        break;
    }
    }
    painter.setRenderHint(QPainter::Antialiasing);
    if (cornerRadius() > 0) {
        painter.fillPath(roundedBoundsPath(), brush);
    } else {
        painter.fillRect(b, brush);
    }
}

} // namespace platform
