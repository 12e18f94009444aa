/*
 * Fills a path and strokes all of it or a part. Values with a key path are set through
 * setValueForKeyPath() and kept in fields by storeModelValue(), while draw() reads them through
 * presentationValue(). Dash pattern, cap, join and fill rule have no key path: their setters write
 * the field and ask for a repaint, and draw() reads the field. trimmedPath() cuts out the stroked
 * part when strokeStart and strokeEnd do not span the whole path.
 */
#include "platform/views/ShapeLayer.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
// modelValue() and storeModelValue() must both know each of these keys; one that either lacks
// falls through to View.
const QString kPath = QStringLiteral("path");
const QString kFillColor = QStringLiteral("fillColor");
const QString kStrokeColor = QStringLiteral("strokeColor");
const QString kLineWidth = QStringLiteral("lineWidth");
const QString kLineDashPhase = QStringLiteral("lineDashPhase");
const QString kStrokeStart = QStringLiteral("strokeStart");
const QString kStrokeEnd = QStringLiteral("strokeEnd");
const QString kMiterLimit = QStringLiteral("miterLimit");

// Curves are flattened at this many times the point size, so trimmed arcs stay round on a 3x
// screen.
constexpr qreal kFlattenScale = 8;
} // namespace

ShapeLayer::ShapeLayer(const QRectF& frame)
    : View(frame) {
    setUserInteractionEnabled(false);
}

void ShapeLayer::setPath(const QPainterPath& path) {
    setValueForKeyPath(kPath, QVariant::fromValue(path));
}
void ShapeLayer::setFillColor(const QColor& color) {
    setValueForKeyPath(kFillColor, color);
}
void ShapeLayer::setStrokeColor(const QColor& color) {
    setValueForKeyPath(kStrokeColor, color);
}
void ShapeLayer::setLineWidth(qreal width) {
    setValueForKeyPath(kLineWidth, width);
}
void ShapeLayer::setLineDashPattern(const QList<qreal>& pattern) {
    dashes_ = pattern;
    update();
}
void ShapeLayer::setLineDashPhase(qreal phase) {
    setValueForKeyPath(kLineDashPhase, phase);
}
void ShapeLayer::setLineCap(LineCap cap) {
    cap_ = cap;
    update();
}
void ShapeLayer::setLineJoin(LineJoin join) {
    join_ = join;
    update();
}
void ShapeLayer::setMiterLimit(qreal limit) {
    setValueForKeyPath(kMiterLimit, limit);
}
void ShapeLayer::setFillRule(FillRule rule) {
    fillRule_ = rule;
    update();
}
void ShapeLayer::setStrokeStart(qreal start) {
    setValueForKeyPath(kStrokeStart, start);
}
void ShapeLayer::setStrokeEnd(qreal end) {
    setValueForKeyPath(kStrokeEnd, end);
}

QVariant ShapeLayer::modelValue(const QString& keyPath) const {
    if (keyPath == kPath)
        return QVariant::fromValue(path_);
    if (keyPath == kFillColor)
        return fill_;
    if (keyPath == kStrokeColor)
        return stroke_;
    if (keyPath == kLineWidth)
        return lineWidth_;
    if (keyPath == kLineDashPhase)
        return dashPhase_;
    if (keyPath == kStrokeStart)
        return strokeStart_;
    if (keyPath == kStrokeEnd)
        return strokeEnd_;
    if (keyPath == kMiterLimit)
        return miterLimit_;
    return View::modelValue(keyPath);
}

// The limits are applied here and not in the setters, so they hold for a value stored under its
// key by another route too: a strokeEnd of 1.4 becomes 1 and a lineWidth of -2 becomes 0.
bool ShapeLayer::storeModelValue(const QString& keyPath, const QVariant& value) {
    if (keyPath == kPath)
        path_ = value.value<QPainterPath>();
    else if (keyPath == kFillColor)
        fill_ = value.value<QColor>();
    else if (keyPath == kStrokeColor)
        stroke_ = value.value<QColor>();
    else if (keyPath == kLineWidth)
        lineWidth_ = std::max(0.0, value.toDouble());
    else if (keyPath == kLineDashPhase)
        dashPhase_ = value.toDouble();
    else if (keyPath == kStrokeStart)
        strokeStart_ = std::clamp(value.toDouble(), 0.0, 1.0);
    else if (keyPath == kStrokeEnd)
        strokeEnd_ = std::clamp(value.toDouble(), 0.0, 1.0);
    else if (keyPath == kMiterLimit)
        miterLimit_ = std::max(0.0, value.toDouble());
    else
        return View::storeModelValue(keyPath, value);
    update();
    return true;
}

// Walks the flattened path twice, first for its total length, then to copy what lies between the
// two fractions. For a straight line of 100 points with 0.25 and 0.75, the scaled length is 800,
// the cuts fall at 200 and 600, and the result runs from 25 to 75.
QPainterPath ShapeLayer::trimmedPath(const QPainterPath& path, qreal start, qreal end) {
    start = std::clamp<qreal>(start, 0, 1);
    end = std::clamp<qreal>(end, 0, 1);
    QPainterPath out;
    if (end <= start || path.isEmpty()) {
        return out;
    }
    // Scaling up before flattening gives curves more, shorter pieces. Lengths are then 8 times too
    // large, which does not change the fractions, and down() scales the points back.
    const auto polygons =
        path.toSubpathPolygons(QTransform::fromScale(kFlattenScale, kFlattenScale));
    qreal total = 0;
    for (const auto& polygon : polygons) {
        for (qsizetype i = 1; i < polygon.size(); ++i) {
            total += QLineF(polygon[i - 1], polygon[i]).length();
        }
    }
    if (total <= 0) {
        return out;
    }
    const qreal from = start * total;
    const qreal to = end * total;
    const auto down = [](const QPointF& p) { return p / kFlattenScale; };
    // Runs on across subpaths, so the fractions count their joint length: with two equal subpaths,
    // an end of 0.5 draws just the first.
    qreal walked = 0;
    for (const auto& polygon : polygons) {
        // Tells whether the output already ends where the next piece starts. Starting each subpath
        // with false forces a moveTo, so no line joins separate subpaths.
        bool drawing = false;
        for (qsizetype i = 1; i < polygon.size(); ++i) {
            const QLineF segment(polygon[i - 1], polygon[i]);
            const qreal length = segment.length();
            const qreal a = walked;
            const qreal b = walked + length;
            walked = b;
            // Leaving out pieces of no length also keeps the divisions below from dividing by
            // zero. Such a piece inside the range does not interrupt the line.
            if (b <= from || a >= to || length <= 0) {
                drawing = drawing && a < to;
                continue;
            }
            const qreal t0 = std::max<qreal>(0, (from - a) / length);
            const qreal t1 = std::min<qreal>(1, (to - a) / length);
            if (!drawing) {
                out.moveTo(down(segment.pointAt(t0)));
                drawing = true;
            }
            out.lineTo(down(segment.pointAt(t1)));
            if (t1 < 1) {
                drawing = false;
            }
        }
    }
    return out;
}

void ShapeLayer::draw(QPainter& painter, const QRectF&) {
    auto path = presentationValue(kPath).value<QPainterPath>();
    if (path.isEmpty()) {
        return;
    }
    path.setFillRule(fillRule_ == FillRule::EvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = presentationValue(kFillColor).value<QColor>();
    if (fill.isValid() && fill.alpha() > 0) {
        painter.fillPath(path, fill);
    }
    const QColor stroke = presentationValue(kStrokeColor).value<QColor>();
    const qreal width = presentationValue(kLineWidth).toDouble();
    // A QPen of width 0 would still draw a hairline, and the dash lengths below are divided by the
    // width.
    if (!stroke.isValid() || stroke.alpha() == 0 || width <= 0) {
        return;
    }
    const qreal start = presentationValue(kStrokeStart).toDouble();
    const qreal end = presentationValue(kStrokeEnd).toDouble();
    // The full range uses the path itself, which keeps true curves and closed corners;
    // trimmedPath() returns open polylines, whose ends get caps instead of a join.
    const QPainterPath line = (start <= 0 && end >= 1) ? path : trimmedPath(path, start, end);
    if (line.isEmpty()) {
        return;
    }
    QPen pen(stroke, width);
    pen.setCapStyle(cap_ == LineCap::Round    ? Qt::RoundCap
                    : cap_ == LineCap::Square ? Qt::SquareCap
                                              : Qt::FlatCap);
    // With this join, a corner beyond the miter limit is drawn bevelled.
    pen.setJoinStyle(join_ == LineJoin::Round   ? Qt::RoundJoin
                     : join_ == LineJoin::Bevel ? Qt::BevelJoin
                                                : Qt::SvgMiterJoin);
    pen.setMiterLimit(miterLimit_);
    if (!dashes_.isEmpty()) {
        // Qt measures dashes in pen widths; the layer measures them in points.
        QList<qreal> pattern;
        for (const qreal d : dashes_) {
            pattern.append(std::max<qreal>(d, 0.001) / width);
        }
        // Qt needs an even number of entries. Repeating 4, 2, 1 as 4, 2, 1, 4, 2, 1 makes dashes
        // and gaps swap roles in the second round.
        if (pattern.size() % 2 == 1) {
            pattern.append(pattern);
        }
        pen.setDashPattern(pattern);
        pen.setDashOffset(presentationValue(kLineDashPhase).toDouble() / width);
    }
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(line);
}

} // namespace platform
