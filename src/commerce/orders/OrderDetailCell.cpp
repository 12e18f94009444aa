/*
 * Shows one purchased book in a list row, filled either from an order line or straight from a
 * book. The constructor builds and places the labels once; afterwards setModel and setBookModel
 * change only their text, both writing the same labels and passing the price through showPrice.
 * Each setter compares pointers, so an object altered in place is not drawn again by setting it a
 * second time.
 */
#include "src/commerce/orders/OrderDetailCell.h"

#include "src/commerce/orders/OrderDetailModel.h"
#include "src/data/BookModel.h"
#include "src/ui/ListCellStyle.h"

#include "platform/views/Label.h"
#include "platform/views/Screen.h"

namespace {

constexpr double kTop = 16;
constexpr double kPriceRoom = 90;
constexpr double kPriceWidth = 75;
constexpr double kLargeHeight = 16;
constexpr double kNameHeight = 18;
constexpr double kSmallHeight = 14;
constexpr double kGap = 8;
constexpr double kNameCaptionWidth = 45;
constexpr double kNumberCaptionWidth = 75;

} // namespace

OrderDetailCell::OrderDetailCell(CellStyle, const QString& reuseIdentifier)
    : CustomSeperatorLineCell(CellStyle::Subtitle, reuseIdentifier) {
    setBackgroundColor(Qt::transparent);
    contentView()->setBackgroundColor(Qt::transparent);
    setBgColor(ListCellStyle::rowGrey());
    textLabel()->setBackgroundColor(Qt::transparent);
    detailTextLabel()->setBackgroundColor(Qt::transparent);
    detailTextLabel()->setTextAlignment(platform::TextAlignment::Right);
    setClipsToBounds(true);

    // Frames come from the width of the main screen, not of the cell, and nothing here moves them
    // later. The price column starts 90 from the right edge and is 75 wide, which leaves 15 free
    // beside it.
    const double screen = platform::Screen::mainScreen().bounds().width();
    const double margin = ListCellStyle::sideInset();
    const QColor dark = ListCellStyle::darkGrey();
    const QColor light = ListCellStyle::lightGrey();

    productPrices_ =
        addLabel(QRectF(screen - kPriceRoom, kTop, kPriceWidth, kLargeHeight), 16, dark);
    productPrices_->setTextAlignment(platform::TextAlignment::Right);
    const QRectF price = productPrices_->frame();
    priceUnit_ = addLabel(QRectF(price.left(), price.bottom() + kGap, price.width(), kSmallHeight),
                          14, light);
    priceUnit_->setTextAlignment(platform::TextAlignment::Right);
    priceUnit_->setText(QString::fromUtf8(kWalletUnit));

    platform::Label* nameCaption =
        addLabel(QRectF(margin, kTop, kNameCaptionWidth, kLargeHeight), 16, dark);
    nameCaption->setText(QString::fromUtf8(kNameCaption));
    const double nameX = nameCaption->frame().right();
    productName_ = addLabel(
        QRectF(nameX, kTop, screen - nameX - price.width() - margin, kNameHeight), 16, dark);

    // Caption and number share the second line with the price unit: both tops are 16 + 16 + 8 =
    // 40.
    platform::Label* numberCaption = addLabel(
        QRectF(margin, nameCaption->frame().bottom() + kGap, kNumberCaptionWidth, kSmallHeight), 14,
        light);
    numberCaption->setText(QString::fromUtf8(kNumberCaption));
    const QRectF number = numberCaption->frame();
    productNum_ = addLabel(QRectF(number.right(), number.top(),
                                  screen - number.right() - price.width() - margin, kSmallHeight),
                           14, light);
}

platform::Label* OrderDetailCell::addLabel(const QRectF& frame, double fontSize,
                                           const QColor& color) {
    auto* label = new platform::Label(frame);
    label->setBackgroundColor(Qt::transparent);
    label->setFont(platform::systemFont(fontSize));
    label->setTextColor(color);
    contentView()->addSubview(label);
    return label;
}

double OrderDetailCell::OrderDetailCellHeight() {
    // The lowest labels end at 40 + 14 = 54, so both heights leave some room beneath them.
    return ListCellStyle::isPad() ? 70 : 64;
}

// Both branches set the unit's hidden flag, because the same label may serve a free book and then
// a paid one: 12.5 gives "12.50" with the unit, 0 gives the free text and hides it.
void OrderDetailCell::showPrice(double price, const char* unit) {
    priceUnit_->setText(QString::fromUtf8(unit));
    if (price != 0) {
        productPrices_->setText(QString::asprintf(kPriceFormat, price));
        priceUnit_->setHidden(false);
    } else {
        productPrices_->setText(QString::fromUtf8(kFreeText));
        priceUnit_->setHidden(true);
    }
}

void OrderDetailCell::setBookModel(const std::shared_ptr<BookModel>& book) {
    if (book == bookModel_) {
        return;
    }
    bookModel_ = book;
    // A null book is remembered but the labels keep their last text; setting the earlier book
    // again then writes them anew.
    if (!book) {
        return;
    }
    showPrice(book->price(), kWalletUnit);
    productName_->setText(book->title());
    productNum_->setText(QString::asprintf(kBookNumberFormat, long(book->bookID())));
}

void OrderDetailCell::setModel(const std::shared_ptr<OrderDetailModel>& model) {
    if (model == model_) {
        return;
    }
    model_ = model;
    if (!model) {
        return;
    }
    const bool inMoney = model->orderMode() == 0 || model->orderMode() == 4;
    showPrice(model->price(), inMoney ? kMoneyUnit : kWalletUnit);
    const std::shared_ptr<BookModel>& book = model->bookModel();
    // A line without a book still shows its price, with an empty title and the number 0.
    productName_->setText(book ? book->title() : QString());
    productNum_->setText(QString::asprintf(kLineNumberFormat, long(book ? book->bookID() : 0)));
}
