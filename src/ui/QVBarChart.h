#pragma once
// A bar chart: vertical bars, twice as wide as the gaps between them, that grow from the
// bottom when drawn; touching a bar shows its label and value in a bubble above it. The chart
// takes its data once.

#include "platform/views/Animation.h"
#include "platform/views/View.h"
#include "ui/QVPopShowView.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QVariantList>

#include <optional>

class QVBarChart : public platform::View {
    Q_OBJECT

public:
    static constexpr char kAnimationKey[] = "strokeEndAnimation";
    // The bubble's text: the x datum, two spaces, the y datum as a whole number and "条".
    static constexpr char kPopTextFormat[] = "%1  %2条";

    explicit QVBarChart(const QRectF& frame = QRectF());

    // Takes the data and draws, only while the chart holds none.
    void resetChartDataArr(const QVariantList& list);
    void strokeChart();
    // Shows the bubble on bar `index`; nothing for an index without a bar.
    void tapChartBarAtIndex(long index);
    // The bar under the x of `point`, -1 for none.
    long getTouchesIndexWithTouchesPoint(const QPointF& point) const;

    void touchesBegan(const platform::TouchSet& touches, platform::Event* event) override;

    double chartWidth() const { return chartWidth_; }
    void setChartWidth(double width) { chartWidth_ = width; }
    double chartHeight() const { return chartHeight_; }
    void setChartHeight(double height) { chartHeight_ = height; }
    QColor chartStrokeColor() const { return chartStrokeColor_; }
    void setChartStrokeColor(const QColor& color) { chartStrokeColor_ = color; }
    QColor chartFillColor() const { return chartFillColor_; }
    void setChartFillColor(const QColor& color) { chartFillColor_ = color; }
    double animationTime() const { return animationTime_; }
    void setAnimationTime(double seconds) { animationTime_ = seconds; }
    const QVariantList& chartDataArr() const { return chartDataArr_; }
    const QVariantList& xDataArr() const { return xDataArr_; }
    const QVariantList& yDataArr() const { return yDataArr_; }
    const QList<QPointF>& points() const { return points_; }
    double xBarWidth() const { return xBarWidth_; }
    double xBarMargin() const { return xBarMargin_; }
    double maxYValue() const { return maxYValue_; }
    QVPopShowView* popShowView() const { return popShowView_; }

private:
    void setMaxYValue();
    void addBarLayerWithPoints(const QList<QPointF>& points);
    const platform::LayerAnimation& pathAnimation();

    double chartWidth_ = 0;
    double chartHeight_ = 0;
    QColor chartStrokeColor_;
    QColor chartFillColor_;
    double animationTime_ = 0;
    QVariantList chartDataArr_;
    QVariantList xDataArr_;
    QVariantList yDataArr_;
    QList<QPointF> points_;
    double xBarWidth_ = 0;
    double xBarMargin_ = 0;
    double maxYValue_ = 0;
    std::optional<platform::LayerAnimation> pathAnimation_;
    QPointer<QVPopShowView> popShowView_;
};
