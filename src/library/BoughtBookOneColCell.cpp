/*
 * Builds the row's button and prompt, fills them from a book and passes button taps on. The
 * constructor places both views for the starting width, and layoutSubviews places them again by
 * the same sums when the row's size changes. updateBookModel sets the button in two steps, first
 * by id and format, then by the book's source, so the second step can override the first. The book
 * it keeps is the one a tap hands to the delegate.
 */
#include "src/library/BoughtBookOneColCell.h"

#include "src/data/BookModel.h"
#include "src/ui/DownloadBtn.h"
#include "src/ui/ListCellStyle.h"
#include "src/util/DateUtil.h"
#include "src/util/QEBConstants.h"

#include "platform/views/Label.h"

namespace {

// Between the prompt's right end and the row's side margin.
constexpr double kPromptRightGap = 6;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

bool opensFormat(qint32 format) {
    return format == BookModel::FormatPDF || format == BookModel::FormatEPUB;
}

} // namespace

BoughtBookOneColCell::BoughtBookOneColCell(double width, const QString& identifier)
    : BookOneColCell(width, identifier) {
    setShowIndicatorView(false);
    const double height = cellHeight();
    const double side = QEBConstants::cellHorizontalMargin();
    auto* button = new DownloadBtn(platform::Button::Type::System,
                                   QRectF(width - kButtonWidth - side, 0, kButtonWidth, height));
    button->addTarget(this, &BoughtBookOneColCell::onTapDownloadBtn,
                      platform::Control::TouchUpInside);
    // Above the content view, so the row's own views never cover it.
    addSubview(button);
    downloadBtn_ = button;

    // The right-aligned text ends a small gap before the side margin. With a width of 375 and a
    // margin of 15, the frame runs from 375 - 15 - 6 - 200 = 154 to 354.
    auto* prompt =
        new platform::Label(QRectF(width - side - kPromptRightGap - kPromptWidth,
                                   (height - kPromptHeight) / 2, kPromptWidth, kPromptHeight));
    prompt->setBackgroundColor(Qt::transparent);
    prompt->setFont(platform::systemFont(kPromptFontSize));
    prompt->setTextColor(ListCellStyle::lightGrey());
    prompt->setTextAlignment(platform::TextAlignment::Right);
    prompt->setHidden(true);
    contentView()->addSubview(prompt);
    rightPromptLb_ = prompt;

    setShouldDrawSeperatorLine(true);
}

void BoughtBookOneColCell::updateBookModel(const std::shared_ptr<BookModel>& book) {
    // Kept before the null check, so a null book also replaces the old one and a later tap reports
    // nothing.
    bookModel_ = book;
    BookOneColCell::updateBookModel(book);
    detailLbl()->setTextColor(ListCellStyle::lightGrey());
    detailLbl()->setText(QString());
    if (!book) {
        return;
    }
    downloadBtn_->setDownloadStateWithBookModel(*book);

    // An id of 0 or less skips the format test, so such a book gets the button whatever its format
    // is, unless isZestReadCard() hides it.
    if (book->bookID() <= 0 || opensFormat(book->bookFormat())) {
        downloadBtn_->setHidden(book->isZestReadCard());
        rightPromptLb_->setHidden(true);
    } else {
        downloadBtn_->setHidden(true);
        rightPromptLb_->setText(text(kReadOnPcPrompt));
        rightPromptLb_->setHidden(false);
    }

    // Must follow the format step, as it has the last word on the button. A source without a case
    // keeps the blank detail line set above.
    switch (book->bookSource()) {
    case BookModel::SourceGift:
        detailLbl()->setText(text(kGiftFormat).arg(book->sentor()));
        break;
    case BookModel::SourceSubscription:
        if (!book->pass() || !book->isFluentRead()) {
            downloadBtn_->setHidden(true);
            detailLbl()->setText(text(kNoZestText));
        }
        break;
    case BookModel::SourceStoreBorrow:
        detailLbl()->setText(
            DateUtil::calculateDaysFrom(book->currentTime(), book->storeBorrowEndTime()));
        downloadBtn_->setHidden(false);
        break;
    case BookModel::SourceBuyBorrow:
        detailLbl()->setText(
            DateUtil::calculateDaysFrom(book->currentTime(), book->buyBorrowEndTime()));
        downloadBtn_->setHidden(false);
        break;
    default:
        break;
    }
}

void BoughtBookOneColCell::onTapDownloadBtn(platform::Button*) {
    BoughtBookOneColCellDelegate* listener = delegate_.get();
    if (listener && bookModel_) {
        listener->OnTabDownload(downloadBtn_, bookModel_, downloadBtn_->eventState());
    }
}

void BoughtBookOneColCell::layoutSubviews() {
    BookOneColCell::layoutSubviews();
    const double width = bounds().width();
    const double height = bounds().height();
    const double side = QEBConstants::cellHorizontalMargin();
    downloadBtn_->setFrame(QRectF(width - kButtonWidth - side, 0, kButtonWidth, height));
    // The prompt is placed in the content view, which may start off the row's left edge.
    const double offset = contentView()->frame().left();
    // Taking the offset off keeps the prompt still within the row: with the content view at 40, a
    // row position of 154 becomes 114 inside it.
    rightPromptLb_->setFrame(QRectF(width - side - kPromptRightGap - kPromptWidth - offset,
                                    (height - kPromptHeight) / 2, kPromptWidth, kPromptHeight));
}
