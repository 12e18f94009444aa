/*
 * Shows two order lists in two tables, one visible at a time, switched by a segment control in the
 * navigation bar. Both tables load through one PersonOrderDAO: pulling and scrolling start
 * requests, and didFinishDAO sorts each reply to its list by the function it names, then reloads
 * that table. Switching segments or coming on screen cancels running requests and refreshes the
 * shown list if it is empty. A per-list answered flag keeps the empty-state footer away until a
 * request has come back.
 */
#include "src/commerce/orders/OrderVC.h"

#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/RXRightSlideChild.h"
#include "src/commerce/orders/OrderCell.h"
#include "src/commerce/orders/OrderModel.h"
#include "src/commerce/orders/PersonOrderDAO.h"
#include "src/ui/ListCellStyle.h"
#include "src/ui/RXCenterSegmentControl.h"
#include "src/ui/ResultSectionView.h"
#include "src/ui/TitleCell.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/PullToRefresh.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/Image.h"
#include "platform/views/NavigationBar.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/Screen.h"
#include "platform/views/TableView.h"

namespace {

using OrderListPaging::InOneMonth;
using OrderListPaging::OutOneMonth;

constexpr qreal kPadSideBar = 64;
constexpr qreal kNarrowBarWidth = 334;
constexpr qreal kNarrowSegmentWidth = 200;
constexpr qreal kWideSegmentWidth = 240;
constexpr qreal kSegmentHeight = 44;
constexpr qreal kSegmentTop = 20;
constexpr int kPositionMiddle = 2;
constexpr int kPositionLast = 4;
constexpr int kPositionSingle = 5;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

OrderVC::OrderVC(QObject* parent)
    : WithRXRequestViewController(parent)
    , personOrderDAO_(std::make_unique<PersonOrderDAO>()) {
    personOrderDAO_->setDelegate(this);
    setHidesBottomBarWhenPushed(true);
}

OrderVC::~OrderVC() {
    // The notification handler captures a bare `this`, so it must be gone before the page is. The
    // DAO's delegate is cleared for the same reason.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    personOrderDAO_->setDelegate(nullptr);
}

void OrderVC::setSelectedIndex(qint64 index) {
    // Kept even before the control exists; viewDidLoad hands the stored index to the control it
    // creates.
    selectedIndex_ = index;
    if (segmentControl_) {
        segmentControl_->setSelectedIndex(index);
    }
}

// ---- Lists ----

platform::TableView* OrderVC::tableOf(List list) const {
    return list == InOneMonth ? inOneMonthTableView_ : outOneMonthTableView_;
}

// Returns a reference so that takePage can change the page's own list in place.
OrderVC::Orders& OrderVC::ordersOf(List list) {
    return list == InOneMonth ? inOneMonthOrderDatas_ : outOneMonthOrderDatas_;
}

OrderVC::List OrderVC::listOf(const platform::TableView* tableView) const {
    // A null or unknown table counts as the last month's.
    return tableView && tableView == outOneMonthTableView_ ? OutOneMonth : InOneMonth;
}

bool& OrderVC::answeredFlag(List list) {
    return list == InOneMonth ? isGetInOneMonthOrder_ : isGetOutOneMonthOrder_;
}

bool OrderVC::showsEmptyState(List list) {
    // An empty list alone is not enough: before the first answer it only means that nothing has
    // loaded yet.
    return ordersOf(list).isEmpty() && answeredFlag(list);
}

// ---- Life cycle ----

void OrderVC::loadView() {
    const QRectF app = platform::Screen::mainScreen().applicationFrame();
    // On a pad the page takes three fifths of the screen less the side bar: with a 1024 wide
    // screen, (1024 - 64) * 3 / 5 = 576.
    const qreal width =
        platform::DeviceProfile::current().isPad()
            ? (platform::Screen::mainScreen().bounds().width() - kPadSideBar) * 3 / 5
            : app.width();
    auto* container = new platform::View(QRectF(0, 0, width, app.height()));
    container->setBackgroundColor(ListCellStyle::pageGrey());
    setView(container);
}

platform::TableView* OrderVC::makeTable(List list) {
    auto* table = new platform::TableView(view()->bounds(), platform::TableView::Style::Plain);
    table->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    table->setDataSource(this);
    table->setDelegate(this);
    table->setBackgroundColor(ListCellStyle::pageGrey());
    table->setSeparatorStyle(platform::TableViewCell::SeparatorStyle::None);
    view()->addSubview(table);

    // The callbacks belong to the table and may run when the page is gone, so they hold it weakly.
    // Each captures its own list, so a table asks for its list whichever segment is selected.
    QPointer<OrderVC> weak(this);
    platform::PullToRefresh::addTo(table, [weak, list] {
        if (weak) {
            OrderListPaging::refresh(*weak->personOrderDAO_, list);
        }
    });
    platform::InfiniteScroll::addTo(table, [weak, list] {
        if (weak) {
            OrderListPaging::loadNextPage(*weak->personOrderDAO_, list);
        }
    });
    return table;
}

void OrderVC::viewDidLoad() {
    WithRXRequestViewController::viewDidLoad();
    // The customer-service picker titles its pages itself.
    if (title().isEmpty()) {
        setTitle(text(kTitle));
    }
    RXRightSlideChild::setupCloseOrBackBarButtonItem(*this);
    inOneMonthTableView_ = makeTable(InOneMonth);
    outOneMonthTableView_ = makeTable(OutOneMonth);
    // Matches the default view until viewWillAppear applies the selected segment to both tables.
    outOneMonthTableView_->setHidden(true);

    // A control that already exists is kept, with its selection, if the view is loaded again.
    if (!segmentControl_) {
        platform::NavigationController* navigation = navigationController();
        const qreal barWidth =
            navigation ? navigation->navigationBar()->bounds().width() : view()->bounds().width();
        // A 320 wide bar is at most 334 and gets the 200 wide control; a 375 wide one gets 240.
        const qreal width = barWidth <= kNarrowBarWidth ? kNarrowSegmentWidth : kWideSegmentWidth;
        auto* control = new RXCenterSegmentControl(
            QRectF((view()->bounds().width() - width) / 2, kSegmentTop, width, kSegmentHeight));
        control->setItemsRect(QRectF(0, 0, width, kSegmentHeight));
        control->setItems({text(kInOneMonthTitle), text(kOutOneMonthTitle)});
        control->addTarget(this, &OrderVC::onSegmentValueChanged, platform::Control::ValueChanged);
        segmentControl_ = control;
        navigationItem()->setTitleView(control);
        // Applies an index chosen through setSelectedIndex before the view was loaded.
        control->setSelectedIndex(selectedIndex_);
    }

    // Registered under `this`, the key by which the destructor removes it.
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(OrderListPaging::kRefreshOrderListNotification), nullptr,
        [this](const platform::Notification&) { refreshOrderList(); }, this);
}

void OrderVC::viewWillAppear(bool animated) {
    WithRXRequestViewController::viewWillAppear(animated);
    // Brings the tables in line with the control, and gives a list that is still empty another try
    // each time the page comes back.
    onSegmentValueChanged(segmentControl_);
    // Ended in viewWillDisappear under the same name, while the page view begun in viewDidAppear
    // ends in viewDidDisappear; each pair must keep its name and client.
    platform::AnalyticsClient::eventsAndPages().beginLogPageView(text(kEventPageName));
}

void OrderVC::viewDidAppear(bool animated) {
    WithRXRequestViewController::viewDidAppear(animated);
    platform::AnalyticsClient::pageViews().beginLogPageView(text(kPageViewName));
}

void OrderVC::viewWillDisappear(bool animated) {
    WithRXRequestViewController::viewWillDisappear(animated);
    platform::AnalyticsClient::eventsAndPages().endLogPageView(text(kEventPageName));
}

void OrderVC::viewDidDisappear(bool animated) {
    WithRXRequestViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::pageViews().endLogPageView(text(kPageViewName));
}

// ---- Actions ----

void OrderVC::refreshOrderList() {
    // Before the view is loaded there is neither a control nor a table to refresh.
    if (!segmentControl_) {
        return;
    }
    // Only the list on screen is refreshed.
    OrderListPaging::startRefresh(
        tableOf(segmentControl_->selectedIndex() == OutOneMonth ? OutOneMonth : InOneMonth));
}

void OrderVC::onSegmentValueChanged(RXCenterSegmentControl* control) {
    // The tables are created in viewDidLoad, so nothing can be switched before that.
    if (!control || !isViewLoaded()) {
        return;
    }
    const qint64 index = control->selectedIndex();
    if (index != InOneMonth && index != OutOneMonth) {
        return;
    }
    const List shown = index == OutOneMonth ? OutOneMonth : InOneMonth;
    const List other = shown == InOneMonth ? OutOneMonth : InOneMonth;
    // Drops requests of both lists, including one for the list being left. It must precede
    // startRefresh, or it could cancel the refresh just begun.
    personOrderDAO_->reloadData();
    tableOf(other)->setHidden(true);
    tableOf(shown)->setHidden(false);
    // A list that already has orders is shown as it stands, without a new request.
    if (ordersOf(shown).isEmpty()) {
        // didFinishDAO turns scrolling off after an empty first page; it has to be on again for
        // the refresh.
        tableOf(shown)->setScrollEnabled(true);
        OrderListPaging::startRefresh(tableOf(shown));
    }
    control->setSelectedIndex(index);
}

void OrderVC::OnTabGoBookStore() {
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->popToRootViewControllerAnimated(false);
    }
    // The notification is posted a little after the pop. The closure captures nothing of the page,
    // because popping may already have destroyed it.
    platform::DispatchQueue::after(kOpenBookStoreDelayMs, platform::DispatchQueue::main(), [] {
        platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(RXWillOpenBookStoreNotification));
    });
}

void OrderVC::OnDidClickSendBook(const std::shared_ptr<OrderModel>& order) {
    OrderListPaging::openSendBookGift(*this, order);
}

void OrderVC::onBackBtnPressed() {
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->popViewControllerAnimated(true);
    }
}

// ---- The request ----

void OrderVC::didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) {
    // Replies of another DAO, or without data, leave both lists untouched.
    if (&dao != personOrderDAO_.get() || !userInfo) {
        return;
    }
    const std::optional<List> list = OrderListPaging::listOf(*userInfo);
    if (!list) {
        return;
    }
    // The page number is taken from the DAO, where the request stored it, not from the reply.
    const qint64 page = OrderListPaging::currentPage(*personOrderDAO_, *list);
    switch (OrderListPaging::takePage(ordersOf(*list), *userInfo, page)) {
    case OrderListPaging::PageResult::EmptyFirstPage:
        // Nothing to pull: the next switch or appearance loads the list again.
        tableOf(*list)->setScrollEnabled(false);
        break;
    case OrderListPaging::PageResult::EmptyLaterPage:
        // An empty page 3 sets the stored page back to 2, so later scrolling asks for page 3 again
        // instead of skipping to 4.
        OrderListPaging::setCurrentPage(*personOrderDAO_, *list, page - 1);
        break;
    case OrderListPaging::PageResult::Filled:
        break;
    }
    if (page <= 1) {
        // Must be set before reloadData below, because the table's footer depends on it. Later
        // pages need not set it, as they follow an answered first page.
        answeredFlag(*list) = true;
    }
    OrderListPaging::stopIndicators(tableOf(*list));
    tableOf(*list)->reloadData();
}

void OrderVC::didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) {
    if (&dao == personOrderDAO_.get()) {
        // A failure naming neither list changes no page number.
        if (const std::optional<List> failed = OrderListPaging::listOf(userInfo)) {
            OrderListPaging::takeFailure(*personOrderDAO_, *failed, userInfo);
        }
    }
    const List shown = segmentControl_ && segmentControl_->selectedIndex() == OutOneMonth
                           ? OutOneMonth
                           : InOneMonth;
    OrderListPaging::stopIndicators(tableOf(shown));
    answeredFlag(shown) = true;
}

// ---- The tables ----

int OrderVC::numberOfSections(platform::TableView*) {
    // Section 0 is a single spacer row, section 1 holds the orders.
    return 2;
}

int OrderVC::numberOfRows(platform::TableView* tableView, int section) {
    return section == 0 ? 1 : int(ordersOf(listOf(tableView)).size());
}

platform::TableViewCell* OrderVC::cellForRow(platform::TableView* tableView,
                                             const platform::IndexPath& indexPath) {
    if (indexPath.section() == 0) {
        auto* spacer = new TitleCell(platform::TableViewCell::CellStyle::Subtitle,
                                     QString::fromLatin1(kTitleCellIdentifier));
        spacer->setCellPosition(kPositionSingle);
        spacer->setSeparatorLineInset(0);
        spacer->setSeparatorLineTailInset(0);
        return spacer;
    }
    // The two kinds of cell have separate identifiers, so one kind is never reused as the other.
    const QString identifier =
        QString::fromLatin1(isFromKolKolCustomerService_ ? OrderCell::kCustomerServiceIdentifier
                                                         : OrderCell::kNormalIdentifier);
    auto* cell = qobject_cast<OrderCell*>(tableView->dequeueReusableCell(identifier));
    // The cast also yields null when the table has no cell to reuse, and a new one is made.
    if (!cell) {
        cell = new OrderCell(platform::TableViewCell::CellStyle::Subtitle, identifier);
    }
    const Orders& orders = ordersOf(listOf(tableView));
    // The order can be dereferenced below without a check because takePage lets no null order into
    // a list.
    const std::shared_ptr<OrderModel>& order = orders.at(indexPath.row());
    cell->setModel(order);
    // With 5 orders row 4 is the last. It gets the closing position and a separator without
    // insets; a lone order counts as last too.
    const bool last = indexPath.row() == int(orders.size()) - 1;
    cell->setCellPosition(last ? kPositionLast : kPositionMiddle);
    cell->setSeparatorLineInset(last ? 0 : kRowInset);
    cell->setSeparatorLineTailInset(last ? 0 : kRowInset);
    const bool gift = order->orderModelType() == OrderModel::kGiftOrderType;
    // Tag and delegate are set for gifts and other orders alike, since a reused cell still carries
    // those of its former row. Without a delegate, other orders cannot open the send-a-book page.
    cell->tagImageView()->setHidden(!gift);
    cell->setDelegate(gift ? this : nullptr);
    return cell;
}

std::optional<qreal> OrderVC::heightForRow(platform::TableView*,
                                           const platform::IndexPath& indexPath) {
    return indexPath.section() == 0 ? kSpacerHeight : OrderCell::OrderCellHeight();
}

platform::View* OrderVC::viewForFooter(platform::TableView* tableView, int) {
    const List list = listOf(tableView);
    // heightForFooter applies the same test, so view and height appear and vanish together; keep
    // the two in step.
    if (!showsEmptyState(list)) {
        return nullptr;
    }
    // The table lets a footer it drops go; a new one takes its place.
    auto* empty = new ResultSectionView(tableView->frame());
    empty->setImage(platform::Image::named(text(kEmptyImageName)));
    empty->setRedBtnTitle(text(kGoBookStoreTitle), this, &OrderVC::OnTabGoBookStore);
    empty->setLittleTitle(text(list == InOneMonth ? kInOneMonthEmptyText : kOutOneMonthEmptyText));
    // Runs after the defaults are set, so the block can override the image, button and text.
    if (willDisplayEmptyViewBlock_) {
        willDisplayEmptyViewBlock_(empty);
    }
    (list == InOneMonth ? inOneMonthEmptyView_ : outOneMonthEmptyView_) = empty;
    return empty;
}

std::optional<qreal> OrderVC::heightForFooter(platform::TableView* tableView, int) {
    return showsEmptyState(listOf(tableView)) ? view()->bounds().height() : 0.0;
}

void OrderVC::didSelectRow(platform::TableView* tableView, const platform::IndexPath& indexPath) {
    tableView->deselectRow(indexPath, false);
    const Orders& orders = ordersOf(listOf(tableView));
    // A tap on the spacer row, or on a row the list no longer has, is only deselected.
    if (indexPath.section() != 1 || indexPath.row() < 0 || indexPath.row() >= orders.size()) {
        return;
    }
    // A copy, not a reference, keeps the order alive even if the block changes the list.
    const std::shared_ptr<OrderModel> order = orders.at(indexPath.row());
    // A block that is set replaces the detail page: the order goes to the block and nothing is
    // opened here.
    if (didSelectedItemBlock_) {
        didSelectedItemBlock_(order);
        return;
    }
    OrderListPaging::openOrderDetail(*this, order);
}
