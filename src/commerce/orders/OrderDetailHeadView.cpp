/*
 * Puts the order's row at the top and, when asked for receive details, a block with two caption
 * and value pairs under it. That choice is made in the constructor; in the plain head the receive
 * pointers stay null. Filling takes two steps: setModel only stores the order, and setDetailModel
 * then hands it to the row and shows the line's claimer, so setModel has to come first.
 */
#include "src/commerce/orders/OrderDetailHeadView.h"

#include "src/commerce/orders/OrderCell.h"
#include "src/commerce/orders/OrderDetailModel.h"
#include "src/ui/ListCellStyle.h"

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

namespace {

constexpr double kReceiveShare = 0.6;
constexpr double kCaptionWidth = 85;
constexpr double kLabelHeight = 16;
constexpr double kFirstTop = 16;
constexpr double kSecondGap = 12;
constexpr double kGiftSeparatorInset = 16;

platform::Label* receiveLabel(platform::View& parent, const QRectF& frame, const QString& text) {
    auto* label = new platform::Label(frame);
    label->setBackgroundColor(Qt::transparent);
    label->setFont(platform::systemFont(14));
    label->setTextColor(ListCellStyle::lightGrey());
    label->setText(text);
    parent.addSubview(label);
    return label;
}

} // namespace

OrderDetailHeadView::OrderDetailHeadView(const QRectF& frame, bool withReceiveInfo)
    : platform::View(frame) {
    const double width = frame.width();
    auto* row = new OrderCell();
    row->setFrame(QRectF(0, kRowTop, width, OrderCell::OrderCellHeight()));
    // The page may make the head before its list has a width; the list then widens the head,
    // and its rows follow.
    row->setAutoresizingMask(platform::View::FlexibleWidth);
    if (ListCellStyle::isPad()) {
        row->setIsFromSliderVC(true);
    }
    row->tagImageView()->setHidden(true);
    row->setDrawHeadLine(true);
    // With the block below, the separator divides two parts of one head and is inset by 16 at both
    // ends; in the plain head the inset is 0.
    const double inset = withReceiveInfo ? kGiftSeparatorInset : 0;
    row->setSeparatorLineInset(inset);
    row->setSeparatorLineTailInset(inset);
    orderInfoView_ = row;
    addSubview(row);
    if (!withReceiveInfo) {
        return;
    }

    // The row ends at 20 + 122 = 142 and the block adds 122 * 0.6 = 73.2, so a claimed head needs
    // a height of 215.2. The second pair ends at 60 inside the block.
    auto* info = new platform::View(
        QRectF(0, row->frame().bottom(), width, OrderCell::OrderCellHeight() * kReceiveShare));
    info->setBackgroundColor(ListCellStyle::rowGrey());
    info->setAutoresizingMask(platform::View::FlexibleWidth);
    receiveInfoView_ = info;
    addSubview(info);
    const double margin = ListCellStyle::sideInset();
    receiveNameLabel_ = receiveLabel(*info, QRectF(margin, kFirstTop, kCaptionWidth, kLabelHeight),
                                     QString::fromUtf8(kReceiveNameCaption));
    const double valueX = receiveNameLabel_->frame().right();
    receiveName_ = receiveLabel(
        *info, QRectF(valueX, kFirstTop, width - margin - valueX, kLabelHeight), QString());
    receiveName_->setAutoresizingMask(platform::View::FlexibleWidth);
    const double secondTop = receiveNameLabel_->frame().bottom() + kSecondGap;
    receiveTimeLabel_ = receiveLabel(*info, QRectF(margin, secondTop, kCaptionWidth, kLabelHeight),
                                     QString::fromUtf8(kReceiveTimeCaption));
    receiveTime_ = receiveLabel(
        *info, QRectF(valueX, secondTop, width - margin - valueX, kLabelHeight), QString());
    receiveTime_->setAutoresizingMask(platform::View::FlexibleWidth);
}

void OrderDetailHeadView::setDetailModel(const std::shared_ptr<OrderDetailModel>& line) {
    if (line == detailModel_) {
        return;
    }
    detailModel_ = line;
    // The only place where the row gets the order. An order stored later reaches the row when a
    // different line is set.
    orderInfoView_->setModel(model_);
    // receiveName_ and receiveTime_ are created together, so one test covers both. A null line
    // leaves the previous claimer's text standing.
    if (receiveName_ && line) {
        receiveName_->setText(line->acceptNickName());
        receiveTime_->setText(line->acceptTime());
    }
}
