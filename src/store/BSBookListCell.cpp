/*
 * Shows one book row by filling the content view with a BSBookListCellView and passing the book,
 * arrow and position on to it. The row view holds that state; the cell itself keeps the badge
 * flag. setBook reads the flag, so changing it later leaves the shown badge alone until the next
 * setBook.
 */
#include "src/store/BSBookListCell.h"

#include "src/store/BookAtStoreListView.h"
#include "src/ui/BookCoverButton.h"
#include "src/ui/ListCellStyle.h"

BSBookListCell::BSBookListCell(const QRectF& frame)
    : BSBasicCell(frame) {
    auto* view = new BSBookListCellView(contentView()->bounds());
    view->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    view->setShouldDrawTopLine(true);
    view->setShouldDrawArrow(!ListCellStyle::isPad());
    contentView()->addSubview(view);
    bookView_ = view;
}

BSBookListCell::~BSBookListCell() = default;

QSizeF BSBookListCell::itemSizeInsize(const QSizeF& size) {
    // Two tablet cells fill a row: a width of 768 gives 384 each, while a phone's 375 stays 375.
    const double width = ListCellStyle::isPad() ? size.width() / 2 : size.width();
    return QSizeF(width, BookAtStoreListView::viewHeight());
}

const std::shared_ptr<BookModel>& BSBookListCell::book() const {
    return bookView_->book();
}

void BSBookListCell::setBook(const std::shared_ptr<BookModel>& book) {
    bookView_->setBook(book);
    // A reused cell never keeps the badge of its last book.
    bookView_->cover()->setSmallSalesTag(
        isShowBookTag_ ? QString::fromUtf8(BookCoverButton::kPaperTag) : QString());
}

bool BSBookListCell::shouldDrawArrow() const {
    return bookView_->shouldDrawArrow();
}

void BSBookListCell::setShouldDrawArrow(bool draw) {
    bookView_->setShouldDrawArrow(draw);
}

qint64 BSBookListCell::listCellPosition() const {
    return bookView_->listCellPosition();
}

void BSBookListCell::setListCellPosition(qint64 position) {
    bookView_->setListCellPosition(position);
}
