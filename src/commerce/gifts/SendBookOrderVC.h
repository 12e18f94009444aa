#pragma once
// Pays a book bought as a gift: shows the gift package (cover, title, author), pays the order
// from the wallet balance ("/pay/purchase.json", business type 2), offers the wallet when the
// balance is short, links to the gift rules and, once the order is paid, opens the gift page
// from which the gift link is sent. A late reply after the screen has gone is dropped.
// Main thread.

#include "src/app/RightSlideTableViewController.h"
#include "src/commerce/gifts/SendBookInfoView.h"
#include "src/commerce/payment/PayOrderViewController.h"

#include "platform/views/Button.h"
#include "platform/views/Label.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>

class BookModel;

class SendBookOrderVC : public RightSlideTableViewController {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "送书订单";
    static constexpr char kPackedText[] = "您的图书礼包已打包成功!";
    static constexpr char kDescText[] = "支付后即可通过社交平台送出~";
    static constexpr char kPayTitle[] = "去结算";
    static constexpr char kPaidTitle[] = "已结算，去赠书";
    static constexpr char kRuleTitle[] = "查看礼包规则";
    static constexpr char kRulePageTitle[] = "送书规则";
    static constexpr char kRulePagePath[] = "/buySendRule.html";
    // The wallet payment's dialogs and answers, as the order payment has them.
    static constexpr const auto& kConfirmTitle = PayOrderViewController::kConfirmTitle;
    static constexpr const auto& kConfirmFormat = PayOrderViewController::kConfirmFormat;
    static constexpr const auto& kCancelTitle = PayOrderViewController::kCancelTitle;
    static constexpr const auto& kOkTitle = PayOrderViewController::kOkTitle;
    static constexpr const auto& kPayFailedText = PayOrderViewController::kPayFailedText;
    static constexpr const auto& kLowBalanceTitle = PayOrderViewController::kLowBalanceTitle;
    static constexpr const auto& kTopUpTitle = PayOrderViewController::kTopUpTitle;
    static constexpr char kGiftPageTitle[] = "支付成功";
    static constexpr char kPageName[] = "图书详情_送书订单_iOS";
    static constexpr const auto& kResource = PayOrderViewController::kResource;
    static constexpr char kOrderIdKey[] = "order_id";
    static constexpr char kBusinessTypeKey[] = "businessType";
    static constexpr char kQvOrderIdKey[] = "qv_order_id";
    static constexpr qint64 kSendBookBusiness = 2;
    static constexpr qint64 kBalanceTooLowCode = PayOrderViewController::kBalanceTooLowCode;
    static constexpr qint64 kAlreadyPaidCode = PayOrderViewController::kAlreadyPaidCode;
    static constexpr int kBackgroundGrey = 252;

    // `initWithOrderID:orderedBook:`: the order id as the detail page received it.
    SendBookOrderVC(const QString& orderID, const std::shared_ptr<BookModel>& orderedBook,
                    QObject* parent = nullptr);
    ~SendBookOrderVC() override;

    const QString& orderID() const { return orderID_; }
    void setOrderID(const QString& orderID) { orderID_ = orderID; }
    const std::shared_ptr<BookModel>& orderedBook() const { return orderedBook_; }
    void setOrderedBook(const std::shared_ptr<BookModel>& book) { orderedBook_ = book; }
    // The paid order's id from the purchase reply; 0 until then.
    qint64 qvOrderId() const { return qvOrderId_; }
    void setQvOrderId(qint64 id) { qvOrderId_ = id; }

    SendBookInfoView* infoView() const { return infoView_; }
    platform::Label* textLabel() const { return textLabel_; }
    platform::Label* descLabel() const { return descLabel_; }
    platform::Button* payOrderBtn() const { return payOrderBtn_; }
    platform::Button* paySuccessBtn() const { return paySuccessBtn_; }
    platform::Button* giftRuleBtn() const { return giftRuleBtn_; }

    // The pay button: asks before paying.
    void paySendBookOrder();
    // Sends the payment, unless there is no order id or a payment is under way.
    void requestPayPurchase();
    // The rule button: the gift rules web page.
    void gotoGiftRule();
    // Opens the gift page of `orderId` (below 1: of qvOrderId); "支付失败" without any.
    void gotoSendBookGiftWithOrderId(qint64 orderId);
    // The dialog texts, filled as the screen shows them.
    static QString confirmText(double price);
    static QString lowBalanceText(double balance, double total);
    // The gift rules page's address on the mobile site.
    static QString giftRuleAddress();

    int numberOfRows(platform::TableView* tableView, int section) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void setupSubViews();
    platform::Button* setupBgButtonWithTitle(const QString& title, const QRectF& frame,
                                             const QColor& bgColor);
    void showPaid();
    void onPaid(const QString& replyText);
    void onPayError(const QVariantMap& reply);
    void onPayFailed(const QString& message);
    void showLowBalance(const QVariantMap& reply);

    QString orderID_;
    std::shared_ptr<BookModel> orderedBook_;
    qint64 qvOrderId_ = 0;
    QPointer<SendBookInfoView> infoView_;
    QPointer<platform::Label> textLabel_;
    QPointer<platform::Label> descLabel_;
    QPointer<platform::Button> payOrderBtn_;
    QPointer<platform::Button> paySuccessBtn_;
    QPointer<platform::Button> giftRuleBtn_;
};
