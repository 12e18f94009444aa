#include "src/controller/bookshelf/BookAtShelfGridCell.h"

#include "src/app/QEBConstants.h"
#include "src/controller/bookshelf/BookShelfCoverImgView.h"

BookAtShelfGridCell::BookAtShelfGridCell(const QRectF& frame)
    : platform::CollectionViewCell(frame) {
    coverView_ = new BookShelfCoverImgView(
        QRectF(0, 0, QEBConstants::bookWidthInShelf(), QEBConstants::bookHeightInShelf()));
    contentView()->addSubview(coverView_);
}

BookAtShelfGridCell::~BookAtShelfGridCell() = default;

QSizeF BookAtShelfGridCell::itemSize() {
    return {QEBConstants::bookWidthInShelf(), QEBConstants::bookHeightInShelf() + 68};
}

void BookAtShelfGridCell::updateView(const std::shared_ptr<BookshelfItem>& /*item*/) {}

void BookAtShelfGridCell::updateLoadingView(const std::shared_ptr<BookshelfItem>& /*item*/) {}

void BookAtShelfGridCell::hideLoadingView(const std::shared_ptr<BookshelfItem>& /*item*/) {}

void BookAtShelfGridCell::setDirSelectedItemsCount(quint64 /*count*/) {}

void BookAtShelfGridCell::setIsEditing(bool editing) {
    isEditing_ = editing;
}
