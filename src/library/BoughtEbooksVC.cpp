/*
 * Runs the paged list of bought books and the search over it. Requests go to the DAO that
 * currentDAO picks from the search mode and the login state; answers return to didFinishDAO, which
 * replaces the plain or the found list, updates the row numbers kept per book id and reloads the
 * table. Those row numbers let a download event or a closed detail page redraw just the rows of
 * one book. searching_ is the state shared by loading, row refreshes and the empty state, and it
 * changes through setSearching.
 */
#include "src/library/BoughtEbooksVC.h"

#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/RXRightSlideChild.h"
#include "src/app/ScreenFactory.h"
#include "src/data/BookModel.h"
#include "src/data/UserPinProvider.h"
#include "src/download/DownloadMessageHandler.h"
#include "src/library/AnonymBuyedDao.h"
#include "src/library/BoughtBookOneColCell.h"
#include "src/library/IAPBoughtBooksVC.h"
#include "src/library/LibrarySearchBar.h"
#include "src/library/PersonBuyedDAO.h"
#include "src/library/PersonBuyedSearchDAO.h"
#include "src/net/ServerReply.h"
#include "src/ui/NaviBarItem.h"
#include "src/ui/QEBThemeColor.h"
#include "src/ui/ResultSectionView.h"
#include "src/util/QEBConstants.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/ProgressHud.h"
#include "platform/components/PullToRefresh.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/TableView.h"
#include "platform/views/TapGestureRecognizer.h"
#include "platform/views/TextField.h"

namespace {

constexpr char kIsScanKey[] = "isScan";
constexpr char kKeywordKey[] = "keyword";
const QColor kPageWhite(252, 252, 252);

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

bool isDefaultPage(const platform::ViewController* page) {
    return page && page->property(ScreenFactory::kDefaultMarker).toBool();
}

} // namespace

BoughtEbooksVC::BoughtEbooksVC(QObject* parent)
    : WithRXRequestTableViewController(platform::TableView::Style::Plain, parent) {
    setHidesBottomBarWhenPushed(true);
}

BoughtEbooksVC::~BoughtEbooksVC() {
    // The login observer's lambda holds a plain this, so it has to be gone before the object is.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (searchBar_) {
        searchBar_->setDelegate(nullptr);
    }
}

// ---- Life cycle ----

void BoughtEbooksVC::viewDidLoad() {
    WithRXRequestTableViewController::viewDidLoad();
    setupNavigationBar();
    // The DAOs must exist before the first refresh is triggered below, because refreshList uses
    // the result of currentDAO without a null check.
    buyedDAO_ = std::make_unique<PersonBuyedDAO>();
    searchDAO_ = std::make_unique<PersonBuyedSearchDAO>();
    anonymBuyedDao_ = std::make_unique<AnonymBuyedDao>();
    for (QVBaseDAO* dao :
         {static_cast<QVBaseDAO*>(buyedDAO_.get()), static_cast<QVBaseDAO*>(searchDAO_.get()),
          static_cast<QVBaseDAO*>(anonymBuyedDao_.get())}) {
        dao->setDelegate(this);
    }
    platform::TableView* table = tableView();
    if (!table->tableHeaderView() && !searchBar_) {
        setupSearchBar();
    }

    // The table keeps these callbacks, so they hold a weak pointer and do nothing once the screen
    // is destroyed.
    QPointer<BoughtEbooksVC> weak(this);
    platform::PullToRefresh::addTo(table, [weak] {
        if (weak) {
            weak->refreshList();
        }
    });
    platform::InfiniteScroll::addTo(table, [weak] {
        if (weak) {
            weak->loadMoreList();
        }
    });
    // The first load takes the same path as a pull by the user: the trigger runs the callback set
    // above, which calls refreshList. The callback therefore has to be attached first.
    if (plainBooks_.isEmpty()) {
        platform::PullToRefresh::of(table)->triggerRefresh();
    }

    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(
        QString::fromLatin1(QVMsgUserLoginSuccess), nullptr,
        [this](const platform::Notification&) { onLogin(); }, this);
    center.addObserver(
        text(kDetailDisappearedNotification), nullptr,
        [this](const platform::Notification& notification) {
            // A notification without the key gives 0 here, which refreshRowsOfBook ignores.
            refreshRowsOfBook(notification.userInfo.value(text(kDetailBookIDKey)).toLongLong());
        },
        this);
}

void BoughtEbooksVC::setupNavigationBar() {
    setTitle(text(kTitle));
    RXRightSlideChild::setupCloseOrBackBarButtonItem(*this);
    navigationItem()->setRightBarButtonItem(new NaviBarItem(
        this,
        [this](platform::Control*, platform::Event*) {
            if (platform::NavigationController* navigation = navigationController()) {
                navigation->pushViewController(new IAPBoughtBooksVC(), true);
            }
        },
        text(kIAPItemTitle), QString()));
}

void BoughtEbooksVC::setupSearchBar() {
    searchBar_ = LibrarySearchBar::addToTable(*tableView(), this, text(kPlaceholder));
    searchBar_->setBarTintColor(kPageWhite);
}

void BoughtEbooksVC::viewDidAppear(bool animated) {
    WithRXRequestTableViewController::viewDidAppear(animated);
    // The handler lives from one appearance to the next disappearance. While a detail page covers
    // the list there is none, which is why that page's own notification refreshes the book's rows.
    if (!downloadMsgHandler_) {
        downloadMsgHandler_ = std::make_unique<DownloadMessageHandler>();
        downloadMsgHandler_->setDelegate(this);
    }
    platform::AnalyticsClient::pageViews().beginLogPageView(text(kPageViewName));
}

void BoughtEbooksVC::viewDidDisappear(bool animated) {
    WithRXRequestTableViewController::viewDidDisappear(animated);
    if (searchBar_) {
        searchBar_->resignFirstResponder();
    }
    if (downloadMsgHandler_) {
        // The delegate is cleared before the handler is destroyed, so no event can reach the
        // screen while the handler is being torn down.
        downloadMsgHandler_->setDelegate(nullptr);
        downloadMsgHandler_.reset();
    }
    platform::AnalyticsClient::pageViews().endLogPageView(text(kPageViewName));
}

// ---- Loading ----

QVBaseDAO* BoughtEbooksVC::currentDAO() const {
    // Search wins over the login state. The login state is read at each call and not kept, so the
    // first plain refresh after a login already goes to the signed-in user's DAO.
    if (searching_) {
        return searchDAO_.get();
    }
    if (UserPinProvider::loggedIn()) {
        return buyedDAO_.get();
    }
    return anonymBuyedDao_.get();
}

void BoughtEbooksVC::refreshList() {
    // The key is read from the bar again, so a pull during a search looks for the text that is in
    // the field now, even if it was edited after the last search.
    if (searching_ && searchBar_) {
        searchDAO_->setSearchKey(searchBar_->text());
    }
    QVBaseDAO* dao = currentDAO();
    dao->reloadData();
    dao->fetchData();
}

void BoughtEbooksVC::loadMoreList() {
    QVBaseDAO* dao = currentDAO();
    // With pages left, the answer stops the spinner through stopAnimations. Without any, no
    // request is made and no answer will come, so it has to be stopped here.
    if (dao->hasMore()) {
        dao->fetchMoreData();
    } else if (platform::InfiniteScroll* more = platform::InfiniteScroll::of(tableView())) {
        more->stopAnimating();
    }
}

void BoughtEbooksVC::stopAnimations() {
    if (!isViewLoaded()) {
        return;
    }
    if (platform::PullToRefresh* refresh = platform::PullToRefresh::of(tableView())) {
        refresh->stopAnimating();
    }
    if (platform::InfiniteScroll* more = platform::InfiniteScroll::of(tableView())) {
        more->stopAnimating();
    }
}

// The sender is told apart by address. Its list replaces the kept one as a whole; later pages are
// not appended here.
void BoughtEbooksVC::didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>&) {
    const Books* list = nullptr;
    if (&dao == buyedDAO_.get()) {
        plainBooks_ = buyedDAO_->books();
        list = &plainBooks_;
    } else if (&dao == anonymBuyedDao_.get()) {
        plainBooks_ = anonymBuyedDao_->books();
        list = &plainBooks_;
    } else if (&dao == searchDAO_.get()) {
        filteredBooks_ = searchDAO_->books();
        list = &filteredBooks_;
    }
    // Page 1 starts a new list, in which the old row numbers would point at other books. On later
    // pages the earlier entries stay and addRowIndexes goes over the list with the new rows in it.
    if (list && dao.currentPage() == 1) {
        buyedDownloadDic_.clear();
    }
    LibraryRowActions::addRowIndexes(buyedDownloadDic_, allBooks(), searching_);
    isShowNull_ = allBooks().isEmpty();
    stopAnimations();
    if (isViewLoaded()) {
        tableView()->reloadData();
    }
}

void BoughtEbooksVC::didFailDAO(QVBaseDAO&, const QVariantMap&) {
    // A failure leaves the loaded books and their row numbers alone, so a failed page 2 still
    // shows page 1. The empty state appears just when there is nothing to show.
    isShowNull_ = allBooks().isEmpty();
    stopAnimations();
    if (isViewLoaded()) {
        tableView()->reloadData();
    }
}

void BoughtEbooksVC::onLogin() {
    // The lists were loaded before the login, so they are emptied and the table reloaded at once,
    // without waiting for the new answer.
    plainBooks_.clear();
    filteredBooks_.clear();
    if (!isViewLoaded()) {
        return;
    }
    tableView()->reloadData();
    if (platform::PullToRefresh* refresh = platform::PullToRefresh::of(tableView())) {
        refresh->triggerRefresh();
    }
}

// ---- Search ----

void BoughtEbooksVC::setSearching(bool searching) {
    searching_ = searching;
    // Switching modes hides the empty state until the next answer, since didFinishDAO and
    // didFailDAO are the places that raise it. Otherwise a new search would show "nothing found"
    // while it is still running.
    isShowNull_ = false;
    if (!isViewLoaded()) {
        return;
    }
    platform::TableView* table = tableView();
    table->reloadData();
    if (!searching && searchBar_) {
        // The plain list starts right under the search bar, which scrolls out of sight.
        const QRectF bar = searchBar_->convertRectToView(searchBar_->bounds(), table);
        // For a bar 44 high at the top of the table's content, bottom() is 44, and the offset (0,
        // 44) puts the first row at the table's top edge.
        table->setContentOffset(QPointF(0, bar.bottom()), true);
    }
}

void BoughtEbooksVC::searchBarTextDidBeginEditing(platform::SearchBar* searchBar) {
    // Without a login there is no search: the early return leaves out the cancel button and the
    // dimming. The screen may be gone when the delayed block runs, hence the weak pointer.
    if (!UserPinProvider::loggedIn()) {
        QPointer<BoughtEbooksVC> self(this);
        platform::DispatchQueue::after(kLoginPromptDelayMs, platform::DispatchQueue::main(),
                                       [self] {
                                           if (!self) {
                                               return;
                                           }
                                           if (self->searchBar_) {
                                               self->searchBar_->resignFirstResponder();
                                               self->searchBar_->setText(QString());
                                           }
                                           // The field is emptied and search mode left before the
                                           // login is asked for, so the plain list is what lies
                                           // behind the login page.
                                           self->setSearching(false);
                                           platform::NotificationCenter::defaultCenter().post(
                                               QString::fromLatin1(QVMsgUserNeedLogin));
                                       });
        return;
    }
    searchBar->setShowsCancelButton(true, false);
    LibrarySearchBar::beginDimming(searchDimingView_, *view(), *searchBar,
                                   view()->window() ? view()->window()->bounds().height()
                                                    : view()->bounds().height(),
                                   tableView(), [this] { onTapDimingView(); });
}

void BoughtEbooksVC::searchBarTextDidEndEditing(platform::SearchBar* searchBar) {
    searchBar->setShowsCancelButton(false, false);
    LibrarySearchBar::endDimming(searchDimingView_, tableView());
}

void BoughtEbooksVC::searchBarSearchButtonClicked(platform::SearchBar* searchBar) {
    searchBar->resignFirstResponder();
    // Emptied before setSearching reloads the table, so hits for the previous keyword do not show
    // under the new one.
    filteredBooks_.clear();
    setSearching(true);
    searchDAO_->setSearchKey(searchBar->text());
    searchDAO_->setPageSize(kSearchPageSize);
    searchDAO_->reloadData();
    searchDAO_->fetchData();
    platform::AnalyticsClient::eventsAndPages().event(text(kEventCategory), text(kSearchEvent));
}

void BoughtEbooksVC::searchBarCancelButtonClicked(platform::SearchBar* searchBar) {
    searchBar->resignFirstResponder();
    searchBar->setText(QString());
    // The plain list was kept during the search, so it comes back without a new request.
    setSearching(false);
}

void BoughtEbooksVC::onTapDimingView() {
    if (!searchBar_) {
        return;
    }
    searchBar_->resignFirstResponder();
    // Text left in the field keeps the present mode: after a search for "abc", a tap on the dimmed
    // area leaves its results in place. An empty field returns to the plain list.
    if (searchBar_->text().isEmpty()) {
        setSearching(false);
    }
}

// ---- Going to the store ----

void BoughtEbooksVC::gotoBookStore() {
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->popToRootViewControllerAnimated(false);
    }
    // The pop may destroy this screen before the delay is over, so the block captures nothing and
    // only posts the notification.
    platform::DispatchQueue::after(kStoreDelayMs, platform::DispatchQueue::main(), [] {
        platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(RXWillOpenBookStoreNotification));
    });
}

void BoughtEbooksVC::gotoBookStoreSearch() {
    std::unique_ptr<platform::ViewController> storeSearch =
        ScreenFactory::shared().makeSearchInBookStoreVC();
    platform::NavigationController* navigation = navigationController();
    if (!storeSearch || isDefaultPage(storeSearch.get()) || !navigation) {
        // Until the store has its search page, the store itself.
        gotoBookStore();
        return;
    }
    // The search page takes this screen's place in the stack, so going back from it leads to the
    // page that was below this one. If another page is on top, the search page is put above that.
    std::vector<platform::ViewController*> stack = navigation->viewControllers();
    if (!stack.empty() && stack.back() == this) {
        stack.back() = storeSearch.release();
    } else {
        stack.push_back(storeSearch.release());
    }
    // Copied before the stack changes, because the search bar may go with this screen. After
    // setViewControllers nothing here may touch a member, and the delayed block works on its own
    // copy of the keyword.
    const QString keyword = searchBar_ ? searchBar_->text() : QString();
    // This screen leaves the stack now and goes with it.
    navigation->setViewControllers(stack, false);
    platform::DispatchQueue::after(kStoreDelayMs, platform::DispatchQueue::main(), [keyword] {
        platform::NotificationCenter::defaultCenter().post(
            text(kStoreSearchKeywordNotification), {},
            {{text(kIsScanKey), false}, {text(kKeywordKey), keyword}});
    });
    platform::AnalyticsClient::eventsAndPages().event(text(kEventCategory),
                                                      text(kStoreSearchEvent));
}

// ---- Rows ----

int BoughtEbooksVC::numberOfRows(platform::TableView*, int) {
    return int(allBooks().size());
}

std::optional<qreal> BoughtEbooksVC::heightForRow(platform::TableView*,
                                                  const platform::IndexPath&) {
    return BookOneColCell::cellHeight();
}

platform::TableViewCell* BoughtEbooksVC::cellForRow(platform::TableView* tableView,
                                                    const platform::IndexPath& indexPath) {
    return LibraryRowActions::bookRow(*tableView, QString::fromLatin1(kCellIdentifier), this,
                                      allBooks(), indexPath.row());
}

void BoughtEbooksVC::didSelectRow(platform::TableView* tableView,
                                  const platform::IndexPath& indexPath) {
    // Done before the checks, so the row does not stay highlighted when one of them returns early.
    tableView->deselectRow(indexPath, true);
    const int row = indexPath.row();
    if (row < 0 || row >= allBooks().size()) {
        return;
    }
    const std::shared_ptr<BookModel>& book = allBooks()[row];
    // A book that does not pass gets the error message and its detail page is not even made.
    if (!book->pass()) {
        platform::ProgressHud::showErrorWithStatus(text(kWithdrawnText));
        return;
    }
    std::unique_ptr<platform::ViewController> detail =
        ScreenFactory::shared().makeBookSlideVC2(book->bookID());
    platform::NavigationController* navigation = navigationController();
    // Until the detail page exists, a tap opens nothing.
    if (detail && !isDefaultPage(detail.get()) && navigation) {
        // Ownership is released just when the page is pushed; in the other cases the unique_ptr
        // deletes it on return.
        navigation->pushViewController(detail.release(), true);
    }
}

ResultSectionView* BoughtEbooksVC::emptyStateView(bool searching) {
    QPointer<ResultSectionView>& kept = searching ? searchNullView_ : emptyView_;
    // Each mode has its own view, made when first asked for and then reused, because image, text
    // and button action differ. If the view is destroyed elsewhere, the QPointer turns null and
    // the next call builds a new one.
    if (!kept) {
        auto* empty = new ResultSectionView(tableView()->frame());
        empty->setImage(
            platform::Image::named(QString::fromLatin1(searching ? kSearchNullIcon : kEmptyIcon)));
        empty->setLittleTitle(text(searching ? kSearchNullText : kEmptyText));
        if (searching) {
            empty->setRedBtnTitle(text(kSearchStoreTitle), this,
                                  &BoughtEbooksVC::gotoBookStoreSearch);
        } else {
            empty->setRedBtnTitle(text(kStoreTitle), this, &BoughtEbooksVC::gotoBookStore);
        }
        kept = empty;
    }
    return kept;
}

platform::View* BoughtEbooksVC::viewForFooter(platform::TableView*, int) {
    // The view is returned even when there are rows; heightForFooter then gives it a height of 0.
    return emptyStateView(searching_);
}

std::optional<qreal> BoughtEbooksVC::heightForFooter(platform::TableView* tableView, int) {
    // The footer fills what the search bar leaves free: in a table 600 high with a bar of 44 it
    // gets 556, so the two together fit without scrolling.
    return isShowNull_ ? tableView->bounds().height() - platform::SearchBar::kHeight : 0;
}

// ---- A row's button and the download events ----

void BoughtEbooksVC::OnTabDownload(DownloadBtn*, const std::shared_ptr<BookModel>& bookMolel,
                                   unsigned event) {
    // A card or loan copy becomes a bought one; its file, if any, stays.
    static const LibraryRowActions::StoredCopyRule rule{
        {BookModel::SourceSubscription, BookModel::SourceStoreBorrow, BookModel::SourceBuyBorrow},
        BookModel::SourceBought};
    if (LibraryRowActions::onTabDownload(bookMolel, event, rule)) {
        refreshRowsOfBook(bookMolel->bookID());
    }
}

void BoughtEbooksVC::updateDownloadMsgForCellInfo(const PCDownloadCellInfo& info, bool) {
    if (!isViewLoaded()) {
        return;
    }
    // A record holds separate row numbers for the two lists. A book in row 7 of the plain list may
    // be in row 0 of the results, and during a search just row 0 must be refreshed.
    LibraryRowActions::refreshRows(
        *tableView(), searching_ ? info.searchIndexes() : info.nonSearchIndexes(), allBooks());
}

void BoughtEbooksVC::refreshRowsOfBook(qint64 bookID) {
    const auto found = buyedDownloadDic_.find(bookID);
    // An id of 0 and a book that is not listed are ignored, so callers may pass whatever id they
    // were told.
    if (bookID != 0 && found != buyedDownloadDic_.end()) {
        updateDownloadMsgForCellInfo(found->second, true);
    }
}
