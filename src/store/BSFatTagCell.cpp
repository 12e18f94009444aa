/*
 * Widens BSTagCell's size by alignmentShift() and leaves its height alone.
 */
#include "src/store/BSFatTagCell.h"

BSFatTagCell::BSFatTagCell(const QRectF& frame)
    : BSTagCell(frame) {}

QSizeF BSFatTagCell::itemSizeInsize(const QSizeF& size) {
    return BSTagCell::itemSizeInsize(size) + QSizeF(alignmentShift(), 0);
}
