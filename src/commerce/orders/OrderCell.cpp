/*
 * Shows one order in a row whose layout is fixed at construction by the reuse identifier. The
 * constructor creates the subviews, setModel fills them from an order, and layoutSubviews places
 * them with captionX as the left edge and stateRight as the right one. Both edges depend on the
 * device, the layout and isFromSliderVC_, and are worked out from screen or slide page widths
 * rather than the row's bounds. A tap on the send button reaches the delegate together with the
 * order last set.
 */
#include "src/commerce/orders/OrderCell.h"

#include "src/commerce/orders/OrderModel.h"
#include "src/commerce/orders/OrderSendBookBtnDelegate.h"
#include "src/commerce/orders/OrderStateBtn.h"
#include "src/ui/BookCoverButton.h"
#include "src/ui/ListCellStyle.h"
#include "src/util/QEBConstants.h"

#include "platform/views/Button.h"
#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"

namespace {

constexpr double kCaptionTop = 24;
constexpr double kNumberCaptionWidth = 82;
constexpr double kCaptionWidth = 85;
constexpr double kNumberHeight = 16;
constexpr double kSmallHeight = 14;
constexpr double kAmountGap = 16;
constexpr double kTimeGap = 12;
constexpr double kCoverWidth = 60;
constexpr double kCoverHeight = 81;
constexpr double kCoverCropRate = 0.17;
constexpr double kCoverRoom = 70;
constexpr double kSlideInset = 24;
// The tablet's order page leaves the vertical tab bar's 64 points and takes 3/5 of the rest.
constexpr double kTabBarWidth = 64;

// Right margin of the row, and also the left one for the older orders on a tablet.
double sideMargin() {
    return ListCellStyle::isPad() ? 24 : 16;
}

// The normal left margin: on a tablet the rows stand in by the card margin.
double normalMargin() {
    return ListCellStyle::isPad() ? 24 + ListCellStyle::kCardMargin : 16;
}

double screenWidth() {
    return platform::Screen::mainScreen().bounds().width();
}

} // namespace

OrderCell::OrderCell(CellStyle, const QString& reuseIdentifier)
    : CustomSeperatorLineCell(CellStyle::Subtitle, reuseIdentifier)
    , identifier_(reuseIdentifier) {
    // The identifier alone picks the layout, so a table must register its rows under the matching
    // one; any other identifier keeps the default. It has to be settled here, before the cover is
    // created below.
    if (reuseIdentifier == QLatin1String(kOlderOrdersForIpadIdentifier)) {
        layout_ = Layout::OlderOrdersForIpad;
    } else if (reuseIdentifier == QLatin1String(kCustomerServiceIdentifier)) {
        layout_ = Layout::CustomerService;
    }
    setBackgroundColor(Qt::transparent);
    contentView()->setBackgroundColor(Qt::transparent);
    setBgColor(ListCellStyle::rowGrey());
    setClipsToBounds(true);
    textLabel()->setBackgroundColor(Qt::transparent);
    detailTextLabel()->setBackgroundColor(Qt::transparent);
    detailTextLabel()->setTextAlignment(platform::TextAlignment::Right);

    auto* state = new OrderStateBtn();
    state->sendBookBtn()->addTarget(this, &OrderCell::OnDidClickSendBookBtn,
                                    platform::Control::TouchUpInside);
    orderState_ = state;
    contentView()->addSubview(state);

    auto* tag = new platform::ImageView(platform::Image::named(QString::fromLatin1(kTagImageName)));
    tagImageView_ = tag;
    contentView()->addSubview(tag);

    // Only this layout has a cover, which is why later code tests orderCoverView_ before using it.
    if (layout_ == Layout::CustomerService) {
        auto* cover = new BookCoverButton(QRectF(0, 0, kCoverWidth, kCoverHeight));
        cover->setBackgroundColor(Qt::cyan);
        cover->setCropRateOfLR(kCoverCropRate);
        orderCoverView_ = cover;
        contentView()->addSubview(cover);
    }

    const QColor dark = ListCellStyle::darkGrey();
    const QColor light = ListCellStyle::lightGrey();
    // Captions keep their text for the life of the cell; the value labels start empty and are
    // filled by setModel.
    orderNumLabel_ = addLabel(QString::fromUtf8(kNumberCaption), 16, dark);
    orderNum_ = addLabel(QString(), 16, dark);
    orderAmountLabel_ = addLabel(QString::fromUtf8(kAmountCaption), 14, light);
    orderAmount_ = addLabel(QString(), 14, light);
    orderOfTimeLabel_ = addLabel(QString::fromUtf8(kTimeCaption), 14, light);
    orderOfTime_ = addLabel(QString(), 14, light);
}

// Adds the label to the content view and returns it so that the caller can keep it for later
// filling and placing.
platform::Label* OrderCell::addLabel(const QString& text, double fontSize, const QColor& color) {
    auto* label = new platform::Label();
    label->setBackgroundColor(Qt::transparent);
    label->setFont(platform::systemFont(fontSize));
    label->setTextColor(color);
    label->setText(text);
    contentView()->addSubview(label);
    return label;
}

void OrderCell::setIsFromSliderVC(bool fromSlider) {
    isFromSliderVC_ = fromSlider;
    // The flag moves the captions, the state view and the tag, so a change needs a new layout
    // pass.
    setNeedsLayout();
}

// On a tablet the slide page overrides the layout and gives 24. Otherwise the customer service
// rows make room for the cover: on a phone the cover spans 16 to 76 and the captions start at 16 +
// 70 = 86.
double OrderCell::captionX() const {
    if (ListCellStyle::isPad() && isFromSliderVC_) {
        return kSlideInset;
    }
    switch (layout_) {
    case Layout::OlderOrdersForIpad:
        return sideMargin();
    case Layout::CustomerService:
        return normalMargin() + kCoverRoom;
    case Layout::Normal:
        break;
    }
    return normalMargin();
}

// On a phone 375 wide the edge is 375 - 16 = 359. On a tablet 1024 wide the normal page gives
// (1024 - 64) * 3 / 5 - 32 - 24 = 520, while older orders and slide pages measure from the slide
// page's width.
double OrderCell::stateRight() const {
    if (!ListCellStyle::isPad()) {
        return screenWidth() - sideMargin();
    }
    if (layout_ == Layout::OlderOrdersForIpad || isFromSliderVC_) {
        return QEBConstants::slidePageWidth() - sideMargin();
    }
    return (screenWidth() - kTabBarWidth) * 3 / 5 - 32 - sideMargin();
}

void OrderCell::layoutSubviews() {
    CustomSeperatorLineCell::layoutSubviews();
    // The common row height, not the bounds, centres the cover and the state view, so the table's
    // rows must use the same height.
    const double height = OrderCellHeight();
    const double width = screenWidth();
    const double x = captionX();
    const double margin = sideMargin();

    // Each line hangs from the one above: the number spans 24 to 40, the amount 56 to 70 and the
    // time 82 to 96. Changing one height or gap moves the lines below it.
    const QRectF numberCaption(x, kCaptionTop, kNumberCaptionWidth, kNumberHeight);
    orderNumLabel_->setFrame(numberCaption);
    // The value starts where its caption ends and runs to the right margin of the screen.
    orderNum_->setFrame(QRectF(numberCaption.right(), numberCaption.top(),
                               width - numberCaption.right() - margin, kNumberHeight));
    const QRectF amountCaption(x, numberCaption.bottom() + kAmountGap, kCaptionWidth, kSmallHeight);
    orderAmountLabel_->setFrame(amountCaption);
    orderAmount_->setFrame(QRectF(amountCaption.right(), amountCaption.top(),
                                  width - amountCaption.right() - margin, kSmallHeight));
    const QRectF timeCaption(x, amountCaption.bottom() + kTimeGap, kCaptionWidth, kSmallHeight);
    orderOfTimeLabel_->setFrame(timeCaption);
    orderOfTime_->setFrame(
        QRectF(timeCaption.right(), timeCaption.top(), width - margin, kSmallHeight));

    if (orderCoverView_) {
        orderCoverView_->setFrame(
            QRectF(normalMargin(), (height - kCoverHeight) / 2, kCoverWidth, kCoverHeight));
    }
    // On a tablet the tag moves in with the card, except on a slide page, where it sits at the
    // row's edge.
    const double tagX = ListCellStyle::isPad() && !isFromSliderVC_ ? ListCellStyle::kCardMargin : 0;
    // Sized to its image first, because the next line takes the size from the frame.
    tagImageView_->sizeToFit();
    tagImageView_->setFrame(QRectF(QPointF(tagX, 0), tagImageView_->frame().size()));
    // Right-aligned: the left edge is the right edge less the fixed width.
    orderState_->setFrame(QRectF(stateRight() - OrderStateBtn::kWidth,
                                 (height - OrderStateBtn::kHeight) / 2, OrderStateBtn::kWidth,
                                 OrderStateBtn::kHeight));
}

// Swaps the send button for the state text, so an empty text leaves the place blank. Both control
// states get the text, so that pressing does not bring back an older one.
void OrderCell::showState(const QString& text) {
    orderState_->sendBookBtn()->setHidden(true);
    platform::Button* state = orderState_->stateBtn();
    state->setHidden(false);
    state->setTitle(text, platform::Control::StateNormal);
    state->setTitle(text, platform::Control::StateHighlighted);
}

void OrderCell::setModel(const std::shared_ptr<OrderModel>& model) {
    // Compares pointers, not contents: an order object changed in place is not drawn again by
    // setting it once more.
    if (model == model_) {
        return;
    }
    model_ = model;
    // The null is remembered, so setting the former order afterwards fills the row again.
    if (!model) {
        return;
    }
    const OrderModel& order = *model;
    if (orderCoverView_) {
        orderCoverView_->setImageWithURLPlaceholderImage(
            QUrl(order.imgUrl()),
            platform::Image::named(QString::fromLatin1(kPlaceholderCoverName)));
    }
    orderNum_->setText(QString::number(order.orderId()));
    // Tested before the order mode, so a price of 0 shows the free text in every mode. Otherwise
    // modes 0 and 4 use the money format and the rest the wallet format.
    if (order.price() == 0) {
        orderAmount_->setText(QString::fromUtf8(kFreeText));
    } else if (order.orderMode() == 0 || order.orderMode() == 4) {
        orderAmount_->setText(QString::asprintf(kMoneyFormat, order.price()));
    } else {
        orderAmount_->setText(QString::asprintf(kWalletFormat, order.price()));
    }
    orderOfTime_->setText(order.orderTime());

    // An order without a known state shows no text rather than the text of the order this
    // row showed before.
    if (order.orderModelType() != OrderModel::kGiftOrderType) {
        showState(order.orderStatus() == OrderModel::kCompleteStatus
                      ? QString::fromUtf8(kCompleteText)
                  : order.orderStatus() == OrderModel::kUnfinishedStatus
                      ? QString::fromUtf8(kUnfinishedText)
                      : QString());
        // Ends here because the sent status below is read for gifts only.
        return;
    }
    // A gift with status 0 or kSentAgain can be sent, so the button replaces the state text; the
    // other values go through showState, which hides the button again on a reused row. An unknown
    // status shows neither button nor text.
    switch (order.sentStatus()) {
    case 0:
    case OrderModel::kSentAgain:
        orderState_->stateBtn()->setHidden(true);
        orderState_->sendBookBtn()->setHidden(false);
        break;
    case OrderModel::kSentWaiting:
        showState(QString::fromUtf8(kWaitingClaimText));
        break;
    case OrderModel::kSentClaimed:
        showState(QString::fromUtf8(kClaimedText));
        break;
    default:
        showState(QString());
        break;
    }
}

void OrderCell::OnDidClickSendBookBtn() {
    // Without a delegate the tap does nothing; OneOrderListPage sets one for gift rows only.
    if (delegate_) {
        delegate_->OnDidClickSendBook(model_);
    }
}
