#pragma once
// The row of one order in the order lists and at the head of the order detail: number, amount
// and time of ordering on the left, and at the right the order's state or, for a gift order
// whose book can still be sent, the send button. The reuse identifier picks the layout: the
// tablet's older-orders page, the customer-service picker (with the book's cover) or the
// normal one.

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "src/commerce/orders/OrderStateBtn.h"
#include "src/ui/BookCoverButton.h"
#include "src/ui/CustomSeperatorLineCell.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>

class OrderModel;
class OrderSendBookBtnDelegate;

class OrderCell : public CustomSeperatorLineCell {
    Q_OBJECT

public:
    static constexpr char kNormalIdentifier[] = "OrderCellForNormalOrderCell";
    static constexpr char kOlderOrdersForIpadIdentifier[] = "orderCellInOneMonthOrderForIpad";
    static constexpr char kCustomerServiceIdentifier[] = "orderCellKolKolCustomerService";
    static constexpr char kTagImageName[] = "sendBook_Order_Tag";
    static constexpr char kPlaceholderCoverName[] = "Placeholder_BookCover_Medium";
    static constexpr char kNumberCaption[] = "订单编号:";
    static constexpr char kAmountCaption[] = "订单金额:";
    static constexpr char kTimeCaption[] = "下单时间:";
    static constexpr char kFreeText[] = "免费";
    static constexpr char kMoneyFormat[] = "¥%.2f";
    static constexpr char kWalletFormat[] = "%.2fKora币";
    static constexpr char kCompleteText[] = "已完成";
    static constexpr char kUnfinishedText[] = "未完成";
    static constexpr char kWaitingClaimText[] = "等待领取";
    static constexpr char kClaimedText[] = "已领取";

    // Always the subtitle style, whatever `style` asks; the identifier picks the layout.
    explicit OrderCell(CellStyle style = CellStyle::Subtitle,
                       const QString& reuseIdentifier = QString());

    static double OrderCellHeight() { return 122; }

    const QString& identifier() const { return identifier_; }
    const std::shared_ptr<OrderModel>& model() const { return model_; }
    // Setting the order already shown does nothing.
    void setModel(const std::shared_ptr<OrderModel>& model);
    OrderSendBookBtnDelegate* delegate() const { return delegate_; }
    // Not owned: the owner outlives its rows or clears this.
    void setDelegate(OrderSendBookBtnDelegate* delegate) { delegate_ = delegate; }
    bool isFromSliderVC() const { return isFromSliderVC_; }
    // On a tablet the row then sits in a slide panel: captions at x 24, tag at x 0.
    void setIsFromSliderVC(bool fromSlider);

    OrderStateBtn* orderState() const { return orderState_; }
    platform::ImageView* tagImageView() const { return tagImageView_; }
    BookCoverButton* orderCoverView() const { return orderCoverView_; }
    platform::Label* orderNumLabel() const { return orderNumLabel_; }
    platform::Label* orderNum() const { return orderNum_; }
    platform::Label* orderAmountLabel() const { return orderAmountLabel_; }
    platform::Label* orderAmount() const { return orderAmount_; }
    platform::Label* orderOfTimeLabel() const { return orderOfTimeLabel_; }
    platform::Label* orderOfTime() const { return orderOfTime_; }

    // The send button's action: hands the row's order to the delegate.
    void OnDidClickSendBookBtn();

protected:
    void layoutSubviews() override;

private:
    enum class Layout { Normal, OlderOrdersForIpad, CustomerService };

    platform::Label* addLabel(const QString& text, double fontSize, const QColor& color);
    double captionX() const;
    double stateRight() const;
    void showState(const QString& text);

    QString identifier_;
    Layout layout_ = Layout::Normal;
    std::shared_ptr<OrderModel> model_;
    OrderSendBookBtnDelegate* delegate_ = nullptr;
    bool isFromSliderVC_ = false;
    QPointer<OrderStateBtn> orderState_;
    QPointer<platform::ImageView> tagImageView_;
    QPointer<BookCoverButton> orderCoverView_;
    QPointer<platform::Label> orderNumLabel_;
    QPointer<platform::Label> orderNum_;
    QPointer<platform::Label> orderAmountLabel_;
    QPointer<platform::Label> orderAmount_;
    QPointer<platform::Label> orderOfTimeLabel_;
    QPointer<platform::Label> orderOfTime_;
};
