/*
 * Lists the books of one search in a table that refresh() fills and loadMore() extends.
 * viewDidLoad() wires both to the scroll gestures and triggers the first refresh itself. Each only
 * starts a request on the one DAO; the answer returns through didFinishDAO() or didFailDAO(),
 * which stop the indicators. The row count, the cells and the taps all read dataArray_, so a
 * change to it must be followed by reloadData() on the table.
 */
#include "src/store/detail/AuthorMoreBooksVC.h"

#include "src/data/BookModel.h"
#include "src/store/BSBookListTableCell.h"
#include "src/store/SearchAuthorBooksDao.h"
#include "src/store/detail/BookListPageRows.h"
#include "src/ui/NaviBarItem.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/PullToRefresh.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"

AuthorMoreBooksVC::AuthorMoreBooksVC(const QStringList& keyWordArray,
                                     const QList<qint64>& needFilterBookIDs, QObject* parent)
    : RightSlideTableViewController(platform::TableView::Style::Plain, parent)
    , keyWordArray_(keyWordArray)
    , needFilterBookIDs_(needFilterBookIDs)
    , searchAuthorBooksDao_(std::make_unique<SearchAuthorBooksDao>()) {
    setObjectName(QStringLiteral("AuthorMoreBooksVC"));
    searchAuthorBooksDao_->setDelegate(this);
    searchAuthorBooksDao_->setIsAtBookSlideVC2(false);
    setHidesBottomBarWhenPushed(true);
}

// The DAO refers back to this screen as its delegate, so the link is cut here, while both objects
// still exist.
AuthorMoreBooksVC::~AuthorMoreBooksVC() {
    searchAuthorBooksDao_->setDelegate(nullptr);
}

void AuthorMoreBooksVC::viewDidLoad() {
    RightSlideTableViewController::viewDidLoad();
    // The handlers below capture a QPointer, which turns null when the screen is destroyed, so one
    // that fires late does nothing.
    QPointer<AuthorMoreBooksVC> self(this);
    navigationItem()->setLeftBarButtonItem(
        NaviBarItem::backItemWithTarget(this, [self](platform::Control*, platform::Event*) {
            if (self && self->navigationController()) {
                self->navigationController()->popViewControllerAnimated(true);
            }
        }));
    platform::TableView* table = tableView();
    table->setBackgroundColor(QColor(kBackgroundGrey, kBackgroundGrey, kBackgroundGrey));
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
    // The first load takes the same route as a pull by the user: the refresher runs its handler,
    // which calls refresh(). The trigger therefore comes last, after the cell class is registered
    // and both handlers are attached.
    refresher->triggerRefresh();
}

void AuthorMoreBooksVC::viewDidAppear(bool animated) {
    RightSlideTableViewController::viewDidAppear(animated);
    platform::AnalyticsClient::pageViews().beginLogPageView(QString::fromUtf8(kPageViewName));
}

void AuthorMoreBooksVC::viewDidDisappear(bool animated) {
    RightSlideTableViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::pageViews().endLogPageView(QString::fromUtf8(kPageViewName));
}

void AuthorMoreBooksVC::refresh() {
    SearchAuthorBooksDao& dao = *searchAuthorBooksDao_;
    dao.setIsPull(false);
    dao.reloadData();
    // The names are appended rather than assigned, and only after reloadData(). fetchData() goes
    // last, so that the names, pages and excluded ids are all in place for the request.
    dao.keyWordArray().append(keyWordArray_);
    for (qsizetype i = 0; i < keyWordArray_.size(); ++i) {
        // One page number goes in for each name, so the two lists run in parallel: two names give
        // the pages 1, 1.
        dao.currentPageOfKeywords().append(1);
    }
    dao.externalFilterByBookID().append(needFilterBookIDs_);
    dao.fetchData();
}

void AuthorMoreBooksVC::loadMore() {
    if (searchAuthorBooksDao_->hasMore()) {
        searchAuthorBooksDao_->fetchData();
        return;
    }
    // Without another page no request is made and no reply will come to stop the indicators, so
    // they are stopped here.
    booklistpage::stopIndicators(tableView());
}

int AuthorMoreBooksVC::numberOfRows(platform::TableView*, int) {
    return int(dataArray_.size());
}

platform::TableViewCell* AuthorMoreBooksVC::cellForRow(platform::TableView* table,
                                                       const platform::IndexPath& indexPath) {
    return booklistpage::cellForRow(table, dataArray_, indexPath);
}

std::optional<qreal> AuthorMoreBooksVC::heightForRow(platform::TableView*,
                                                     const platform::IndexPath&) {
    return BSBookListTableCell::cellHeight();
}

void AuthorMoreBooksVC::didSelectRow(platform::TableView*, const platform::IndexPath& indexPath) {
    booklistpage::openBook(*this, dataArray_, indexPath);
}

void AuthorMoreBooksVC::didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>&) {
    if (&dao != searchAuthorBooksDao_.get()) {
        return;
    }
    const SearchAuthorBooksDao::Books books = searchAuthorBooksDao_->books();
    // The DAO's list replaces the shown one as a whole and is not appended to it. An empty result
    // leaves the earlier rows in place.
    if (!books.isEmpty()) {
        dataArray_ = books;
    }
    booklistpage::stopIndicators(tableView());
    tableView()->reloadData();
}

// A failure leaves dataArray_ and the rows as they were, so books already listed can still be
// opened.
void AuthorMoreBooksVC::didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) {
    if (&dao != searchAuthorBooksDao_.get()) {
        return;
    }
    booklistpage::showFailure(userInfo);
    booklistpage::stopIndicators(tableView());
}
