#pragma once
// A line chart: y labels on a rounded scale (units "H" and "KH") in a column at the left, x
// labels under the points, a gradient area under a line through the points, and small circles
// at the points. The line draws itself when the chart is drawn; the chart takes its data once.

#include "platform/views/Animation.h"
#include "platform/views/View.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

#include <optional>

class QVChartLabel;

class QVLineChart : public platform::View {
    Q_OBJECT

public:
    static constexpr char kAnimationKey[] = "strokeEndAnimation";
    enum PathType { LinePath = 0, PointsPath = 1, AreaPath = 2 };

    explicit QVLineChart(const QRectF& frame = QRectF());

    // Takes the data, builds the scale and the labels and draws, only while the chart holds
    // none.
    void resetChartDataArr(const QVariantList& list);
    void setYShaftDatas();
    // The top of the y scale and the label texts for a largest datum of `maxValue`.
    void setYShaftDataArrWithMaxYValue(double maxValue);
    // The largest whole k with 10^k at most `value`; 0 below 10.
    static long getMagnitudeWith(double value);
    // Replace the label views; the y texts come lowest value first.
    void setXLabs(const QStringList& texts);
    void setYLabs(const QStringList& texts);
    void strokeChart();
    QPainterPath quadLinePathWithPoints(const QVariantList& values, int pathType) const;
    void addboxLayerWithBoxPath(const QPainterPath& path);
    void addLineLayerWithLinePath(const QPainterPath& path);
    void addPiontLayerWithPointPath(const QPainterPath& path);

    // Where data point `index` of value `value` stands.
    QPointF pointForValue(qsizetype index, float value) const;

    double chartWidth() const { return chartWidth_; }
    void setChartWidth(double value) { chartWidth_ = value; }
    double chartHeight() const { return chartHeight_; }
    void setChartHeight(double value) { chartHeight_ = value; }
    double xLabWidth() const { return xLabWidth_; }
    double xLabHeight() const { return xLabHeight_; }
    void setXLabHeight(double value) { xLabHeight_ = value; }
    double xLabFontSize() const { return xLabFontSize_; }
    void setXLabFontSize(double value) { xLabFontSize_ = value; }
    QColor xLabFontColor() const { return xLabFontColor_; }
    void setXLabFontColor(const QColor& color) { xLabFontColor_ = color; }
    long yLabCount() const { return yLabCount_; }
    void setYLabCount(long count) { yLabCount_ = count; }
    double yLabWidth() const { return yLabWidth_; }
    void setYLabWidth(double value) { yLabWidth_ = value; }
    double yLabHeight() const { return yLabHeight_; }
    double yLabFontSize() const { return yLabFontSize_; }
    void setYLabFontSize(double value) { yLabFontSize_ = value; }
    QColor yLabFontColor() const { return yLabFontColor_; }
    void setYLabFontColor(const QColor& color) { yLabFontColor_ = color; }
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
    const QVariantList& xDataArr() const { return xDataArr_; }
    const QList<QPointer<QVChartLabel>>& xLabArr() const { return xLabArr_; }
    const QStringList& yShaftDataArr() const { return yShaftDataArr_; }
    const QVariantList& yDataArr() const { return yDataArr_; }
    const QList<QPointer<QVChartLabel>>& yLabArr() const { return yLabArr_; }
    double maxYValue() const { return maxYValue_; }
    double maxYShaftValue() const { return maxYShaftValue_; }
    void setMaxYShaftValue(double value) { maxYShaftValue_ = value; }

private:
    const platform::LayerAnimation& pathAnimation();

    double chartWidth_ = 0;
    double chartHeight_ = 0;
    double xLabWidth_ = 0;
    double xLabHeight_ = 0;
    double xLabFontSize_ = 0;
    QColor xLabFontColor_;
    long yLabCount_ = 0;
    double yLabWidth_ = 0;
    double yLabHeight_ = 0;
    double yLabFontSize_ = 0;
    QColor yLabFontColor_;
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
    std::optional<platform::LayerAnimation> pathAnimation_;
    QVariantList chartDataArr_;
    QVariantList xDataArr_;
    QList<QPointer<QVChartLabel>> xLabArr_;
    QStringList yShaftDataArr_;
    QVariantList yDataArr_;
    QList<QPointer<QVChartLabel>> yLabArr_;
    double maxYValue_ = 0;
    double maxYShaftValue_ = 0;
};
