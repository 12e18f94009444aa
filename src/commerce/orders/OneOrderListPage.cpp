/*
 * Carries one order list from request to table rows. Pulling down or scrolling to the end asks
 * OrderListPaging to load through the page's own DAO; the answer returns to didFinishDAO or
 * didFailDAO, which update orderDatas_ or the page counter and then the table. The refresh
 * notification takes the same route as a pull. Subclasses use showOrder to fill a cell from the
 * list. The destructor undoes the observer and delegate links, since both lead back to this
 * object.
 */
#include "src/commerce/orders/OneOrderListPage.h"

#include "src/commerce/orders/OrderCell.h"
#include "src/commerce/orders/OrderModel.h"
#include "src/commerce/orders/PersonOrderDAO.h"
#include "src/ui/ListCellStyle.h"
#include "src/ui/RXExtention.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/PullToRefresh.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Screen.h"
#include "platform/views/TableView.h"

namespace {

constexpr qreal kPadSideBar = 64;

} // namespace

// The prompt and page name are kept as bare pointers, not copied, so they must outlive the page,
// as string literals do.
OneOrderListPage::OneOrderListPage(OrderListPaging::List list, const char* emptyPrompt,
                                   const char* pageName, platform::TableView::Style style,
                                   QObject* parent)
    : WithRXRequestTableViewController(style, parent)
    , list_(list)
    , emptyPrompt_(emptyPrompt)
    , pageName_(pageName)
    , personOrderDAO_(std::make_unique<PersonOrderDAO>()) {
    personOrderDAO_->setDelegate(this);
}

OneOrderListPage::~OneOrderListPage() {
    // The observer's lambda captures this without a guard, so it must not stay registered after
    // destruction.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // Keeps the DAO from calling back into a page that is being destroyed.
    personOrderDAO_->setDelegate(nullptr);
}

void OneOrderListPage::viewDidLoad() {
    WithRXRequestTableViewController::viewDidLoad();
    const QRectF app = platform::Screen::mainScreen().applicationFrame();
    platform::TableView* table = tableView();
    // Leaves the side bar's 64 points free: an application frame 1024 wide gives a table of 960.
    table->setFrame(QRectF(0, 0, app.width() - kPadSideBar, app.height()));
    table->setBackgroundColor(ListCellStyle::pageGrey());

    // The table's callbacks hold a weak pointer, so one that fires after the page is gone does
    // nothing.
    QPointer<OneOrderListPage> weak(this);
    platform::PullToRefresh::addTo(table, [weak] {
        if (weak) {
            OrderListPaging::refresh(*weak->personOrderDAO_, weak->list_);
        }
    });
    platform::InfiniteScroll::addTo(table, [weak] {
        if (weak) {
            OrderListPaging::loadNextPage(*weak->personOrderDAO_, weak->list_);
        }
    });
    // Comes after pull-to-refresh has been attached, because startRefresh sets that control going.
    if (orderDatas_.isEmpty()) {
        OrderListPaging::startRefresh(table);
    }
    // Registered with this as the owner, which the destructor's removal relies on.
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(OrderListPaging::kRefreshOrderListNotification), nullptr,
        [this](const platform::Notification&) { refreshOrderList(); }, this);
}

void OneOrderListPage::viewWillAppear(bool animated) {
    WithRXRequestTableViewController::viewWillAppear(animated);
    // The event name is shared by all pages of this base and is closed in viewWillDisappear; the
    // page's own name runs from viewDidAppear to viewDidDisappear through another client. Each
    // begin needs its end with the same client and name.
    platform::AnalyticsClient::eventsAndPages().beginLogPageView(QString::fromUtf8(kEventPageName));
}

void OneOrderListPage::viewDidAppear(bool animated) {
    WithRXRequestTableViewController::viewDidAppear(animated);
    platform::AnalyticsClient::pageViews().beginLogPageView(QString::fromUtf8(pageName_));
}

void OneOrderListPage::viewWillDisappear(bool animated) {
    WithRXRequestTableViewController::viewWillDisappear(animated);
    platform::AnalyticsClient::eventsAndPages().endLogPageView(QString::fromUtf8(kEventPageName));
}

void OneOrderListPage::viewDidDisappear(bool animated) {
    WithRXRequestTableViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::pageViews().endLogPageView(QString::fromUtf8(pageName_));
}

void OneOrderListPage::refreshOrderList() {
    // Before the view is loaded there is no table to refresh; viewDidLoad starts the first load
    // itself when the list is empty.
    if (isViewLoaded()) {
        OrderListPaging::startRefresh(tableView());
    }
}

void OneOrderListPage::OnDidClickSendBook(const std::shared_ptr<OrderModel>& order) {
    OrderListPaging::openSendBookGift(*this, order);
}

void OneOrderListPage::onBackBtnPressed() {
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->popViewControllerAnimated(true);
    }
}

void OneOrderListPage::showOrder(OrderCell& cell, int index) {
    const std::shared_ptr<OrderModel>& order = orderDatas_.at(index);
    cell.setModel(order);
    // The last row gets insets of 0, so its line spans the full width; the others stand in by 18.5
    // at both ends.
    const bool last = index == int(orderDatas_.size()) - 1;
    cell.setDrawHeadLine(index == 0);
    cell.setSeparatorLineInset(last ? 0 : kRowInset);
    cell.setSeparatorLineTailInset(last ? 0 : kRowInset);
    if (platform::View* accessory = cell.accessoryView()) {
        accessory->setHidden(true);
    }
    // Tag and delegate are set for both kinds of order, because a reused cell may come from a gift
    // row.
    const bool gift = order->orderModelType() == OrderModel::kGiftOrderType;
    cell.tagImageView()->setHidden(!gift);
    cell.setDelegate(gift ? this : nullptr);
}

void OneOrderListPage::didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) {
    // An answer from another DAO, without user info or for the other list leaves this page
    // untouched.
    if (&dao != personOrderDAO_.get() || !userInfo || OrderListPaging::listOf(*userInfo) != list_) {
        return;
    }
    // Read before the answer is merged: the page number tells takePage whether an empty answer
    // means an empty list or just its end.
    const qint64 page = OrderListPaging::currentPage(*personOrderDAO_, list_);
    switch (OrderListPaging::takePage(orderDatas_, *userInfo, page)) {
    case OrderListPaging::PageResult::EmptyFirstPage:
        RXExtention::showWithPrompt(QString::fromUtf8(emptyPrompt_));
        break;
    case OrderListPaging::PageResult::EmptyLaterPage:
        // If page 3 comes back empty the counter returns to 2, so the empty page does not count as
        // loaded.
        OrderListPaging::setCurrentPage(*personOrderDAO_, list_, page - 1);
        break;
    case OrderListPaging::PageResult::Filled:
        break;
    }
    // The list and counter are kept up to date even without a view; the table is touched only once
    // it exists.
    if (isViewLoaded()) {
        OrderListPaging::stopIndicators(tableView());
        tableView()->reloadData();
    }
}

void OneOrderListPage::didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) {
    if (&dao != personOrderDAO_.get()) {
        return;
    }
    // The list check guards only the page counter; the indicators below stop for a failure of
    // either list.
    if (OrderListPaging::listOf(userInfo) == list_) {
        OrderListPaging::takeFailure(*personOrderDAO_, list_, userInfo);
    }
    if (isViewLoaded()) {
        OrderListPaging::stopIndicators(tableView());
    }
}
