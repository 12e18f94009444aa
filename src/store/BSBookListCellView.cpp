/*
 * Adds an arrow, a top separator and a column divider to the base book row. The arrow is a subview
 * placed at layout time, while the lines are painted in draw, so the setters ask for a new layout
 * or a repaint according to what they change.
 */
#include "src/store/BSBookListCellView.h"
#include "src/store/StoreMetrics.h"

#include "src/ui/BookCoverButton.h"
#include "src/ui/ListCellStyle.h"
#include "src/util/QEBConstants.h"

#include "platform/views/ImageView.h"

#include <QtGui/QPainter>

BSBookListCellView::BSBookListCellView(const QRectF& frame)
    : BookAtStoreListView(frame) {
    auto* arrow =
        new platform::ImageView(platform::Image::named(QString::fromLatin1(kArrowImageName)));
    arrow->sizeToFit();
    addSubview(arrow);
    arrow_ = arrow;
}

void BSBookListCellView::setShouldDrawTopLine(bool draw) {
    shouldDrawTopLine_ = draw;
    setNeedsDisplay();
}

void BSBookListCellView::setShouldDrawArrow(bool draw) {
    shouldDrawArrow_ = draw;
    arrow_->setHidden(!draw);
    setNeedsLayout();
}

// The position matters to draw alone, so a repaint is enough and an unchanged value costs nothing.
void BSBookListCellView::setListCellPosition(qint64 position) {
    if (position == listCellPosition_) {
        return;
    }
    listCellPosition_ = position;
    setNeedsDisplay();
}

double BSBookListCellView::leftMargin() const {
    // With a margin of 16 and an arrow 8 wide this is 40 with the arrow and 16 without.
    return storemetrics::margin() +
           (shouldDrawArrow_ ? arrow_->frame().width() + storemetrics::margin() : 0);
}

void BSBookListCellView::layoutSubviews() {
    BookAtStoreListView::layoutSubviews();
    const QSizeF size = arrow_->frame().size();
    arrow_->setFrame(QRectF(QPointF(bounds().width() - storemetrics::margin() - size.width(),
                                    (bounds().height() - size.height()) / 2),
                            size));
}

void BSBookListCellView::draw(QPainter& painter, const QRectF& rect) {
    BookAtStoreListView::draw(painter, rect);
    // Without the top line the column divider is skipped too.
    if (!shouldDrawTopLine_) {
        return;
    }
    const double w = bounds().width();
    const double coverLeft = cover()->frame().left();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ListCellStyle::lineGrey(), 1));
    // Position 0 is the left column, and any other value counts as the right one. The half-point
    // offsets centre the 1-wide pen so that the line stays inside the bounds.
    if (listCellPosition_ == 0) {
        painter.drawLine(QPointF(w - 0.5, 0), QPointF(w - 0.5, bounds().height()));
        painter.drawLine(QPointF(coverLeft, 0.5), QPointF(w, 0.5));
    } else {
        painter.drawLine(QPointF(0, 0.5), QPointF(w - coverLeft, 0.5));
    }
    painter.restore();
}
