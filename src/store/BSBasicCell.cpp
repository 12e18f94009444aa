/*
 * Answers zero sizes, insets and spacing, so a cell class that hides none of these statics gives
 * its items no area.
 */
#include "src/store/BSBasicCell.h"

BSBasicCell::BSBasicCell(const QRectF& frame)
    : platform::CollectionViewCell(frame) {}

BSBasicCell::~BSBasicCell() = default;

QSizeF BSBasicCell::itemSizeInsize(const QSizeF&) {
    return QSizeF(0, 0);
}

QSizeF BSBasicCell::itemSizeInsizeWithShowInfo(const QString&) {
    return QSizeF(0, 0);
}

platform::EdgeInsets BSBasicCell::edgeInsets() {
    return platform::EdgeInsets();
}

double BSBasicCell::minimumInteritemSpacing() {
    return 0;
}
