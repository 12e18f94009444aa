/*
 * Splits a flat list of tags into row views and lays them out in equal bands. setItems() rebuilds
 * the rows when the list differs, then gives the tap action to every row, since new rows have none
 * and prepareForReuse() has cleared it on old ones.
 */
#include "src/enterprise/store/QEBImageTagGridCell.h"

#include "src/store/StoreMetrics.h"
#include "src/util/QEBConstants.h"

QEBImageTagGridCell::QEBImageTagGridCell(const QRectF& frame)
    : BSBasicCell(frame) {}

QEBImageTagGridCell::~QEBImageTagGridCell() = default;

int QEBImageTagGridCell::tagsPerRow() {
    return int(storemetrics::byIdiom(4, 8));
}

void QEBImageTagGridCell::setItems(const Items& items, DidSelectItemAction action) {
    // Items compare by pointer: new objects with equal contents still cause a rebuild.
    if (items != items_) {
        items_ = items;
        setupTagListViews();
    }
    for (QEBImageTagHorizontalListView* row : tagListViews_) {
        row->setDidSelectItemAction(action);
    }
}

void QEBImageTagGridCell::setupTagListViews() {
    for (QEBImageTagHorizontalListView* row : tagListViews_) {
        row->removeFromSuperview(); // deleted at the next turn
    }
    tagListViews_.clear();
    const qsizetype k = tagsPerRow();
    // Rounds up: 9 tags at 4 a row give (9 + 3) / 4 = 3 rows, the last with one item and three
    // hidden tags. An empty list gives no rows.
    const qsizetype rows = (items_.size() + k - 1) / k;
    for (qsizetype r = 0; r < rows; ++r) {
        auto* row = new QEBImageTagHorizontalListView(QRectF(), k);
        contentView()->addSubview(row);
        row->setItems(items_.mid(r * k, k));
        tagListViews_.append(row);
    }
    setNeedsLayout();
}

void QEBImageTagGridCell::prepareForReuse() {
    BSBasicCell::prepareForReuse();
    for (QEBImageTagHorizontalListView* row : tagListViews_) {
        row->setDidSelectItemAction(nullptr);
    }
}

void QEBImageTagGridCell::layoutSubviews() {
    BSBasicCell::layoutSubviews();
    // The rows share the cell's height equally, from its top to its bottom.
    const QRectF b = contentView()->bounds();
    const qsizetype rows = tagListViews_.size();
    for (qsizetype r = 0; r < rows; ++r) {
        const double height = b.height() / rows;
        tagListViews_.at(r)->setFrame(QRectF(0, r * height, b.width(), height));
    }
}
