#pragma once
// A stored reading position's zoom and offset made safe to apply: a missing (NaN) zoom is 1
// and no zoom is below 1; an offset without a position (NaN) is the page's top left.

#include <QtCore/QPointF>

namespace PDFZoomValues {

// The zoom range of both page containers.
inline constexpr double kMinimumZoom = 1;
inline constexpr double kMaximumZoom = 10;
// Below this zoom the page images are sharp enough and no tile is rendered.
inline constexpr double kTileThreshold = 1.01;

double storedZoom(double scale);
QPointF storedOffset(const QPointF& offset);

} // namespace PDFZoomValues
