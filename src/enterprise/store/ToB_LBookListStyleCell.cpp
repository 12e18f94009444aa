/*
 * Shows one book in a list row by handing its cover, title, author and summary to a single inner
 * view that fills the cell between a top and a bottom inset. A new book object sets the texts and
 * picks the cover: the picture at the book's address, or one drawn from the title when there is no
 * address. The row height given out beforehand and the insets used in layout must be changed
 * together.
 */
#include "src/enterprise/store/ToB_LBookListStyleCell.h"

#include "src/data/BookModel.h"
#include "src/enterprise/store/ToB_LWebAddress.h"
#include "src/store/StoreMetrics.h"
#include "src/ui/BookCover.h"
#include "src/util/PrintfFormat.h"
#include "src/util/QEBConstants.h"

#include "platform/views/Image.h"

namespace {

double topInset() {
    return storemetrics::byIdiom(4, 6);
}

double bottomInset() {
    return storemetrics::byIdiom(16, 18);
}

} // namespace

ToB_LBookListStyleCell::ToB_LBookListStyleCell(const QRectF& frame)
    : BSBasicCell(frame) {
    setBackgroundColor(Qt::transparent);
    auto* view = new ToB_LBookListStyleView();
    contentView()->addSubview(view);
    bookView_ = view;
}

ToB_LBookListStyleCell::~ToB_LBookListStyleCell() = default;

QSizeF ToB_LBookListStyleCell::itemSizeInsize(const QSizeF& size) {
    const double width = storemetrics::byIdiom(size.width(), size.width() * 0.5);
    // The added height equals the two insets of the layout, 4 + 16 = 20 on a phone and 6 + 18 = 24
    // on a tablet, so the inner view ends up exactly as high as the cover.
    return QSizeF(width, QEBConstants::bookHeightInShelf() + storemetrics::byIdiom(16, 20) + 4);
}

void ToB_LBookListStyleCell::setBook(const std::shared_ptr<BookModel>& book) {
    // A new cell holds no book, so a first call with null also returns here and leaves the labels
    // as they were made.
    if (book == book_) {
        return;
    }
    book_ = book;
    BookCoverButton* cover = bookView_->coverView();
    if (book && !book->coverURL().isEmpty()) {
        cover->setImageWithURLPlaceholderImage(
            toB_LWebAddress(book->coverURL()),
            platform::Image::named(QString::fromLatin1(kPlaceholderImageName)));
    } else if (book) {
        cover->setImageWithURLPlaceholderImage(QUrl(), platform::Image());
        // The cover's size is fixed by the layout; a cell configured before its first layout
        // draws at that size too.
        const QSizeF size(QEBConstants::bookWidthInShelf(), QEBConstants::bookHeightInShelf());
        // Set after the address and picture were emptied; in the other order the empty placeholder
        // would replace the drawn cover.
        cover->imgView()->setImage(BookCover::imageWithBookNameAndSize(book->title(), size));
    }
    bookView_->titleLabel()->setText(book ? book->title() : QString());
    // The prefix comes from the format, so it shows even when the author is empty.
    bookView_->authorLabel()->setText(
        PrintfFormat::format(kAuthorFormat, {book ? book->author() : QString()}));
    bookView_->summaryLabel()->setText(book ? book->bookDescription().trimmed() : QString());
}

void ToB_LBookListStyleCell::layoutSubviews() {
    BSBasicCell::layoutSubviews();
    const QRectF b = contentView()->bounds();
    // Before the cell has a real size the insets exceed its height; the clamp keeps the height
    // from going negative.
    bookView_->setFrame(
        QRectF(0, topInset(), b.width(), std::max(0.0, b.height() - topInset() - bottomInset())));
}
