/*
 * Builds a slide-in page around one table and keeps that table in step with the page's life. The
 * table is made with the root view and takes this controller as delegate and data source until the
 * destructor detaches it. Appearing clears a leftover selection, while disappearing and a failed
 * request both stop the list's indicators through one shared helper.
 */
#include "app/RightSlideTableViewController.h"

#include "app/RXRightSlideChild.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/PullToRefresh.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/View.h"

using platform::TableView;
using platform::View;

namespace {
// Every autoresizing bit; the view follows its parent in every way.
constexpr unsigned kResizeAll = 0x3f;
} // namespace

RightSlideTableViewController::RightSlideTableViewController(TableView::Style style,
                                                             QObject* parent)
    : RightSlideViewController(parent)
    , tbStyle_(style) {
    setHidesBottomBarWhenPushed(true);
}

RightSlideTableViewController::~RightSlideTableViewController() {
    // The table may still exist when the controller goes, so both links are cut to keep it from
    // calling a destroyed object. The pointer is null if the table went first or was never built.
    if (tableView_) {
        tableView_->setDelegate(nullptr);
        tableView_->setDataSource(nullptr);
    }
}

// Only the tracked pointer changes; unlike the table made in loadView, this one gets no delegate,
// data source or superview here.
void RightSlideTableViewController::setTableView(TableView* tableView) {
    tableView_ = tableView;
}

void RightSlideTableViewController::loadView() {
    const platform::DeviceProfile device = platform::DeviceProfile::current();
    const QRectF application = device.applicationFrame();
    const qreal width =
        device.isPad() ? RXRightSlideChild::requireWidth(*this) : application.width();
    // The navigation bar's 44 points are taken off the height: an application frame 1004 high
    // gives a root view and table 960 high.
    const QRectF frame(0, 0, width, application.height() - kNavigationBarHeight);
    const QColor grey(kBackgroundGrey, kBackgroundGrey, kBackgroundGrey);
    auto* root = new View(frame);
    root->setAutoresizingMask(kResizeAll);
    root->setAutoresizesSubviews(true);
    root->setBackgroundColor(grey);
    setView(root);

    auto* table = new TableView(frame, tbStyle_);
    table->setSeparatorStyle(platform::TableViewCell::SeparatorStyle::None);
    table->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    table->setDelegate(this);
    table->setDataSource(this);
    table->setBackgroundColor(grey);
    table->setBackgroundView(nullptr);
    root->addSubview(table);
    tableView_ = table;
}

void RightSlideTableViewController::viewDidLoad() {
    RightSlideViewController::viewDidLoad();
    // Set on loading, so a value given before the view loads is overwritten; a subclass that wants
    // the selection kept has to clear the flag after this call.
    deselectWhenViewDidAppear_ = true;
}

void RightSlideTableViewController::viewWillAppear(bool animated) {
    RightSlideViewController::viewWillAppear(animated);
    if (deselectWhenViewDidAppear_ && tableView_) {
        const platform::IndexPath selected = tableView_->indexPathForSelectedRow();
        if (selected.isValid()) {
            tableView_->deselectRow(selected, false);
        }
    }
}

void RightSlideTableViewController::viewDidDisappear(bool animated) {
    RightSlideViewController::viewDidDisappear(animated);
    stopListIndicators();
}

void RightSlideTableViewController::onDidNetworkErr(const std::shared_ptr<RXRequest>& request,
                                                    const NetError& error) {
    RightSlideViewController::onDidNetworkErr(request, error);
    stopListIndicators();
}

void RightSlideTableViewController::stopListIndicators() {
    // A request can fail before the view has loaded, when there is no table yet. Either indicator
    // may also be absent, so each is looked up and stopped separately.
    if (!tableView_) {
        return;
    }
    if (auto* more = platform::InfiniteScroll::of(tableView_)) {
        more->stopAnimating();
    }
    if (auto* refresh = platform::PullToRefresh::of(tableView_)) {
        refresh->stopAnimating();
    }
}
