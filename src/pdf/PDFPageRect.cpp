#include "pdf/PDFPageRect.h"

namespace {
// How far outside its edges a point still counts as on the page.
constexpr qreal kEdgeTolerance = 3;
} // namespace

int PDFPageRect::positionOfPoint(qreal y) const {
    if (y < rect_.top() - kEdgeTolerance) {
        return -1;
    }
    if (y > rect_.bottom() + kEdgeTolerance) {
        return 1;
    }
    return 0;
}

QRectF PDFPageRect::rectWithScale(qreal scale) const {
    return {rect_.x() * scale, rect_.y() * scale, rect_.width() * scale, rect_.height() * scale};
}

QString PDFPageRect::description() const {
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(rect_.x())
        .arg(rect_.y())
        .arg(rect_.width())
        .arg(rect_.height());
}
