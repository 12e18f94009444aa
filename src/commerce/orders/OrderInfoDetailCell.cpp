/*
 * Lays out one row for a book of an order and fills it in. The constructor places the cover at the
 * left and derives the frames of the three labels from it, so these frames stay fixed for the
 * cell's life; setBookModel only changes contents. cellHeight must agree with that layout, as the
 * cover starts one margin below the top.
 */
#include "src/commerce/orders/OrderInfoDetailCell.h"

#include "src/data/BookModel.h"
#include "src/store/BookAtStoreListView.h"
#include "src/ui/BookCoverButton.h"
#include "src/ui/ListCellStyle.h"
#include "src/util/QEBConstants.h"

#include "platform/views/Label.h"

namespace {

constexpr double kCoverCropRate = 0.17;
constexpr double kTextGap = 16;
constexpr double kPriceRoom = 60;
constexpr double kTitleHeight = 20;
constexpr double kAuthorGap = 6;

platform::Label* addLabel(platform::View& content, const QRectF& frame, const QFont& font,
                          const QColor& color) {
    auto* label = new platform::Label(frame);
    label->setBackgroundColor(Qt::transparent);
    label->setFont(font);
    label->setTextColor(color);
    content.addSubview(label);
    return label;
}

} // namespace

OrderInfoDetailCell::OrderInfoDetailCell(double width, const QString& identifier)
    : CustomSeperatorLineCell(CellStyle::Default, identifier) {
    const double margin = QEBConstants::cellMarginBookList();
    auto* cover = new BookCoverButton(
        QRectF(margin, margin, QEBConstants::bookWidthInList(), QEBConstants::bookHeightInList()));
    cover->setCropRateOfLR(kCoverCropRate);
    cover->setUserInteractionEnabled(false);
    coverImg_ = cover;
    contentView()->addSubview(cover);

    const QRectF coverFrame = cover->frame();
    // The text column starts 16 past the cover's right edge and stops 60 short of the table's
    // right edge.
    const double x0 = coverFrame.left() + kTextGap + coverFrame.width();
    const double textWidth = width - x0 - kPriceRoom;
    const bool pad = ListCellStyle::isPad();
    const QFont titleFont = platform::boldSystemFont(pad ? 16 : 14);
    const QFont smallFont = platform::systemFont(QEBConstants::labelFontSize());
    titleLbl_ = addLabel(*contentView(), QRectF(x0, margin, textWidth, kTitleHeight), titleFont,
                         ListCellStyle::darkGrey());
    // Uses the title's font size, not its 20 high frame: on a phone 14 + 6 puts the author 20
    // below the margin, on a pad 16 + 6 puts it 22 below.
    const double authorTop = margin + (pad ? 16 : 14) + kAuthorGap;
    const double lineHeight = platform::fontLineHeight(smallFont);
    authorLbl_ = addLabel(*contentView(), QRectF(x0, authorTop, textWidth, lineHeight), smallFont,
                          ListCellStyle::lightGrey());
    priceLbl_ = addLabel(
        *contentView(),
        QRectF(x0, coverFrame.bottom() - platform::fontSize(smallFont), textWidth, lineHeight),
        smallFont, ListCellStyle::lightGrey());
    setSeparatorLineInset(margin);
}

double OrderInfoDetailCell::cellHeight() {
    return QEBConstants::bookHeightInList() + 2 * QEBConstants::cellMarginBookList();
}

void OrderInfoDetailCell::setBookModel(const std::shared_ptr<BookModel>& book) {
    // A null book leaves the row as it was, so a reused cell would keep the earlier book's texts.
    if (!book) {
        return;
    }
    BookAtStoreListView::showCover(*coverImg_, *book);
    titleLbl_->setText(book->title());
    authorLbl_->setText(book->author());
    // The argument is variadic and "%.2f" reads a double, hence the cast; a price of 12.5 gives
    // "12.50Kora币".
    priceLbl_->setText(QString::asprintf(kPriceFormat, double(book->qvPrice())));
}
