#pragma once
// Vertically set text placed in a box: the typesetter's columns, the first against the box's
// right edge and each next one to the left of the one before, with the paragraph's line
// spacing between neighbouring columns (and its paragraph spacing after a paragraph's last
// column). Along the column the paragraph's alignment places the text: left and natural at
// the top, centre in the middle, right at the bottom. Every column is placed, also those that
// pass the box's left edge. Immutable.

#include "platform/text/VerticalColumn.h"
#include "platform/text/VerticalTypesetter.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>

#include <memory>
#include <vector>

class QPainter;

namespace platform {

class VerticalFrame {
public:
    struct PlacedColumn {
        std::shared_ptr<const VerticalColumn> column;
        // The top of the column's centre line in box coordinates.
        QPointF origin;
        // The column's box: its breadth across, its length down.
        QRectF rect;
    };

    // Columns no longer than `size.height()` (any length when it is 0 or less), placed from
    // the box's right edge (x = size.width()). With no height limit, alignment measures
    // against the longest column.
    VerticalFrame(const VerticalTypesetter& typesetter, QSizeF size);

    const std::vector<PlacedColumn>& columns() const { return columns_; }
    // The room the columns take: their breadths and the spacing between them across, the
    // longest column's content down.
    QSizeF usedSize() const { return used_; }
    // The union of the columns' boxes.
    QRectF usedRect() const;

    // Draws with the box's top-left corner at `topLeft`.
    void draw(QPainter& painter, QPointF topLeft = QPointF()) const;

private:
    std::vector<PlacedColumn> columns_;
    QSizeF used_;
};

} // namespace platform
