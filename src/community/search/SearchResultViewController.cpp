/*
 * Runs the search page as three stacked tables, of which enterState() shows one: history,
 * suggestions or results. Typing clears the lists and asks for suggestions; a submitted word goes
 * through searchResultWithKeyWord(), whether it comes from the keyboard, a hot word or a history
 * row. Both kinds of search ask for users first and start the posts request from the users'
 * callback. A filled request slot means a request under way and makes the load methods return
 * early, so a new search has to cancel the old one first. Refreshing, paging and the "no result"
 * footer share keyword_ and page_.
 */
#include "community/search/SearchResultViewController.h"

#include "app/RXRightSlide.h"
#include "app/RXRightSlideChild.h"
#include "app/ScreenFactory.h"
#include "app/SearchBarTitleView.h"
#include "community/people/UserButtonCell.h"
#include "community/search/SearchUserResultVC.h"
#include "data/RXDBManager.h"
#include "data/RXTweetInfo.h"
#include "data/RXUser.h"
#include "net/RXRequest.h"
#include "store/AddAnalysisLogDAO.h"
#include "store/KeyWordDAO.h"
#include "ui/QEBThemeColor.h"
#include "ui/RXCommunityRealtimeSearchCell.h"
#include "ui/RXSearchHistoryCell.h"
#include "util/QEBConstants.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/ProgressHud.h"
#include "platform/components/PullToRefresh.h"
#include "platform/core/DelayedCalls.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Json.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/Image.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/TapGestureRecognizer.h"

namespace {

const QString kSearchDeselectCall = QStringLiteral("deselectSearchRow");
constexpr qreal kSearchBarBackgroundCap = 10;
constexpr char kSearchBarBackgroundImage[] = "BG_Bar_Top";
constexpr qreal kHistoryRuleHeight = 0.5;
constexpr double kSearchHudSeconds = 1.0;

bool searchOnPad() {
    return platform::DeviceProfile::current().isPad();
}

QColor searchGrey(int level) {
    return QColor(level, level, level);
}

QString searchText(const char* text) {
    return QString::fromUtf8(text);
}

// The array a search answers: the whole reply for users, "entities" for posts; nothing for a
// reply that is not JSON.
QVariantList searchArray(const QString& reply, bool entities) {
    const QVariant parsed = platform::Json::parse(reply.toUtf8()).value;
    // A reply of the wrong shape also ends as an empty list, because the variant conversions give
    // empty values, so callers need no separate error path.
    return entities ? parsed.toMap().value(QStringLiteral("entities")).toList() : parsed.toList();
}

// Keeps the order of the reply and makes one element for each entry; unlike the posts below,
// nothing is filtered out.
HomeTimelineViewController::Users searchUsersOf(const QVariantList& raw) {
    HomeTimelineViewController::Users users;
    for (const QVariant& entry : raw) {
        users.push_back(RXUser::initWithUserInfoDict(entry.toMap()));
    }
    return users;
}

// The posts of a search reply that are there to show: entries that make no post or a deleted
// one are left out.
HomeTimelineViewController::Tweets searchTweetsOf(const QVariantList& raw) {
    HomeTimelineViewController::Tweets tweets;
    for (const QVariant& entry : raw) {
        std::shared_ptr<RXTweetInfo> tweet = RXTweetInfo::initWithDict(entry.toMap());
        if (tweet && !tweet->isDeleted()) {
            tweets.push_back(std::move(tweet));
        }
    }
    return tweets;
}

} // namespace

SearchResultViewController::SearchResultViewController(QObject* parent)
    : HomeTimelineViewController(SubclassList::Single, {}, QString(), QString(), parent)
    , keyWordDAO_(std::make_unique<KeyWordDAO>())
    , addSearchLogDAO_(std::make_unique<AddAnalysisLogDAO>()) {
    // Both DAOs report to this page, so didFinishDAO() and didFailDAO() tell them apart by
    // address.
    keyWordDAO_->setType(QString::fromLatin1(KeyWordDAO::kCommunityType));
    keyWordDAO_->setDelegate(this);
    addSearchLogDAO_->setDelegate(this);
    addSearchLogDAO_->setType(AddAnalysisLogDAO::kCommunitySearchType);
    setHidesBottomBarWhenPushed(true);
}

// Requests and delegates are let go while the members still exist, so that the DAOs and the search
// bar no longer point at a page that is being destroyed.
SearchResultViewController::~SearchResultViewController() {
    cancelCurrentRequest();
    keyWordDAO_->setDelegate(nullptr);
    addSearchLogDAO_->setDelegate(nullptr);
    if (searchBar_) {
        searchBar_->setDelegate(nullptr);
    }
}

// ---- Building ----

void SearchResultViewController::viewDidLoad() {
    HomeTimelineViewController::viewDidLoad();
    // The three tables start under the search bar, not behind it.
    setEdgesForExtendedLayout(EdgeBottom);
    // The width has to be settled before anything is built, since the header, the footer and the
    // three tables take their sizes from the view's bounds.
    QRectF frame = view()->frame();
    frame.setWidth(searchOnPad() ? RXRightSlideChild::requireWidth(*this)
                                 : platform::DeviceProfile::current().applicationFrame().width());
    view()->setFrame(frame);
    navigationItem()->setHidesBackButton(true);
    buildSearchBar();

    const qreal width = view()->bounds().width();
    const qreal l = SearchHistoryHeaderView::searchHistoryLabelHeight();
    // The header halves its height between its bands, so 2 * l gives each one l: 88 makes two
    // bands of 44 on a phone.
    searchHistoryHeaderView_ = new SearchHistoryHeaderView(QRectF(0, 0, width, 2 * l));
    searchHistoryHeaderView_->setDelegate(this);
    buildHistoryFooter();
    // History is the one table that starts visible, which makes state() answer History until
    // enterState() is called.
    platform::TableView* history = makeTable(true);
    history->setTableHeaderView(searchHistoryHeaderView_);
    history->setTableFooterView(searchHistoryFooterView_);
    setTableViewOne(history);

    platform::TableView* suggestions = makeTable(false);
    setTableViewThree(suggestions);

    platform::TableView* results = makeTable(false);
    results->setBackgroundColor(searchGrey(kWhite252));
    searchResultHeaderView_ = new platform::View(view()->bounds());
    searchResultFooterView_ = new ResultSectionView(results->bounds());
    searchResultFooterView_->setImage(platform::Image::named(QString::fromLatin1(kNoResultImage)));
    searchResultFooterView_->setLittleTitle(searchText(kNoResultText));
    searchResultFooterView_->setHidden(true);
    results->setTableHeaderView(searchResultHeaderView_);
    results->setTableFooterView(searchResultFooterView_);
    setTableViewTwo(results);

    const qreal t = CircleFriendsHeadView::titleHeight();
    const qreal i = QEBConstants::cellInterval();
    const qreal c = UserButtonCell::defaultCellHeight();
    // The height is the users' band (a title, then a cell with an interval above and below) plus
    // the title of the posts. isShowSearchResultFooterView() repeats this sum when it folds either
    // band, so the two must stay in step.
    auto* head = new CircleFriendsHeadView(
        QRectF(0, 0, width, t + 2 * i + c + t), searchText(kRelatedUsersTitle),
        searchText(kRelatedTweetsTitle), CircleFriendsHeadView::RelatedUsers);
    head->setDelegate(this);
    setCircleFriendsHeadView(head);
    // The page keeps the headers and footers it swaps in and out of its tables.
    for (platform::View* kept : std::initializer_list<platform::View*>{
             searchHistoryHeaderView_, searchHistoryFooterView_, searchResultHeaderView_,
             searchResultFooterView_, head}) {
        kept->setParent(this);
    }
    configurePullToRefresh();
    // No hot words have arrived yet, so this first layout folds their band and shows the recent
    // searches if there are any stored.
    tableViewOneReloadData();
}

void SearchResultViewController::buildSearchBar() {
    auto* bar = new platform::SearchBar();
    bar->setDelegate(this);
    bar->setShowsCancelButton(true);
    bar->setSearchBarStyle(platform::SearchBar::Style::Minimal);
    // The outer 10 units on each side keep their shape and the middle stretches to the width of
    // the bar.
    const qreal cap = kSearchBarBackgroundCap;
    bar->setBackgroundImage(platform::Image::named(QString::fromLatin1(kSearchBarBackgroundImage))
                                .resizableImage(platform::EdgeInsets{cap, cap, cap, cap},
                                                platform::Image::ResizingMode::Stretch));
    bar->setPlaceholder(searchText(kPlaceholder));
    // The block reads the theme colour when it runs, so the tint follows the colour of that moment
    // instead of one captured here.
    QEBThemeColor::qeb_updateColorWithBlock<platform::SearchBar>(
        bar,
        [](platform::SearchBar* shown) { shown->setTintColor(QEBConstants::themeMainColor()); });
    SearchBarTitleView::place(*this, bar);
    searchBar_ = bar;
    bar->becomeFirstResponder();
    // Cancel stays usable after the keyboard goes: the bar disables it when editing ends.
    cancelBtn_ = bar->cancelButton();
    if (cancelBtn_) {
        cancelBtn_->setEnabled(true);
    }
}

// The page is data source and delegate of each table made here, and its callbacks compare the
// pointer they get with tableViewOne(), tableViewTwo() and tableViewThree(). The caller therefore
// has to store the result through the matching setter. Visibility and touch handling are set as a
// pair, as in enterState().
platform::TableView* SearchResultViewController::makeTable(bool shown) {
    auto* table = new platform::TableView(view()->bounds(), platform::TableView::Style::Plain);
    table->setBackgroundColor(searchGrey(kTableGrey));
    table->setSeparatorStyle(platform::TableViewCell::SeparatorStyle::None);
    table->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    table->setDataSource(this);
    table->setDelegate(this);
    table->setHidden(!shown);
    table->setUserInteractionEnabled(shown);
    view()->addSubview(table);
    return table;
}

void SearchResultViewController::buildHistoryFooter() {
    auto* footer = new platform::Label(QRectF(0, 0, view()->bounds().width(), rowHeight()));
    // The label carries the tap recognizer that clears the history, so it has to accept touches.
    footer->setUserInteractionEnabled(true);
    footer->setBackgroundColor(searchGrey(kFooterGrey));
    footer->setTextAlignment(platform::TextAlignment::Center);
    footer->setFont(platform::systemFont(searchOnPad() ? 16 : 14));
    footer->setTextColor(searchGrey(kFooterTextGrey));
    footer->setText(searchText(kClearHistoryText));
    auto* rule = new platform::View(QRectF(0, 0, footer->bounds().width(), kHistoryRuleHeight));
    rule->setBackgroundColor(searchGrey(kFooterRuleGrey));
    rule->setAutoresizingMask(platform::View::FlexibleWidth);
    footer->addSubview(rule);
    auto* tap = new platform::TapGestureRecognizer();
    tap->addTarget(this, [this](platform::GestureRecognizer*) { deleteAllHistoryWord(); });
    footer->addGestureRecognizer(tap);
    searchHistoryFooterView_ = footer;
}

// Shared by the rows of the history and suggestion tables and by the footer that clears the
// history.
qreal SearchResultViewController::rowHeight() const {
    return searchOnPad() ? 48 : 44;
}

void SearchResultViewController::configurePullToRefresh() {
    platform::TableView* results = tableViewTwo();
    // The handlers live with the table's components, so they hold a weak pointer and do nothing
    // once the page is gone. The results table must already be set when this runs.
    QPointer<SearchResultViewController> weak(this);
    platform::PullToRefresh::addTo(results, [weak] {
        if (weak) {
            weak->refreshResults();
        }
    });
    platform::InfiniteScroll::addTo(results, [weak] {
        if (weak) {
            weak->loadMoreResults();
        }
    });
}

void SearchResultViewController::viewWillAppear(bool animated) {
    HomeTimelineViewController::viewWillAppear(animated);
    if (searchBar_) {
        // Selecting a row empties the bar before another screen opens. Coming back puts the last
        // submitted word in it again; text that was typed but not submitted is replaced.
        searchBar_->setText(keyword_);
    }
    // Hot words are needed just for the history table, so no fetch is made while suggestions or
    // results are showing. The answer arrives in didFinishDAO().
    if (tableViewOne() && !tableViewOne()->isHidden()) {
        keyWordDAO_->reloadData();
        keyWordDAO_->fetchData();
    }
}

void SearchResultViewController::viewDidAppear(bool animated) {
    HomeTimelineViewController::viewDidAppear(animated);
    // The page opens with the keyboard up: the bar can take it once it is in the window.
    if (!keyboardShown_ && searchBar_) {
        keyboardShown_ = true;
        searchBar_->becomeFirstResponder();
    }
}

void SearchResultViewController::viewWillDisappear(bool animated) {
    hideKeyboard();
    HomeTimelineViewController::viewWillDisappear(animated);
}

void SearchResultViewController::hideKeyboard() {
    if (searchBar_) {
        searchBar_->resignFirstResponder();
    }
}

// ---- States ----

SearchResultViewController::State SearchResultViewController::state() const {
    // The state is not stored but read from the tables' visibility, so it cannot drift from what
    // is on screen. History is the answer when neither other table is visible, including before
    // the tables exist.
    if (tableViewThree() && !tableViewThree()->isHidden()) {
        return State::Suggestions;
    }
    if (tableViewTwo() && !tableViewTwo()->isHidden()) {
        return State::Results;
    }
    return State::History;
}

// Changes visibility and touch handling, not data: callers clear the lists and reload the tables
// themselves. A table that has not been built yet is skipped.
void SearchResultViewController::enterState(State state) {
    const std::pair<platform::TableView*, State> tables[] = {
        {tableViewOne(), State::History},
        {tableViewThree(), State::Suggestions},
        {tableViewTwo(), State::Results},
    };
    for (const auto& [table, shows] : tables) {
        if (table) {
            table->setHidden(shows != state);
            table->setUserInteractionEnabled(shows == state);
        }
    }
}

void SearchResultViewController::searchBarTextDidChange(platform::SearchBar*, const QString& text) {
    // Typing drops the results of the last search, but keyword_ keeps the last submitted word
    // until another one is submitted.
    page_ = 1;
    allTweets().clear();
    allUsers_.clear();
    if (platform::TableView* results = tableViewTwo()) {
        // The tables read their rows from these lists, so each clearing is followed by a reload;
        // otherwise a table could ask for a row that is gone.
        results->reloadData();
        // The "no result" footer may have been given the size of the whole table, so it is folded
        // to zero height as well as hidden.
        searchResultFooterView_->setHidden(true);
        searchResultFooterView_->setFrame(QRectF(0, 0, results->bounds().width(), 0));
        results->reloadData();
    }
    realtimeSearchData_.clear();
    if (tableViewThree()) {
        tableViewThree()->reloadData();
    }
    // This must come before the next suggestion request. With the request for "a" still in its
    // slot, the load for "ab" would return early and the page would show suggestions for "a".
    cancelCurrentRequest();
    if (!text.isEmpty()) {
        enterState(State::Suggestions);
        loadSearchUserResultForRealTimeSearchWithKeyword(text);
    } else {
        enterState(State::History);
    }
}

void SearchResultViewController::searchBarCancelButtonClicked(platform::SearchBar* searchBar) {
    cancelCurrentRequest();
    hideKeyboard();
    searchBar->setText(QString());
    platform::NavigationController* navigation = navigationController();
    // With no navigation controller, or as the sole page in one, there is nothing to pop back to,
    // so the slide that holds the page is closed instead.
    if (!navigation || navigation->viewControllers().size() <= 1) {
        RXRightSlideChild::closeSlideVC(*this);
    } else {
        navigation->popViewControllerAnimated(true);
    }
}

void SearchResultViewController::searchBarTextDidEndEditing(platform::SearchBar*) {
    if (cancelBtn_ && !cancelBtn_->isEnabled()) {
        cancelBtn_->setEnabled(true);
    }
}

void SearchResultViewController::searchBarSearchButtonClicked(platform::SearchBar* searchBar) {
    searchResultWithKeyWord(searchBar->text());
}

// The page is the delegate of all three tables, so dragging any of them puts the keyboard away.
void SearchResultViewController::scrollViewWillBeginDragging(platform::ScrollView*) {
    hideKeyboard();
}

void SearchResultViewController::searchWithHotWord(const QString& word) {
    // An empty word stops here, since searchResultWithKeyWord() would take it as a request to go
    // back to the history.
    if (word.isEmpty()) {
        return;
    }
    searchBar_->setText(word);
    searchResultWithKeyWord(searchBar_->text());
}

void SearchResultViewController::userButtonCellClickFindMoreUsers() {
    // The list opens with the users already found and the text now in the bar, or keyword_ if the
    // bar is gone. The release() below gives up this method's ownership of the list.
    auto list =
        std::make_unique<SearchUserResultVC>(searchBar_ ? searchBar_->text() : keyword_, allUsers_);
    list->setTitle(searchText(kRelatedUsersTitle));
    RXRightSlide::revealSlideVC(*this, list.release());
}

// ---- Requests ----

void SearchResultViewController::cancelSlot(std::shared_ptr<RXRequest>& slot) {
    // A running request is cancelled and a finished one just dropped. Either way the slot ends up
    // null, which is what the load methods take as leave to send.
    if (slot && slot->isRunning()) {
        slot->cancel();
    }
    slot.reset();
}

// Covers both chains, the submitted search and the suggestions, and then the request kept by the
// base class.
void SearchResultViewController::cancelCurrentRequest() {
    cancelSlot(usersRequest_);
    cancelSlot(tweetsRequest_);
    cancelSlot(usersRealtimeRequest_);
    cancelSlot(tweetsRealtimeRequest_);
    WithRXRequestViewController::cancelCurrentRequest();
}

// Every submitted search passes through here. The order matters: old suggestions and requests go
// first, then keyword_ and page_ are set, and the load that reads them comes last. Putting the
// text in the bar also restores it after a history row was selected, because didSelectRow()
// empties the bar first.
void SearchResultViewController::searchResultWithKeyWord(const QString& text) {
    // 1. The log goes out on the main thread, where the gateway's channels live.
    addSearchLogDAO_->reloadData();
    addSearchLogDAO_->submitLogWithKeyWord(text);
    // 2.
    realtimeSearchData_.clear();
    if (tableViewThree()) {
        tableViewThree()->reloadData();
    }
    hideKeyboard();
    cancelCurrentRequest();
    if (searchBar_) {
        searchBar_->setText(text);
    }
    keyword_ = text;
    page_ = 1;
    // 3.
    if (!text.isEmpty()) {
        enterState(State::Results);
        loadSearchUserResultForClickSearchWithKeyword(text, true);
        saveSearchHistoryWithKeyWord(text);
    } else {
        enterState(State::History);
    }
}

// First link of the submitted search. A new keyword empties the table at once, while refreshing
// and paging pass false and keep the old rows until answers come. Users are asked for page 1 each
// time; page_ applies to the posts. Loading page 3 thus sends page 1 for users and then page 3 for
// posts.
void SearchResultViewController::loadSearchUserResultForClickSearchWithKeyword(
    const QString& text, bool isChangeKeyWord) {
    platform::TableView* results = tableViewTwo();
    if (isChangeKeyWord) {
        allUsers_.clear();
        allTweets().clear();
        results->reloadData();
        // Header and footer come off while the first answers are awaited, so that neither old
        // users nor "no result" shows. isShowSearchResultFooterView() puts back the one that fits.
        results->setTableHeaderView(nullptr);
        results->setTableFooterView(nullptr);
        results->reloadData();
    }
    // A users request already under way is left to finish, and its callback goes on to the posts
    // with the value page_ has by then.
    if (usersRequest_ && usersRequest_->resource() == QLatin1String(kUsersSearchPath)) {
        return;
    }
    cancelSlot(usersRequest_);
    auto sent = RXRequest::initWithMethod(RXRequest::GET, QString::fromLatin1(kUsersSearchPath));
    sent->setParameters(
        {{QString::fromLatin1(kNickNameParam), text}, {QString::fromLatin1(kPageParam), 1}});
    QPointer<SearchResultViewController> weak(this);
    sent->setCompletionBlock([weak, text](const QString& reply) {
        if (!weak) {
            return;
        }
        // The slot is emptied first, because the guard above and the "no result" test both read a
        // filled slot as a request in flight. The posts are asked for whether or not users were
        // found.
        weak->usersRequest_.reset();
        weak->loadTweetSearchResultForClickSearchWithKeyword(text);
        Users users = searchUsersOf(searchArray(reply, false));
        // An empty answer leaves allUsers_ alone: after a new keyword it is already empty, and on
        // a refresh the earlier users stay. The posts callback then does the layout.
        if (!users.empty()) {
            weak->allUsers_ = std::move(users);
            weak->circleFriendsHeadView()->resetTimeLineRecommendUsers(weak->allUsers_);
            weak->isShowSearchResultFooterView();
            weak->tableViewTwo()->reloadData();
        }
    });
    // Failing to get users does not end the search; the posts are still fetched, and their
    // callback stops the indicators.
    sent->setFailBlock([weak, text](const QString&, qint64) {
        if (!weak) {
            return;
        }
        weak->usersRequest_.reset();
        weak->loadTweetSearchResultForClickSearchWithKeyword(text);
    });
    // Stored before start(), so that a callback arriving at once clears this slot. In the other
    // order a finished request would be left in it and block later loads.
    usersRequest_ = sent;
    sent->start();
}

// Second link, started by the users callback on success and on failure. page_ is read when the
// request is built, so paging has to change it before the chain starts.
void SearchResultViewController::loadTweetSearchResultForClickSearchWithKeyword(
    const QString& text) {
    if (tweetsRequest_ && tweetsRequest_->resource() == QLatin1String(kTweetsSearchPath)) {
        return;
    }
    cancelSlot(tweetsRequest_);
    auto sent = RXRequest::initWithMethod(RXRequest::GET, QString::fromLatin1(kTweetsSearchPath));
    sent->setParameters(
        {{QString::fromLatin1(kPageParam), page_}, {QString::fromLatin1(kQueryParam), text}});
    QPointer<SearchResultViewController> weak(this);
    sent->setCompletionBlock([weak](const QString& reply) {
        if (!weak) {
            return;
        }
        weak->tweetsRequest_.reset();
        const QVariantList raw = searchArray(reply, true);
        // The raw reply is tested, not the filtered posts: a first page of 20 entries with 2
        // deleted replaces the list with 18, and one with all 20 deleted still clears the old
        // posts. Later pages are appended.
        if (!raw.isEmpty()) {
            if (weak->page_ == 1) {
                weak->allTweets().clear();
            }
            for (auto& tweet : searchTweetsOf(raw)) {
                weak->allTweets().push_back(std::move(tweet));
            }
        }
        // The lists and slots are final by now, which the layout depends on: it chooses between
        // header and "no result" from both.
        weak->stopResultIndicators();
        weak->isShowSearchResultFooterView();
        weak->tableViewTwo()->reloadData();
    });
    sent->setFailBlock([weak](const QString&, qint64) {
        if (!weak) {
            return;
        }
        weak->tweetsRequest_.reset();
        // Steps back so that the next attempt asks for the same page: if page 3 fails, page_
        // returns to 2 and loadMoreResults() raises it to 3 again. Page 1 stays 1.
        if (weak->page_ > 1) {
            --weak->page_;
        }
        weak->stopResultIndicators();
        weak->isShowSearchResultFooterView();
        weak->tableViewTwo()->reloadData();
    });
    tweetsRequest_ = sent;
    sent->start();
}

void SearchResultViewController::stopResultIndicators() {
    stopAnimations(tableViewTwo());
}

void SearchResultViewController::refreshResults() {
    page_ = 1;
    // Without a keyword no request goes out, so no callback would stop the indicator; it is
    // stopped here.
    if (keyword_.isEmpty()) {
        stopResultIndicators();
        return;
    }
    loadSearchUserResultForClickSearchWithKeyword(keyword_, false);
}

void SearchResultViewController::loadMoreResults() {
    // Tested before page_ is raised, so pulling on an empty search does not move the page count.
    if (keyword_.isEmpty()) {
        stopResultIndicators();
        return;
    }
    // Every further page asks for the users again, then for the next page of posts.
    ++page_;
    loadSearchUserResultForClickSearchWithKeyword(keyword_, false);
}

// First link of the suggestions. It relies on searchBarTextDidChange() having emptied the list and
// cancelled the earlier requests; it does neither itself. Each half of the search asks for
// kSuggestionCount entries.
void SearchResultViewController::loadSearchUserResultForRealTimeSearchWithKeyword(
    const QString& text) {
    if (usersRealtimeRequest_ &&
        usersRealtimeRequest_->resource() == QLatin1String(kUsersSearchPath)) {
        return;
    }
    auto sent = RXRequest::initWithMethod(RXRequest::GET, QString::fromLatin1(kUsersSearchPath));
    sent->setParameters({{QString::fromLatin1(kNickNameParam), text},
                         {QString::fromLatin1(kCountParam), kSuggestionCount},
                         {QString::fromLatin1(kPageParam), 1}});
    QPointer<SearchResultViewController> weak(this);
    sent->setCompletionBlock([weak, text](const QString& reply) {
        if (!weak) {
            return;
        }
        weak->usersRealtimeRequest_.reset();
        // The suggestion table is not reloaded in this callback. The posts callback does that on
        // success and on failure, so users and posts appear together.
        weak->loadTweetSearchResultForRealTimeSearchWithKeyword(text);
        const Users users = searchUsersOf(searchArray(reply, false));
        if (!users.empty()) {
            weak->realtimeSearchData_.clear();
            for (const auto& user : users) {
                // A suggestion holds either a user or a post, with the other left null. The cell
                // and selection code test the user first and take the post otherwise.
                weak->realtimeSearchData_.push_back({user, nullptr});
            }
        }
    });
    sent->setFailBlock([weak, text](const QString&, qint64) {
        if (!weak) {
            return;
        }
        weak->usersRealtimeRequest_.reset();
        weak->loadTweetSearchResultForRealTimeSearchWithKeyword(text);
    });
    usersRealtimeRequest_ = sent;
    sent->start();
}

void SearchResultViewController::loadTweetSearchResultForRealTimeSearchWithKeyword(
    const QString& text) {
    if (tweetsRealtimeRequest_ &&
        tweetsRealtimeRequest_->resource() == QLatin1String(kTweetsSearchPath)) {
        return;
    }
    auto sent = RXRequest::initWithMethod(RXRequest::GET, QString::fromLatin1(kTweetsSearchPath));
    sent->setParameters({{QString::fromLatin1(kPageParam), 1},
                         {QString::fromLatin1(kCountParam), kSuggestionCount},
                         {QString::fromLatin1(kQueryParam), text}});
    QPointer<SearchResultViewController> weak(this);
    sent->setCompletionBlock([weak](const QString& reply) {
        if (!weak) {
            return;
        }
        weak->tweetsRealtimeRequest_.reset();
        // Posts go after the users already in the list: three users and two posts fill rows 0 to 2
        // and 3 to 4.
        for (auto& tweet : searchTweetsOf(searchArray(reply, true))) {
            weak->realtimeSearchData_.push_back({nullptr, std::move(tweet)});
        }
        weak->tableViewThree()->reloadData();
    });
    sent->setFailBlock([weak](const QString&, qint64) {
        if (!weak) {
            return;
        }
        weak->tweetsRealtimeRequest_.reset();
        // The users found by the first link are still shown when the posts fail.
        weak->tableViewThree()->reloadData();
    });
    tweetsRealtimeRequest_ = sent;
    sent->start();
}

// ---- Results ----

void SearchResultViewController::isShowSearchResultFooterView() {
    platform::TableView* results = tableViewTwo();
    // "No result" needs a submitted keyword, empty lists and both slots empty. The slot tests keep
    // it from flashing up while an answer is still on its way.
    const bool nothing = !keyword_.isEmpty() && !usersRequest_ && !tweetsRequest_ &&
                         allUsers_.empty() && allTweets().empty();
    if (nothing) {
        searchResultFooterView_->setHidden(false);
        searchResultFooterView_->setFrame(QRectF(QPointF(0, 0), results->bounds().size()));
        results->setTableFooterView(searchResultFooterView_);
        return;
    }
    searchResultFooterView_->setHidden(true);
    CircleFriendsHeadView* head = circleFriendsHeadView();
    const qreal t = CircleFriendsHeadView::titleHeight();
    // Height of the users' band. With a title of 30, an interval of 10 and a cell of 80 it is 130;
    // the header below is then 160 with users and posts, 130 with users alone and 30 with posts
    // alone.
    const qreal top = t + 2 * QEBConstants::cellInterval() + UserButtonCell::defaultCellHeight();
    const bool users = !allUsers_.empty();
    const bool tweets = !allTweets().empty();
    // Nothing to show yet, but not a finished empty search either: the header goes on with its
    // bands as they were.
    if (!users && !tweets) {
        results->setTableHeaderView(head);
        return;
    }
    platform::View* topBand = head->topViewContainer();
    platform::View* bottomBand = head->bottomViewContainer();
    QRectF topFrame = topBand->frame();
    topFrame.setHeight(users ? top : 0);
    topBand->setFrame(topFrame);
    topBand->setHidden(!users);
    QRectF bottomFrame = bottomBand->frame();
    // Without users the posts title moves to the top, so the folded band leaves no gap.
    bottomFrame.moveTop(users ? topFrame.bottom() : 0);
    bottomFrame.setHeight(tweets ? t : 0);
    bottomBand->setFrame(bottomFrame);
    bottomBand->setHidden(!tweets);
    QRectF headFrame = head->frame();
    headFrame.setHeight((users ? top : 0) + (tweets ? t : 0));
    head->setFrame(headFrame);
    results->setTableHeaderView(head);
}

void SearchResultViewController::setRightSlideViewControllerWith(
    const std::shared_ptr<RXTweetInfo>& tweet) {
    // A post that has its own guid is opened from the object in hand; one without is opened
    // through the id in commentOriginGuid(). If no screen comes back, nothing opens.
    std::unique_ptr<platform::ViewController> detail =
        !tweet->guid().isEmpty() ? ScreenFactory::shared().makeDynamicDetailsVC(tweet, false)
                                 : ScreenFactory::shared().makeDynamicDetailsVCWithTweetID(
                                       tweet->commentOriginGuid(), false);
    if (detail) {
        RXRightSlide::revealSlideVC(*this, detail.release());
    }
}

void SearchResultViewController::close() {
    dismissViewControllerAnimated(true);
}

void SearchResultViewController::back() {
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->popViewControllerAnimated(true);
    }
}

// ---- History ----

void SearchResultViewController::saveSearchHistoryWithKeyWord(const QString& text) {
    // The history table is reloaded even while the results cover it, so it is up to date when the
    // page returns to it.
    RXDBManager::sharedInstance().addAllTimelineSearchKeywords(text);
    tableViewOneReloadData();
}

// The word to delete travels as the button's title, set in cellForRow(). A reused cell therefore
// deletes the word it shows now, with no row number that could have gone stale.
void SearchResultViewController::deleteHistoryWord(platform::Button* sender) {
    RXDBManager::sharedInstance().deleteAllTimelineSearchKeywords(
        sender->titleForState(platform::Control::StateNormal));
    tableViewOneReloadData();
}

void SearchResultViewController::deleteAllHistoryWord() {
    RXDBManager::sharedInstance().deleteAllTimelineSearchKeywords();
    tableViewOneReloadData();
}

void SearchResultViewController::tableViewOneReloadData() {
    platform::TableView* history = tableViewOne();
    SearchHistoryHeaderView* header = searchHistoryHeaderView_;
    // A DAO answer can ask for a reload, so a missing table or header simply ends the call.
    if (!history || !header) {
        return;
    }
    // The two flags decide the header. On a phone with full = 168 and l = 44, hot words and
    // history give 168 with the lower band at 124; hot words alone give 124; history alone gives
    // 44 with that band at 0; neither gives 0.
    const bool words = !header->titleArray().isEmpty();
    const bool stored = !RXDBManager::sharedInstance().cachedAllTimelineSearchKeywords().isEmpty();
    const qreal l = SearchHistoryHeaderView::searchHistoryLabelHeight();
    const qreal full = header->searchHistoryHeaderViewHeight();
    platform::View* top = header->topContainer();
    platform::View* bottom = header->bottomContainer();
    QRectF topFrame = top->frame();
    topFrame.setHeight(words ? l : 0);
    top->setFrame(topFrame);
    // The word buttons are children of the header and not of this band, so hiding the band does
    // not hide them; they are gone because setting an empty list removes them.
    top->setHidden(!words);
    QRectF bottomFrame = bottom->frame();
    bottomFrame.moveTop(words ? full - l : 0);
    bottomFrame.setHeight(stored ? l : 0);
    bottom->setFrame(bottomFrame);
    bottom->setHidden(!stored);
    QRectF headerFrame = header->frame();
    headerFrame.setHeight(words ? (stored ? full : full - l) : (stored ? l : 0));
    header->setFrame(headerFrame);
    history->setTableHeaderView(header);
    // The row that clears the history is attached just when there is something stored to clear.
    history->setTableFooterView(stored ? searchHistoryFooterView_.data() : nullptr);
    if (searchHistoryFooterView_) {
        searchHistoryFooterView_->setHidden(!stored);
    }
    history->reloadData();
}

// ---- DAOs ----

void SearchResultViewController::didFinishDAO(QVBaseDAO& dao,
                                              const std::optional<QVariantMap>& userInfo) {
    if (&dao == keyWordDAO_.get()) {
        if (searchHistoryHeaderView_) {
            // This must run before the reload below, which reads the new word list and the header
            // height worked out from it.
            searchHistoryHeaderView_->setSearchButtonTitleWithArray(keyWordDAO_->words());
        }
        tableViewOneReloadData();
        return;
    }
    // A sent log changes nothing on screen. Answers from other DAOs belong to the base class.
    if (&dao == addSearchLogDAO_.get()) {
        return;
    }
    HomeTimelineViewController::didFinishDAO(dao, userInfo);
}

void SearchResultViewController::didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) {
    if (&dao != keyWordDAO_.get() && &dao != addSearchLogDAO_.get()) {
        HomeTimelineViewController::didFailDAO(dao, userInfo);
        return;
    }
    // A missing code reads as 0. Only the two codes tested below bring up a message; other
    // failures of these two DAOs pass silently.
    const qint64 code =
        userInfo.value(QString::fromLatin1(AddAnalysisLogDAO::kCodeKey)).toLongLong();
    QString text;
    if (code == kSearchFailedCode) {
        text = searchText(kSearchFailedText);
    } else if (code == kConnectionFailedCode) {
        text = platform::LocalizedStrings::mainTable().localizedString(
            QString::fromLatin1(kConnectionFailureKey));
    } else {
        return;
    }
    platform::ProgressHud::showErrorWithStatus(text);
    platform::ProgressHud::dismissWithDelay(kSearchHudSeconds);
}

// ---- Tables ----

int SearchResultViewController::numberOfRows(platform::TableView* tableView, int section) {
    // History rows are counted from the database cache at each call, so a change to the stored
    // words has to be followed by tableViewOneReloadData(). The results table is left to the base
    // class.
    if (tableView == tableViewOne()) {
        return int(RXDBManager::sharedInstance().cachedAllTimelineSearchKeywords().size());
    }
    if (tableView == tableViewThree()) {
        return int(realtimeSearchData_.size());
    }
    return HomeTimelineViewController::numberOfRows(tableView, section);
}

platform::TableViewCell*
SearchResultViewController::cellForRow(platform::TableView* tableView,
                                       const platform::IndexPath& indexPath) {
    const int row = indexPath.row();
    if (tableView == tableViewOne()) {
        const QString identifier = QString::fromLatin1(kHistoryCellIdentifier);
        auto* cell = static_cast<RXSearchHistoryCell*>(tableView->dequeueReusableCell(identifier));
        if (!cell) {
            cell =
                new RXSearchHistoryCell(platform::TableViewCell::CellStyle::Subtitle, identifier);
            // Added when the cell is created and not on reuse, since each reuse would otherwise
            // attach the action again.
            cell->deleteBtn()->addTarget(this, &SearchResultViewController::deleteHistoryWord,
                                         platform::Control::TouchUpInside);
        }
        const QString word =
            RXDBManager::sharedInstance().cachedAllTimelineSearchKeywords().value(row);
        cell->setAccessoryType(platform::TableViewCell::AccessoryType::None);
        cell->textLabel()->setFont(platform::systemFont(QEBConstants::avatarFontSize()));
        cell->textLabel()->setText(word);
        // deleteHistoryWord() reads the word back from this title, so it has to be set for each
        // use of the cell.
        cell->deleteBtn()->setTitle(word);
        cell->setCellPosition(row == 0 ? 1 : 2);
        return cell;
    }
    if (tableView == tableViewThree()) {
        const QString identifier = QString::fromLatin1(kRealtimeCellIdentifier);
        auto* cell =
            static_cast<RXCommunityRealtimeSearchCell*>(tableView->dequeueReusableCell(identifier));
        if (!cell) {
            cell = new RXCommunityRealtimeSearchCell(platform::TableViewCell::CellStyle::Subtitle,
                                                     identifier);
        }
        // at() throws for a row past the end, so the table's row count and this list have to be
        // kept in step by reloading.
        const Suggestion& suggestion = realtimeSearchData_.at(std::size_t(row));
        cell->setAccessoryType(platform::TableViewCell::AccessoryType::None);
        if (suggestion.user) {
            cell->setModel(QVariant::fromValue(suggestion.user));
            cell->textLabel()->setText(suggestion.user->nickName());
        } else {
            cell->setModel(QVariant::fromValue(suggestion.tweet));
            cell->textLabel()->setText(generateCellContentWith(suggestion.tweet));
        }
        const int last = int(realtimeSearchData_.size()) - 1;
        // The first row wins over the last: five rows get 1, 2, 2, 2, 4 and a lone row gets 1. The
        // history table above uses 1 and 2 without a value for the last row.
        cell->setCellPosition(row == 0 ? 1 : (row == last ? 4 : 2));
        return cell;
    }
    return HomeTimelineViewController::cellForRow(tableView, indexPath);
}

std::optional<qreal>
SearchResultViewController::heightForRow(platform::TableView* tableView,
                                         const platform::IndexPath& indexPath) {
    // These two tables have rows of one fixed height; the results are measured by the base class.
    if (tableView == tableViewOne() || tableView == tableViewThree()) {
        return rowHeight();
    }
    return HomeTimelineViewController::heightForRow(tableView, indexPath);
}

void SearchResultViewController::didSelectRow(platform::TableView* tableView,
                                              const platform::IndexPath& indexPath) {
    hideKeyboard();
    if (searchBar_) {
        // A history row gets its word put back by searchResultWithKeyWord(). After the other rows
        // the bar stays empty until viewWillAppear() restores keyword_.
        searchBar_->setText(QString());
    }
    const std::size_t row = std::size_t(indexPath.row());
    if (tableView == tableViewOne()) {
        searchResultWithKeyWord(
            RXDBManager::sharedInstance().cachedAllTimelineSearchKeywords().value(int(row)));
    } else if (tableView == tableViewTwo()) {
        // A row past the end of the list is ignored, as in the suggestion branch below.
        if (row < allTweets().size()) {
            setRightSlideViewControllerWith(allTweets().at(row));
        }
    } else if (tableView == tableViewThree() && row < realtimeSearchData_.size()) {
        // Taken as a copy, so that it stays usable if the list is cleared while the new screen
        // opens.
        const Suggestion suggestion = realtimeSearchData_.at(row);
        if (suggestion.user) {
            RXRightSlide::revealSlideVC(
                *this, ScreenFactory::shared().makeUserProfileSlideVC(suggestion.user).release());
        } else {
            setRightSlideViewControllerWith(suggestion.tweet);
        }
    }
    // The row is deselected after a delay, when the table may already be gone, so it is held
    // weakly and the index path is captured by value.
    QPointer<platform::TableView> table(tableView);
    platform::DelayedCalls::perform(this, kSearchDeselectCall, kDeselectMs, [table, indexPath] {
        if (table) {
            table->deselectRow(indexPath, true);
        }
    });
}
