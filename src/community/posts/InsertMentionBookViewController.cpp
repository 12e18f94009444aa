/*
 * Fills one table in two modes, chosen by isDisplayingSearchResults_. Browse mode has two
 * sections, the recent mentions taken in the constructor and the books read page by page through
 * RXDBManager; search mode has one, filled from searchResults_. Text in the field starts
 * SearchResultDAO, and the table turns to search mode when didFinishDAO gets the answer, not while
 * the user types; leaveSearch turns it back. The table methods test the flag on each call, so a
 * change of mode or list has to be followed by reloadData. An empty reading list or search result
 * gets a placeholder as its section's footer.
 */
#include "src/community/posts/InsertMentionBookViewController.h"

#include "src/app/PortraitNavigationController.h"
#include "src/community/posts/MentionPickerParts.h"
#include "src/data/BookModel.h"
#include "src/data/RXDBManager.h"
#include "src/data/UserPinProvider.h"
#include "src/store/BSBookListTableCell.h"
#include "src/store/LackBookRegistrationVC.h"
#include "src/store/SearchResultDAO.h"
#include "src/ui/CustomTableViewSectionView.h"
#include "src/ui/ListCellStyle.h"
#include "src/ui/ModalPopup.h"
#include "src/ui/RXExtention.h"
#include "src/ui/RXSimpleListCell.h"
#include "src/ui/ResultSectionView.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/PullToRefresh.h"
#include "platform/core/DelayedCalls.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"

#include <algorithm>

using platform::IndexPath;

namespace {

// Names the delayed stop that loadMore queues, so that the same name can cancel one still waiting.
const QString kStopEmptyLoadMoreCall = QStringLiteral("stopEmptyReadingLoadMore");

// For the literals shown as they are: they hold Chinese text, which fromLatin1 would garble.
QString bookPickerText(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The keys are plain ASCII, so Latin-1 is enough to turn them into a QString before the lookup.
QString localizedBookPickerText(const char* key) {
    return platform::localizedString(QString::fromLatin1(key));
}

// A field holding nothing but spaces counts as blank and means browse mode. The trimming is for
// this test alone: the search gets the text as typed.
bool isBlankKey(const QString& text) {
    return text.trimmed().isEmpty();
}

} // namespace

InsertMentionBookViewController::InsertMentionBookViewController(platform::TableView::Style style,
                                                                 QObject* parent)
    : WithRXRequestTableViewController(style, parent) {
    setObjectName(QStringLiteral("InsertMentionBookViewController"));
    // The recent mentions are read once, here. A book picked later is stored in RXDBManager but
    // does not change this picker's list.
    const RXDBManager::BookModels recent = RXDBManager::sharedInstance().cachedRecentMentionBooks();
    recentMentionedBooks_.assign(recent.begin(), recent.end());
    setTitle(localizedBookPickerText(kTitleKey));
}

InsertMentionBookViewController::~InsertMentionBookViewController() {
    // Drops the delayed spinner stop that may still be queued for this object, then detaches from
    // the DAO so that it holds no pointer to a picker that is going away.
    platform::DelayedCalls::cancelAll(this);
    if (searchResultDAO_) {
        searchResultDAO_->setDelegate(nullptr);
    }
}

// ---- Life cycle ----

void InsertMentionBookViewController::viewDidLoad() {
    WithRXRequestTableViewController::viewDidLoad();
    platform::TableView* table = tableView();
    table->registerCellClass<BSBookListTableCell>(
        QString::fromLatin1(BSBookListTableCell::kReuseIdentifier));
    // The bar is kept in a QPointer and is null until this runs, which is why the methods that
    // read its text test it first.
    searchBar_ = MentionPickerParts::makeSearchBar(
        table->bounds().width(), QString::fromLatin1(kSearchBarImage),
        platform::EdgeInsets{kSearchBarVerticalCap, kSearchBarHorizontalCap, kSearchBarVerticalCap,
                             kSearchBarHorizontalCap},
        this);
    table->setTableHeaderView(searchBar_);
    setupLeftItem();
    // Runs before infinite scrolling is attached below, so the first page is loaded while the
    // table may have no load-more control to stop.
    getLocalCandidateBooks();
    searchResultDAO_ = std::make_unique<SearchResultDAO>();
    searchResultDAO_->setDelegate(this);
    // A full search goes on to printed books when no e-book matches.
    searchResultDAO_->setSearchType(SearchResultDAO::kFullSearchType);
    // The table holds this callback, so it goes through a QPointer and does nothing once the
    // picker is gone.
    QPointer<InsertMentionBookViewController> weak(this);
    platform::InfiniteScroll::addTo(table, [weak] {
        if (weak) {
            weak->loadMore();
        }
    });
}

void InsertMentionBookViewController::viewWillAppear(bool animated) {
    WithRXRequestTableViewController::viewWillAppear(animated);
    setupLeftItem();
}

void InsertMentionBookViewController::viewDidAppear(bool animated) {
    WithRXRequestTableViewController::viewDidAppear(animated);
    // By now the table may have a height other than the one it had in viewDidLoad, and the
    // placeholder's footer depends on it.
    reloadForHeight();
}

// Set when the view loads and again as the picker is about to show: a picker whose view
// loaded before it was pushed learns its place only then.
void InsertMentionBookViewController::setupLeftItem() {
    // This flag is tested before the place in the navigation, so a picker that cannot go back gets
    // the close item even when it was pushed.
    if (!canGoBack_) {
        ModalPopup::setupLeftCloseItem(*navigationItem(), this,
                                       [this](platform::Control*, platform::Event*) { dismiss(); });
    } else if (navigationController() && !MentionPickerParts::isFirstInNavigation(*this)) {
        ModalPopup::setupLeftBackItem(*navigationItem(), this,
                                      [this](platform::Control*, platform::Event*) { back(); });
    } else {
        // The first controller of a navigation has nothing to go back to. The item is cleared
        // rather than left, because an earlier call may have set one.
        navigationItem()->setLeftBarButtonItem(nullptr);
    }
}

void InsertMentionBookViewController::viewDidLayoutSubviews() {
    WithRXRequestTableViewController::viewDidLayoutSubviews();
    reloadForHeight();
}

void InsertMentionBookViewController::reloadForHeight() {
    // The empty states take the table's height: a table sized after its first load asks again.
    const qreal height = tableView()->bounds().height();
    // viewDidLayoutSubviews comes here on each layout pass, so an unchanged height must not
    // reload. The height is stored before reloadData, so a layout pass set off by the reload finds
    // it equal and stops. laidOutHeight_ starts at 0, hence the first real height does reload.
    if (height != laidOutHeight_) {
        laidOutHeight_ = height;
        tableView()->reloadData();
    }
}

// Without a navigation controller this does nothing, so didSelectRow can call it in either case.
void InsertMentionBookViewController::back() {
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->popViewControllerAnimated(true);
    }
}

void InsertMentionBookViewController::dismiss() {
    if (SelectMentionBookDelegate* receiver = delegate()) {
        receiver->willDismissSelectBookVC(this);
    }
}

// Starts the form with whatever the field holds. On a pad with a navigation controller the form is
// pushed; in the other cases, a pad without navigation included, it is presented.
void InsertMentionBookViewController::lackBookRegist() {
    auto* form = new LackBookRegistrationVC(searchBar_ ? searchBar_->text() : QString());
    if (ListCellStyle::isPad()) {
        if (platform::NavigationController* navigation = navigationController()) {
            navigation->pushViewController(form, true);
            return;
        }
    }
    // The form is presented inside a navigation controller of its own, as it has no place in the
    // picker's.
    auto* navigation = new PortraitNavigationController(form);
    navigation->setModalPresentationStyle(
        platform::ViewController::ModalPresentationStyle::FormSheet);
    presentViewController(navigation, true);
}

// ---- Books being read ----

void InsertMentionBookViewController::getLocalCandidateBooks() {
    // Loads the first page and sets the counter to match, so the next loadMore asks for page 2.
    curPageInCurrReading_ = 1;
    RXDBManager::BookModels page =
        RXDBManager::sharedInstance().recentEBooksWithUserPin(UserPinProvider::current(), 1);
    // An empty answer leaves the list as it was instead of clearing it.
    if (!page.empty()) {
        candidateBooks_ = std::move(page);
    }
    tableView()->reloadData();
    if (auto* more = platform::InfiniteScroll::of(tableView())) {
        more->stopAnimating();
    }
    // Comes after reloadData, so the table already shows the list whose emptiness is reported
    // here.
    onDidUpdateNewest(ReadingSection, candidateBooks_.empty(), QString());
}

void InsertMentionBookViewController::loadMoreCandidateBooks(qint64 page) {
    RXDBManager::BookModels books =
        RXDBManager::sharedInstance().recentEBooksWithUserPin(UserPinProvider::current(), page);
    // The counter moves only with a page that brought books. With page 2 shown and page 3 empty it
    // stays at 2, so the next pull asks for page 3 again and finds books stored in the meantime.
    if (!books.empty()) {
        curPageInCurrReading_ = page;
        candidateBooks_.insert(candidateBooks_.end(), std::make_move_iterator(books.begin()),
                               std::make_move_iterator(books.end()));
    }
    tableView()->reloadData();
    // Stops the control for an empty page too, since the local read is finished when the call
    // returns and nothing else would end the animation.
    if (auto* more = platform::InfiniteScroll::of(tableView())) {
        more->stopAnimating();
    }
}

// ---- The store search ----

void InsertMentionBookViewController::searchBooksWithKey(const QString& key) {
    // The DAO is made in viewDidLoad; a search asked for before that is ignored.
    if (!searchResultDAO_) {
        return;
    }
    // Everything a search leaves in the DAO is reset before fetchData: the page, the books
    // gathered and the totals that loadMore compares against. isDisplayingSearchResults_ is not
    // touched, so a first search leaves the browse lists on screen until its answer arrives.
    SearchResultDAO& dao = *searchResultDAO_;
    dao.setKeyWord(key);
    dao.setCurrentPage(1);
    dao.dataArr().clear();
    // A new word starts again from its e-books, whatever the last word reached.
    dao.setSearchResultEbookTotalPage(0);
    dao.setSearchResultPaperBookTotalPage(0);
    dao.setIsStartedSearchPaperBook(false);
    tableView()->reloadData();
    dao.reloadData();
    dao.fetchData();
}

void InsertMentionBookViewController::leaveSearch() {
    // A search still running would bring the cleared search back when it answers.
    if (searchResultDAO_) {
        searchResultDAO_->reloadData();
    }
    // The spinners are stopped here because an abandoned search cannot be relied on to answer and
    // stop them.
    stopSpinners();
    // searchResults_ keeps its books, but no table method reads them while the flag is false.
    isDisplayingSearchResults_ = false;
    tableView()->reloadData();
}

void InsertMentionBookViewController::loadMore() {
    if (isDisplayingSearchResults_ && searchResultDAO_) {
        SearchResultDAO& dao = *searchResultDAO_;
        // Steps the page forward first and takes the step back if there is no such page. With 3
        // e-book pages and page 3 shown, the counter goes to 4, 3 < 4 holds, and it returns to 3
        // with the spinner stopped. With page 2 shown, 3 < 3 fails and page 3 is fetched.
        dao.setCurrentPage(dao.currentPage() + 1);
        dao.reloadData();
        if (dao.searchResultEbookTotalPage() < dao.currentPage()) {
            dao.setCurrentPage(dao.currentPage() - 1);
            stopSpinners();
            return;
        }
        dao.reloadData();
        dao.fetchData();
        return;
    }
    // In browse mode an empty reading list has no next page to ask for, so the call falls through
    // to the delayed stop.
    if (!candidateBooks_.empty()) {
        loadMoreCandidateBooks(curPageInCurrReading_ + 1);
        return;
    }
    QPointer<InsertMentionBookViewController> weak(this);
    // Cancelling first leaves one stop pending however often the user pulls, timed from the last
    // pull: it fires 500 ms after that.
    platform::DelayedCalls::cancel(this, kStopEmptyLoadMoreCall);
    platform::DelayedCalls::perform(this, kStopEmptyLoadMoreCall, kEmptyLoadMoreStopMs, [weak] {
        if (weak) {
            weak->stopSpinners();
        }
    });
}

void InsertMentionBookViewController::stopSpinners() {
    // Returns before tableView() is asked for when the view is not loaded, since there is no
    // spinner to stop then.
    if (!isViewLoaded()) {
        return;
    }
    if (auto* refresh = platform::PullToRefresh::of(tableView())) {
        refresh->stopAnimating();
    }
    if (auto* more = platform::InfiniteScroll::of(tableView())) {
        more->stopAnimating();
    }
}

void InsertMentionBookViewController::didFinishDAO(QVBaseDAO& dao,
                                                   const std::optional<QVariantMap>&) {
    if (&dao != searchResultDAO_.get()) {
        return;
    }
    // Comes before the blank test, so the spinners end even when the answer itself is dropped.
    stopSpinners();
    // The field may have been cleared while the search ran; showing its answer now would take the
    // user out of the browse lists.
    if (!searchBar_ || isBlankKey(searchBar_->text())) {
        return;
    }
    const SearchResultDAO::Books books = searchResultDAO_->books();
    // The list is replaced, not extended, after a further page as well. What is shown is therefore
    // whatever the DAO's books() returns at that moment.
    searchResults_.assign(books.begin(), books.end());
    isDisplayingSearchResults_ = true;
    tableView()->reloadData();
    onDidUpdateNewest(SearchSection, searchResults_.empty(), QString());
}

void InsertMentionBookViewController::didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) {
    if (&dao != searchResultDAO_.get()) {
        return;
    }
    // Codes other than the two tested below show no message, but the spinners still stop and the
    // keyboard still goes. A missing code reads as 0, which is not kConnectionFailureCode.
    const qint64 code = userInfo.value(QString::fromLatin1(SearchResultDAO::kCodeKey)).toLongLong();
    if (code == SearchResultDAO::kSearchFailedCode) {
        RXExtention::showErrorWithStatusDuration(bookPickerText(SearchResultDAO::kSearchFailedText),
                                                 kSearchFailedSeconds);
    } else if (code == kConnectionFailureCode) {
        RXExtention::showErrorWithStatusDuration(localizedBookPickerText(kConnectionFailureKey),
                                                 kConnectionFailureSeconds);
    }
    stopSpinners();
    if (searchBar_) {
        searchBar_->resignFirstResponder();
    }
}

// ---- Search field ----

void InsertMentionBookViewController::searchBarTextDidChange(platform::SearchBar*,
                                                             const QString& text) {
    // Runs on each change of the text, so every non-blank edit starts a new search from page 1.
    if (isBlankKey(text)) {
        leaveSearch();
        return;
    }
    searchBooksWithKey(text);
}

// The search key repeats the search for the text already in the field, which is a way to try again
// after a failure.
void InsertMentionBookViewController::searchBarSearchButtonClicked(platform::SearchBar* searchBar) {
    searchBar->resignFirstResponder();
    const QString text = searchBar->text();
    if (isBlankKey(text)) {
        leaveSearch();
        return;
    }
    searchBooksWithKey(text);
}

// ---- The table ----

int InsertMentionBookViewController::numberOfSections(platform::TableView*) {
    // Section numbers depend on the mode: 0 is both RecentSection and SearchSection. Code that
    // tests a section has to look at the mode first.
    return isDisplayingSearchResults_ ? 1 : 2;
}

int InsertMentionBookViewController::numberOfRows(platform::TableView*, int section) {
    if (isDisplayingSearchResults_) {
        return static_cast<int>(searchResults_.size());
    }
    return static_cast<int>(section == RecentSection ? recentMentionedBooks_.size()
                                                     : candidateBooks_.size());
}

platform::TableViewCell* InsertMentionBookViewController::cellForRow(platform::TableView* table,
                                                                     const IndexPath& indexPath) {
    const int row = indexPath.row();
    if (!isDisplayingSearchResults_ && indexPath.section() == RecentSection) {
        const int count = static_cast<int>(recentMentionedBooks_.size());
        const QString title =
            row < count ? recentMentionedBooks_[static_cast<size_t>(row)]->title() : QString();
        // The second argument marks the last row: with 3 recent books it is true for row 2 alone.
        return MentionPickerParts::recentRow(title, row == count - 1);
    }
    const QString identifier = QString::fromLatin1(BSBookListTableCell::kReuseIdentifier);
    auto* cell = qobject_cast<BSBookListTableCell*>(table->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new BSBookListTableCell(platform::TableViewCell::CellStyle::Default, identifier);
    }
    // Recent rows have returned above, so what is left is either a search result or a book being
    // read, and both use the same cell class.
    const Books& books = isDisplayingSearchResults_ ? searchResults_ : candidateBooks_;
    if (row >= 0 && row < static_cast<int>(books.size())) {
        cell->setBook(books[static_cast<size_t>(row)]);
    }
    return cell;
}

std::optional<qreal> InsertMentionBookViewController::heightForRow(platform::TableView*,
                                                                   const IndexPath& indexPath) {
    if (!isDisplayingSearchResults_ && indexPath.section() == RecentSection) {
        return MentionPickerParts::recentRowHeight();
    }
    return BSBookListTableCell::cellHeight();
}

QString InsertMentionBookViewController::titleForHeader(platform::TableView*, int section) {
    if (isDisplayingSearchResults_) {
        if (searchResults_.empty()) {
            return QString();
        }
        const QString text = searchBar_ ? searchBar_->text() : QString();
        // The localized text carries a %@ marker, replaced here by hand: "Search %@ results:" with
        // "tea" in the field becomes "Search tea results:".
        return localizedBookPickerText(kSearchResultsKey).replace(QStringLiteral("%@"), text);
    }
    if (section == RecentSection) {
        return recentMentionedBooks_.empty() ? QString()
                                             : localizedBookPickerText(kRecentMentionsKey);
    }
    // Returned even when the reading list is empty, so the header stands above the placeholder.
    return bookPickerText(kReadingHeader);
}

// Height and view are both derived from titleForHeader, so a section without a title gets neither.
// A change to the title rule reaches both.
std::optional<qreal> InsertMentionBookViewController::heightForHeader(platform::TableView* table,
                                                                      int section) {
    return titleForHeader(table, section).isEmpty() ? 0.0
                                                    : MentionPickerParts::kSectionHeaderHeight;
}

platform::View* InsertMentionBookViewController::viewForHeader(platform::TableView* table,
                                                               int section) {
    const QString title = titleForHeader(table, section);
    return title.isEmpty() ? nullptr
                           : MentionPickerParts::sectionHeader(table->bounds().width(), title);
}

// The one rule for placeholders, shared by the footer's view, its height and emptyStateView, so
// that they agree. The recent mentions get none: when empty, their section just takes no room.
bool InsertMentionBookViewController::wantsEmptyState(int section) const {
    if (isDisplayingSearchResults_) {
        return section == SearchSection && searchResults_.empty();
    }
    return section == ReadingSection && candidateBooks_.empty();
}

ResultSectionView* InsertMentionBookViewController::makeEmptyState(platform::TableView& table) {
    const bool searching = isDisplayingSearchResults_;
    // A reference to the member for the current mode, so the assignment below stores the new view
    // there. QPointer turns null if the view is destroyed elsewhere, and the next call then builds
    // another.
    QPointer<ResultSectionView>& kept = searching ? searchEmptyView_ : readingEmptyView_;
    // A table 600 high gives 600 - 64 = 536; one lower than 64 gives 0, not a negative height.
    // heightForFooter uses the same sum, and the two must be changed together.
    const QRectF frame(0, 0, table.bounds().width(),
                       std::max<qreal>(0, table.bounds().height() - kEmptyStateShortening));
    if (kept) {
        kept->setFrame(frame);
    } else {
        auto* empty = new ResultSectionView(frame);
        empty->setIsModalForIpad(true);
        empty->setImage(platform::Image::named(
            QString::fromLatin1(searching ? kNoResultImage : kNoReadingImage)));
        empty->setLittleTitle(bookPickerText(searching ? kNoResultText : kNoReadingText));
        // Only the empty search offers the form; an empty reading list has just its image and
        // text.
        if (searching) {
            empty->setRedBtnTitle(bookPickerText(kLackBookTitle), this,
                                  &InsertMentionBookViewController::lackBookRegist);
        }
        kept = empty;
    }
    return kept;
}

// Looks up the placeholder without building it, so it can be null although one is wanted, until
// the table has asked for the footer.
ResultSectionView* InsertMentionBookViewController::emptyStateView() const {
    const int section = isDisplayingSearchResults_ ? SearchSection : ReadingSection;
    if (!wantsEmptyState(section)) {
        return nullptr;
    }
    return isDisplayingSearchResults_ ? searchEmptyView_.data() : readingEmptyView_.data();
}

platform::View* InsertMentionBookViewController::viewForFooter(platform::TableView* table,
                                                               int section) {
    return wantsEmptyState(section) ? makeEmptyState(*table) : nullptr;
}

std::optional<qreal> InsertMentionBookViewController::heightForFooter(platform::TableView* table,
                                                                      int section) {
    if (!wantsEmptyState(section)) {
        return 0.0;
    }
    return std::max<qreal>(0, table->bounds().height() - kEmptyStateShortening);
}

void InsertMentionBookViewController::didSelectRow(platform::TableView*,
                                                   const IndexPath& indexPath) {
    const int row = indexPath.row();
    // A row outside the list gives null, and the tap is then ignored below.
    const auto at = [row](const Books& books) -> std::shared_ptr<BookModel> {
        return row >= 0 && row < static_cast<int>(books.size()) ? books[static_cast<size_t>(row)]
                                                                : nullptr;
    };
    std::shared_ptr<BookModel> book;
    std::shared_ptr<BookModel> remembered;
    if (isDisplayingSearchResults_) {
        book = at(searchResults_);
        remembered = book;
    } else if (indexPath.section() == ReadingSection) {
        book = at(candidateBooks_);
        // A book from the reading list is stored as a copy, so the stored object is not the one
        // that list holds. A search result is stored as it is, and a recent mention is not stored
        // again, as it came from that store.
        remembered = book ? book->copy() : nullptr;
    } else {
        book = at(recentMentionedBooks_);
    }
    if (!book) {
        return;
    }
    // The delegate gets the book before the picker is popped, and a missing delegate does not keep
    // the choice from being stored.
    if (SelectMentionBookDelegate* receiver = delegate()) {
        receiver->didSelectBook(book);
    }
    if (remembered) {
        RXDBManager::sharedInstance().addRecentMentionZOZuru(remembered);
    }
    back();
}

// Dragging the list puts the keyboard away; the text and the mode stay as they are.
void InsertMentionBookViewController::scrollViewWillBeginDragging(platform::ScrollView*) {
    if (searchBar_) {
        searchBar_->resignFirstResponder();
    }
}
