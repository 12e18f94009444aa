#pragma once
// The foot of the order detail of a gift nobody has claimed yet: a prompt and the button that
// opens the gift page again.

#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>

class OrderSendBookBtnDelegate;

class OrderDetailFootView : public platform::View {
    Q_OBJECT

public:
    static constexpr char kPrompt[] = "没人领吗？您还可以送给别人哦～";
    static constexpr char kSendImageName[] = "to_SendBook";

    explicit OrderDetailFootView(const QRectF& frame);

    // Not owned.
    void setDelegate(OrderSendBookBtnDelegate* delegate) { delegate_ = delegate; }
    platform::Label* titleLabel() const { return titleLabel_; }
    platform::Button* sendBookBtn() const { return sendBookBtn_; }

    // Tells the delegate, with no order.
    void OnDidClickSendBookBtn();

private:
    OrderSendBookBtnDelegate* delegate_ = nullptr;
    QPointer<platform::Label> titleLabel_;
    QPointer<platform::Button> sendBookBtn_;
};
