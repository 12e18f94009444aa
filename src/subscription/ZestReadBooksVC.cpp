/*
 * Shows two paged book lists in one table, the plain one and the search results; searching_ picks
 * the DAO, the empty view and the row numbers in use. A delivery replaces the matching list,
 * refreshes the row index in buyedDownloadDic_ and reloads the table. Download events go through
 * that index, so only the rows of the book concerned are redrawn. A row's download either resumes
 * a paused copy or first asks the service to add the book, and what the shelf already holds then
 * decides how the file is obtained.
 */
#include "src/subscription/ZestReadBooksVC.h"

#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/RXRightSlideChild.h"
#include "src/app/ScreenFactory.h"
#include "src/controller/bookshelf/LocalBooksVC.h"
#include "src/data/BookModel.h"
#include "src/data/RXDBManager.h"
#include "src/data/UserPinProvider.h"
#include "src/download/DownloadEvents.h"
#include "src/download/DownloadMessageHandler.h"
#include "src/download/ZODOdevDownloadManager.h"
#include "src/library/BookOneColCell.h"
#include "src/library/BoughtBookOneColCell.h"
#include "src/library/LibrarySearchBar.h"
#include "src/net/NetError.h"
#include "src/net/ServerAddresses.h"
#include "src/subscription/AddNewZestReadBookDAO.h"
#include "src/subscription/PersonZestReadDAO.h"
#include "src/subscription/PersonZestReadSearchDAO.h"
#include "src/ui/DownloadBtn.h"
#include "src/ui/ResultSectionView.h"
#include "src/util/ObjectForKeyReturnNil.h"
#include "src/util/QEBConstants.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/ProgressHud.h"
#include "platform/components/PullToRefresh.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/NavigationController.h"
#include "platform/views/TableView.h"

#include <QtCore/QUrl>

namespace {

constexpr char kZestIsScanKey[] = "isScan";
constexpr char kZestKeywordKey[] = "keyword";
constexpr int kZestPausedState = 3;
constexpr int kZestFinishedState = 4;

QString zestText(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A null page counts as no shell page, so a caller has to test the pointer as well, as
// pushBookDetail does.
bool isShellPage(const platform::ViewController* page) {
    return page && page->property(ScreenFactory::kDefaultMarker).toBool();
}

} // namespace

ZestReadBooksVC::ZestReadBooksVC(QObject* parent)
    : WithRXRequestTableViewController(platform::TableView::Style::Plain, parent) {
    setObjectName(QStringLiteral("ZestReadBooksVC"));
    setHidesBottomBarWhenPushed(true);
}

ZestReadBooksVC::~ZestReadBooksVC() {
    // The login and detail observers capture a bare this, so they must be gone before the object
    // is.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (searchBar_) {
        searchBar_->setDelegate(nullptr);
    }
    // An empty view the table let go of belongs to nothing else.
    for (const QPointer<ResultSectionView>& empty : {plainEmptyView_, searchEmptyView_}) {
        if (empty && !empty->superview()) {
            delete empty.data();
        }
    }
}

// ---- Life cycle ----

void ZestReadBooksVC::viewDidLoad() {
    WithRXRequestTableViewController::viewDidLoad();
    setTitle(zestText(kTitle));
    RXRightSlideChild::setupCloseOrBackBarButtonItem(*this);
    buyedDAO_ = std::make_unique<PersonZestReadDAO>();
    searchDAO_ = std::make_unique<PersonZestReadSearchDAO>();
    // Both DAOs report to this one delegate; didFinishDAO tells them apart by address.
    for (PersonZestReadDAO* dao :
         {buyedDAO_.get(), static_cast<PersonZestReadDAO*>(searchDAO_.get())}) {
        dao->setZestReadType(zestReadType_);
        dao->setDelegate(this);
    }
    platform::TableView* table = tableView();
    // When the table already has a header, no bar is added here and searchBar_ can stay null,
    // which is why other methods test it before use.
    if (!table->tableHeaderView() && !searchBar_) {
        setupSearchBar();
    }

    // The table's controls keep these closures, so they hold the page weakly and do nothing once
    // it is gone.
    QPointer<ZestReadBooksVC> weak(this);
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
    // The first load goes through the pull control, whose closure calls refreshList, so the
    // control has to be attached before this point. Books already present skip it.
    if (plainBooks_.isEmpty()) {
        platform::PullToRefresh::of(table)->triggerRefresh();
    }

    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(
        QString::fromLatin1(QVMsgUserLoginSuccess), nullptr,
        [this](const platform::Notification&) { onLogin(); }, this);
    // A notification without a book id yields 0 here, which refreshRowsOfBook ignores.
    center.addObserver(
        zestText(kDetailDisappearedNotification), nullptr,
        [this](const platform::Notification& notification) {
            refreshRowsOfBook(notification.userInfo.value(zestText(kDetailBookIDKey)).toLongLong());
        },
        this);
}

void ZestReadBooksVC::setupSearchBar() {
    searchBar_ = LibrarySearchBar::addToTable(*tableView(), this, zestText(kPlaceholder));
}

void ZestReadBooksVC::viewDidAppear(bool animated) {
    WithRXRequestTableViewController::viewDidAppear(animated);
    // The handler lives only from appearing to disappearing, so download events reach the rows
    // only while the page is on screen. The test keeps a second appearance from replacing a live
    // handler.
    if (!downloadMsgHandler_) {
        downloadMsgHandler_ = std::make_unique<DownloadMessageHandler>();
        downloadMsgHandler_->setDelegate(this);
    }
    platform::AnalyticsClient::pageViews().beginLogPageView(zestText(kPageViewName));
}

void ZestReadBooksVC::viewDidDisappear(bool animated) {
    WithRXRequestTableViewController::viewDidDisappear(animated);
    if (searchBar_) {
        searchBar_->resignFirstResponder();
    }
    if (downloadMsgHandler_) {
        // Detached before it is destroyed, so no event is delivered to the page during the
        // teardown.
        downloadMsgHandler_->setDelegate(nullptr);
        downloadMsgHandler_.reset();
    }
    platform::AnalyticsClient::pageViews().endLogPageView(zestText(kPageViewName));
}

// ---- Loading ----

PersonZestReadDAO* ZestReadBooksVC::currentDAO() const {
    // Null until viewDidLoad has made the DAOs; refreshList and loadMoreList check buyedDAO_ for
    // that reason.
    return searching_ ? searchDAO_.get() : buyedDAO_.get();
}

void ZestReadBooksVC::refreshList() {
    if (!buyedDAO_) {
        return;
    }
    // A pull during a search takes the text now in the bar, so an edited keyword counts even if
    // the search button was not pressed again.
    if (searching_ && searchBar_) {
        searchDAO_->setSearchKey(searchBar_->text());
    }
    PersonZestReadDAO* dao = currentDAO();
    dao->reloadData();
    dao->fetchData();
}

void ZestReadBooksVC::loadMoreList() {
    if (!buyedDAO_) {
        return;
    }
    PersonZestReadDAO* dao = currentDAO();
    if (dao->hasMore()) {
        dao->fetchMoreData();
    } else if (platform::InfiniteScroll* more = platform::InfiniteScroll::of(tableView())) {
        // With nothing more to fetch no reply will follow, so stopAnimations would not be reached
        // and the spinner has to be stopped here.
        more->stopAnimating();
    }
}

void ZestReadBooksVC::stopAnimations() {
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

void ZestReadBooksVC::didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>&) {
    // The list is chosen by the DAO that answered, not by searching_: a late plain delivery during
    // a search updates plainBooks_ and leaves the results alone.
    if (&dao == buyedDAO_.get()) {
        plainBooks_ = buyedDAO_->books();
    } else if (&dao == searchDAO_.get()) {
        filteredBooks_ = searchDAO_->books();
    } else {
        return;
    }
    // Row numbers from before a first page no longer hold, so the index starts empty. For later
    // pages the entries stay and the whole shown list is indexed again, which also keeps the
    // progress recorded in them.
    if (dao.currentPage() == 1) {
        buyedDownloadDic_.clear();
    }
    LibraryRowActions::addRowIndexes(buyedDownloadDic_, allBooks(), searching_);
    isShowNull_ = allBooks().isEmpty();
    stopAnimations();
    if (isViewLoaded()) {
        tableView()->reloadData();
    }
}

void ZestReadBooksVC::didFailDAO(QVBaseDAO&, const QVariantMap&) {
    // Books already loaded stay after a failure; the empty view appears only when the shown list
    // has none.
    isShowNull_ = allBooks().isEmpty();
    stopAnimations();
    if (isViewLoaded()) {
        tableView()->reloadData();
    }
}

void ZestReadBooksVC::onLogin() {
    // Both lists were fetched for the earlier login state, so they are emptied at once and not
    // left in view until the refresh answers. A page whose view is not loaded stops there and
    // fetches in viewDidLoad, where the empty plain list triggers the first load.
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

void ZestReadBooksVC::setSearching(bool searching) {
    searching_ = searching;
    // Keeps the empty view hidden after a switch, since nobody knows yet whether the new list is
    // empty; the next delivery or failure sets the flag again.
    isShowNull_ = false;
    if (!isViewLoaded()) {
        return;
    }
    platform::TableView* table = tableView();
    table->reloadData();
    if (!searching && searchBar_) {
        // The plain list starts right under the search bar, which scrolls out of sight.
        const QRectF bar = searchBar_->convertRectToView(searchBar_->bounds(), table);
        // The offset is the bar's lower edge in table coordinates: a bar 44 high at y 0 gives 44,
        // which puts the first row at the top.
        table->setContentOffset(QPointF(0, bar.bottom()), true);
    }
}

void ZestReadBooksVC::searchBarTextDidBeginEditing(platform::SearchBar* searchBar) {
    searchBar->setShowsCancelButton(true, false);
    // The dimming view covers the page while the keyboard is up, and a tap on it ends the editing
    // through onTapDimingView. The end of editing takes it away again, whichever way the bar lost
    // focus.
    LibrarySearchBar::beginDimming(searchDimingView_, *view(), *searchBar,
                                   view()->bounds().height(), tableView(),
                                   [this] { onTapDimingView(); });
}

void ZestReadBooksVC::searchBarTextDidEndEditing(platform::SearchBar* searchBar) {
    searchBar->setShowsCancelButton(false, false);
    LibrarySearchBar::endDimming(searchDimingView_, tableView());
}

void ZestReadBooksVC::searchBarSearchButtonClicked(platform::SearchBar* searchBar) {
    searchBar->resignFirstResponder();
    // Emptied before setSearching reloads the table; otherwise the results of the previous keyword
    // would show until the new ones arrive.
    filteredBooks_.clear();
    setSearching(true);
    // The keyword goes in before the restart and the fetch, so the request is made with the new
    // text.
    searchDAO_->setSearchKey(searchBar->text());
    searchDAO_->reloadData();
    searchDAO_->fetchData();
    platform::AnalyticsClient::eventsAndPages().event(zestText(kEventCategory),
                                                      zestText(kSearchEvent));
}

void ZestReadBooksVC::searchBarCancelButtonClicked(platform::SearchBar* searchBar) {
    searchBar->resignFirstResponder();
    searchBar->setText(QString());
    // The plain books were kept during the search, so going back needs only a table reload and no
    // request.
    setSearching(false);
}

void ZestReadBooksVC::onTapDimingView() {
    if (!searchBar_) {
        return;
    }
    searchBar_->resignFirstResponder();
    // Only an empty bar leaves the search. With text still in it the mode stays as it was, so
    // results on screen remain after the tap.
    if (searchBar_->text().isEmpty()) {
        setSearching(false);
    }
}

// ---- The store and the card page ----

void ZestReadBooksVC::OnTabGoBookStore() {
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->popToRootViewControllerAnimated(false);
    }
    // Popping to the root can destroy this page, so the delayed block captures nothing and only
    // posts the notification.
    platform::DispatchQueue::after(kStoreDelayMs, platform::DispatchQueue::main(), [] {
        platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(RXWillOpenBookStoreNotification));
    });
}

void ZestReadBooksVC::OnTabGoSearchInBookStore() {
    platform::AnalyticsClient::eventsAndPages().event(zestText(kEventCategory),
                                                      zestText(kStoreSearchEvent));
    std::unique_ptr<platform::ViewController> storeSearch =
        ScreenFactory::shared().makeSearchInBookStoreVC();
    platform::NavigationController* navigation = navigationController();
    // Without a search page or a navigation controller the button falls back to opening the store
    // itself; a page that was made but not used is freed by its unique_ptr.
    if (!storeSearch || !navigation) {
        OnTabGoBookStore();
        return;
    }
    std::vector<platform::ViewController*> stack = navigation->viewControllers();
    // On top of the stack this page is replaced, not covered: root and this become root and store
    // search, so going back skips the list. When another controller is on top, as when this one is
    // embedded, the search page is added above it.
    if (!stack.empty() && stack.back() == this) {
        stack.back() = storeSearch.release();
    } else {
        stack.push_back(storeSearch.release());
    }
    // Copied now because the bar may go with the page in the next step. The delayed block works on
    // this copy, and no member may be touched after the stack is set.
    const QString keyword = searchBar_ ? searchBar_->text() : QString();
    // This screen leaves the stack now and goes with it.
    navigation->setViewControllers(stack, false);
    platform::DispatchQueue::after(kStoreDelayMs, platform::DispatchQueue::main(), [keyword] {
        platform::NotificationCenter::defaultCenter().post(
            zestText(kStoreSearchKeywordNotification), {},
            {{zestText(kZestIsScanKey), false}, {zestText(kZestKeywordKey), keyword}});
    });
}

void ZestReadBooksVC::OnTabGoZestreadCard() {
    platform::NavigationController* navigation = navigationController();
    if (!navigation) {
        return;
    }
    std::unique_ptr<platform::ViewController> page =
        ScreenFactory::shared().makeReadCardIntroduceVC(
            QUrl(ServerAddresses::webDomain() + zestText(kCardPagePath)), zestText(kCardPageTitle),
            QString());
    if (page) {
        navigation->pushViewController(page.release(), true);
    }
}

void ZestReadBooksVC::pushBookDetail(qint64 bookID) {
    std::unique_ptr<platform::ViewController> detail =
        ScreenFactory::shared().makeBookSlideVC2(bookID);
    platform::NavigationController* navigation = navigationController();
    // A page carrying the factory's default marker is not pushed; it is freed on return and the
    // tap has no effect.
    if (detail && !isShellPage(detail.get()) && navigation) {
        navigation->pushViewController(detail.release(), true);
    }
}

// ---- Rows ----

int ZestReadBooksVC::numberOfRows(platform::TableView*, int) {
    return int(allBooks().size());
}

std::optional<qreal> ZestReadBooksVC::heightForRow(platform::TableView*,
                                                   const platform::IndexPath&) {
    return BookOneColCell::cellHeight();
}

platform::TableViewCell* ZestReadBooksVC::cellForRow(platform::TableView* tableView,
                                                     const platform::IndexPath& indexPath) {
    return LibraryRowActions::bookRow(*tableView, QString::fromLatin1(kCellIdentifier), this,
                                      allBooks(), indexPath.row());
}

void ZestReadBooksVC::willDisplayCell(platform::TableView*, platform::TableViewCell* cell,
                                      const platform::IndexPath&) {
    if (willDisplayCellBlock_) {
        willDisplayCellBlock_(cell);
    }
}

void ZestReadBooksVC::didSelectRow(platform::TableView* tableView,
                                   const platform::IndexPath& indexPath) {
    const int row = indexPath.row();
    // A tap can refer to a row the list no longer has, for instance after a login emptied it.
    if (row < 0 || row >= allBooks().size()) {
        return;
    }
    // A shared copy, so the book outlives a closure that changes the list.
    const std::shared_ptr<BookModel> book = allBooks()[row];
    // The embedding page's closure takes over the whole tap: neither the pass check nor the detail
    // page follows, even for a withdrawn book.
    if (didSelectedItemBlock_) {
        didSelectedItemBlock_(book);
        tableView->deselectRow(indexPath, true);
        return;
    }
    if (book->pass()) {
        pushBookDetail(book->bookID());
    } else {
        platform::ProgressHud::showErrorWithStatus(zestText(kWithdrawnText));
    }
}

// Buttons are set once, for the mode in force at creation, so a view made for the plain list must
// not serve the results. The team type gets no button to the card page.
ResultSectionView* ZestReadBooksVC::makeEmptyView() {
    auto* empty = new ResultSectionView(tableView()->frame());
    if (searching_) {
        empty->setRedBtnTitle(zestText(kSearchStoreTitle), this,
                              &ZestReadBooksVC::OnTabGoSearchInBookStore);
    } else {
        empty->setRedBtnTitle(zestText(kStoreTitle), this, &ZestReadBooksVC::OnTabGoBookStore);
        if (zestReadType_ != PersonZestReadDAO::kTeamReadType) {
            empty->setGreenBtnTitle(zestText(kCardPageTitle), this,
                                    &ZestReadBooksVC::OnTabGoZestreadCard);
        }
    }
    return empty;
}

platform::View* ZestReadBooksVC::viewForFooter(platform::TableView*, int) {
    // One view for the plain list and one for the results, with their buttons, made once: the
    // table lets go of a footer on every reload. Their look is set again each time, before the
    // embedding page's closure has its say.
    QPointer<ResultSectionView>& kept = searching_ ? searchEmptyView_ : plainEmptyView_;
    // The pointer turns null by itself if the view is deleted elsewhere, and a new one is then
    // made.
    if (!kept) {
        kept = makeEmptyView();
    }
    ResultSectionView* empty = kept;
    const bool team = zestReadType_ == PersonZestReadDAO::kTeamReadType;
    empty->setFrame(tableView()->frame());
    empty->setImage(
        platform::Image::named(QString::fromLatin1(searching_ ? kSearchNullIcon : kEmptyIcon)));
    empty->setLittleTitle(searching_ ? zestText(team ? kTeamSearchNullText : kSearchNullText)
                                     : zestText(team ? kTeamEmptyText : kEmptyText));
    emptyView_ = empty;
    if (willDisplayEmptyViewBlock_) {
        willDisplayEmptyViewBlock_(empty);
    }
    return empty;
}

std::optional<qreal> ZestReadBooksVC::heightForFooter(platform::TableView* tableView, int) {
    // Zero keeps the footer out of sight while there are books or the answer is still open;
    // otherwise it fills the table's visible height less the inset.
    return isShowNull_ ? tableView->bounds().height() - kEmptyViewInset : 0;
}

// ---- A row's button ----

void ZestReadBooksVC::OnTabDownload(DownloadBtn*, const std::shared_ptr<BookModel>& bookMolel,
                                    unsigned event) {
    if (!bookMolel) {
        return;
    }
    if (event == DownloadBtn::EventDownload) {
        downloadZestReadBook(bookMolel);
        return;
    }
    // Reading and pausing are the library rows' own.
    LibraryRowActions::onTabDownload(bookMolel, event, {});
}

void ZestReadBooksVC::downloadZestReadBook(const std::shared_ptr<BookModel>& book) {
    const std::shared_ptr<BookModel> stored = RXDBManager::sharedInstance().bookModelWithBookID(
        book->bookID(), UserPinProvider::current());
    // A paused copy that already came from the subscription needs no new add, so its download just
    // goes on. A paused trial copy, or a subscription copy in another state, takes the long way
    // through the service.
    if (stored && stored->bookSource() == BookModel::SourceSubscription &&
        stored->downloadState() == kZestPausedState) {
        ZODOdevDownloadManager::sharedInstance().addDownloadTask(book);
        return;
    }
    // The answer can come after the page has closed. Closures that use the page test this pointer
    // first, while error notices are shown either way.
    QPointer<ZestReadBooksVC> self(this);
    AddNewZestReadBookDAO::addBookToZestRead(
        book,
        [self, book] {
            if (self) {
                self->addedToZestRead(book);
            }
        },
        [self] {
            platform::ProgressHud::showErrorWithStatus(zestText(kNoRightsText));
            if (self) {
                self->OnTabGoZestreadCard();
            }
        },
        [self, book] {
            if (self) {
                self->pushBookDetail(book->bookID());
            }
        },
        [] { platform::ProgressHud::showErrorWithStatus(zestText(kWithdrawnText)); },
        [](const NetError& error) {
            platform::ProgressHud::showErrorWithStatus(error.localizedDescription);
        });
}

void ZestReadBooksVC::addedToZestRead(const std::shared_ptr<BookModel>& book) {
    ZODOdevDownloadManager& downloads = ZODOdevDownloadManager::sharedInstance();
    const QString pin = UserPinProvider::current();
    // Looked at again: the add took a while.
    const std::shared_ptr<BookModel> stored =
        RXDBManager::sharedInstance().bookModelWithBookID(book->bookID(), pin);
    // The switch below is reached only with a stored record and a finished book. With no record,
    // or a download not finished, there is no file to convert and the download starts right away.
    if (!stored || book->downloadState() != kZestFinishedState) {
        downloads.addDownloadTask(book);
        return;
    }
    switch (stored->bookSource()) {
    case BookModel::SourceTrial:
        // The shelf drops the trial copy first; the card copy comes after.
        platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(LocalBooksVC::kDeleteWithBookModelNotification), book);
        // The wait gives the shelf time to delete the trial copy; started at once, the new
        // download could meet that deletion of the same book id. The block holds the book and not
        // the page, so it runs even if the page has closed.
        platform::DispatchQueue::after(
            LibraryRowActions::kDownloadAfterTrialMs, platform::DispatchQueue::main(),
            [book] { ZODOdevDownloadManager::sharedInstance().addDownloadTask(book); });
        break;
    case BookModel::SourceStoreBorrow:
    case BookModel::SourceBuyBorrow:
        // The borrowed file is the same book: it is read on the card from now on.
        RXDBManager::sharedInstance().updateBookSource(BookModel::SourceSubscription,
                                                       book->bookID(), pin);
        break;
    default:
        downloads.addDownloadTask(book);
    }
    // Changing the source of a borrowed copy starts no download, so no event would redraw its row;
    // this call does.
    refreshRowsOfBook(book->bookID());
}

// ---- The download events ----

void ZestReadBooksVC::setRecordProgress(const QVariantMap& userInfo, float progress) {
    const qint64 bookID = LibraryRowActions::eventBookID(userInfo);
    // Events also arrive for books that are not in this list. Looking up with find leaves the
    // index as it is, whereas the index operator would add an entry without rows.
    const auto found = buyedDownloadDic_.find(bookID);
    if (bookID == 0 || found == buyedDownloadDic_.end()) {
        return;
    }
    found->second.setProgress(progress);
    updateDownloadMsgForCellInfo(found->second, true);
}

void ZestReadBooksVC::downloadMessageHandlerDownloadWating(DownloadMessageHandler*,
                                                           const QVariantMap& userInfo) {
    setRecordProgress(userInfo, 0);
}

void ZestReadBooksVC::downloadMessageHandlerDownloadProgress(DownloadMessageHandler*,
                                                             const QVariantMap& userInfo) {
    // A missing or null progress value converts to 0, so the row shows a download that has just
    // begun.
    setRecordProgress(userInfo, ObjectForKeyReturnNil::objectForKeyNotNull(
                                    userInfo, QString::fromLatin1(DownloadEvents::kProgressKey))
                                    .toFloat());
}

void ZestReadBooksVC::downloadMessageHandlerDownloadFinished(DownloadMessageHandler*,
                                                             const QVariantMap& userInfo) {
    setRecordProgress(userInfo, 1);
}

void ZestReadBooksVC::downloadMessageHandlerDownloadFailed(DownloadMessageHandler*,
                                                           const QVariantMap& userInfo) {
    // An event without a book id gives no notice. A failed book outside the list still gets one,
    // and only the redraw is skipped.
    if (LibraryRowActions::eventBookID(userInfo) == 0) {
        return;
    }
    platform::ProgressHud::showErrorWithStatus(LibraryRowActions::downloadFailedText(userInfo));
    refreshRowsOfBook(LibraryRowActions::eventBookID(userInfo));
}

void ZestReadBooksVC::updateDownloadMsgForCellInfo(const PCDownloadCellInfo& info, bool) {
    if (!isViewLoaded()) {
        return;
    }
    // Row numbers are kept apart for the two lists and must match the one on screen. A book at row
    // 7 of the plain list and row 0 of the results has only row 0 redrawn during a search.
    LibraryRowActions::refreshRows(
        *tableView(), searching_ ? info.searchIndexes() : info.nonSearchIndexes(), allBooks());
}

void ZestReadBooksVC::refreshRowsOfBook(qint64 bookID) {
    const auto found = buyedDownloadDic_.find(bookID);
    // An id of 0 or a book that was never indexed has no rows here, so nothing is redrawn.
    if (bookID != 0 && found != buyedDownloadDic_.end()) {
        updateDownloadMsgForCellInfo(found->second, true);
    }
}
