#pragma once
// Pays a confirmed order from the wallet balance: lists the ordered books under a tip, asks
// once more, sends "/pay/purchase.json" and then shows the payment-success page, or offers the
// wallet when the balance is too low. A payment outlives the screen: its answer still takes the
// books out of the cart, asks the shelf for them and announces the balance change after the
// screen has gone; only the pages it would push need the screen. Main thread.

#include "src/app/RightSlideTableViewController.h"
#include "src/commerce/payment/BookCartToolBar.h"
#include "src/commerce/payment/PayOrderHeadView.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>

class BookModel;
class RXRequest;

class PayOrderViewController : public RightSlideTableViewController,
                               public BookCartToolBarDelegate {
    Q_OBJECT

public:
    static constexpr char kResource[] = "/pay/purchase.json";
    static constexpr char kPadTitle[] = "确认订单";
    static constexpr char kPhoneTitle[] = "确认支付";
    static constexpr char kHeadTotalFormat[] = "合计：%.2f Kora币";
    static constexpr char kHeadOrderFormat[] = "订单编号：%1";
    static constexpr char kBarTotalFormat[] = "合计：%.2fKora币";
    static constexpr char kPayItemTitle[] = "支付";
    static constexpr char kPromotionTitle[] = "提示";
    static constexpr char kPromotionButton[] = "知道了";
    static constexpr char kTipsIdentifier[] = "PayOrderTipsCell";
    static constexpr char kTipsText[] = "请在24小时内完成支付，过时订单将被自动取消";
    static constexpr char kTipsImage[] = "Icon_tips_light";
    static constexpr char kBookIdentifier[] = "BriefOrderItemCell";
    static constexpr char kConfirmTitle[] = "确认支付";
    static constexpr char kConfirmFormat[] = "用钱包余额支付%.2fKora币？";
    static constexpr char kCancelTitle[] = "取消";
    static constexpr char kOkTitle[] = "确定";
    static constexpr char kPayFailedText[] = "支付失败";
    static constexpr char kLowBalanceTitle[] = "余额不足";
    static constexpr char kLowBalanceFormat[] = "余额%.2f Kora币，还差%.2f。";
    static constexpr char kTopUpTitle[] = "马上充值";
    static constexpr char kPageName[] = "购物车_确认支付_iOS";
    static constexpr char kEventCategory[] = "书城_子模块";
    static constexpr char kEventLabel[] = "确认支付_去支付_PV";
    static constexpr char kBarBackgroundImage[] = "BG_Bar_Top.png";
    static constexpr qint64 kBalanceTooLowCode = 41;
    static constexpr qint64 kAlreadyPaidCode = 42;
    static constexpr qreal kHeadHeight = 140;
    static constexpr qreal kTipsHeight = 44;
    static constexpr qreal kBottomInset = 88;
    static constexpr int kBackgroundGrey = 242;

    // `initWithOrderID:orderCost:orderedBooks:promoteStr:`: nothing loads yet.
    PayOrderViewController(const QString& orderID, double orderCost,
                           const QList<std::shared_ptr<BookModel>>& orderedBooks,
                           const QString& promoteStr, QObject* parent = nullptr);
    ~PayOrderViewController() override;

    const QString& orderID() const { return orderID_; }
    double orderCost() const { return orderCost_; }
    const QList<std::shared_ptr<BookModel>>& orderedBooks() const { return orderedBooks_; }
    const QString& promoteStr() const { return promoteStr_; }
    PayOrderHeadView* headView() const { return headView_; }
    BookCartToolBar* toolBar() const { return toolBar_; }
    // The payment under way or answered last (it stays after the screen has gone).
    const std::shared_ptr<RXRequest>& payRequest() const { return payRequest_; }

    // The bar's confirm button and the tablet's "支付": asks before paying.
    void OnTapConfrim(platform::Button* sender) override;
    // Sends the payment, unless one is under way or there is no order id.
    void requestPayPurchase();
    // Takes the ordered books out of the cart (and the server's cart when logged in).
    void removeFromCart();
    void close();

    // True when every book is a subscription card, walking in order and stopping at the
    // first that is not; false for an empty list.
    static bool isAllZestReadCard(const QList<std::shared_ptr<BookModel>>& books);
    // The amounts the low-balance dialog shows: "余额%.2f Kora币，还差%.2f。".
    static QString lowBalanceText(double balance, double total);

    int numberOfSections(platform::TableView* tableView) override;
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    // What a payment's answer needs once the screen may have gone.
    struct Payment;

    void setConfirmEnabled(bool enabled);
    void showPromotion();
    // Pushes the success page; `orderID` empty leaves its order line out.
    void pushSuccessPage(double payPrice, const QString& orderID, bool allCards);
    void showLowBalance(const QVariantMap& reply);
    void forgetPayRequest();

    static void onPaid(const std::shared_ptr<Payment>& payment, const QString& replyText);
    static void onPayError(const std::shared_ptr<Payment>& payment, const QVariantMap& reply);
    static void onPayFailed(const std::shared_ptr<Payment>& payment, const QString& message);

    const QString orderID_;
    const double orderCost_;
    const QList<std::shared_ptr<BookModel>> orderedBooks_;
    const QString promoteStr_;
    QPointer<PayOrderHeadView> headView_;
    QPointer<BookCartToolBar> toolBar_;
    std::shared_ptr<RXRequest> payRequest_;
};
