/*
 * Hands the base cover cell a cover-with-prices view of the cell's own size and answers item sizes
 * from that view's class; the size offered to itemSizeInsize is ignored.
 */
#include "src/store/BSBookCoverWithPricesCell.h"

#include "src/store/BookAtStoreCoverWithPricesView.h"

BSBookCoverWithPricesCell::BSBookCoverWithPricesCell(const QRectF& frame)
    : BSBookCoverCell(frame, new BookAtStoreCoverWithPricesView(QRectF(QPointF(), frame.size()))) {}

QSizeF BSBookCoverWithPricesCell::itemSizeInsize(const QSizeF&) {
    return BookAtStoreCoverWithPricesView::itemSize();
}

QSizeF BSBookCoverWithPricesCell::itemSizeInsizeWithShowInfo(const QString& showInfo) {
    return BookAtStoreCoverWithPricesView::itemSizeWithShowInfo(showInfo);
}
