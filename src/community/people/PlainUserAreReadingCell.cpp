/*
 * Shows a reader's book beside a download button. updateUser stores the pair, fills the book view
 * and sets the button's state from the book; a tap later hands the stored book and the button's
 * state at that moment to the weakly held delegate.
 */
#include "src/community/people/PlainUserAreReadingCell.h"

#include "src/data/BookModel.h"
#include "src/util/QEBConstants.h"

namespace {

// Kept free between the book's column and the button.
constexpr qreal kButtonRoom = 32 + 12;

} // namespace

PlainUserAreReadingCell::PlainUserAreReadingCell(CellStyle style, const QString& reuseIdentifier)
    : CustomSeperatorLineCell(style, reuseIdentifier) {
    auto* bookView = new UARBookView();
    contentView()->addSubview(bookView);
    bookView_ = bookView;
    auto* button =
        new DownloadBtn(platform::Button::Type::System, QRectF(0, 0, kButtonSide, kButtonSide));
    button->addTarget(this, &PlainUserAreReadingCell::onTapActionBtn,
                      platform::Control::TouchUpInside);
    contentView()->addSubview(button);
    btn_ = button;
}

qreal PlainUserAreReadingCell::CellHeight() {
    return BookAtStoreListView::viewHeight();
}

void PlainUserAreReadingCell::updateUser(const std::shared_ptr<RXUser>& user,
                                         const std::shared_ptr<BookModel>& ebook) {
    user_ = user;
    ebook_ = ebook;
    bookView_->updateViewWithEbook(ebook, user);
    // Undoes the hiding that an earlier book in this recycled row may have caused.
    btn_->setHidden(false);
    if (!ebook) {
        return;
    }
    btn_->setDownloadStateWithBookModel(*ebook);
    const qint32 format = ebook->bookFormat();
    // The format counts only for books with a positive ID; one with ID 0 keeps its button whatever
    // its format.
    if (ebook->bookID() > 0 && format != BookModel::FormatEPUB && format != BookModel::FormatPDF) {
        btn_->setHidden(true);
    }
}

void PlainUserAreReadingCell::onTapActionBtn(platform::Button*) {
    BoughtBookOneColCellDelegate* listener = delegate_.get();
    if (listener && ebook_) {
        listener->OnTabDownload(btn_, ebook_, btn_->eventState());
    }
}

void PlainUserAreReadingCell::prepareForReuse() {
    CustomSeperatorLineCell::prepareForReuse();
    // Only the enabled state and the borrowed mark are reset here; the button's visibility waits
    // for the next updateUser.
    btn_->setEnabled(true);
    borrowed_ = false;
}

void PlainUserAreReadingCell::layoutSubviews() {
    CustomSeperatorLineCell::layoutSubviews();
    const qreal width = bounds().width();
    const qreal height = bounds().height();
    const qreal margin = QEBConstants::singleCellHorizontalMargin();
    bookView_->setFrame(QRectF(margin, 0, width - 2 * margin - kButtonRoom, height));
    // With a width of 320 and a margin of 12, the book view spans 12 to 264 and the button 264 to
    // 308, ending at the right margin.
    btn_->setCenter(QPointF(bookView_->frame().right() + kButtonSide / 2, height / 2));
}
