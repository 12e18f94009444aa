#pragma once
// "订单" on a phone: the user's orders of the last month and the older ones, one table each,
// switched by a two-item segment control in the navigation bar. A list loads when its segment
// is shown empty (also on every appearance), pages on with infinite scrolling, and shows its
// empty state once its first page was answered empty. A tap opens the order's detail; the send
// button of a gift opens the send-a-book page. The customer-service picker uses one screen per
// list: its rows take the picker's layout and a tapped order goes to the picker. Every open
// order list reloads when a send-a-book page is left. Main thread.

#include "src/commerce/orders/OrderListPaging.h"
#include "src/commerce/orders/OrderSendBookBtnDelegate.h"
#include "src/net/QVBaseDAO.h"
#include "src/net/WithRXRequestViewController.h"
#include "src/ui/RXCenterSegmentControl.h"
#include "src/ui/ResultSectionView.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>

class OrderModel;
class PersonOrderDAO;

class OrderVC : public WithRXRequestViewController,
                public DAODelegate,
                public OrderSendBookBtnDelegate {
    Q_OBJECT

public:
    using Orders = OrderListPaging::Orders;
    using SelectedItemBlock = std::function<void(const std::shared_ptr<OrderModel>&)>;
    using EmptyViewBlock = std::function<void(ResultSectionView*)>;

    static constexpr char kTitle[] = "订单";
    static constexpr char kInOneMonthTitle[] = "近一个月订单";
    static constexpr char kOutOneMonthTitle[] = "一个月前订单";
    static constexpr char kInOneMonthEmptyText[] = "\n暂无近一个月订单";
    static constexpr char kOutOneMonthEmptyText[] = "\n暂无一个月前订单";
    static constexpr char kEmptyImageName[] = "Icon_Empty";
    static constexpr char kGoBookStoreTitle[] = "去书城";
    static constexpr char kTitleCellIdentifier[] = "iBTitleCell";
    static constexpr char kEventPageName[] = "个人中心_订单_PV";
    static constexpr char kPageViewName[] = "我_订单_iOS";
    static constexpr qint64 kOpenBookStoreDelayMs = 300;
    static constexpr qreal kSpacerHeight = 20;
    static constexpr qreal kRowInset = 18.5;

    explicit OrderVC(QObject* parent = nullptr);
    ~OrderVC() override;

    qint64 selectedIndex() const { return selectedIndex_; }
    // Stores the index and selects it on the segment control when there is one.
    void setSelectedIndex(qint64 index);
    bool isFromKolKolCustomerService() const { return isFromKolKolCustomerService_; }
    void setIsFromKolKolCustomerService(bool on) { isFromKolKolCustomerService_ = on; }
    // When set, a tapped order goes here instead of to its detail page.
    void setDidSelectedItemBlock(SelectedItemBlock block) {
        didSelectedItemBlock_ = std::move(block);
    }
    // When set, runs on every empty-state view before it shows.
    void setWillDisplayEmptyViewBlock(EmptyViewBlock block) {
        willDisplayEmptyViewBlock_ = std::move(block);
    }

    PersonOrderDAO& personOrderDAO() const { return *personOrderDAO_; }
    const Orders& inOneMonthOrderDatas() const { return inOneMonthOrderDatas_; }
    const Orders& outOneMonthOrderDatas() const { return outOneMonthOrderDatas_; }
    platform::TableView* inOneMonthTableView() const { return inOneMonthTableView_; }
    platform::TableView* outOneMonthTableView() const { return outOneMonthTableView_; }
    bool isGetInOneMonthOrder() const { return isGetInOneMonthOrder_; }
    bool isGetOutOneMonthOrder() const { return isGetOutOneMonthOrder_; }
    RXCenterSegmentControl* segmentControl() const { return segmentControl_; }
    // The empty-state view last made for a list's table (sections 0 and 1 get one each).
    ResultSectionView* emptyView(OrderListPaging::List list) const {
        return list == OrderListPaging::InOneMonth ? inOneMonthEmptyView_ : outOneMonthEmptyView_;
    }

    // ---- Actions ----
    // Starts the pull-to-refresh of the selected list's table.
    void refreshOrderList();
    // Shows the control's list; an empty one scrolls again and loads its first page. Each
    // switch cancels both lists' running requests.
    void onSegmentValueChanged(RXCenterSegmentControl* control);
    // Back to the root of the stack, then the store tab.
    void OnTabGoBookStore();
    void OnDidClickSendBook(const std::shared_ptr<OrderModel>& order) override;
    void onBackBtnPressed();

    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override;

    // ---- The tables ----
    int numberOfSections(platform::TableView* tableView) override;
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    platform::View* viewForFooter(platform::TableView* tableView, int section) override;
    std::optional<qreal> heightForFooter(platform::TableView* tableView, int section) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    using List = OrderListPaging::List;

    platform::TableView* makeTable(List list);
    platform::TableView* tableOf(List list) const;
    Orders& ordersOf(List list);
    List listOf(const platform::TableView* tableView) const;
    bool& answeredFlag(List list);
    bool showsEmptyState(List list);

    std::unique_ptr<PersonOrderDAO> personOrderDAO_;
    Orders inOneMonthOrderDatas_;
    Orders outOneMonthOrderDatas_;
    QPointer<platform::TableView> inOneMonthTableView_;
    QPointer<platform::TableView> outOneMonthTableView_;
    QPointer<ResultSectionView> inOneMonthEmptyView_;
    QPointer<ResultSectionView> outOneMonthEmptyView_;
    QPointer<RXCenterSegmentControl> segmentControl_;
    bool isGetInOneMonthOrder_ = false;
    bool isGetOutOneMonthOrder_ = false;
    qint64 selectedIndex_ = 0;
    bool isFromKolKolCustomerService_ = false;
    SelectedItemBlock didSelectedItemBlock_;
    EmptyViewBlock willDisplayEmptyViewBlock_;
};
