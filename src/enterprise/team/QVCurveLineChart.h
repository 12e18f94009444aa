#pragma once
// A self-drawing curve chart: one series of values over a row of labelled slots, drawn as a
// smooth curve (quadratic halves meeting each point with a level tangent, so it never
// overshoots) over a vertical gradient, the curve's stroke drawn in from left to right on the
// clock; under the plot the period selector, and for a tapped slot a circular marker with a
// value pop-up. The owner sets every size and colour before it gives the data; the chart
// takes data once and keeps it. No values draw nothing and make no slot; a largest value of 0
// puts every point on the bottom edge.

#include "src/enterprise/team/TeamReadBookPeriodTimeView.h"
#include "src/enterprise/team/TeamReadBookPeriodTimeViewDelegate.h"
#include "src/ui/QVPopShowView.h"

#include "platform/views/Animation.h"
#include "platform/views/View.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>
#include <QtGui/QColor>
#include <QtGui/QPainterPath>

#include <optional>

class QVCurveLineChart : public platform::View, public TeamReadBookPeriodTimeViewDelegate {
    Q_OBJECT

public:
    static constexpr char kAnimationKey[] = "strokeEndAnimation";
    static constexpr char kPopFormat[] = "%ld本次";
    enum PathType { CurvePath = 0, MarkerPath = 1, RegionPath = 2 };
    // How far the gradient runs below the plot.
    static constexpr double kRegionOverhang = 30;
    static constexpr double kPopHeight = 23;
    static constexpr double kPopFontSize = 12;
    static inline const QColor kPopColor{0, 153, 255};

    explicit QVCurveLineChart(const QRectF& frame = QRectF());
    ~QVCurveLineChart() override;

    // Takes the entries (one-key dictionaries: slot title → value) and draws, only while the
    // chart holds no entries.
    void resetChartDataArr(const QVariantList& list);
    // The largest value: the first entry's when it is a number (else 0), raised by every
    // larger number after it.
    void setMaxYValue();
    // Computes the points and adds the gradient and the curve.
    void strokeChart();
    QPainterPath quadCurvedPathWithPoints(const QList<QPointF>& points, int pathType) const;
    void addboxLayerWithBoxPath(const QPainterPath& path);
    void addLineLayerWithLinePath(const QPainterPath& path);
    void addPiontLayerWithPointPath(const QPainterPath& path, platform::View* view);
    // Shows the marker and the pop-up on slot `index`; nothing outside the slots.
    void tapTimeIndex(qint64 index) override;

    // The control point of a half-segment from `a` to `b`: halfway across, level with `b`.
    static QPointF controlPoint(const QPointF& a, const QPointF& b);

    double chartWidth() const { return chartWidth_; }
    void setChartWidth(double value) { chartWidth_ = value; }
    double chartHeight() const { return chartHeight_; }
    void setChartHeight(double value) { chartHeight_ = value; }
    double chartBottomMargin() const { return chartBottomMargin_; }
    void setChartBottomMargin(double value) { chartBottomMargin_ = value; }
    double chartLineWidth() const { return chartLineWidth_; }
    void setChartLineWidth(double value) { chartLineWidth_ = value; }
    QColor chartLineStrokeColor() const { return chartLineStrokeColor_; }
    void setChartLineStrokeColor(const QColor& color) { chartLineStrokeColor_ = color; }
    QColor chartLineFillColor() const { return chartLineFillColor_; }
    void setChartLineFillColor(const QColor& color) { chartLineFillColor_ = color; }
    double circleRadius() const { return circleRadius_; }
    void setCircleRadius(double value) { circleRadius_ = value; }
    double circleLineWidth() const { return circleLineWidth_; }
    void setCircleLineWidth(double value) { circleLineWidth_ = value; }
    QColor circleStrokeColor() const { return circleStrokeColor_; }
    void setCircleStrokeColor(const QColor& color) { circleStrokeColor_ = color; }
    QColor circleFillColor() const { return circleFillColor_; }
    void setCircleFillColor(const QColor& color) { circleFillColor_ = color; }
    QColor chartBgTopColor() const { return chartBgTopColor_; }
    void setChartBgTopColor(const QColor& color) { chartBgTopColor_ = color; }
    QColor chartBgBottomColor() const { return chartBgBottomColor_; }
    void setChartBgBottomColor(const QColor& color) { chartBgBottomColor_ = color; }
    double animationTime() const { return animationTime_; }
    void setAnimationTime(double seconds) { animationTime_ = seconds; }

    const QVariantList& chartDataArr() const { return chartDataArr_; }
    const QStringList& xDataArr() const { return xDataArr_; }
    const QVariantList& yDataArr() const { return yDataArr_; }
    const QList<QPointF>& points() const { return points_; }
    double xIndexWidth() const { return xIndexWidth_; }
    double maxYValue() const { return maxYValue_; }
    // The views made on first use; nullptr before.
    TeamReadBookPeriodTimeView* periodTimeView() const { return periodTimeView_; }
    QVPopShowView* popShowView() const { return popShowView_; }
    platform::View* pointView() const { return pointView_; }
    // The gradient and the curve once drawn; nullptr before.
    platform::View* boxLayer() const { return boxLayer_; }
    platform::View* lineLayer() const { return lineLayer_; }

protected:
    void layoutSubviews() override;

private:
    const platform::LayerAnimation& pathAnimation();
    TeamReadBookPeriodTimeView* makePeriodTimeView();

    double chartWidth_ = 0;
    double chartHeight_ = 0;
    double chartBottomMargin_ = 0;
    double chartLineWidth_ = 0;
    QColor chartLineStrokeColor_;
    QColor chartLineFillColor_;
    double circleRadius_ = 0;
    double circleLineWidth_ = 0;
    QColor circleStrokeColor_;
    QColor circleFillColor_;
    QColor chartBgTopColor_;
    QColor chartBgBottomColor_;
    double animationTime_ = 0;

    QVariantList chartDataArr_;
    QStringList xDataArr_;
    QVariantList yDataArr_;
    QList<QPointF> points_;
    double xIndexWidth_ = 0;
    double maxYValue_ = 0;
    std::optional<platform::LayerAnimation> pathAnimation_;
    QPointer<TeamReadBookPeriodTimeView> periodTimeView_;
    QPointer<QVPopShowView> popShowView_;
    QPointer<platform::View> pointView_;
    QPointer<platform::View> boxLayer_;
    QPointer<platform::View> lineLayer_;
};
