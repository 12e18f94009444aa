/*
 * Wraps one collection row in a store cell and forwards the book set and the separator switch to
 * it. The row view does the drawing; the cell adds the separator's tail inset for the device and
 * the item size.
 */
#include "src/store/BSSpecialCollectionCell.h"

#include "src/store/BSSpecialCollectionView.h"
#include "src/store/StoreMetrics.h"
#include "src/ui/AvatarListView.h"

BSSpecialCollectionCell::BSSpecialCollectionCell(const QRectF& frame)
    : BSBasicCell(frame) {
    // The row starts at the cell's own origin, so only the size of the given frame is used.
    scView_ = new BSSpecialCollectionView(QRectF(QPointF(), frame.size()));
    scView_->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    // On a tablet the separators stop short of the right edge, as the section's sides do.
    scView_->setUnderLineTailInset(storemetrics::byIdiom(0, 24));
    contentView()->addSubview(scView_);
}

BSSpecialCollectionCell::~BSSpecialCollectionCell() = default;

QSizeF BSSpecialCollectionCell::itemSizeInsize(const QSizeF& size) {
    return QSizeF(size.width(), AvatarListView::height());
}

void BSSpecialCollectionCell::setDrawUnderLine(bool drawUnderLine) {
    drawUnderLine_ = drawUnderLine;
    scView_->setDrawUnderLine(drawUnderLine);
}

void BSSpecialCollectionCell::updateViewWithBSBookSet(const std::shared_ptr<BSBookSet>& bookset) {
    scView_->updateViewWithBSBookSet(bookset);
}
