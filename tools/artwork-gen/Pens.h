#pragma once
// Pens the pictures share.

#include <QtGui/QPen>

namespace artwork {

// A solid line with round ends and corners, the stroke of most line icons.
inline QPen roundPen(const QColor& color, qreal width) {
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

} // namespace artwork
