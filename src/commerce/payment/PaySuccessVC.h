#pragma once
// The page after an order was paid ("订单完成"): a done mark, the order number, a picture of
// where the books went and two ways on, back to the store or to the shelf (to the "me" tab when
// only subscription cards were bought). It announces the purchase when it loads and, each time
// a logged-in user sees it, tells of the points earned and asks for the unread flags 5 s later.
// Everything sits in the table's header. Main thread.

#include "src/app/RightSlideTableViewController.h"

#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

class PaySuccessVC : public RightSlideTableViewController {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "订单完成";
    static constexpr char kBoughtNotification[] = "ebook has success bounght notification";
    static constexpr char kPointsHud[] = "您已支付成功,获得积分,请稍后到\"我-积分\"查看。";
    static constexpr char kDoneText[] = "支付成功，您的订单已完成！";
    static constexpr char kOrderFormat[] = "订单号：%1";
    static constexpr char kStoreTitle[] = "继续逛书城";
    static constexpr char kShelfTitle[] = "去书架";
    static constexpr char kDoneImage[] = "Icon_pay_done_correct";
    static constexpr char kGuideImage[] = "Icon_pay_done_guide";
    static constexpr char kPageName[] = "购物车_支付成功_iOS";
    static constexpr qint64 kUnreadDelayMs = 5000;
    static constexpr qint64 kTabSwitchDelayMs = 300;

    explicit PaySuccessVC(QObject* parent = nullptr);
    ~PaySuccessVC() override;

    // Set before the view loads. The amount is kept, not shown.
    double payPrice() const { return payPrice_; }
    void setPayPrice(double price) { payPrice_ = price; }
    const QString& orderID() const { return orderID_; }
    void setOrderID(const QString& orderID) { orderID_ = orderID; }
    bool isAllZestReadCard() const { return isAllZestReadCard_; }
    void setIsAllZestReadCard(bool all) { isAllZestReadCard_ = all; }

    platform::View* headView() const { return headView_; }
    platform::ImageView* doneIcon() const { return doneIcon_; }
    platform::Label* doneLabel() const { return doneLabel_; }
    // Hidden when the page has no order id.
    platform::Label* orderLabel() const { return orderLabel_; }
    platform::ImageView* guideImage() const { return guideImage_; }
    platform::Button* storeButton() const { return storeButton_; }
    platform::Button* shelfButton() const { return shelfButton_; }

    void OnTabGoShelf();
    void OnTabGoStore();
    // Leaves the payment road: the panel closes, else the stack returns to its root.
    void onTapBackItem();

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void setupHeadView();
    void layoutHeadView();
    // The outermost controller presenting the page's stack, or null.
    platform::ViewController* outermostPresenter() const;

    double payPrice_ = 0;
    QString orderID_;
    bool isAllZestReadCard_ = false;
    QPointer<platform::View> headView_;
    QPointer<platform::ImageView> doneIcon_;
    QPointer<platform::Label> doneLabel_;
    QPointer<platform::Label> orderLabel_;
    QPointer<platform::ImageView> guideImage_;
    QPointer<platform::Button> storeButton_;
    QPointer<platform::Button> shelfButton_;
};
