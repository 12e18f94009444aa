#include "src/store/BSBookCoverCell.h"

#include "src/data/BookModel.h"
#include "src/store/BookAtStoreCoverView.h"

BSBookCoverCell::BSBookCoverCell(const QRectF& frame)
    : platform::CollectionViewCell(frame) {
    auto* view = new BookAtStoreCoverView(QRectF(QPointF(), frame.size()));
    view->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    contentView()->addSubview(view);
    bookView_ = view;
}

QSizeF BSBookCoverCell::itemSizeInsize(const QSizeF&) {
    return BookAtStoreCoverView::itemSize();
}

void BSBookCoverCell::setBook(const std::shared_ptr<BookModel>& book) {
    if (!book || book == book_) {
        return;
    }
    book_ = book;
    bookView_->updateBookInfo(*book);
}
