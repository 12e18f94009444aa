#pragma once
// The base of the tablet order pages that show one of the two order lists: its own
// PersonOrderDAO, the list kept latest first, pull-to-refresh and infinite scrolling of the
// page's table, the answers of its own list (an empty first page shows a prompt, an empty or
// failed later page steps back), a first load when the view loads with the list empty, the
// send-a-book page of a gift, the detail page of a tapped order, the reload when a send-a-book
// page is left, and the page tracking. Main thread.

#include "src/commerce/orders/OrderListPaging.h"
#include "src/commerce/orders/OrderSendBookBtnDelegate.h"
#include "src/net/QVBaseDAO.h"
#include "src/net/WithRXRequestTableViewController.h"

#include <memory>

class OrderCell;
class OrderModel;
class PersonOrderDAO;

class OneOrderListPage : public WithRXRequestTableViewController,
                         public DAODelegate,
                         public OrderSendBookBtnDelegate {
    Q_OBJECT

public:
    using Orders = OrderListPaging::Orders;

    static constexpr char kEventPageName[] = "个人中心_订单_PV";
    static constexpr qreal kRowInset = 18.5;

    ~OneOrderListPage() override;

    PersonOrderDAO& personOrderDAO() const { return *personOrderDAO_; }
    OrderListPaging::List list() const { return list_; }

    // Starts the pull-to-refresh of the table.
    void refreshOrderList();
    void OnDidClickSendBook(const std::shared_ptr<OrderModel>& order) override;
    void onBackBtnPressed();

    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override;

protected:
    OneOrderListPage(OrderListPaging::List list, const char* emptyPrompt, const char* pageName,
                     platform::TableView::Style style, QObject* parent);

    Orders& orderDatas() { return orderDatas_; }
    const Orders& orderDatas() const { return orderDatas_; }
    // Shows `order` on a row of the page: the tag and the send button's delegate of a gift,
    // the head line on the first order, the insets by place, no accessory.
    void showOrder(OrderCell& cell, int index);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    OrderListPaging::List list_;
    const char* emptyPrompt_;
    const char* pageName_;
    std::unique_ptr<PersonOrderDAO> personOrderDAO_;
    Orders orderDatas_;
};
