#pragma once
// A ring of two counts on the reading-experience page: the right count (a part, in the theme
// colour) against the whole left count (grey), with each count and its caption inside the ring.

#include "src/ui/PieChartView.h"

#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>

class ReadChartView : public platform::View,
                      public PieChartViewDataSource,
                      public PieChartViewDelegate {
    Q_OBJECT

public:
    static constexpr double kCenterCircleRadius = 52;

    explicit ReadChartView(const QRectF& frame);
    ~ReadChartView() override;

    PieChartView* chartView() const { return chartView_; }
    platform::Label* leftCountLb() const { return leftCountLb_; }
    platform::Label* leftTitleLb() const { return leftTitleLb_; }
    platform::Label* rightCountLb() const { return rightCountLb_; }
    platform::Label* rightTitleLb() const { return rightTitleLb_; }
    double chartLeftValue() const { return chartLeftValue_; }
    double chartRightValue() const { return chartRightValue_; }

    void setLeftCount(qint64 leftCount, qint64 rightCount);
    void setLeftTitle(const QString& leftTitle, const QString& rightTitle);
    // The right-hand count and caption's colour (the page's theme colour); redraws the ring.
    void setRightColor(const QColor& color);

    long numberOfSlicesInPieChartView(PieChartView* view) override;
    double valueForSliceAtIndex(PieChartView* view, unsigned long index) override;
    QColor colorForSliceAtIndex(PieChartView* view, unsigned long index) override;
    std::optional<double> centerCircleRadius() override { return kCenterCircleRadius; }

private:
    QPointer<PieChartView> chartView_;
    QPointer<platform::Label> leftCountLb_;
    QPointer<platform::Label> leftTitleLb_;
    QPointer<platform::Label> rightCountLb_;
    QPointer<platform::Label> rightTitleLb_;
    QColor rightColor_;
    double chartLeftValue_ = 0;
    double chartRightValue_ = 0;
};
