/*
 * Holds a header's content in place during a pull by moving an inner view, not the header itself.
 */
#include "ui/FixedTableHeaderView.h"

#include "ui/RXLayout.h"

FixedTableHeaderView::FixedTableHeaderView(const QRectF& frame)
    : View(frame) {
    setAutoresizingMask(FlexibleWidth);
    setAutoresizesSubviews(true);
    auto* content = new View(bounds());
    content->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    addSubview(content);
    contentView_ = content;
}

void FixedTableHeaderView::setOffset(const QPointF& offset) {
    offset_ = offset;
    // Pulled down by 40, y is -40 and the content moves up by 40 inside the header; 0 is included
    // so that it returns to its place.
    if (offset.y() <= 0 && contentView_) {
        RXLayout::resetOriginY(*contentView_, offset.y());
    }
}
