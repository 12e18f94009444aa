#pragma once
// A layer that fills its bounds with a colour gradient: axial between two unit points, radial
// from the start point out to the end point, or conic about the start point. Like every layer
// here it is a view that takes no touches.

#include "platform/views/View.h"

#include <QtCore/QList>

namespace platform {

class GradientLayer : public View {
    Q_OBJECT

public:
    enum class Type { Axial, Radial, Conic };

    explicit GradientLayer(const QRectF& frame = QRectF());

    QList<QColor> colors() const { return colors_; }
    void setColors(const QList<QColor>& colors);
    // Stops 0..1 for the colours; empty spreads them evenly.
    QList<qreal> locations() const { return locations_; }
    void setLocations(const QList<qreal>& locations);
    // In the unit square of the bounds: (0.5, 0) to (0.5, 1), top to bottom, by default.
    QPointF startPoint() const { return start_; }
    void setStartPoint(const QPointF& point);
    QPointF endPoint() const { return end_; }
    void setEndPoint(const QPointF& point);
    // Named apart from QGraphicsItem::type().
    Type gradientType() const { return type_; }
    void setGradientType(Type type);

protected:
    void draw(QPainter& painter, const QRectF& rect) override;
    QVariant modelValue(const QString& keyPath) const override;
    bool storeModelValue(const QString& keyPath, const QVariant& value) override;

private:
    QList<QColor> colors_;
    QList<qreal> locations_;
    QPointF start_{0.5, 0};
    QPointF end_{0.5, 1};
    Type type_ = Type::Axial;
};

} // namespace platform
