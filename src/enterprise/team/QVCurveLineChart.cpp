/*
 * Turns a list of titled values into a masked gradient and an animated curve, then answers slot
 * taps with a marker and a pop-up. Data enters once through resetChartDataArr, which splits it
 * into titles and values, adds the period selector, finds the largest value and strokes the chart.
 * The points computed there are kept, and tapTimeIndex, called through the selector's delegate,
 * reads them to place its views. Sizes, colours and the animation time are read while drawing, so
 * they must be set before the data arrives.
 */
#include "src/enterprise/team/QVCurveLineChart.h"

#include "src/enterprise/team/TeamFigures.h"
#include "src/ui/QVChartData.h"
#include "src/ui/QVPopShowView.h"
#include "src/util/PrintfFormat.h"

#include "platform/core/VariantInteger.h"
#include "platform/views/GradientLayer.h"
#include "platform/views/ShapeLayer.h"

#include <cmath>
#include <numbers>

QVCurveLineChart::QVCurveLineChart(const QRectF& frame)
    : platform::View(frame) {}

QVCurveLineChart::~QVCurveLineChart() = default;

void QVCurveLineChart::resetChartDataArr(const QVariantList& list) {
    if (!chartDataArr_.isEmpty()) {
        return;
    }
    QVariantList titles;
    if (!QVChartData::takeOnce(list, chartDataArr_, titles, yDataArr_)) {
        return;
    }
    // The titles must be in place before the selector is made below, because its constructor is
    // handed xDataArr_.
    xDataArr_.clear();
    for (const QVariant& title : titles) {
        xDataArr_.append(title.toString());
    }
    // No values: no slot to pick and nothing to draw.
    if (yDataArr_.isEmpty()) {
        return;
    }
    addSubview(makePeriodTimeView());
    // Must come before strokeChart, which divides each value by maxYValue_.
    setMaxYValue();
    strokeChart();
}

void QVCurveLineChart::setMaxYValue() {
    double largest = 0;
    for (qsizetype i = 0; i < yDataArr_.size(); ++i) {
        const QVariant& value = yDataArr_.at(i);
        if (!platform::VariantInteger::isNumber(value)) {
            continue;
        }
        // Read through float just as strokeChart does, so a positive largest value divides by
        // itself to exactly 1 and lands on the top edge.
        const double number = value.toFloat();
        // The first entry replaces the starting 0 even when it is negative: -5 then -2 gives -2.
        // If the first entry is not a number the 0 stands, so text then -2 gives 0.
        if (i == 0 || number > largest) {
            largest = number;
        }
    }
    maxYValue_ = largest;
}

// Gives each value an equal slot and puts its point in the slot's middle, with y growing
// downwards. With a width of 300, a height of 100 and the values 2, 4 and 1, the slots are 100
// wide and the points are (50, 50), (150, 0) and (250, 75).
void QVCurveLineChart::strokeChart() {
    const auto count = yDataArr_.size();
    xIndexWidth_ = count > 0 ? chartWidth_ / double(count) : 0;
    points_.clear();
    for (qsizetype i = 0; i < count; ++i) {
        const double value = yDataArr_.at(i).toFloat();
        // A largest value of 0 puts every point on the bottom edge.
        const double share = maxYValue_ != 0 ? value / maxYValue_ : 0;
        points_.append(
            QPointF(xIndexWidth_ * 0.5 + double(i) * xIndexWidth_, chartHeight_ * (1 - share)));
    }
    // The gradient goes in before the curve, since the two are inserted at subview indexes 0 and
    // 1.
    addboxLayerWithBoxPath(quadCurvedPathWithPoints(points_, RegionPath));
    addLineLayerWithLinePath(quadCurvedPathWithPoints(points_, CurvePath));
}

// The y works out as that of b: for a.y 10 and b.y 30 the middle is 20, the distance 10 and the
// result 30. That makes the curve level where it reaches b.
QPointF QVCurveLineChart::controlPoint(const QPointF& a, const QPointF& b) {
    const double middle = (a.y() + b.y()) / 2;
    const double distance = std::abs(b.y() - middle);
    double y = middle;
    if (a.y() < b.y()) {
        y = middle + distance;
    } else if (a.y() > b.y()) {
        y = middle - distance;
    }
    return QPointF((a.x() + b.x()) / 2, y);
}

QPainterPath QVCurveLineChart::quadCurvedPathWithPoints(const QList<QPointF>& points,
                                                        int pathType) const {
    QPainterPath path;
    if (points.isEmpty()) {
        return path;
    }
    // The marker needs the list only to be non-empty; its circle is in the marker view's own
    // coordinates, not the chart's. The arc starts at angle 0, the circle's rightmost point, so
    // moving there first avoids a stray joining line.
    if (pathType == MarkerPath) {
        const QRectF circle(0, 0, 2 * circleRadius_, 2 * circleRadius_);
        path.moveTo(2 * circleRadius_, circleRadius_);
        path.arcTo(circle, 0, -360);
        return path;
    }
    const QPointF& first = points.front();
    // The level run from the left edge to the first point, matched by one after the last point,
    // makes the curve span the full width although the points sit mid-slot.
    path.moveTo(0, first.y());
    path.lineTo(first);
    QPointF previous = first;
    for (qsizetype i = 1; i < points.size(); ++i) {
        const QPointF& next = points.at(i);
        // Each segment is two quadratics joined halfway. From (10, 40) to (30, 20) the join is
        // (20, 30) with controls (15, 40) and (25, 20); both halves have the same slope at the
        // join, so no corner shows there.
        const QPointF middle = (previous + next) / 2;
        path.quadTo(controlPoint(middle, previous), middle);
        path.quadTo(controlPoint(middle, next), next);
        previous = next;
    }
    path.lineTo(chartWidth_, points.back().y());
    // Only the region is closed, down past the plot's bottom edge; the line stays open so that no
    // sides or base are stroked.
    if (pathType == RegionPath) {
        path.lineTo(chartWidth_, chartHeight_ + kRegionOverhang);
        path.lineTo(0, chartHeight_ + kRegionOverhang);
        path.closeSubpath();
    }
    return path;
}

void QVCurveLineChart::addboxLayerWithBoxPath(const QPainterPath& path) {
    const QRectF frame(0, 0, chartWidth_, chartHeight_ + kRegionOverhang);
    auto* area = new platform::GradientLayer(frame);
    area->setColors({chartBgTopColor_, chartBgBottomColor_});
    area->setStartPoint(QPointF(0.5, 0));
    area->setEndPoint(QPointF(0.5, 1));
    // The mask shares the gradient's frame, so the path's chart coordinates fit it unchanged and
    // the gradient shows only under the curve.
    auto* mask = new platform::ShapeLayer(frame);
    mask->setPath(path);
    area->setMaskView(mask);
    // Under the period selector, which takes the taps.
    insertSubview(area, 0);
    boxLayer_ = area;
}

void QVCurveLineChart::addLineLayerWithLinePath(const QPainterPath& path) {
    auto* line = new platform::ShapeLayer(QRectF(0, 0, chartWidth_, chartHeight_));
    line->setStrokeColor(chartLineStrokeColor_);
    line->setFillColor(chartLineFillColor_);
    line->setLineWidth(chartLineWidth_);
    line->setStrokeEnd(0);
    line->setPath(path);
    // Index 1 is just above the gradient and still below the selector, which was added earlier.
    insertSubview(line, 1);
    lineLayer_ = line;
    line->addAnimation(pathAnimation(), QString::fromLatin1(kAnimationKey));
    // The stroke's own value ends at 1, the full curve, rather than the 0 set above for the start.
    line->setStrokeEnd(1);
}

void QVCurveLineChart::addPiontLayerWithPointPath(const QPainterPath& path, platform::View* view) {
    if (!view) {
        return;
    }
    auto* circle = new platform::ShapeLayer(view->bounds());
    circle->setPath(path);
    circle->setFillColor(circleFillColor_);
    circle->setStrokeColor(circleStrokeColor_);
    circle->setLineWidth(circleLineWidth_);
    view->addSubview(circle);
}

// Builds the selector once from the chart's sizes at that moment; layoutSubviews later resets its
// frame.
TeamReadBookPeriodTimeView* QVCurveLineChart::makePeriodTimeView() {
    if (!periodTimeView_) {
        auto* selector = new TeamReadBookPeriodTimeView(
            QRectF(0, 0, chartWidth_, chartHeight_ + chartBottomMargin_), xDataArr_,
            chartHeight_ + kRegionOverhang);
        selector->setBackgroundColor(Qt::transparent);
        selector->setDelegate(this);
        periodTimeView_ = selector;
    }
    return periodTimeView_;
}

void QVCurveLineChart::layoutSubviews() {
    platform::View::layoutSubviews();
    // The selector keeps to the chart's top, centred, at its own size.
    if (periodTimeView_) {
        const QSizeF size(chartWidth_, chartHeight_ + chartBottomMargin_);
        periodTimeView_->setFrame(
            QRectF(bounds().center().x() - size.width() / 2, 0, size.width(), size.height()));
    }
}

void QVCurveLineChart::tapTimeIndex(qint64 index) {
    // Checked against both lists because the point and the value are read by the same index.
    if (index < 0 || index >= points_.size() || index >= yDataArr_.size()) {
        return;
    }
    const QPointF point = points_.at(index);
    if (!pointView_) {
        auto* marker = new platform::View(QRectF(0, 0, 2 * circleRadius_, 2 * circleRadius_));
        marker->setBackgroundColor(Qt::transparent);
        // The marker and the pop-up ignore touches so that slots beneath them can still be tapped.
        marker->setUserInteractionEnabled(false);
        addPiontLayerWithPointPath(quadCurvedPathWithPoints({point}, MarkerPath), marker);
        pointView_ = marker;
    }
    // Removing and adding again lifts the marker above the chart's other views; the pop-up then
    // gets the same treatment and lies over the marker.
    pointView_->removeFromSuperview();
    addSubview(pointView_);
    // Centres the marker on the point: radius 4 at (150, 50) gives a frame at (146, 46), 8 wide
    // and high.
    pointView_->setFrame(QRectF(point.x() - circleRadius_, point.y() - circleRadius_,
                                2 * circleRadius_, 2 * circleRadius_));

    if (!popShowView_) {
        auto* pop = new QVPopShowView(QRectF(0, 0, xIndexWidth_, kPopHeight));
        pop->setTextColor(kPopColor);
        pop->setTextLabFontSize(kPopFontSize);
        pop->setLineStrokeColor(kPopColor);
        pop->setLineFillColor(Qt::white);
        pop->setDrawType(QVPopShowView::Right);
        pop->setUserInteractionEnabled(false);
        popShowView_ = pop;
    }
    popShowView_->removeFromSuperview();
    addSubview(popShowView_);
    popShowView_->setPopPoint(
        point, PrintfFormat::format(kPopFormat, {teamIntegerValue(yDataArr_.at(index))}), this);
}

const platform::LayerAnimation& QVCurveLineChart::pathAnimation() {
    // Built on first use and kept, so a later change of animationTime_ has no effect on it.
    if (!pathAnimation_) {
        pathAnimation_ = QVChartData::strokeEndAnimation(animationTime_);
    }
    return *pathAnimation_;
}
