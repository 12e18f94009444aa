#pragma once
// The outline of a bookmark the reader's pictures share: a band whose foot is notched into a
// swallowtail.

#include <QtCore/QRectF>
#include <QtGui/QPainterPath>

namespace artwork {

inline QPainterPath bookmarkShape(const QRectF& box) {
    QPainterPath path;
    path.moveTo(box.topLeft());
    path.lineTo(box.topRight());
    path.lineTo(box.bottomRight());
    path.lineTo(QPointF(box.center().x(), box.bottom() - box.width() * 0.45));
    path.lineTo(box.bottomLeft());
    path.closeSubpath();
    return path;
}

} // namespace artwork
