#pragma once
// Fitting and filling a size into a box, and the centre of a rectangle.

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>

// `size` scaled by the smaller of the box's ratios, each side rounded to a whole number
// (halves away from zero); an empty size gives (0, 0).
QSizeF aspectFitSize(QSizeF size, QSizeF box);
// The same with the larger of the two ratios.
QSizeF aspectFillSize(QSizeF size, QSizeF box);
QPointF rectCenterPoint(const QRectF& rect);
