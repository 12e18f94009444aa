#pragma once
// The ring of the categories read, one slice per category in its colour, clockwise from the
// top, with the caption "阅读品类" in its middle.

#include "src/community/experience/ReadCategory.h"
#include "src/ui/PieChartView.h"

#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

class CategoryChartView : public platform::View,
                          public PieChartViewDataSource,
                          public PieChartViewDelegate {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "阅读品类";
    static constexpr double kCenterCircleRadius = 104;

    explicit CategoryChartView(const QRectF& frame);
    ~CategoryChartView() override;

    PieChartView* chartView() const { return chartView_; }
    platform::Label* titleLb() const { return titleLb_; }
    const QList<QColor>& chartColors() const { return chartColors_; }
    const QList<ReadCategory>& categorys() const { return categorys_; }

    void updateViewWithColors(const QList<QColor>& colors, const QList<ReadCategory>& categorys);

    // With no categories, or none with books, one grey slice: the ring has no angles to show.
    long numberOfSlicesInPieChartView(PieChartView* view) override;
    double valueForSliceAtIndex(PieChartView* view, unsigned long index) override;
    QColor colorForSliceAtIndex(PieChartView* view, unsigned long index) override;
    std::optional<double> centerCircleRadius() override { return kCenterCircleRadius; }

private:
    bool showsEmptyRing() const;

    QPointer<PieChartView> chartView_;
    QPointer<platform::Label> titleLb_;
    QList<QColor> chartColors_;
    QList<ReadCategory> categorys_;
};
