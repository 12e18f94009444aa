#pragma once
// What the reader's settings sections share: their sizes by device (phone / tablet) and the
// thin separators they draw between their buttons.

#include <QtCore/QLineF>
#include <QtCore/QRectF>

#include <initializer_list>

class QPainter;

namespace readersheet {

// The side margin of a section's rows: 16 on a phone, 24 on a tablet.
qreal sideMargin();
// The height of a row of buttons: 44 on a phone, 48 on a tablet.
qreal rowHeight();
// The frame of one half of a "-" / "+" row at `y` in a section `width` wide: the left half
// starts at the side margin, the right half at the middle; both stop a margin from the edge.
QRectF halfRowFrame(qreal width, qreal y, bool rightHalf);
// Draws the lines in the separator colour of the reader theme now, half a point wide, without
// anti-aliasing (crisp hairlines on any scale).
void drawSeparators(QPainter& painter, std::initializer_list<QLineF> lines);

} // namespace readersheet
