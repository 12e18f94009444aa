#include "community/people/BookListStarCell.h"

#include "data/BookModel.h"

#include "platform/components/RichTextLabel.h"

#include <cmath>

BookListStarCell::BookListStarCell(CellStyle style, const QString& reuseIdentifier)
    : BSBookListTableCell(style, reuseIdentifier) {
    auto* rate = new RXDisabledRateView();
    rate->setPadding(0);
    contentView()->addSubview(rate);
    rate_ = rate;
    auto* desc = new platform::Label();
    desc->setFont(platform::systemFont(kDescFontSize));
    desc->setTextColor(QColor(kDescGrey, kDescGrey, kDescGrey));
    desc->setBackgroundColor(Qt::transparent);
    contentView()->addSubview(desc);
    descLb_ = desc;
}

void BookListStarCell::setBook(const std::shared_ptr<BookModel>& book) {
    BSBookListTableCell::setBook(book);
    if (!book) {
        return;
    }
    rate_->setRate(double(book->starLevel()));
    descLb_->setText(QString::fromUtf8(kNoteCountFormat).arg(book->noteCount()));
    setNeedsLayout();
}

void BookListStarCell::layoutSubviews() {
    BSBookListTableCell::layoutSubviews();
    BSBookListCellView* row = bookView();
    if (!row || !row->recommendation() || !row->cover()) {
        return;
    }
    // The stars and the note count line up with the row's text column, which the row places
    // when it lays out: before the first pass it still stands at the origin.
    row->layoutIfNeeded();
    const QRectF text =
        row->recommendation()->convertRectToView(row->recommendation()->bounds(), contentView());
    const QRectF cover = row->cover()->convertRectToView(row->cover()->bounds(), contentView());
    const qreal x = std::round(text.x());
    const qreal width = std::round(text.width());
    const qreal bottom = std::round(cover.bottom());
    rate_->setFrame(QRectF(x, bottom - kRateHeight, width, kRateHeight));
    descLb_->setFrame(QRectF(x, bottom - kDescBottomGap, width, kDescHeight));
}
