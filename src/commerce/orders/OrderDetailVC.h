#pragma once
// The detail of one order of the order lists: the order's row at the head (with the claimer of
// a claimed gift), the title row "商品详情" and one row per book, latest first, each opening
// the book's detail; a gift nobody claimed yet gets a foot that offers to send it again. The
// books are fetched again whenever the page comes on screen. Main thread.

#include "src/commerce/orders/OrderDetailFootView.h"
#include "src/commerce/orders/OrderDetailHeadView.h"
#include "src/commerce/orders/OrderSendBookBtnDelegate.h"
#include "src/net/QVBaseDAO.h"
#include "src/net/WithRXRequestTableViewController.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <memory>

class OrderDetailModel;
class OrderModel;
class PersonOrderDetailDAO;

class OrderDetailVC : public WithRXRequestTableViewController,
                      public DAODelegate,
                      public OrderSendBookBtnDelegate {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "订单详情";
    static constexpr char kGoodsTitle[] = "商品详情";
    static constexpr char kNoOrderInfo[] = "暂无订单信息";
    static constexpr char kConnectionFailureKey[] = "A connection failure occurred";
    static constexpr char kSendBookTitle[] = "送书";
    static constexpr char kTitleCellIdentifier[] = "iBTitleCell";
    static constexpr char kBookCellIdentifier[] = "orderDetailCell";
    static constexpr double kTitleRowHeight = 52;

    explicit OrderDetailVC(platform::TableView::Style style = platform::TableView::Style::Plain,
                           QObject* parent = nullptr);
    ~OrderDetailVC() override;

    const std::shared_ptr<OrderModel>& orderModel() const { return orderModel_; }
    // Set by the list before the page is shown.
    void setOrderModel(const std::shared_ptr<OrderModel>& order) { orderModel_ = order; }
    PersonOrderDetailDAO* personOrderDetailDAO() const { return personOrderDetailDAO_.get(); }
    const QList<std::shared_ptr<OrderDetailModel>>& orderDetailDatas() const {
        return orderDetailDatas_;
    }
    OrderDetailHeadView* headView() const { return headView_; }
    OrderDetailFootView* footView() const { return footView_; }

    // A gift nobody has claimed, and a claimed one.
    bool isUnclaimedGift() const;
    bool isClaimedGift() const;

    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override;
    void OnDidClickSendBook(const std::shared_ptr<OrderModel>& order) override;

    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void refreshLines();
    void stopIndicators();

    std::shared_ptr<OrderModel> orderModel_;
    std::unique_ptr<PersonOrderDetailDAO> personOrderDetailDAO_;
    QList<std::shared_ptr<OrderDetailModel>> orderDetailDatas_;
    QPointer<OrderDetailHeadView> headView_;
    QPointer<OrderDetailFootView> footView_;
};
