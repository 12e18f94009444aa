/*
 * Lays out a selection box and a book view side by side. The cell keeps the selection it is given
 * and decides nothing itself: the table's controller sets the book and the box state each time it
 * fills the row.
 */
#include "src/commerce/cart/BookInCartCell.h"

#include "src/commerce/BookInCartView.h"
#include "src/ui/DuoStateButton.h"
#include "src/ui/ListCellStyle.h"

BookInCartCell::BookInCartCell(CellStyle style, const QString& reuseIdentifier)
    : CustomSeperatorLineCell(style, reuseIdentifier) {
    setSelectionStyle(SelectionStyle::None);
    std::unique_ptr<DuoStateButton> box = DuoStateButton::buttonWithOffStateImageOnStateImage(
        QString::fromLatin1(kUnselectedImage), QString::fromLatin1(kSelectedImage));
    box->setFrame(QRectF(0, 0, boxSide(), boxSide()));
    box->setUserInteractionEnabled(false);
    // Ownership passes to the content view; actionBtn_ is a QPointer and merely watches the box.
    actionBtn_ = box.release();
    contentView()->addSubview(actionBtn_);
    bookView_ = new BookInCartView();
    contentView()->addSubview(bookView_);
}

double BookInCartCell::cellHeight() {
    return BookInCartView::viewHeight();
}

qreal BookInCartCell::boxSide() {
    return ListCellStyle::isPad() ? kBoxSidePad : kBoxSidePhone;
}

void BookInCartCell::setBook(const std::shared_ptr<BookModel>& book) {
    // Compares the object, not the book id, so another object for the same book is shown anew.
    if (book == book_) {
        return;
    }
    book_ = book;
    bookView_->setBook(book);
}

void BookInCartCell::setBookSelected(bool selected) {
    bookSelected_ = selected;
    actionBtn_->setIsOnState(selected);
}

void BookInCartCell::layoutSubviews() {
    CustomSeperatorLineCell::layoutSubviews();
    const QRectF content = contentView()->bounds();
    const qreal side = boxSide();
    // The box is centred in the row's height, and the book takes the rest of the width: on a
    // phone, 320 points leave it 266 from x 54.
    actionBtn_->setFrame(QRectF(0, (content.height() - side) / 2, side, side));
    bookView_->setFrame(QRectF(side, 0, content.width() - side, content.height()));
}
