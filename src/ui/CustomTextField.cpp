/*
 * Supplies the geometry and placeholder drawing of a text field. The three rectangles are computed
 * afresh from the bounds passed in, and nothing is stored between calls.
 */
#include "src/ui/CustomTextField.h"

#include "platform/views/Label.h"
#include "src/util/UtilFunctionTable.h"

#include <QtGui/QPainter>

namespace {

constexpr qreal kInset = 13;
constexpr qreal kPlaceholderInsetY = 4.5;
constexpr qreal kPlaceholderFontSize = 15;
constexpr char kPlaceholderColor[] = "#d7d7d7";

} // namespace

QRectF CustomTextField::editingRectForBounds(const QRectF& bounds) const {
    return {kInset, 0, bounds.width() - bounds.height(), bounds.height()};
}

// Unlike the other two rectangles this one keeps the origin of the bounds: (0, 0, 300, 40) gives
// (13, 4.5, 274, 31).
QRectF CustomTextField::placeholderRectForBounds(const QRectF& bounds) const {
    return bounds.adjusted(kInset, kPlaceholderInsetY, -kInset, -kPlaceholderInsetY);
}

QRectF CustomTextField::clearButtonRectForBounds(const QRectF& bounds) const {
    return {bounds.width() - bounds.height() + 1, 0, bounds.height(), bounds.height()};
}

void CustomTextField::drawPlaceholderInRect(QPainter& painter, const QRectF& rect) {
    // Saved and restored so that the placeholder's font and pen don't carry over into later
    // drawing with the same painter.
    painter.save();
    painter.setFont(platform::systemFont(kPlaceholderFontSize));
    // The colour parser may answer nothing, and light grey then stands in.
    painter.setPen(utilColorWithHexString(QString::fromLatin1(kPlaceholderColor))
                       .value_or(QColor(Qt::lightGray)));
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, placeholder());
    painter.restore();
}
