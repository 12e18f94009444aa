#pragma once
// Geometry the views share: 3D transforms as the views use them (rotations, perspective, the
// projective map of a view's plane), their interpolation, value interpolation for animations,
// and rounded rectangles with chosen corners.

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QVariant>
#include <QtGui/QMatrix4x4>
#include <QtGui/QPainterPath>
#include <QtGui/QTransform>

class QPainter;

namespace platform::geometry {

// An affine transform as a 3D one (z untouched) and back (the affine part; depth dropped).
QMatrix4x4 fromAffine(const QTransform& affine);
QTransform toAffine(const QMatrix4x4& matrix);
// The map of the z = 0 plane through `matrix` onto the screen, keeping perspective.
QTransform toProjective(const QMatrix4x4& matrix);
bool isAffine(const QMatrix4x4& matrix);

// A rotation by `radians` about the axis (x, y, z); positive turns x toward y (clockwise on a
// y-down screen about z).
QMatrix4x4 rotation(qreal radians, qreal x, qreal y, qreal z);
// `matrix` with the rotation applied before it (the rotation happens first, in its space).
QMatrix4x4 rotated(const QMatrix4x4& matrix, qreal radians, qreal x, qreal y, qreal z);
QMatrix4x4 scaled(const QMatrix4x4& matrix, qreal sx, qreal sy, qreal sz = 1);
QMatrix4x4 translated(const QMatrix4x4& matrix, qreal tx, qreal ty, qreal tz = 0);
// The identity with depth seen from `eyeDistance` points (the platform's m34 = -1/distance).
QMatrix4x4 perspective(qreal eyeDistance);
// The angle about z of the matrix's 2D part, in radians.
qreal rotationAngleZ(const QMatrix4x4& matrix);

// Interpolates two transforms by their parts (perspective, translation, rotation along the
// shorter arc, skew, scale), as animations move between them. Falls back to element-wise
// interpolation when one cannot be decomposed.
QMatrix4x4 interpolate(const QMatrix4x4& from, const QMatrix4x4& to, qreal t);

// Interpolates animatable values: numbers, points, sizes, rectangles, colours (with alpha),
// transforms (QMatrix4x4, QTransform), lists of numbers or colours of equal length, and paths of
// the same element structure. Other values switch at t = 1. Mixed number types count as numbers.
QVariant interpolate(const QVariant& from, const QVariant& to, qreal t);
// a + b for the same kinds (transforms: b applied after a); invalid when they do not add.
QVariant add(const QVariant& a, const QVariant& b);

// A rectangle with `radius` rounded on the corners `corners` (View::RectCorner bits). The radius
// is limited to half the shorter side.
QPainterPath roundedRect(const QRectF& rect, qreal radius, unsigned corners = 15u);

// The rectangle's edges moved out to whole numbers.
QRectF integral(const QRectF& rect);

// The device pixels of `area` (the painter's coordinates) that can show: within the painter's
// device and clip, widened to whole pixels; empty when none. For painters transformed by no
// more than a scale and a move.
QRect visibleDevicePixels(const QPainter& painter, const QRectF& area);

} // namespace platform::geometry
