/*
 * Creates a row's labels once, refills them for each book and places them by hand on each layout
 * pass. updateCellWithBook sets the texts, fits the labels and asks for a layout; layoutSubviews
 * then measures up from the bottom edge for the number and from the number for the promotion.
 * cellHeightWithBook is static and needs no cell, so it repeats the vertical sums of that layout,
 * and the two have to change together.
 */
#include "src/commerce/orders/BriefOrderItemCell.h"

#include "src/data/BookModel.h"
#include "src/ui/ListCellStyle.h"
#include "src/ui/RichTextLabelHelper.h"
#include "src/util/QEBConstants.h"

#include "platform/components/RichTextLabel.h"
#include "platform/views/Label.h"

namespace {

constexpr char kFontName[] = "HelveticaNeue";
const QColor kNumberGrey(179, 179, 179);
constexpr int kTitleLines = 2;
constexpr double kLeftMargin = 21;
// Room kept between the title column and the price.
constexpr double kPriceRoom = 27 + 60;
// Enters both the row height and the promotion's position, so one change here keeps them in step.
constexpr double kPromotionGap = 4;

double rightMargin() {
    return ListCellStyle::isPad() ? 21 : 16;
}

double titleFontSize() {
    return ListCellStyle::isPad() ? 16 : 14;
}

QFont helvetica(double size) {
    return platform::fontWithSize(QFont(QString::fromLatin1(kFontName)), size);
}

} // namespace

BriefOrderItemCell::BriefOrderItemCell(CellStyle, const QString& reuseIdentifier)
    : CustomSeperatorLineCell(CellStyle::Subtitle, reuseIdentifier) {
    setSelectionStyle(SelectionStyle::None);
    const QFont labelFont = helvetica(QEBConstants::labelFontSize());
    textLabel()->setTextColor(kNumberGrey);
    textLabel()->setFont(labelFont);
    detailTextLabel()->setTextColor(ListCellStyle::darkGrey());
    detailTextLabel()->setFont(labelFont);

    auto* title = new platform::RichTextLabel();
    RichTextLabelHelper::setFontAndLineHeight(*title, helvetica(titleFontSize()),
                                              QEBConstants::timelineFontLineHeight());
    title->setTextColor(ListCellStyle::darkGrey());
    title->setNumberOfLines(kTitleLines);
    title->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    platform::RichTextAttributes token;
    token.foregroundColor = kNumberGrey;
    title->setTruncationTokenStringAttributes(token);
    title->setVerticalAlignment(platform::RichTextLabel::VerticalAlignment::Top);
    title->setBackgroundColor(Qt::transparent);
    title_ = title;
    contentView()->addSubview(title);

    auto* promotion = new platform::Label();
    promotion->setFont(platform::systemFont(QEBConstants::labelFontSize()));
    promotion->setTextColor(QEBConstants::themeMainColor());
    promotion->setBackgroundColor(Qt::transparent);
    // Stays hidden until a book with a promotion text is set.
    promotion->setHidden(true);
    promotionLb_ = promotion;
    contentView()->addSubview(promotion);
}

void BriefOrderItemCell::updateCellWithBook(const BookModel& book) {
    // The casts match the %ld and %.2f of the formats, since asprintf takes its arguments
    // unchecked.
    textLabel()->setText(QString::asprintf(kBookNumberFormat, long(book.bookID())));
    detailTextLabel()->setText(QString::asprintf(kPriceFormat, double(book.qvPrice())));
    title_->setText(QString::fromUtf8(kTitlePrefix) + book.title());
    promotionLb_->setText(book.promotion());
    // Set for every book, because a reused row may still show the promotion of another one;
    // layoutSubviews reads this flag too.
    promotionLb_->setHidden(book.promotion().isEmpty());
    ListCellStyle::fitLabel(*textLabel());
    ListCellStyle::fitLabel(*detailTextLabel());
    ListCellStyle::fitLabel(*promotionLb_);
    setNeedsLayout();
}

double BriefOrderItemCell::cellHeightWithBook(const BookModel& book) {
    const double labelSize = QEBConstants::labelFontSize();
    // The three intervals lie above the title, between title and number, and below the number.
    // With an interval of 10 and a label size of 12, a phone row is 30 + 14 + 12 = 56 high, or 72
    // with a promotion.
    double height = 3 * QEBConstants::cellInterval() + titleFontSize() + labelSize;
    if (!book.promotion().isEmpty()) {
        height += labelSize + kPromotionGap;
    }
    return height;
}

void BriefOrderItemCell::layoutSubviews() {
    CustomSeperatorLineCell::layoutSubviews();
    const double width = bounds().width();
    const double height = bounds().height();
    const double labelSize = QEBConstants::labelFontSize();
    const double interval = QEBConstants::cellInterval();
    const double lineHeight = QEBConstants::timelineFontLineHeight();
    // A phone row 320 wide leaves 320 - 21 - 16 - 87 = 196 for the title, number and promotion.
    const double contentWidth = width - kLeftMargin - rightMargin() - kPriceRoom;

    platform::Label& number = *textLabel();
    QRectF numberFrame(kLeftMargin, 0, contentWidth, number.sizeThatFits(QSizeF()).height());
    // Centring by the font size keeps the bottom gap independent of the fitted label height: in a
    // row 56 high, with label 12 and interval 10, the centre is at 40.
    numberFrame.moveCenter(QPointF(numberFrame.center().x(), height - labelSize / 2 - interval));
    number.setFrame(numberFrame);

    // Starts one line too high on purpose, to push out the blank line of kTitlePrefix. With
    // interval 10 and line height 20 the frame runs from -10 to 30, and the title's own line
    // begins at 10.
    title_->setFrame(QRectF(kLeftMargin, interval - lineHeight, contentWidth, 2 * lineHeight));

    platform::Label& price = *detailTextLabel();
    price.setTextAlignment(platform::TextAlignment::Right);
    const QSizeF priceSize = price.sizeThatFits(QSizeF());
    const QRectF priceFrame(width - rightMargin() - priceSize.width(),
                            (height - priceSize.height()) / 2, priceSize.width(),
                            priceSize.height());
    price.setFrame(priceFrame);

    if (!promotionLb_->isHidden()) {
        // Copies the number's column and height, then moves up by the gap and one label size: a
        // number at 49 puts the promotion at 33 when the label size is 12.
        QRectF promotionFrame = numberFrame;
        promotionFrame.moveTop(numberFrame.top() - kPromotionGap - labelSize);
        promotionLb_->setFrame(promotionFrame);
    }
}
