/*
 * Lists search results without keeping books of its own: the row count, cells and taps all read
 * the DAO's books(). The first load is started at the end of viewDidLoad, and from then on
 * refresh() restarts at page 1 while loadMore() steps one page forward. Both only start a fetch;
 * its outcome comes back through didFinishDAO or didFailDAO, which stop the indicators. The DAO's
 * current page and total page count are the only paging state.
 */
#include "src/store/detail/PressBookVC.h"

#include "src/data/BookModel.h"
#include "src/store/BSBookListTableCell.h"
#include "src/store/SearchResultDAO.h"
#include "src/store/detail/BookListPageRows.h"
#include "src/ui/NaviBarItem.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/PullToRefresh.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"

PressBookVC::PressBookVC(const QString& keyWord, QObject* parent)
    : RightSlideTableViewController(platform::TableView::Style::Plain, parent)
    , keyWord_(keyWord)
    , searchResultDAO_(std::make_unique<SearchResultDAO>()) {
    setObjectName(QStringLiteral("PressBookVC"));
    setTitle(keyWord);
    // The DAO holds a plain pointer to this page, which the destructor takes back. The keyword and
    // the paper-book switch are set here too, ahead of the first fetch.
    searchResultDAO_->setDelegate(this);
    searchResultDAO_->setKeyWord(keyWord);
    searchResultDAO_->setIsNeedSearchPaperBook(false);
    setHidesBottomBarWhenPushed(true);
}

PressBookVC::~PressBookVC() {
    // The body runs before the members are destroyed, so the DAO can't call back into a page that
    // is partly gone.
    searchResultDAO_->setDelegate(nullptr);
}

void PressBookVC::viewDidLoad() {
    RightSlideTableViewController::viewDidLoad();
    QPointer<PressBookVC> self(this);
    navigationItem()->setLeftBarButtonItem(
        NaviBarItem::backItemWithTarget(this, [self](platform::Control*, platform::Event*) {
            if (self && self->navigationController()) {
                self->navigationController()->popViewControllerAnimated(true);
            }
        }));
    platform::TableView* table = tableView();
    table->registerCellClass<BSBookListTableCell>(
        QString::fromLatin1(BSBookListTableCell::kReuseIdentifier));
    platform::PullToRefresh* refresher = platform::PullToRefresh::addTo(table, [self] {
        if (self) {
            self->refresh();
        }
    });
    platform::InfiniteScroll::addTo(table, [self] {
        if (self) {
            self->loadMore();
        }
    });
    // Comes last, once the cell class and both handlers are in place, because it sets off the
    // first load through the same handler as a pull.
    refresher->triggerRefresh();
}

void PressBookVC::viewDidAppear(bool animated) {
    RightSlideTableViewController::viewDidAppear(animated);
    platform::AnalyticsClient::pageViews().beginLogPageView(QString::fromUtf8(kPageViewName));
}

void PressBookVC::viewDidDisappear(bool animated) {
    RightSlideTableViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::pageViews().endLogPageView(QString::fromUtf8(kPageViewName));
}

void PressBookVC::refresh() {
    SearchResultDAO& dao = *searchResultDAO_;
    dao.setCurrentPage(1);
    // With the total at 0, a loadMore() that comes before a new total is known sees 0 < 2, undoes
    // its step and asks for nothing.
    dao.setSearchResultEbookTotalPage(0);
    dao.dataArr().clear();
    dao.reloadData();
    dao.fetchData();
}

void PressBookVC::loadMore() {
    SearchResultDAO& dao = *searchResultDAO_;
    // The page is advanced first and put back if it passes the end. On page 3 of 3 it becomes 4, 3
    // < 4 holds and it returns to 3; on page 2 of 3 it becomes 3 and is fetched.
    dao.setCurrentPage(dao.currentPage() + 1);
    if (dao.searchResultEbookTotalPage() < dao.currentPage()) {
        dao.setCurrentPage(dao.currentPage() - 1);
        // No fetch is started on this path, so no callback would stop the scroll indicator.
        booklistpage::stopIndicators(tableView());
        return;
    }
    dao.reloadData();
    dao.fetchData();
}

int PressBookVC::numberOfRows(platform::TableView*, int) {
    // Rows map one to one onto books(), the list that cellForRow and didSelectRow index with the
    // same path.
    return int(searchResultDAO_->books().size());
}

platform::TableViewCell* PressBookVC::cellForRow(platform::TableView* table,
                                                 const platform::IndexPath& indexPath) {
    return booklistpage::cellForRow(table, searchResultDAO_->books(), indexPath);
}

std::optional<qreal> PressBookVC::heightForRow(platform::TableView*, const platform::IndexPath&) {
    return BSBookListTableCell::cellHeight();
}

void PressBookVC::didSelectRow(platform::TableView*, const platform::IndexPath& indexPath) {
    booklistpage::openBook(*this, searchResultDAO_->books(), indexPath);
}

void PressBookVC::didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>&) {
    // Compared by address, so an answer from another DAO is ignored.
    if (&dao != searchResultDAO_.get()) {
        return;
    }
    booklistpage::stopIndicators(tableView());
    if (!searchResultDAO_->books().isEmpty()) {
        tableView()->reloadData();
    }
    tableView()->reloadData();
}

void PressBookVC::didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) {
    if (&dao != searchResultDAO_.get()) {
        return;
    }
    booklistpage::showFailure(userInfo);
    // A failed fetch has ended as well, so the indicators are stopped here just as after a
    // success.
    booklistpage::stopIndicators(tableView());
}
