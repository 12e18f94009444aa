/*
 * Floors a stored zoom at 1, so NaN and 0.5 both give 1, and zeroes an offset whose x is NaN.
 */
#include "pdf/PDFZoomValues.h"

#include <algorithm>
#include <cmath>

namespace PDFZoomValues {

double storedZoom(double scale) {
    return std::isnan(scale) ? 1.0 : std::max(scale, 1.0);
}

QPointF storedOffset(const QPointF& offset) {
    return std::isnan(offset.x()) ? QPointF(0, 0) : offset;
}

} // namespace PDFZoomValues
