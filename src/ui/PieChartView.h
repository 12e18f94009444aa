#pragma once
// A plain pie or ring drawn in one pass from a data source and a delegate, without animation:
// slices run clockwise from 12 o'clock in proportion to their values. Without a hole radius
// from the delegate it draws a full pie.

#include "platform/views/View.h"

#include <QtCore/QPointer>

#include <optional>

class PieChartView;

class PieChartViewDataSource {
public:
    virtual ~PieChartViewDataSource() = default;
    virtual long numberOfSlicesInPieChartView(PieChartView* view) = 0;
    virtual double valueForSliceAtIndex(PieChartView* view, unsigned long index) = 0;
    virtual QColor colorForSliceAtIndex(PieChartView* view, unsigned long index) = 0;
};

class PieChartViewDelegate {
public:
    virtual ~PieChartViewDelegate() = default;
    // The radius of the hole in the middle; nothing (a delegate that does not answer) draws a
    // full pie.
    virtual std::optional<double> centerCircleRadius() { return std::nullopt; }
};

class PieChartView : public platform::View {
    Q_OBJECT

public:
    explicit PieChartView(const QRectF& frame = QRectF());

    // Neither is owned; each must outlive the view or be reset first.
    PieChartViewDelegate* delegate() const { return delegate_; }
    void setDelegate(PieChartViewDelegate* delegate) { delegate_ = delegate; }
    PieChartViewDataSource* datasource() const { return datasource_; }
    void setDatasource(PieChartViewDataSource* datasource) { datasource_ = datasource; }

    // Redraws, asking the data source and delegate afresh.
    void reloadData();

protected:
    void draw(QPainter& painter, const QRectF& rect) override;

private:
    PieChartViewDelegate* delegate_ = nullptr;
    PieChartViewDataSource* datasource_ = nullptr;
};
