/*
 * Runs a book search page on three tables laid over one another, one shown at a time: a start
 * table with search history and hot words, suggested titles while the user types, and the full
 * results. Non-blank typing, a submitted key, a tapped row and a posted keyword all lead to
 * searchBooksWithKey, which resets the paging state of one SearchResultDAO and fetches. The answer
 * returns through didFinishDAO to handleSearchReport, which uses searchType_ to pick the table.
 * Suggestions and results read the same dataArr, so a new search clears it and reloads the tables.
 * The tables, search bar and DAOs exist only after the view has loaded.
 */
#include "src/store/SearchInBookStoreVC.h"

#include "src/account/AccountServices.h"
#include "src/account/UserManager.h"
#include "src/app/NKNavigationController.h"
#include "src/app/RXRightSlide.h"
#include "src/app/RXRightSlideChild.h"
#include "src/app/ScreenFactory.h"
#include "src/app/SearchBarTitleView.h"
#include "src/data/BookModel.h"
#include "src/data/RXDBManager.h"
#include "src/data/SearchHistoryModel.h"
#include "src/store/AddAnalysisLogDAO.h"
#include "src/store/BSBookListTableCell.h"
#include "src/store/KeyWordDAO.h"
#include "src/store/RealTimeSearchListCell.h"
#include "src/store/SearchResultDAO.h"
#include "src/store/StoreMetrics.h"
#include "src/ui/HorizontalSeperatorLine.h"
#include "src/ui/ListCellStyle.h"
#include "src/ui/ModalPopup.h"
#include "src/ui/NaviBarItem.h"
#include "src/ui/PopupNavigationBar.h"
#include "src/ui/QEBThemeColor.h"
#include "src/ui/RXExtention.h"
#include "src/ui/RXSimpleListCell.h"
#include "src/ui/ResultSectionView.h"
#include "src/util/QEBConstants.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/ProgressHud.h"
#include "platform/components/PullToRefresh.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/Button.h"
#include "platform/views/Image.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/TableView.h"

#include <algorithm>

namespace {

constexpr qreal kStoreSearchBarTop = 20;
constexpr qreal kStoreSearchBarHeight = 44;
constexpr qreal kStoreSearchBarCap = 10;
constexpr char kStoreSearchBarImage[] = "BG_Bar_Top";
constexpr qreal kStoreSearchBandLabelLeft = 20;
constexpr qreal kStoreSearchBandLabelWidth = 120;
constexpr qreal kStoreSearchBandLabelBottom = 7;
constexpr qreal kStoreSearchBandFontSize = 12;
// Distance from the view's right edge to the button's left edge. In a view 320 wide the button
// starts at 243 and, being 100 wide, runs to 343, so its touch area covers the whole right end of
// the row.
constexpr qreal kStoreSearchDeleteRight = 77;
constexpr qreal kStoreSearchDeleteWidth = 100;
// The button carries the key of the row it sits in, so a deletion needs no row number, which could
// be out of date after a reload.
constexpr char kStoreSearchHistoryKeyProperty[] = "historyKey";
constexpr int kStoreSearchPositionMiddle = 2;
constexpr int kStoreSearchPositionLast = 4;
constexpr int kStoreSearchSuggestionPosition = 3;

// The title section has no rows. Its footer is the heading of the history section below it, and
// the footer of the history section is the heading of the hot words, so this order and
// viewForFooter depend on each other.
enum StoreSearchStartSection {
    StoreSearchHistoryTitleSection = 0,
    StoreSearchHistorySection = 1,
    StoreSearchHotWordSection = 2
};

QString storeSearchText(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Also gives the delete button its height in historyCell, so the button stays as tall as its row.
qreal storeSearchRowHeight() {
    return storemetrics::byIdiom(44, 48);
}

// The text as searched: trimmed of white space and line breaks.
QString storeSearchTrimmed(const QString& typed) {
    return typed.trimmed();
}

// Removes plain spaces only: "   " is blank, while a lone tab is not. The submit path trims first,
// so there a tab counts as blank too.
bool isBlankStoreSearch(const QString& typed) {
    return QString(typed).remove(QLatin1Char(' ')).isEmpty();
}

} // namespace

SearchInBookStoreVC::SearchInBookStoreVC(QObject* parent)
    : ModalVC(parent) {
    setObjectName(QStringLiteral("SearchInBookStoreVC"));
    // The pages that put this one in their place post their keyword before it may have shown.
    platform::NotificationCenter::defaultCenter().addObserver(
        storeSearchText(kWillOpenBookStoreSearchUseKeyWordNotification), nullptr,
        [this](const platform::Notification& notification) {
            bookStoreSearchUseKeyWord(notification);
        },
        this);
}

SearchInBookStoreVC::~SearchInBookStoreVC() {
    // The observer's block holds a plain `this`, so it must be gone before the object is.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // The tables may be gone already, or never have been made if the view did not load, hence the
    // null checks. Those still alive must not call back into a destroyed data source.
    for (platform::TableView* table :
         {tableView_.data(), realtimeSearchTableView_.data(), searchResultTableView_.data()}) {
        if (table) {
            table->setDelegate(nullptr);
            table->setDataSource(nullptr);
        }
    }
    if (searchBar_) {
        searchBar_->setDelegate(nullptr);
    }
    // The DAOs are null if the view never loaded. Clearing the delegate keeps a late answer from
    // reaching this object while it is being torn down.
    for (QVBaseDAO* dao : {static_cast<QVBaseDAO*>(keyWordDAO_.get()),
                           static_cast<QVBaseDAO*>(searchResultDAO_.get()),
                           static_cast<QVBaseDAO*>(addSearchLogDAO_.get())}) {
        if (dao) {
            dao->setDelegate(nullptr);
        }
    }
}

// Asked for afresh on each call rather than kept, so history is read, written and deleted for
// whoever is the current user at that moment.
QString SearchInBookStoreVC::userPin() {
    return UserManager::currentUserPin();
}

// ---- Loading ----

void SearchInBookStoreVC::viewDidLoad() {
    ModalVC::viewDidLoad();
    view()->setBackgroundColor(ListCellStyle::pageGrey());
    setupSearchBar();
    navigationItem()->setLeftBarButtonItem(new NaviBarItem(
        this, [this](platform::Control*, platform::Event*) { onScanBtnPressed(); }, QString(),
        storeSearchText(kScanImage)));
    ModalPopup::addRightItem(*navigationItem(), storeSearchText(kCancelTitle), this,
                             [this](platform::Control*, platform::Event*) { cancel(); });
    setupTables();
    // The tables made above already have this object as their data source, so numberOfRows can be
    // asked before the DAOs exist and counts a null one as zero rows.
    keyWordDAO_ = std::make_unique<KeyWordDAO>();
    keyWordDAO_->setDelegate(this);
    searchResultDAO_ = std::make_unique<SearchResultDAO>();
    searchResultDAO_->setDelegate(this);
    addSearchLogDAO_ = std::make_unique<AddAnalysisLogDAO>();
    addSearchLogDAO_->setType(AddAnalysisLogDAO::kStoreSearchType);
    addSearchLogDAO_->setDelegate(this);
    reloadHistory();
    fetchDataWhenFirstAppear();
}

void SearchInBookStoreVC::setupSearchBar() {
    auto* bar = new platform::SearchBar(
        QRectF(0, kStoreSearchBarTop, view()->bounds().width(), kStoreSearchBarHeight));
    bar->setDelegate(this);
    bar->setPlaceholder(storeSearchText(kPlaceholder));
    bar->setSearchBarStyle(platform::SearchBar::Style::Minimal);
    const qreal cap = kStoreSearchBarCap;
    bar->setBackgroundImage(platform::Image::named(storeSearchText(kStoreSearchBarImage))
                                .resizableImage(platform::EdgeInsets{cap, cap, cap, cap},
                                                platform::Image::ResizingMode::Stretch));
    QEBThemeColor::qeb_updateColorWithBlock<platform::SearchBar>(
        bar,
        [](platform::SearchBar* shown) { shown->setTintColor(QEBConstants::themeMainColor()); });
    SearchBarTitleView::place(*this, bar);
    searchBar_ = bar;
    bar->becomeFirstResponder();
}

// Each table gets this object as data source and delegate. The callbacks tell the tables apart by
// comparing the pointer they receive with the three members.
platform::TableView* SearchInBookStoreVC::makeTable() {
    auto* table = new platform::TableView(view()->bounds(), platform::TableView::Style::Plain);
    table->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    table->setBackgroundColor(ListCellStyle::pageGrey());
    table->setSeparatorStyle(platform::TableViewCell::SeparatorStyle::None);
    table->setDataSource(this);
    table->setDelegate(this);
    view()->addSubview(table);
    return table;
}

void SearchInBookStoreVC::setupTables() {
    tableView_ = makeTable();
    realtimeSearchTableView_ = makeTable();
    searchResultTableView_ = makeTable();
    searchResultTableView_->registerCellClass<BSBookListTableCell>(
        QString::fromLatin1(BSBookListTableCell::kReuseIdentifier));
    // The blocks below are kept by the table's controls, not by this object, so they hold a
    // guarded pointer that turns null when the page is destroyed.
    QPointer<SearchInBookStoreVC> self(this);
    platform::PullToRefresh::addTo(searchResultTableView_, [self] {
        if (self) {
            self->refreshResults();
        }
    });
    platform::InfiniteScroll::addTo(searchResultTableView_, [self] {
        if (self) {
            self->loadMoreResults();
        }
    });
    show(Shown::Start);
}

// Leaves exactly one table visible and open to touches. The hidden ones keep their place and size,
// so changing lists is only a change of flags; reloading rows is left to the callers.
void SearchInBookStoreVC::show(Shown list) {
    const std::pair<platform::TableView*, Shown> tables[] = {
        {tableView_, Shown::Start},
        {realtimeSearchTableView_, Shown::Suggestions},
        {searchResultTableView_, Shown::Results}};
    for (const auto& [table, shows] : tables) {
        table->setHidden(shows != list);
        table->setUserInteractionEnabled(shows == list);
    }
}

// Refills the array only. The rows on screen change at the next reload of tableView_, which
// callers get from a new search, a hot word answer or the page disappearing.
void SearchInBookStoreVC::reloadHistory() {
    historyArr_ = RXDBManager::sharedInstance().selectAllSearchHistoryModelsWithUserPin(userPin());
}

void SearchInBookStoreVC::fetchDataWhenFirstAppear() {
    // The flag is cleared in didFinishDAO when the hot words arrive. A failed fetch leaves it set,
    // so the words still count as not loaded.
    if (isFirstAppear_) {
        keyWordDAO_->reloadData();
        keyWordDAO_->fetchData();
    }
}

// ---- Appearing ----

void SearchInBookStoreVC::viewWillAppear(bool animated) {
    ModalVC::viewWillAppear(animated);
    platform::AnalyticsClient::pageViews().beginLogPageView(storeSearchText(kPageViewName));
    AccountServices::shared().refreshTransactions();
}

void SearchInBookStoreVC::viewWillDisappear(bool animated) {
    ModalVC::viewWillDisappear(animated);
    // Brings the start table in line with history saved since its last reload, ready for when the
    // page is seen again.
    tableView_->reloadData();
    // The HUD's offset and font are defaults shared by the whole app, and handleSearchReport
    // changes them. Without this, the next page's messages would appear with this page's settings.
    platform::ProgressHud::resetDefaultOffsetFromCenter();
    platform::ProgressHud::setDefaultFont(platform::systemFont(kHudDefaultFontSize));
}

void SearchInBookStoreVC::viewDidDisappear(bool animated) {
    ModalVC::viewDidDisappear(animated);
    platform::AnalyticsClient::pageViews().endLogPageView(storeSearchText(kPageViewName));
}

// ---- Typing and submitting ----

void SearchInBookStoreVC::searchBarTextDidChange(platform::SearchBar*, const QString& typed) {
    // The text goes out as typed, not trimmed: "Tao " is looked up with its space here, while the
    // search button sends "Tao". The suggestion table is shown at once and filled when the answer
    // comes.
    if (!isBlankStoreSearch(typed)) {
        searchBooksWithKey(typed, SearchResultDAO::kSuggestionType);
        show(Shown::Suggestions);
    } else {
        // keyword_, searchType_ and searchReported_ stay as they are, so typing the same text
        // again after clearing the bar can take the repeat path in searchBooksWithKey.
        show(Shown::Start);
        searchResultDAO_->reloadData();
    }
    tableView_->reloadData();
}

void SearchInBookStoreVC::searchBarSearchButtonClicked(platform::SearchBar* bar) {
    // A null bar reads as an empty key and ends in the return below.
    const QString key = storeSearchTrimmed(bar ? bar->text() : QString());
    if (isBlankStoreSearch(key)) {
        return;
    }
    // Saved before the search because a new search reloads tableView_, and that reload is what
    // puts the entry into the history rows.
    saveSearchHistoryWithKeyWord(key);
    searchBooksWithKey(key, SearchResultDAO::kFullSearchType);
}

// The single way into a search, for suggestions and full searches alike. It either answers from
// the rows already held or resets the DAO to page 1 and fetches.
void SearchInBookStoreVC::searchBooksWithKey(const QString& key, qint64 type) {
    // A posted keyword can arrive before the page has been shown. Asking for the view runs
    // viewDidLoad, which creates the DAOs and tables used below.
    if (!isViewLoaded()) {
        view();
    }
    // Suggestions are requested on every keystroke and are not logged. This stands before the
    // repeat check, so submitting the same key twice logs it twice even though it is fetched once.
    if (type == SearchResultDAO::kFullSearchType) {
        // The log goes from here without waiting; its answer is not used.
        addSearchLogDAO_->reloadData();
        addSearchLogDAO_->submitLogWithKeyWord(key);
    }
    searchResultDAO_->setKeyWord(key);
    searchResultDAO_->setSearchType(type);
    // The same key and type, already answered, are served from the rows held. Submit "Tao", get
    // its books, submit "Tao" again: the result table is shown again without a request. While the
    // first request is still out, or after it failed, searchReported_ is false and the key is
    // fetched again.
    if (searchReported_ && key == keyword_ && type == searchType_) {
        handleSearchReport();
        return;
    }
    // Must come before the reloads: the suggestion and result tables both count their rows from
    // this array and would otherwise redraw the previous search's books.
    searchResultDAO_->dataArr().clear();
    tableView_->reloadData();
    realtimeSearchTableView_->reloadData();
    searchResultTableView_->reloadData();
    // loadMoreResults finds the end of the list from these totals and the flag, so values left
    // from the previous key could end the new list too early.
    searchResultDAO_->setSearchResultEbookTotalPage(0);
    searchResultDAO_->setSearchResultPaperBookTotalPage(0);
    searchResultDAO_->setIsStartedSearchPaperBook(false);
    searchResultDAO_->setCurrentPage(1);
    // Recorded before the fetch, so that the answer, whenever it comes, is handled under the key
    // and type of this request and the flag it sets is not overwritten.
    keyword_ = key;
    searchType_ = type;
    searchReported_ = false;
    searchResultDAO_->reloadData();
    searchResultDAO_->fetchData();
}

void SearchInBookStoreVC::bookStoreSearchUseKeyWord(const platform::Notification& notification) {
    const QString key =
        storeSearchTrimmed(notification.userInfo.value(storeSearchText(kKeywordKey)).toString());
    // A missing entry converts to 0, so a notification without it counts as a typed keyword.
    const bool scanned = notification.userInfo.value(storeSearchText(kIsScanKey)).toInt() == 1;
    if (!isViewLoaded()) {
        view();
    }
    searchBar_->setText(key);
    searchBooksWithKey(key, SearchResultDAO::kFullSearchType);
    // The prefix goes only into the history entry. A scanned 123 is searched and shown in the bar
    // as 123 but saved as the prefix followed by 123; didSelectRow takes the prefix off again.
    saveSearchHistoryWithKeyWord(scanned ? storeSearchText(kScanPrefix) + key : key);
}

// ---- History ----

void SearchInBookStoreVC::saveSearchHistoryWithKeyWord(const QString& keyWord) {
    const auto entry = SearchHistoryModel::initWithDic(
        {{QStringLiteral("userPin"), userPin()}, {QStringLiteral("key"), keyWord}});
    // The array is read again only if the entry was stored, so it keeps matching the database.
    if (RXDBManager::sharedInstance().addSearchHistoryModel(entry)) {
        reloadHistory();
    }
}

void SearchInBookStoreVC::deleteHistoryWord(platform::Button* button) {
    if (!button) {
        return;
    }
    const QString key = button->property(kStoreSearchHistoryKeyProperty).toString();
    // When the database refuses, the row stays, so the list never hides an entry that is still
    // stored.
    if (!RXDBManager::sharedInstance().deleteSearchHistoryModelWithUserPin(userPin(), key)) {
        return;
    }
    // Drops the key from memory without another query. The array can hold more entries than are
    // shown, so after the reload an entry from further down may move into the last visible row.
    historyArr_.erase(std::remove_if(historyArr_.begin(), historyArr_.end(),
                                     [&](const auto& entry) { return entry->key == key; }),
                      historyArr_.end());
    tableView_->reloadData();
}

// ---- Other pages ----

void SearchInBookStoreVC::lackBookRegist() {
    std::unique_ptr<platform::ViewController> form =
        ScreenFactory::shared().makeLackBookRegistrationVC(searchBar_ ? searchBar_->text()
                                                                      : QString());
    if (form) {
        // On a pad the form joins the current navigation stack. Elsewhere it is presented, and so
        // gets a navigation controller of its own to supply the bar.
        if (ListCellStyle::isPad()) {
            if (platform::NavigationController* navigation = navigationController()) {
                // Ownership is given up only at the push. Without a navigation controller the
                // unique_ptr still holds the form and frees it.
                navigation->pushViewController(form.release(), true);
            }
        } else {
            auto* navigation = new NKNavigationController(
                platform::NavigationController::barOfClass<PopupNavigationBar>());
            navigation->setViewControllers({form.release()}, false);
            navigation->setModalPresentationStyle(
                platform::ViewController::ModalPresentationStyle::FormSheet);
            presentViewController(navigation, true);
        }
    }
    // Logged for every request, whether or not the factory returned a form.
    platform::AnalyticsClient::eventsAndPages().event(storeSearchText(kSubmoduleEvent),
                                                      storeSearchText(kLackBookLabel));
}

void SearchInBookStoreVC::onScanBtnPressed() {
    closeKeyboard();
    std::unique_ptr<platform::ViewController> scan = ScreenFactory::shared().makeBarCodeScanVC();
    platform::NavigationController* navigation = navigationController();
    if (scan && navigation) {
        navigation->pushViewController(scan.release(), true);
    }
}

// Leaves the page in the way it was brought up. As the root page of a slide panel on a pad, it
// hides the whole panel; otherwise it is popped if other pages lie beneath it, and the navigation
// controller is dismissed if it was presented.
void SearchInBookStoreVC::cancel() {
    closeKeyboard();
    platform::NavigationController* navigation = navigationController();
    // An empty stack must be ruled out first, since front() on an empty list is undefined.
    const bool isRoot = navigation && !navigation->viewControllers().empty() &&
                        navigation->viewControllers().front() == this;
    // A page that took another's place in a panel has no host of its own; it sits in the
    // panel all the same.
    const bool inPanel = RXRightSlideChild::slideParentVC(*this) ||
                         (navigation && !navigation->presentingViewController());
    // All three conditions are needed: a page pushed on top of another inside the panel should
    // only go back one step, not close the panel.
    if (ListCellStyle::isPad() && isRoot && inPanel) {
        RXRightSlide::hideSlideVCAnimated(*this, true);
        return;
    }
    if (navigation) {
        // Popping and dismissing are not alternatives. A page pushed inside a presented navigation
        // controller is popped, and then the controller is dismissed as well.
        if (!isRoot) {
            navigation->popViewControllerAnimated(true);
        }
        if (navigation->presentingViewController()) {
            navigation->dismissViewControllerAnimated(true);
        }
    }
}

void SearchInBookStoreVC::closeKeyboard() {
    if (searchBar_) {
        searchBar_->resignFirstResponder();
    }
}

// ---- Tables ----

int SearchInBookStoreVC::numberOfSections(platform::TableView* table) {
    return table == tableView_ ? 3 : 1;
}

int SearchInBookStoreVC::numberOfRows(platform::TableView* table, int section) {
    if (table == tableView_) {
        switch (section) {
        case StoreSearchHistorySection:
            // Caps the rows at kShownHistoryCount although the array may hold more. With fewer
            // entries than the cap, each entry gets a row.
            return std::min<int>(kShownHistoryCount, int(historyArr_.size()));
        case StoreSearchHotWordSection:
            return int(keyWordDAO_ ? keyWordDAO_->dataArr().size() : 0);
        default:
            return 0;
        }
    }
    // Suggestions and results share this count because both are drawn from the DAO's one array;
    // searchType_ tells which kind it holds.
    return int(searchResultDAO_ ? searchResultDAO_->dataArr().size() : 0);
}

platform::TableViewCell* SearchInBookStoreVC::cellForRow(platform::TableView* table,
                                                         const platform::IndexPath& indexPath) {
    if (table == tableView_) {
        return indexPath.section() == StoreSearchHistorySection ? historyCell(indexPath.row())
                                                                : keyWordCell(indexPath.row());
    }
    if (table == realtimeSearchTableView_) {
        return suggestionCell(indexPath.row());
    }
    return resultCell(indexPath.row());
}

platform::TableViewCell* SearchInBookStoreVC::historyCell(int row) {
    const QString identifier = storeSearchText(kHistoryCellIdentifier);
    // The cast relies on this identifier being used for RXSimpleListCell alone. A cell of another
    // class under the same name would make it undefined behaviour.
    auto* cell = static_cast<RXSimpleListCell*>(tableView_->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new RXSimpleListCell(platform::TableViewCell::CellStyle::Default, identifier);
        cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
        cell->setAccessoryType(platform::TableViewCell::AccessoryType::None);
        // No arrow, and no room kept for one: the delete button reaches the row's right end.
        cell->setAccessoryView(nullptr);
        // Added once, when the cell is made. Reused cells already have their button, which is
        // found again by its tag further down.
        auto* clear = new platform::Button(platform::Button::Type::Custom);
        clear->setTag(kDeleteButtonTag);
        const platform::Image image = platform::Image::named(storeSearchText(kClearImage));
        clear->setImage(image, platform::Control::StateNormal);
        clear->setImage(image, platform::Control::StateHighlighted);
        clear->addTarget(this, &SearchInBookStoreVC::deleteHistoryWord,
                         platform::Control::TouchUpInside);
        cell->contentView()->addSubview(clear);
    }
    // The last position is judged by the rows shown, not the entries held, so it stays right when
    // the cap hides older entries.
    const int shown = numberOfRows(tableView_, StoreSearchHistorySection);
    cell->setCellPosition(row == shown - 1 ? kStoreSearchPositionLast : kStoreSearchPositionMiddle);
    const QString key = row < int(historyArr_.size()) ? historyArr_[row]->key : QString();
    cell->textLabel()->setText(key);
    auto* clear =
        qobject_cast<platform::Button*>(cell->contentView()->viewWithTag(kDeleteButtonTag));
    if (clear) {
        // A reused cell still carries the key of the row it showed before. Without this its button
        // would delete the wrong entry.
        clear->setProperty(kStoreSearchHistoryKeyProperty, key);
        // Set on each pass because it depends on the view's present width, which may differ from
        // when the cell was made.
        clear->setFrame(QRectF(view()->bounds().width() - kStoreSearchDeleteRight, 0,
                               kStoreSearchDeleteWidth, storeSearchRowHeight()));
    }
    return cell;
}

platform::TableViewCell* SearchInBookStoreVC::keyWordCell(int row) {
    const QString identifier = storeSearchText(kKeyWordCellIdentifier);
    auto* cell = static_cast<RXSimpleListCell*>(tableView_->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new RXSimpleListCell(platform::TableViewCell::CellStyle::Subtitle, identifier);
        cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
        cell->setAccessoryType(platform::TableViewCell::AccessoryType::None);
    }
    const QVariantList& words = keyWordDAO_->dataArr();
    // Hot words have no cap, so here the last row is simply the last word of the list.
    cell->setCellPosition(row == int(words.size()) - 1 ? kStoreSearchPositionLast
                                                       : kStoreSearchPositionMiddle);
    cell->textLabel()->setText(row < int(words.size()) ? words[row].toString() : QString());
    return cell;
}

platform::TableViewCell* SearchInBookStoreVC::suggestionCell(int row) {
    const QString identifier = QString::fromLatin1(RealTimeSearchListCell::kReuseIdentifier);
    auto* cell = static_cast<RealTimeSearchListCell*>(
        realtimeSearchTableView_->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new RealTimeSearchListCell(platform::TableViewCell::CellStyle::Subtitle, identifier);
        cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
        cell->setAccessoryType(platform::TableViewCell::AccessoryType::None);
    }
    cell->setPosition(kStoreSearchSuggestionPosition);
    // bookModel_ holds whichever book was asked for last, not the one the user chose. Code
    // handling a tap must look the book up by its row.
    bookModel_ = bookAt(row);
    cell->textLabel()->setText(bookModel_ ? bookModel_->title() : QString());
    return cell;
}

platform::TableViewCell* SearchInBookStoreVC::resultCell(int row) {
    bookModel_ = bookAt(row);
    // A printed book needs a positive id to count as paper, and paper wins over the zest tag. A
    // printed fluent-read book with id 0 therefore gets the zest cell, and with id 7 the paper
    // cell.
    const bool paper = bookModel_ && !bookModel_->isEBook() && bookModel_->paperBookId() > 0;
    const bool zest = !paper && bookModel_ && bookModel_->isFluentRead();
    // The three kinds use one cell class but separate identifiers, so a cell is reused only for
    // rows of its own kind.
    const QString identifier = paper  ? storeSearchText(kPaperBookCellIdentifier)
                               : zest ? storeSearchText(kZestBookCellIdentifier)
                                      : QString::fromLatin1(BSBookListTableCell::kReuseIdentifier);
    auto* cell =
        static_cast<BSBookListTableCell*>(searchResultTableView_->dequeueReusableCell(identifier));
    // setupTables registers only the plain identifier. For the paper and zest ones the table has
    // no class to build from, so their first cells are made here.
    if (!cell) {
        cell = new BSBookListTableCell(platform::TableViewCell::CellStyle::Default, identifier);
    }
    cell->setIsShowBookPaperTag(paper);
    cell->setIsShowBookZestReadTag(zest);
    cell->setBook(bookModel_);
    return cell;
}

// Returns null for a row outside the array, and also when the entry does not hold a BookModel
// pointer, so callers must check the result.
std::shared_ptr<BookModel> SearchInBookStoreVC::bookAt(int row) const {
    const QVariantList& books = searchResultDAO_->dataArr();
    if (row < 0 || row >= books.size()) {
        return nullptr;
    }
    return books[row].value<std::shared_ptr<BookModel>>();
}

std::optional<qreal> SearchInBookStoreVC::heightForRow(platform::TableView* table,
                                                       const platform::IndexPath&) {
    if (table == searchResultTableView_) {
        return BSBookListTableCell::cellHeight();
    }
    return storeSearchRowHeight();
}

platform::View* SearchInBookStoreVC::titleBand(const QString& title) const {
    const qreal width = tableView_->bounds().width();
    auto* band = new HorizontalSeperatorLine(QRectF(0, 0, width, kTitleBandHeight));
    band->setBackgroundColor(ListCellStyle::pageGrey());
    const QFont font =
        platform::fontWithSize(QFont(QStringLiteral("HelveticaNeue")), kStoreSearchBandFontSize);
    const qreal lineHeight = platform::fontLineHeight(font);
    // Places the label from the bottom up. In a band 30 high with a line height of 14 the label
    // starts at 9 and ends at 23, leaving 7 beneath it.
    auto* label = new platform::Label(QRectF(
        kStoreSearchBandLabelLeft, kTitleBandHeight - lineHeight - kStoreSearchBandLabelBottom,
        kStoreSearchBandLabelWidth, lineHeight));
    label->setFont(font);
    label->setTextColor(ListCellStyle::lightGrey());
    label->setBackgroundColor(Qt::transparent);
    label->setText(title);
    band->addSubview(label);
    return band;
}

platform::View* SearchInBookStoreVC::noResultView() {
    // Built on first use and then kept, so that repeated footer requests do not pile up views.
    if (!noResultView_) {
        auto* empty = new ResultSectionView(tableView_->frame());
        empty->setImage(platform::Image::named(storeSearchText(kNoResultImage)));
        empty->setLittleTitle(storeSearchText(kNoResultText));
        empty->setRedBtnTitle(storeSearchText(kLackBookTitle), this,
                              &SearchInBookStoreVC::lackBookRegist);
        noResultView_ = empty;
    }
    // Set again on each request, because tableView_ resizes with the page. heightForFooter
    // reserves the height of the same table, so the view and its space agree.
    noResultView_->setFrame(tableView_->frame());
    return noResultView_;
}

// Footers serve as headings for the section that follows. The history heading disappears when
// there is no history, while the hot word heading stays.
platform::View* SearchInBookStoreVC::viewForFooter(platform::TableView* table, int section) {
    if (table == tableView_) {
        if (section == StoreSearchHistoryTitleSection && !historyArr_.empty()) {
            return titleBand(storeSearchText(kHistoryTitle));
        }
        if (section == StoreSearchHistorySection) {
            return titleBand(storeSearchText(kHotWordsTitle));
        }
        return nullptr;
    }
    // With no books there are no rows, so the footer is the only place in the result table where
    // the empty message can appear.
    if (table == searchResultTableView_ && searchResultDAO_->dataArr().isEmpty()) {
        return noResultView();
    }
    return nullptr;
}

// Must follow the same cases as viewForFooter: a view given no height would not show, and a height
// without a view would leave a gap.
std::optional<qreal> SearchInBookStoreVC::heightForFooter(platform::TableView* table, int section) {
    if (table == tableView_) {
        if (section == StoreSearchHistoryTitleSection) {
            return historyArr_.empty() ? 0 : kTitleBandHeight;
        }
        return section == StoreSearchHistorySection ? kTitleBandHeight : 0;
    }
    if (table == searchResultTableView_ && searchResultDAO_->dataArr().isEmpty()) {
        return tableView_->bounds().height();
    }
    return 0;
}

void SearchInBookStoreVC::didSelectRow(platform::TableView* table,
                                       const platform::IndexPath& indexPath) {
    closeKeyboard();
    const int row = indexPath.row();
    // The row is checked against the present count, since the data may have shrunk after the row
    // was drawn.
    if (row >= 0 && row < numberOfRows(table, indexPath.section())) {
        if (table == tableView_ && indexPath.section() == StoreSearchHistorySection) {
            // A copy, and it must be one: searchChosen saves the key, which refills historyArr_
            // and may release the entry it came from.
            const QString key = historyArr_[row]->key;
            // The search runs without the scan prefix but the entry is saved with it, so a scanned
            // code remains marked in the history after being chosen again.
            searchChosen(QString(key).remove(storeSearchText(kScanPrefix)), key);
        } else if (table == tableView_ && indexPath.section() == StoreSearchHotWordSection) {
            const QString word = keyWordDAO_->dataArr()[row].toString();
            searchChosen(word, word);
        } else if (table == realtimeSearchTableView_) {
            const auto book = bookAt(row);
            const QString title = book ? book->title() : QString();
            searchChosen(title, title);
        } else if (table == searchResultTableView_) {
            openResult(row);
        }
    }
    table->deselectRow(indexPath, true);
}

// Takes two texts because a scanned history entry is saved differently from how it is shown and
// searched. For hot words and suggestions both are the same.
void SearchInBookStoreVC::searchChosen(const QString& shown, const QString& saved) {
    saveSearchHistoryWithKeyWord(saved);
    searchBar_->setText(shown);
    searchBooksWithKey(shown, SearchResultDAO::kFullSearchType);
}

void SearchInBookStoreVC::openResult(int row) {
    const auto book = bookAt(row);
    if (!book) {
        return;
    }
    // The two kinds of book keep their ids in different fields; this same id is used for the
    // detail page and the log.
    const qint64 id = book->isEBook() ? book->bookID() : book->paperBookId();
    std::unique_ptr<platform::ViewController> detail = ScreenFactory::shared().makeBookSlideVC2(id);
    if (detail && navigationController()) {
        navigationController()->pushViewController(detail.release(), true);
    }
    addSearchLogDAO_->reloadData();
    // Logs keyword_, the key the results were fetched for, rather than the bar's text, which the
    // user may have changed since.
    addSearchLogDAO_->submitLogWithKeyWord(keyword_, id);
}

void SearchInBookStoreVC::scrollViewWillBeginDragging(platform::ScrollView*) {
    closeKeyboard();
}

// ---- Paging ----

void SearchInBookStoreVC::refreshResults() {
    SearchResultDAO& dao = *searchResultDAO_;
    // Starts the same search over: the key and type are still set on the DAO from
    // searchBooksWithKey. The totals and the flag go back along with the page, or loadMoreResults
    // would judge the end by the old counts.
    dao.setCurrentPage(1);
    dao.setSearchResultEbookTotalPage(0);
    dao.setSearchResultPaperBookTotalPage(0);
    dao.setIsStartedSearchPaperBook(false);
    dao.dataArr().clear();
    dao.reloadData();
    dao.fetchData();
}

void SearchInBookStoreVC::loadMoreResults() {
    SearchResultDAO& dao = *searchResultDAO_;
    dao.setCurrentPage(dao.currentPage() + 1);
    // The list ends only once the printed books have been started. With 3 e-book pages and no
    // paper search yet, page 4 exceeds 3 + 0 but is still requested. With paper started and 2
    // pages of it, the limit is 5, and page 6 is refused.
    if (dao.currentPage() >
            dao.searchResultEbookTotalPage() + dao.searchResultPaperBookTotalPage() &&
        dao.isStartedSearchPaperBook()) {
        // Puts the page back, so repeated scrolling at the end does not push the counter further
        // past the last page.
        dao.setCurrentPage(dao.currentPage() - 1);
        stopResultControls();
        return;
    }
    dao.reloadData();
    dao.fetchData();
}

// Called when a full search reports, when a search fails and when the list has ended, so that a
// pull or scroll which brings no new rows also stops its indicator.
void SearchInBookStoreVC::stopResultControls() {
    if (auto* refresh = platform::PullToRefresh::of(searchResultTableView_)) {
        refresh->stopAnimating();
    }
    if (auto* more = platform::InfiniteScroll::of(searchResultTableView_)) {
        more->stopAnimating();
    }
}

// ---- Reports ----

void SearchInBookStoreVC::didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>&) {
    // Answers are told apart by the DAO's address. Those of the log DAO match neither test and are
    // dropped.
    if (&dao == keyWordDAO_.get()) {
        isFirstAppear_ = false;
        tableView_->reloadData();
        return;
    }
    if (&dao == searchResultDAO_.get()) {
        // From here on the same key and type can be served from the rows held, until
        // searchBooksWithKey starts another fetch.
        searchReported_ = true;
        handleSearchReport();
    }
}

// Runs for a fresh answer and for a repeated search alike, so it relies only on the DAO's present
// state and searchType_.
void SearchInBookStoreVC::handleSearchReport() {
    SearchResultDAO& dao = *searchResultDAO_;
    const bool holdsBooks = !dao.dataArr().isEmpty();
    if (searchType_ == SearchResultDAO::kSuggestionType) {
        // An empty answer does not change which table is shown; the reload below still removes any
        // old suggestions.
        if (holdsBooks) {
            bookModel_ = bookAt(0);
            show(Shown::Suggestions);
        }
        realtimeSearchTableView_->reloadData();
        return;
    }
    if (searchType_ != SearchResultDAO::kFullSearchType) {
        return;
    }
    show(Shown::Results);
    searchResultTableView_->reloadData();
    // True only on the last e-book page: with 3 pages the message comes at page 3, not at 1, 2 or
    // 4. Pages count from 1, so a total of 0 does not match.
    if (holdsBooks && dao.searchResultEbookTotalPage() == dao.currentPage()) {
        platform::ProgressHud::setDefaultFont(platform::systemFont(kHudFontSize));
        // Moves the message down by half the view's height, 284 in a view 568 high. This is an
        // app-wide default, undone in viewWillDisappear.
        if (!ListCellStyle::isPad()) {
            platform::ProgressHud::setDefaultOffsetFromCenter(
                QPointF(0, view()->bounds().height() / 2));
        }
        platform::ProgressHud::showText(storeSearchText(kEbooksLoadedText));
    }
    // Done for full results only. Suggestions arrive while the user is still typing, and closing
    // the keyboard then would interrupt them.
    closeKeyboard();
    stopResultControls();
}

void SearchInBookStoreVC::didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) {
    // Failures of the hot words and the log stay silent, as neither stops the user from searching.
    if (&dao != searchResultDAO_.get()) {
        return;
    }
    // Compared as text, so the code matches whether it was stored as the number 1 or as the string
    // "1". Other codes show no message here.
    if (userInfo.value(QString::fromLatin1(SearchResultDAO::kCodeKey)).toString() ==
        QLatin1String("1")) {
        RXExtention::showErrorWithStatusDuration(
            platform::localizedString(storeSearchText(kConnectionFailureKey)), 1);
    }
    // Needed for every failure, whatever its code, or the pull and scroll indicators would go on
    // spinning.
    stopResultControls();
}
