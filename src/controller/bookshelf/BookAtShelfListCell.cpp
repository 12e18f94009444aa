#include "src/controller/bookshelf/BookAtShelfListCell.h"

#include "src/app/QEBConstants.h"
#include "src/controller/bookshelf/BookShelfCoverImgView.h"

BookAtShelfListCell::BookAtShelfListCell(const QRectF& frame)
    : QPZSwipableCollectionViewCell(frame) {
    coverView_ = new BookShelfCoverImgView(
        QRectF(0, 0, QEBConstants::bookWidthInShelf(), QEBConstants::bookHeightInShelf()));
    contentView()->addSubview(coverView_);
}

BookAtShelfListCell::~BookAtShelfListCell() = default;

QSizeF BookAtShelfListCell::itemSize() {
    return {QEBConstants::bookWidthInShelf(), QEBConstants::bookHeightInShelf() + 68};
}

void BookAtShelfListCell::updateView(const std::shared_ptr<BookshelfItem>& /*item*/) {}

void BookAtShelfListCell::updateLoadingView(const std::shared_ptr<BookshelfItem>& /*item*/) {}

void BookAtShelfListCell::hideLoadingView(const std::shared_ptr<BookshelfItem>& /*item*/) {}

void BookAtShelfListCell::setDirSelectedItemsCount(quint64 /*count*/) {}

void BookAtShelfListCell::setIsEditing(bool editing) {
    isEditing_ = editing;
}
