/*
 * Builds ring segments as shared items; the overload with a description calls the shorter one and
 * adds the text, so value and colour are set in one place.
 */
#include "ui/QVPieChartDataItem.h"

std::shared_ptr<QVPieChartDataItem> QVPieChartDataItem::dataItemWithValue(double value,
                                                                          const QColor& color) {
    auto item = std::make_shared<QVPieChartDataItem>();
    item->setValue(value);
    item->setColor(color);
    return item;
}

std::shared_ptr<QVPieChartDataItem>
QVPieChartDataItem::dataItemWithValue(double value, const QColor& color,
                                      const QString& description) {
    auto item = dataItemWithValue(value, color);
    item->setTextDescription(description);
    return item;
}
