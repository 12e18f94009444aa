/*
 * Wraps one cover view in a collection cell and passes books on to it. Item sizes come from the
 * cover view's statics, so they are known before a cell exists. The view is held by a QPointer,
 * which turns null if the view is destroyed elsewhere, so both setBook forms check it before
 * drawing.
 */
#include "src/store/BSBookCoverCell.h"

#include "src/data/BookModel.h"
#include "src/store/BookAtStoreCoverView.h"

#include "platform/views/ReplaceKeptView.h"

BSBookCoverCell::BSBookCoverCell(const QRectF& frame)
    : BSBookCoverCell(frame, new BookAtStoreCoverView(QRectF(QPointF(), frame.size()))) {}

BSBookCoverCell::BSBookCoverCell(const QRectF& frame, BookAtStoreCoverView* view)
    : BSBasicCell(frame) {
    setBookView(view);
}

BSBookCoverCell::~BSBookCoverCell() = default;

QSizeF BSBookCoverCell::itemSizeInsize(const QSizeF&) {
    return BookAtStoreCoverView::itemSize();
}

QSizeF BSBookCoverCell::itemSizeInsizeWithShowInfo(const QString& showInfo) {
    return BookAtStoreCoverView::itemSizeWithShowInfo(showInfo);
}

void BSBookCoverCell::setBookView(BookAtStoreCoverView* view) {
    if (!platform::replaceKeptView(bookView_, view)) {
        return;
    }
    if (view) {
        view->setFrame(contentView()->bounds());
        view->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
        contentView()->addSubview(view);
    }
}

void BSBookCoverCell::setBook(const std::shared_ptr<BookModel>& book) {
    // Compares the object, not its contents: a book changed in place is not redrawn. A null book
    // is stored but leaves the view as it was.
    if (book == book_) {
        return;
    }
    book_ = book;
    if (book_ && bookView_) {
        bookView_->updateBookInfo(*book_);
    }
}

void BSBookCoverCell::setBook(const std::shared_ptr<BookModel>& book, const QString& showInfo) {
    if (book == book_) {
        return;
    }
    book_ = book;
    if (book_ && bookView_) {
        bookView_->updateBookInfo(*book_, showInfo);
    }
}
