/*
 * Adapts the grid title row to a full-page list by giving its own sizes and margins.
 */
#include "src/store/BSBookListTitleCell.h"

#include "src/store/StoreMetrics.h"

BSBookListTitleCell::BSBookListTitleCell(const QRectF& frame)
    : BSBookSetTitleCell(frame) {}

QSizeF BSBookListTitleCell::itemSizeInsize(const QSizeF& size) {
    // 64 + 18 on a tablet, 24 + 14 on a phone.
    return QSizeF(size.width(), storemetrics::byIdiom(38, 82));
}

platform::EdgeInsets BSBookListTitleCell::edgeInsets() {
    return platform::EdgeInsets();
}

double BSBookListTitleCell::minimumInteritemSpacing() {
    return 0;
}

bool BSBookListTitleCell::isFullWidth() {
    return true;
}

double BSBookListTitleCell::textBottomMargin() {
    return storemetrics::byIdiom(8, 16);
}

// The base layout asks through this virtual and the next one, since static methods cannot be
// overridden; without them it would use the grid's margins.
bool BSBookListTitleCell::rowIsFullWidth() const {
    return isFullWidth();
}

double BSBookListTitleCell::rowTextBottomMargin() const {
    return textBottomMargin();
}
