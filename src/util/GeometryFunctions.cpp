/*
 * Scales a size to a box while keeping its proportions, apart from the rounding of each side.
 */
#include "src/util/GeometryFunctions.h"

#include <algorithm>
#include <cmath>

namespace {

QSizeF scaled(QSizeF size, double scale) {
    return QSizeF(std::round(size.width() * scale), std::round(size.height() * scale));
}

} // namespace

QSizeF aspectFitSize(QSizeF size, QSizeF box) {
    if (size.width() <= 0 || size.height() <= 0) {
        return QSizeF(0, 0);
    }
    // 300 x 200 in a 100 x 100 box has the ratios 0.33 and 0.5: fitting gives 100 x 67, filling
    // 150 x 100.
    return scaled(size, std::min(box.width() / size.width(), box.height() / size.height()));
}

QSizeF aspectFillSize(QSizeF size, QSizeF box) {
    if (size.width() <= 0 || size.height() <= 0) {
        return QSizeF(0, 0);
    }
    return scaled(size, std::max(box.width() / size.width(), box.height() / size.height()));
}

QPointF rectCenterPoint(const QRectF& rect) {
    return rect.center();
}
