#pragma once
// One segment of the animated ring chart: its size (in any unit; segments are shown in
// proportion to their sum), its colour, and a description the chart keeps for the caller.

#include <QtCore/QString>
#include <QtGui/QColor>

#include <memory>

class QVPieChartDataItem {
public:
    static std::shared_ptr<QVPieChartDataItem> dataItemWithValue(double value, const QColor& color);
    static std::shared_ptr<QVPieChartDataItem> dataItemWithValue(double value, const QColor& color,
                                                                 const QString& description);

    double value() const { return value_; }
    void setValue(double value) { value_ = value; }
    QColor color() const { return color_; }
    void setColor(const QColor& color) { color_ = color; }
    QString textDescription() const { return textDescription_; }
    void setTextDescription(const QString& text) { textDescription_ = text; }

private:
    double value_ = 0;
    QColor color_;
    QString textDescription_;
};
