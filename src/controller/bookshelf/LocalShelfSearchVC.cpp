/*
 * Runs a search page over a fixed list of shelf entries and shows the matches as rows. Pressing
 * search filters allItems_ into filteredItems_, and the list's data source, the row taps and the
 * download updates all work by position in that second list, so a change to it must be followed by
 * a reload. Taps are passed to the page's delegate, while download and unzip events only refresh
 * rows already found. When a search finds nothing, a result view replaces the list and offers to
 * carry the typed text to the store's search page. The view must be loaded before results can be
 * toggled, because that step uses collectionView_ without a null check.
 */
#include "src/controller/bookshelf/LocalShelfSearchVC.h"

#include "src/app/RXRightSlideChild.h"
#include "src/app/ScreenFactory.h"
#include "src/app/SearchBarTitleView.h"
#include "src/controller/bookshelf/BookAtShelfListCell.h"
#include "src/controller/bookshelf/BookShelfCell.h"
#include "src/controller/bookshelf/LocalShelfSearchVCDelegate.h"
#include "src/data/BookModel.h"
#include "src/data/BookshelfItem.h"
#include "src/data/Document.h"
#include "src/data/RXDBManager.h"
#include "src/download/DownloadEvents.h"
#include "src/download/DownloadMessageHandler.h"
#include "src/download/EpubUnZipperManager.h"
#include "src/ui/QEBThemeColor.h"
#include "src/ui/ResultSectionView.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/Button.h"
#include "platform/views/CollectionView.h"
#include "platform/views/FlowLayout.h"
#include "platform/views/Image.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"

#include <algorithm>

namespace {

const QColor kBackground(252, 252, 252);

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The index of the first entry of `type` with `itemID`, or kNotFound.
qint64 firstIndexOf(qint64 type, qint64 itemID, const LocalShelfSearchVC::Items& items) {
    // Null entries are skipped, and both the type and the ID must agree, so a book and a document
    // that share an ID are not confused.
    const auto found = std::find_if(items.begin(), items.end(), [&](const auto& item) {
        return item && item->itemType() == type && item->itemID() == itemID;
    });
    // The distance from the start is also the row number when filteredItems_ is passed: a match in
    // third place gives 2.
    return found == items.end() ? LocalShelfSearchVC::kNotFound : qint64(found - items.begin());
}

// A document's author is its own; a store book's the book's.
QString authorOf(const BookModel& book) {
    return book.doc() ? book.doc()->authorName() : book.author();
}

// Whether the entry's name or its book's author holds `keyword`, whatever the letters' case.
bool matches(BookshelfItem& item, const QString& keyword) {
    // item.book() is dereferenced here, so the caller must have ruled out a null book. An empty
    // keyword would match every entry, because QString::contains accepts an empty string; the
    // caller guards against that too.
    return item.displayName().contains(keyword, Qt::CaseInsensitive) ||
           authorOf(*item.book()).contains(keyword, Qt::CaseInsensitive);
}

} // namespace

// The list is taken by value and moved in, so the page searches its own list of entries, and
// entries added to the caller's list later are not found.
LocalShelfSearchVC::LocalShelfSearchVC(Items allItems, QObject* parent)
    : WithRXRequestViewController(parent)
    , allItems_(std::move(allItems)) {
    setHidesBottomBarWhenPushed(true);
}

LocalShelfSearchVC::~LocalShelfSearchVC() {
    // The list and the bar were given this page as their delegate by bare pointer, so the links
    // are cut before the page is gone. The checks cover a page destroyed without its view having
    // been loaded.
    if (collectionView_) {
        collectionView_->setDelegate(nullptr);
        collectionView_->setDataSource(nullptr);
    }
    if (searchBar_) {
        searchBar_->setDelegate(nullptr);
    }
}

void LocalShelfSearchVC::setDelegate(LocalShelfSearchVCDelegate* delegate) {
    delegate_.reset(delegate);
}

platform::Button* LocalShelfSearchVC::cancelBtn() const {
    return cancelBtn_;
}

platform::CollectionView* LocalShelfSearchVC::collectionView() const {
    return collectionView_;
}

ResultSectionView* LocalShelfSearchVC::noSearchResultsView() const {
    return noSearchResultsView_;
}

// ---- View life ----

void LocalShelfSearchVC::viewDidLoad() {
    WithRXRequestViewController::viewDidLoad();
    view()->setBackgroundColor(kBackground);
    navigationItem()->setHidesBackButton(true);
    setupSearchBar();
    setupCollectionView();
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    // Success and failure share one handler, because it doesn't look at the notification: it has
    // the visible cells draw their loading state again from their entries.
    for (const char* name : {EpubUnZipperManager::kDidUnzipNotification,
                             EpubUnZipperManager::kFailedUnzipNotification}) {
        center.addObserver(
            text(name), nullptr,
            [this](const platform::Notification& notification) { reloadData(notification); }, this);
    }
}

void LocalShelfSearchVC::setupSearchBar() {
    auto* bar = new platform::SearchBar();
    bar->setDelegate(this);
    bar->setPlaceholder(text(kPlaceholder));
    bar->setShowsCancelButton(true);
    bar->setSearchBarStyle(platform::SearchBar::Style::Minimal);
    // The same cap on all four sides keeps the image's borders at their own size, and only the
    // middle stretches to the bar's width.
    const qreal cap = kBarBackgroundCap;
    bar->setBackgroundImage(platform::Image::named(text(kBarBackgroundImage))
                                .resizableImage(platform::EdgeInsets{cap, cap, cap, cap},
                                                platform::Image::ResizingMode::Stretch));
    QEBThemeColor::qeb_updateColorWithBlock<platform::SearchBar>(
        bar,
        [](platform::SearchBar* shown) { shown->setTintColor(QEBConstants::themeMainColor()); });
    SearchBarTitleView::place(*this, bar);
    searchBar_ = bar;
    bar->becomeFirstResponder();
    // The button is kept so that searchBarTextDidEndEditing can enable it again once the keyboard
    // has gone.
    cancelBtn_ = bar->cancelButton();
    if (cancelBtn_) {
        cancelBtn_->setEnabled(true);
    }
}

void LocalShelfSearchVC::setupCollectionView() {
    auto* layout = new platform::FlowLayout();
    layout->setSectionInset(platform::EdgeInsets{0, 0, kListBottomInset, 0});
    auto* list = new platform::CollectionView(view()->bounds(), layout);
    // Flexible width and height let the list follow the page's view when that is resized, as the
    // frame given above is only its size at load time.
    list->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    list->setBackgroundColor(Qt::transparent);
    // The class must be registered under the same identifier that cellForItem dequeues with, and
    // before the first row is asked for.
    list->registerCellClass<BookAtShelfListCell>(BookAtShelfListCell::cellIndentifier());
    list->setDelegate(this);
    list->setDataSource(this);
    collectionView_ = list;
    view()->addSubview(list);
}

void LocalShelfSearchVC::viewWillAppear(bool animated) {
    WithRXRequestViewController::viewWillAppear(animated);
    // Coming back to the page always shows the list again, even if the last search had ended on
    // the no-results view.
    setNoSearchResultsViewHidden(true);
    // The handler lives only from here to viewWillDisappear, so download events reach the rows
    // only while the page is on show. The check keeps a second appearance in a row from replacing
    // a live handler.
    if (!downloadMsgHandler_) {
        downloadMsgHandler_ = std::make_unique<DownloadMessageHandler>();
        downloadMsgHandler_->setDelegate(this);
    }
}

void LocalShelfSearchVC::viewDidAppear(bool animated) {
    WithRXRequestViewController::viewDidAppear(animated);
    // The bar takes the keyboard only on a window: when it loaded off screen, it takes it the
    // first time the page is shown.
    if (!hasAppeared_) {
        hasAppeared_ = true;
        if (searchBar_ && !searchBar_->isEditing()) {
            searchBar_->becomeFirstResponder();
        }
    }
    // The name must be the same as in the matching end call in viewDidDisappear, so that the two
    // bracket one page view.
    platform::AnalyticsClient::pageViews().beginLogPageView(text(kPageViewName));
}

void LocalShelfSearchVC::viewWillDisappear(bool animated) {
    WithRXRequestViewController::viewWillDisappear(animated);
    if (searchBar_) {
        searchBar_->resignFirstResponder();
    }
    if (downloadMsgHandler_) {
        // The delegate is cleared before the handler is destroyed, so its teardown can't call back
        // into this page.
        downloadMsgHandler_->setDelegate(nullptr);
        downloadMsgHandler_.reset();
    }
}

void LocalShelfSearchVC::viewDidDisappear(bool animated) {
    WithRXRequestViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::pageViews().endLogPageView(text(kPageViewName));
}

// ---- Search bar ----

void LocalShelfSearchVC::searchBarSearchButtonClicked(platform::SearchBar* searchBar) {
    // Old results go first, so an empty keyword leaves an empty list rather than the rows of the
    // last search.
    filteredItems_.clear();
    const QString keyword = searchBar->text();
    if (!keyword.isEmpty()) {
        // The order of the tests matters: matches() dereferences the entry and its book, so both
        // are checked before it runs. Matches keep the order they have in allItems_.
        std::copy_if(
            allItems_.begin(), allItems_.end(), std::back_inserter(filteredItems_),
            [&](const Item& item) { return item && item->book() && matches(*item, keyword); });
    }
    // The no-results view appears only for a real search that found nothing. With an empty keyword
    // it stays hidden over an empty list; with a keyword and 0 matches it shows; with 3 matches it
    // stays hidden.
    setNoSearchResultsViewHidden(keyword.isEmpty() || !filteredItems_.empty());
    collectionView_->reloadData();
    searchBar->resignFirstResponder();
}

void LocalShelfSearchVC::searchBarTextDidChange(platform::SearchBar* /*searchBar*/,
                                                const QString& /*text*/) {
    // Typing doesn't filter. It only takes the no-results view away, and filteredItems_ keeps the
    // last search's rows until search is pressed again.
    setNoSearchResultsViewHidden(true);
    collectionView_->reloadData();
}

void LocalShelfSearchVC::searchBarCancelButtonClicked(platform::SearchBar* /*searchBar*/) {
    platform::NavigationController* navigation = navigationController();
    // With no navigation controller, or as the only page on its stack, there is nothing to pop
    // back to, so the sliding container is closed instead.
    if (!navigation || navigation->viewControllers().size() == 1) {
        RXRightSlideChild::closeSlideVC(*this);
        return;
    }
    navigation->popViewControllerAnimated(true);
}

void LocalShelfSearchVC::searchBarTextDidEndEditing(platform::SearchBar* /*searchBar*/) {
    // A search bar can disable its cancel button when it gives up the keyboard. Enabling it again
    // lets one tap leave the page while results are shown.
    if (cancelBtn_ && !cancelBtn_->isEnabled()) {
        cancelBtn_->setEnabled(true);
    }
}

void LocalShelfSearchVC::scrollViewWillBeginDragging(platform::ScrollView* /*scrollView*/) {
    if (searchBar_) {
        searchBar_->resignFirstResponder();
    }
}

// ---- Results ----

void LocalShelfSearchVC::setNoSearchResultsViewHidden(bool hidden) {
    if (hidden) {
        collectionView_->setHidden(false);
        if (noSearchResultsView_) {
            noSearchResultsView_->setHidden(true);
        }
        return;
    }
    collectionView_->setHidden(true);
    if (!noSearchResultsView_) {
        auto* noResults = new ResultSectionView(view()->bounds());
        noResults->setImage(platform::Image::named(text(kNoResultsImage)));
        noResults->setLittleTitle(text(kNoResultsText));
        noResults->setRedBtnTitle(text(kGoBookStoreTitle), this,
                                  &LocalShelfSearchVC::goBookStoreSearch);
        // Index 0 puts it behind the page's other subviews; it can be seen because the list in
        // front of it has just been hidden.
        view()->insertSubview(noResults, 0);
        noSearchResultsView_ = noResults;
    }
    noSearchResultsView_->setHidden(false);
}

void LocalShelfSearchVC::goBookStoreSearch() {
    std::unique_ptr<platform::ViewController> storeSearch =
        ScreenFactory::shared().makeSearchInBookStoreVC();
    platform::NavigationController* navigation = navigationController();
    if (storeSearch && navigation && !navigation->viewControllers().empty()) {
        std::vector<platform::ViewController*> stack = navigation->viewControllers();
        // The store page takes this page's place at the top: [shelf, this] becomes [shelf, store,
        // this], then [shelf, store], so going back from the store skips this search. release() is
        // called only once the stack is known to be usable; otherwise the unique_ptr destroys the
        // unused page.
        stack.insert(stack.end() - 1, storeSearch.release());
        stack.pop_back();
        navigation->setViewControllers(stack, false);
    }
    // The page leaves its stack now; its text is what the store searches.
    QPointer<LocalShelfSearchVC> self(this);
    const QString typed = searchBar_ ? searchBar_->text() : QString();
    platform::DispatchQueue::after(kKeywordDelayMs, platform::DispatchQueue::main(), [self, typed] {
        // The bar's current text is preferred while the page is still alive. If it was destroyed
        // during the delay, self is null and the copy taken beforehand is used.
        const QString keyword = self && self->searchBar_ ? self->searchBar_->text() : typed;
        platform::NotificationCenter::defaultCenter().post(
            text(kWillOpenBookStoreSearchUseKeyWordNotification), {},
            {{text(kIsScanKey), false}, {text(kKeywordKey), keyword}});
    });
    platform::AnalyticsClient::pageViews().event(text(kSubmoduleEvent), text(kGoBookStoreLabel));
}

void LocalShelfSearchVC::updateCellWithBookID(qint64 bookID, qint64 documentID) {
    // A positive book ID decides the lookup, and the document ID counts only without one: (12, 0)
    // looks for book 12, (0, 7) for document 7. An entry outside the current results gives
    // kNotFound and nothing is reloaded.
    const qint64 row = bookID > 0 ? idxOfEbookWithID(bookID, filteredItems_)
                                  : idxOfDocEbookWithID(documentID, filteredItems_);
    if (row != kNotFound && collectionView_) {
        collectionView_->reloadItems({platform::IndexPath(0, int(row))});
    }
}

qint64 LocalShelfSearchVC::idxOfEbookWithID(qint64 bookID, const Items& items) {
    return firstIndexOf(BookshelfItem::TypeBook, bookID, items);
}

qint64 LocalShelfSearchVC::idxOfDocEbookWithID(qint64 documentID, const Items& items) {
    return firstIndexOf(BookshelfItem::TypeDocument, documentID, items);
}

void LocalShelfSearchVC::reloadData(const platform::Notification& /*notification*/) {
    if (!collectionView_) {
        return;
    }
    // Only cells on screen need this, since cellForItem sets the loading state of the others when
    // they scroll in.
    for (platform::CollectionViewCell* cell : collectionView_->visibleCells()) {
        const auto row = std::size_t(collectionView_->indexPathForCell(cell).row());
        auto* shelfCell = dynamic_cast<BookShelfCell*>(cell);
        // The cast to an unsigned type makes one comparison enough: a negative row would become a
        // huge number and fail it.
        if (shelfCell && row < filteredItems_.size()) {
            shelfCell->updateLoadingView(filteredItems_[row]);
        }
    }
}

// ---- Rows ----

void LocalShelfSearchVC::didClickShelfCellWithItem(const Item& item) {
    // A tap on the cell's own control ends in the same place as a tap on the row, so both act
    // alike for the delegate.
    chooseItem(item);
}

void LocalShelfSearchVC::didClickUpdateBtnInShelfCellWithItem(const Item& item) {
    if (LocalShelfSearchVCDelegate* shelf = delegate()) {
        shelf->didClickUpdateBtnInShelfCellWithItem(item);
    }
}

void LocalShelfSearchVC::chooseItem(const Item& item) {
    if (LocalShelfSearchVCDelegate* shelf = delegate()) {
        shelf->didClickSearchResultItem(item);
    }
}

// ---- Download events ----

void LocalShelfSearchVC::updateCellForDownloadEvent(const QVariantMap& userInfo) {
    // A missing key reads as 0, which the code below treats as having no such ID.
    const qint64 bookID = userInfo.value(text(DownloadEvents::kBookIDKey)).toLongLong();
    const qint64 serverID = userInfo.value(text(DownloadEvents::kServerIDKey)).toLongLong();
    // Document entries are found by their local ID, so the event's server ID is translated through
    // the database first, and the query is skipped when there is no server ID. If server ID 40 is
    // bound to document 7 and no book ID came, the call below becomes (0, 7).
    const qint64 documentID =
        serverID > 0 ? RXDBManager::sharedInstance().documentIDInDocBindWithServerID(serverID) : 0;
    updateCellWithBookID(bookID, documentID);
}

void LocalShelfSearchVC::downloadMessageHandlerDownloadWating(DownloadMessageHandler* /*handler*/,
                                                              const QVariantMap& userInfo) {
    // Each of the five download callbacks does the same: the event only tells which row to reload,
    // and what the row shows is read from its entry in cellForItem.
    updateCellForDownloadEvent(userInfo);
}

void LocalShelfSearchVC::downloadMessageHandlerDownloadProgress(DownloadMessageHandler* /*handler*/,
                                                                const QVariantMap& userInfo) {
    updateCellForDownloadEvent(userInfo);
}

void LocalShelfSearchVC::downloadMessageHandlerDownloadPaused(DownloadMessageHandler* /*handler*/,
                                                              const QVariantMap& userInfo) {
    updateCellForDownloadEvent(userInfo);
}

void LocalShelfSearchVC::downloadMessageHandlerDownloadFinished(DownloadMessageHandler* /*handler*/,
                                                                const QVariantMap& userInfo) {
    updateCellForDownloadEvent(userInfo);
}

void LocalShelfSearchVC::downloadMessageHandlerDownloadFailed(DownloadMessageHandler* /*handler*/,
                                                              const QVariantMap& userInfo) {
    updateCellForDownloadEvent(userInfo);
}

// ---- Collection view ----

int LocalShelfSearchVC::numberOfSections(platform::CollectionView* /*collectionView*/) {
    return 1;
}

int LocalShelfSearchVC::numberOfItems(platform::CollectionView* /*collectionView*/,
                                      int /*section*/) {
    return int(filteredItems_.size());
}

platform::CollectionViewCell*
LocalShelfSearchVC::cellForItem(platform::CollectionView* collectionView,
                                const platform::IndexPath& indexPath) {
    platform::CollectionViewCell* cell =
        collectionView->dequeueReusableCell(BookAtShelfListCell::cellIndentifier(), indexPath);
    auto* shelfCell = dynamic_cast<BookShelfCell*>(cell);
    const auto row = std::size_t(indexPath.row());
    if (shelfCell && row < filteredItems_.size()) {
        // A dequeued cell may have shown another entry before, so the delegate, the contents and
        // the loading state are all set each time.
        shelfCell->setCellDelegate(this);
        shelfCell->updateView(filteredItems_[row]);
        shelfCell->updateLoadingView(filteredItems_[row]);
    }
    return cell;
}

std::optional<QSizeF> LocalShelfSearchVC::sizeForItem(platform::CollectionView* collectionView,
                                                      platform::CollectionViewLayout* /*layout*/,
                                                      const platform::IndexPath& /*indexPath*/) {
    // Rows take the full width of the list, so there is one per line, and only the height comes
    // from the cell class.
    return QSizeF(collectionView->bounds().width(), BookAtShelfListCell::itemSize().height());
}

void LocalShelfSearchVC::didSelectItem(platform::CollectionView* collectionView,
                                       const platform::IndexPath& indexPath) {
    // A tablet's rows have no state button: the row itself is the tap that chooses it.
    collectionView->deselectItem(indexPath, true);
    const auto row = std::size_t(indexPath.row());
    if (row < filteredItems_.size()) {
        chooseItem(filteredItems_[row]);
    }
}
