#pragma once
// An animated ring chart: the segments are arcs of one thick ring, each in its own colour,
// starting at 3 o'clock and running clockwise in list order; stroking the chart draws the ring
// clockwise once behind a growing mask. A title and a description can stand in its centre.

#include "platform/views/Label.h"
#include "platform/views/ShapeLayer.h"
#include "platform/views/View.h"
#include "ui/QVPieChartDataItem.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <memory>
#include <vector>

class QVPieChart : public platform::View {
    Q_OBJECT

public:
    static constexpr char kAnimationKey[] = "circleAnimation";

    explicit QVPieChart(const QRectF& frame = QRectF());
    ~QVPieChart() override;

    // Shows both centre labels with these texts.
    void setTitle(const QString& title, const QString& description);
    // Rebuilds the ring from dataArr() and starts its drawing animation.
    void strokeChart();

    std::shared_ptr<QVPieChartDataItem> dataItemForIndex(qsizetype index) const;
    // 0 for the first item, else the end of the item before.
    double startPercentageForItemAtIndex(qsizetype index) const;
    double endPercentageForItemAtIndex(qsizetype index) const;

    platform::ShapeLayer* pieLayer() const { return pieLayer_; }
    platform::View* pieLayerView() const { return pieLayerView_; }
    platform::Label* titleLable() const { return titleLable_; }
    platform::Label* descriptionLable() const { return descriptionLable_; }

    double outerCircleRadius() const { return outerCircleRadius_; }
    void setOuterCircleRadius(double radius) { outerCircleRadius_ = radius; }
    double innerCircleRadius() const { return innerCircleRadius_; }
    void setInnerCircleRadius(double radius) { innerCircleRadius_ = radius; }
    double duration() const { return duration_; }
    void setDuration(double seconds) { duration_ = seconds; }
    // Callers give the transparent gaps between coloured segments this value.
    double blankPercentage() const { return blankPercentage_; }
    void setBlankPercentage(double value) { blankPercentage_ = value; }
    const std::vector<std::shared_ptr<QVPieChartDataItem>>& dataArr() const { return dataArr_; }
    void setDataArr(std::vector<std::shared_ptr<QVPieChartDataItem>> items) {
        dataArr_ = std::move(items);
    }
    const QList<double>& endPercentages() const { return endPercentages_; }
    void setEndPercentages(const QList<double>& ends) { endPercentages_ = ends; }

protected:
    void layoutSubviews() override;

private:
    void loadDefault();
    void maskChart();
    void addAnimationIfNeeded();
    platform::ShapeLayer* newCircleLayer(double radius, double borderWidth, const QColor& fillColor,
                                         const QColor& borderColor, double startPercentage,
                                         double endPercentage) const;

    QPointer<platform::ShapeLayer> pieLayer_;
    QPointer<platform::View> pieLayerView_;
    QPointer<platform::Label> titleLable_;
    QPointer<platform::Label> descriptionLable_;
    double outerCircleRadius_ = 0;
    double innerCircleRadius_ = 0;
    double duration_ = 1;
    double blankPercentage_ = 2;
    std::vector<std::shared_ptr<QVPieChartDataItem>> dataArr_;
    QList<double> endPercentages_;
};
