/*
 * Runs the timeline screen: three paged tables for the square, the friends posts and the discover
 * entries, or a bare friends-style list when built through the subclass constructor. Pulling or
 * scrolling a table calls a handler that checks the login and sends a request; the reply updates
 * the post list and its cursors, and a reload method then redraws the rows and picks header and
 * footer. At most one friends request is held at a time, so a refresh and a load-more share one
 * slot. Notifications about follows, deletions, profile and login changes edit the same lists. The
 * lists must change before their table is told, because row counts, cells and heights are read
 * straight from them.
 */
#include "src/community/feed/HomeTimelineViewController.h"

#include "src/account/AccountServices.h"
#include "src/account/MeTabNotifications.h"
#include "src/account/UserManager.h"
#include "src/app/RXRightSlide.h"
#include "src/app/RXRightSlideChild.h"
#include "src/app/ScreenFactory.h"
#include "src/community/feed/FoundModel.h"
#include "src/community/feed/HomeTimelineCell.h"
#include "src/community/feed/TimeLineSquareDAO.h"
#include "src/community/feed/TimelineNotifications.h"
#include "src/community/people/RecommendUsersDao.h"
#include "src/community/people/UserButtonAttentionCell.h"
#include "src/data/RXDBManager.h"
#include "src/data/RXTweetInfo.h"
#include "src/data/RXUser.h"
#include "src/data/UserPinProvider.h"
#include "src/net/RXRequest.h"
#include "src/net/ServerReply.h"
#include "src/ui/QEBThemeColor.h"
#include "src/util/QEBConstants.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/ProgressHud.h"
#include "platform/components/PullToRefresh.h"
#include "platform/core/DelayedCalls.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/Reachability.h"
#include "platform/views/Application.h"
#include "platform/views/Image.h"
#include "platform/views/TableView.h"

namespace {

// Names for delayed calls, used to cancel a pending call before scheduling it again.
const QString kTimelineStopLoadMoreCall = QStringLiteral("timelineStopLoadMore");
const QString kTimelineDeselectCall = QStringLiteral("timelineDeselect");
constexpr qreal kTimelineNavigationBarHeight = 44;
constexpr qreal kTimelinePadSideBar = 64;

QColor timelineGrey(int level) {
    return QColor(level, level, level);
}

bool timelineReachable() {
    return platform::Reachability::shared().isReachable();
}

// A table without the component gives null here, so both stop helpers can be called for a table
// that never had handlers installed.
void stopPull(platform::TableView* table) {
    if (auto* refresh = platform::PullToRefresh::of(table)) {
        refresh->stopAnimating();
    }
}

void stopInfinite(platform::TableView* table) {
    if (auto* more = platform::InfiniteScroll::of(table)) {
        more->stopAnimating();
    }
}

} // namespace

// ---- Construction ----

HomeTimelineViewController::HomeTimelineViewController(Tweets tweets, const QString& updateURI,
                                                       const QString& loadMoreURI, QObject* parent)
    : RightSlideViewController(parent)
    , plainTimeline_(true)
    , updateURI_(updateURI)
    , loadMoreURI_(loadMoreURI)
    , allTweets_(std::move(tweets)) {
    allSquareTweets_.clear();
    // Without posts the stored cursors go as well. viewDidLoad reads them back, and a leftover
    // since cursor would limit the first refresh to posts newer than ones that are no longer
    // listed.
    if (allTweets_.empty()) {
        RXDBManager::sharedInstance().clearTimelineGuid();
    }
}

// The SubclassList argument only selects this constructor. Lists built this way have no pages, and
// the stored cursors are left untouched here.
HomeTimelineViewController::HomeTimelineViewController(SubclassList, Tweets tweets,
                                                       const QString& updateURI,
                                                       const QString& loadMoreURI, QObject* parent)
    : RightSlideViewController(parent)
    , plainTimeline_(false)
    , updateURI_(updateURI)
    , loadMoreURI_(loadMoreURI)
    , allTweets_(std::move(tweets)) {}

HomeTimelineViewController::~HomeTimelineViewController() {
    // Notifications and replies have to stop before the members they would touch are destroyed.
    // The tables, header views and loaders are then told to forget this object, since some of them
    // may outlive it.
    removeAllObserver();
    cancelCircleFriendsRequest();
    cancelRecommendUserRequest();
    if (recommendUserDao_) {
        recommendUserDao_->setDelegate(nullptr);
    }
    if (squareDao_) {
        squareDao_->setDelegate(nullptr);
    }
    // The tables are null if the view was never built, as are the views tested below.
    for (platform::TableView* table : {tableViewOne(), tableViewTwo(), tableViewThree()}) {
        if (table) {
            table->setDataSource(nullptr);
            table->setDelegate(nullptr);
        }
    }
    if (layoutContainerView_) {
        layoutContainerView_->setDelegate(nullptr);
    }
    if (circleFriendsHeadView_) {
        circleFriendsHeadView_->setDelegate(nullptr);
    }
    if (sortBtn_) {
        sortBtn_->setDelegate(nullptr);
    }
}

platform::ViewController* HomeTimelineViewController::slideParentVC() const {
    return RXRightSlideChild::slideParentVC(*this);
}

void HomeTimelineViewController::setSlideParentVC(platform::ViewController* host) {
    RXRightSlideChild::setSlideParentVC(*this, host);
}

// Used twice: as the count sent with every friends request, and as the size from which
// onDidUpdateNewest takes a reply for a full page.
int HomeTimelineViewController::pageCount() const {
    return UserPinProvider::loggedIn() ? kLoggedInPageCount : kLoggedOutPageCount;
}

int HomeTimelineViewController::currentPageIndex() const {
    // A list without pages, or a screen whose view is not built yet, counts as being on the
    // friends page.
    if (plainTimeline_ && layoutContainerView_) {
        return layoutContainerView_->timelineToolBar()->selectedIndex();
    }
    return kFriendsPage;
}

// ---- The view ----

void HomeTimelineViewController::loadView() {
    if (plainTimeline_) {
        buildPlainTimelineView();
        return;
    }
    // A list without pages gets just an empty root view that resizes with its parent; none of the
    // tables, headers or loaders of the plain timeline are made here.
    const platform::DeviceProfile device = platform::DeviceProfile::current();
    const QRectF application = device.applicationFrame();
    auto* root = new platform::View(
        QRectF(0, 0, application.width(), application.height() - kTimelineNavigationBarHeight));
    root->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    root->setAutoresizesSubviews(true);
    root->setBackgroundColor(timelineGrey(kWhite252));
    setView(root);
}

// Builds the whole plain timeline. The order matters: the container comes first because the tables
// and state views take their size from its page area, and the tables come before the sort header
// and the pull handlers, which use them.
void HomeTimelineViewController::buildPlainTimelineView() {
    // 1. The size.
    const platform::DeviceProfile device = platform::DeviceProfile::current();
    const QRectF application = device.applicationFrame();
    // A pad gives up 64 for the side bar and every device 44 for the navigation bar. An
    // application frame of 1024 by 748 on a pad becomes 960 by 704; a 390 by 800 frame elsewhere
    // becomes 390 by 756.
    const qreal width = application.width() - (device.isPad() ? kTimelinePadSideBar : 0);
    const QRectF frame(0, 0, width, application.height() - kTimelineNavigationBarHeight);

    // 2. The container and its title bar, on the friends page.
    auto* container = new TimelineMainView(frame, {QString::fromUtf8(kSquareTitle),
                                                   QString::fromUtf8(kFriendsTitle),
                                                   QString::fromUtf8(kDiscoverTitle)});
    container->setBackgroundColor(timelineGrey(kWhite252));
    container->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    container->setDelegate(this);
    layoutContainerView_ = container;
    // Selected before the delegate could hear it: building the screen activates nothing.
    container->timelineToolBar()->setDelegate(nullptr);
    container->timelineToolBar()->setSelectedIndex(kFriendsPage);
    // The delegate is put back once the page is selected, otherwise later taps on the titles would
    // not reach the container.
    container->timelineToolBar()->setDelegate(container);
    platform::ScrollView* pages = container->tableViewContainer();
    // Selecting the title moved nothing while the delegate was off, so the pages are scrolled here
    // to match it.
    pages->setContentOffset(QPointF(pages->bounds().width() * kFriendsPage, 0), false);

    // 3. The three tables side by side.
    const QSizeF pageSize = pages->bounds().size();
    qreal x = 0;
    // Each table starts where the one before ends: with pages 390 wide they lie at 0, 390 and 780.
    // The conditional at the end of the loop picks the member itself, so the assignment stores the
    // new table in the one that belongs to this page.
    for (int page = 0; page < 3; ++page) {
        auto* table = new platform::TableView(QRectF(QPointF(x, 0), pageSize),
                                              platform::TableView::Style::Plain);
        table->setSeparatorStyle(platform::TableViewCell::SeparatorStyle::None);
        table->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
        table->setBackgroundView(nullptr);
        table->setDataSource(this);
        table->setDelegate(this);
        pages->addSubview(table);
        x = table->frame().right();
        (page == kSquarePage    ? tableViewOne_
         : page == kFriendsPage ? tableViewTwo_
                                : tableViewThree_) = table;
    }

    // 4. The sort header of the square.
    sortBtn_ = new TLSortTypeHeaderView(
        QRectF(0, 0, tableViewOne_->bounds().width(), QEBConstants::bottomToolbarHeightInTweet()));
    // Parented to the controller because the table holds it only part of the time:
    // tableViewOneReload takes it out when logged out or without posts.
    sortBtn_->setParent(this);
    sortBtn_->setCurrentType(sortType_);
    sortBtn_->setDelegate(this);

    // 5. The recommended users over the friends posts.
    const qreal headHeight = CircleFriendsHeadView::titleHeight() +
                             2 * QEBConstants::cellInterval() +
                             UserButtonAttentionCell::defaultCellHeight();
    circleFriendsHeadView_ = new CircleFriendsHeadView(
        QRectF(0, 0, frame.width(), headHeight), QString::fromUtf8(kRecommendTitle), QString(),
        CircleFriendsHeadView::RecommendUsers);
    circleFriendsHeadView_->setParent(this);
    circleFriendsHeadView_->setDelegate(this);
    QEBThemeColor::qeb_updateColorWithBlock<CircleFriendsHeadView>(
        circleFriendsHeadView_, [](CircleFriendsHeadView* head) {
            // The block may find the header without a collection view, so that is tested before
            // reloading.
            if (head->collectionView()) {
                head->collectionView()->reloadData();
            }
        });

    // 6. The state footers.
    notInternetViewOne_ = makeStateView(kNoNetworkImage, kNoNetworkText, kReloadTitle,
                                        &HomeTimelineViewController::reloadDataWhenNoData);
    notInternetViewTwo_ = makeStateView(kNoNetworkImage, kNoNetworkText, kReloadTitle,
                                        &HomeTimelineViewController::reloadDataWhenNoData);
    notLoginViewOne_ = makeStateView(kEmptyImage, kNotLoginText, kLoginTitle,
                                     &HomeTimelineViewController::onTapLoginBtn);
    notLoginViewTwo_ = makeStateView(kEmptyImage, kNotLoginText, kLoginTitle,
                                     &HomeTimelineViewController::onTapLoginBtn);
    notDataViewOne_ = makeStateView(kEmptyImage, kNoDataText, kReloadTitle,
                                    &HomeTimelineViewController::reloadDataWhenNoData);
    notDataViewTwo_ = makeStateView(kEmptyImage, kNoDataText, kReloadTitle,
                                    &HomeTimelineViewController::reloadDataWhenNoData);

    // 7. The handlers; the container is the view.
    setView(container);
    // Has to follow the creation of the tables: a table that is still null is skipped and would
    // stay without handlers.
    configurePullToRefresh();

    // 8. The full recommendations, the discover entries and the two loaders.
    makeUsersVC();
    loadFoundData();
    // Both loaders are made only if absent, so building the view a second time keeps them and what
    // they have loaded.
    if (!recommendUserDao_) {
        recommendUserDao_ = std::make_unique<RecommendUsersDao>();
        recommendUserDao_->setDelegate(this);
    }
    if (!squareDao_) {
        squareDao_ = std::make_unique<TimeLineSquareDAO>();
        squareDao_->setDelegate(this);
    }
}

// Makes a footer the size of a whole page with an image, a line of text and a button that calls
// the given method on this controller. Needs layoutContainerView_ to be set, since the size is
// taken from it.
ResultSectionView*
HomeTimelineViewController::makeStateView(const char* image, const char* text, const char* button,
                                          void (HomeTimelineViewController::*action)()) {
    auto* view = new ResultSectionView(
        QRectF(QPointF(0, 0), layoutContainerView_->tableViewContainer()->bounds().size()));
    view->setParent(this);
    view->setImage(platform::Image::named(QString::fromLatin1(image)));
    view->setLittleTitle(QString::fromUtf8(text));
    view->setRedBtnTitle(QString::fromUtf8(button), this, action);
    return view;
}

// ---- Appearance ----

void HomeTimelineViewController::viewDidLoad() {
    RightSlideViewController::viewDidLoad();
    // The cursors saved by saveToCached are restored here, so the first refresh can ask only for
    // posts newer than the cached ones.
    RXDBManager& db = RXDBManager::sharedInstance();
    sinceGuid_ = db.timelineSinceGuid();
    beforeGuid_ = db.timelineBeforeGuid();
    recommendGuid_ = db.timelineRecommendGuid();
    addObservers();
}

void HomeTimelineViewController::viewDidAppear(bool animated) {
    RightSlideViewController::viewDidAppear(animated);
    if (plainTimeline_ && layoutContainerView_) {
        // Appearing counts as tapping the current page, so the login state, an empty list or
        // pending new posts are looked at again each time the screen comes back.
        tapTimelineToolBarWithButtonIndex(currentPageIndex());
    }
}

void HomeTimelineViewController::viewWillDisappear(bool animated) {
    RightSlideViewController::viewWillDisappear(animated);
    if (plainTimeline_) {
        // Only the plain timeline saves when it disappears.
        saveToCached();
    }
}

// Every observer is registered under this object, which lets removeAllObserver drop all of them
// with a single call.
void HomeTimelineViewController::addObservers() {
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    using Handler = void (HomeTimelineViewController::*)(const platform::Notification&);
    // Each notification is paired with the method that handles it; a new one needs only a line
    // here and a handler with the same signature.
    const std::pair<QString, Handler> observed[] = {
        {QString::fromLatin1(kDidDeleteSingleTweetNotification),
         &HomeTimelineViewController::onDidDeleteSingleTweet},
        {QString::fromLatin1(kDidFollowUserNotification),
         &HomeTimelineViewController::onDidFollowUser},
        {QString::fromLatin1(kDidUnfollowUserNotification),
         &HomeTimelineViewController::onDidUnFollowUser},
        {QString::fromLatin1(QVMsgListNeedRefershProfile),
         &HomeTimelineViewController::onUpdateProfile},
        {QString::fromLatin1(kWantToClearAllTweetsNotification),
         &HomeTimelineViewController::onWantToClearAllTweets},
        {QString::fromLatin1(QVMsgUserLoginSuccess),
         &HomeTimelineViewController::onDidAccountChanged},
        {QString::fromLatin1(RXHomeLineNeedRefreshNotification),
         &HomeTimelineViewController::onRefresh},
        {QString::fromLatin1(kRXTweetInfoNeedUpdateNotification),
         &HomeTimelineViewController::onDidNeedUpdateSingleTweet},
    };
    for (const auto& [name, handler] : observed) {
        center.addObserver(
            name, nullptr,
            [this, handler](const platform::Notification& notification) {
                (this->*handler)(notification);
            },
            this);
    }
    // Going to the background need not make the view disappear, so the posts and cursors are saved
    // from here too.
    center.addObserver(
        QString::fromLatin1(platform::Application::kDidEnterBackgroundNotification), nullptr,
        [this](const platform::Notification&) { saveToCached(); }, this);
}

void HomeTimelineViewController::removeAllObserver() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// ---- Page activation ----

void HomeTimelineViewController::tapTimelineToolBarWithButtonIndex(int index) {
    const bool loggedIn = UserPinProvider::loggedIn();
    if (index == kSquarePage) {
        if (loggedIn && allSquareTweets_.empty()) {
            triggerRefresh(tableViewOne());
        } else if (!loggedIn) {
            tableViewOneReload();
        }
    } else if (index == kFriendsPage) {
        if (!loggedIn) {
            tableViewTwoReload();
            return;
        }
        // Asked on every activation, whether or not the posts are refreshed. The answer comes back
        // through didFinishDAO.
        if (recommendUserDao_) {
            recommendUserDao_->fetchData();
        }
        // hasNew_ forces one refresh even over a filled list and is cleared once that refresh is
        // triggered. While another page is current or the user is logged out it stays set and
        // waits.
        if (hasNew_ || allTweets_.empty()) {
            triggerRefresh(tableViewTwo());
            hasNew_ = false;
        }
    }
}

// Goes through the pull component instead of sending a request directly, so a refresh started in
// code takes the same handler as one pulled by hand.
void HomeTimelineViewController::triggerRefresh(platform::TableView* table) {
    if (auto* refresh = platform::PullToRefresh::of(table)) {
        refresh->triggerRefresh();
    }
}

// Stops both spinners, so a reply need not know whether a pull or a scroll to the bottom asked for
// it.
void HomeTimelineViewController::stopAnimations(platform::TableView* table) {
    stopPull(table);
    stopInfinite(table);
}

// ---- Friends list ----

void HomeTimelineViewController::configurePullToRefresh() {
    using Handler = void (HomeTimelineViewController::*)();
    const auto install = [this](platform::TableView* table, Handler pull, Handler more) {
        if (!table) {
            return;
        }
        // The table keeps these blocks, so they hold the controller weakly and do nothing once it
        // is gone.
        QPointer<HomeTimelineViewController> weak(this);
        platform::PullToRefresh::addTo(table, [weak, pull] {
            if (weak) {
                (weak.data()->*pull)();
            }
        });
        platform::InfiniteScroll::addTo(table, [weak, more] {
            if (weak) {
                (weak.data()->*more)();
            }
        });
    };
    install(tableViewOne(), &HomeTimelineViewController::requestSquare,
            &HomeTimelineViewController::loadMoreSquare);
    install(tableViewTwo(), &HomeTimelineViewController::refreshFriends,
            &HomeTimelineViewController::loadMoreFriends);
}

// The common start of every pull and load-more handler. Logged out, it stops the spinners, lets
// the reload method show the login footer and returns false, and the caller must then send
// nothing. Logged in, it removes the state footer so that no "no data" view stands under a running
// request.
bool HomeTimelineViewController::beginTableHandler(platform::TableView* table,
                                                   void (HomeTimelineViewController::*reload)()) {
    if (!UserPinProvider::loggedIn()) {
        stopAnimations(table);
        (this->*reload)();
        return false;
    }
    table->reloadData();
    showTableFooter(table, nullptr);
    return true;
}

// The pulled refresh of the friends page: the posts are asked for from sinceGuid_ on, and the
// recommendations are checked alongside by their own loader, so either can fail without the other.
void HomeTimelineViewController::refreshFriends() {
    if (!beginTableHandler(tableViewTwo(), &HomeTimelineViewController::tableViewTwoReload)) {
        return;
    }
    AccountServices::shared().updateTimelineNotification();
    updateNewest(sinceGuid_);
    if (recommendUserDao_) {
        recommendUserDao_->fetchData();
    }
}

void HomeTimelineViewController::loadMoreFriends() {
    if (!beginTableHandler(tableViewTwo(), &HomeTimelineViewController::tableViewTwoReload)) {
        return;
    }
    // All three are needed: a place to load from, posts to continue and a cursor to continue at.
    // Posts with an empty beforeGuid_, for example, send nothing.
    if (!loadMoreURI_.isEmpty() && !allTweets_.empty() && !beforeGuid_.isEmpty()) {
        loadMore(beforeGuid_);
        return;
    }
    // Nothing was sent, so no reply will stop the spinner; this delayed call does, and cancelling
    // first keeps just one pending.
    platform::DelayedCalls::cancel(this, kTimelineStopLoadMoreCall);
    platform::DelayedCalls::perform(this, kTimelineStopLoadMoreCall, kStopLoadMoreDelayMs,
                                    [this] { stopInfinite(tableViewTwo()); });
}

// Leaves the slot empty whether or not a request was running, as updateNewest and loadMore need
// before they store their own.
void HomeTimelineViewController::cancelCircleFriendsRequest() {
    if (circleFriendsRequest_ && circleFriendsRequest_->isRunning()) {
        circleFriendsRequest_->cancel();
    }
    circleFriendsRequest_.reset();
}

// Builds both the refresh and the load-more, which differ only in the cursor they pass in. Both go
// to updateURI_, which is why updateNewest recognises a running load-more by its path.
std::shared_ptr<RXRequest> HomeTimelineViewController::friendsRequest(QVariantMap params) const {
    auto sent = RXRequest::initWithMethod(RXRequest::GET, updateURI_);
    params.insert(QString::fromLatin1(kCountParam), QString::number(pageCount()));
    const QVariantMap extra = requestParams();
    // Inserted last, and insert replaces an existing key, so values from requestParams() win over
    // the count and the cursor.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) {
        params.insert(it.key(), it.value());
    }
    sent->setParameters(params);
    return sent;
}

void HomeTimelineViewController::updateNewest(const QString& since) {
    // 1. Nowhere to ask.
    if (updateURI_.isEmpty()) {
        stopPull(tableViewTwo());
        return;
    }
    // 2. One friends request at a time: a running load-more (same path) keeps its place.
    if (circleFriendsRequest_ && circleFriendsRequest_->resource() == updateURI_) {
        return;
    }
    // 3. and 4.
    cancelCircleFriendsRequest();
    QVariantMap params;
    // Leaving out the cursor asks for the newest page as a whole. That happens when there is no
    // cursor yet, or when the next reply is to replace the list and so has to be complete in
    // itself.
    if (!since.isNull() && !nextUpdateReplaceAll_) {
        params.insert(QString::fromLatin1(kSinceGuidParam), since);
    }
    auto sent = friendsRequest(params);
    QPointer<HomeTimelineViewController> weak(this);
    // 5. Any failure is silent: the state footer says what is wrong.
    sent->setFailBlock([weak](const QString&, qint64) {
        if (!weak) {
            return;
        }
        // The slot is freed before anything else, so that a refresh started from the reload below
        // would not be taken for a second request.
        weak->circleFriendsRequest_.reset();
        weak->stopAnimations(weak->tableViewTwo());
        weak->tableViewTwoReload();
    });
    // 6.
    sent->setCompletionBlock([weak](const QString& reply) {
        if (!weak) {
            return;
        }
        weak->circleFriendsRequest_.reset();
        const platform::JsonResult<QVariantMap> parsed =
            platform::Json::parseObject(reply.toUtf8());
        if (!parsed.ok()) {
            // Not JSON: the list and its cache stay as they were.
            weak->stopAnimations(weak->tableViewTwo());
            weak->tableViewTwoReload();
            return;
        }
        const QVariantMap& json = parsed.value;
        weak->objectForSinceGuid(json.value(QString::fromLatin1(kSinceGuidParam)).toString());
        weak->objectForRecommendGuid(json.value(QString::fromLatin1(kRecommendGuidKey)).toString());
        // Tested before onDidUpdateNewest fills the list; afterwards it would no longer be empty,
        // and a first load would not store the cursor that load-more needs.
        if (weak->allTweets_.empty()) {
            weak->objectForBeforeGuid(json.value(QString::fromLatin1(kBeforeGuidParam)).toString());
        }
        // The key of the posts is asked from tweetsKey(); if it is missing the list is empty and,
        // unless everything is to be replaced, the old posts stay.
        weak->onDidUpdateNewest(json.value(weak->tweetsKey()).toList());
    });
    circleFriendsRequest_ = sent;
    sent->start();
}

// Fetches posts older than the given cursor and appends them. On success the cursor moves on
// before the posts are added, so the next call continues after this page.
void HomeTimelineViewController::loadMore(const QString& before) {
    // 1.
    if (loadMoreURI_.isEmpty()) {
        stopInfinite(tableViewTwo());
        return;
    }
    // 2. A running refresh gives way.
    cancelCircleFriendsRequest();
    auto sent = friendsRequest({{QString::fromLatin1(kBeforeGuidParam), before}});
    QPointer<HomeTimelineViewController> weak(this);
    // 3. A 403 is silent.
    sent->setFailBlock([weak](const QString& message, qint64 code) {
        if (!weak) {
            return;
        }
        if (code != kForbiddenCode) {
            platform::ProgressHud::showErrorWithStatus(
                QString::fromLatin1(kLoadMoreFailedFormat).arg(message));
            platform::ProgressHud::dismissWithDelay(kHudSeconds);
        }
        weak->circleFriendsRequest_.reset();
        weak->stopAnimations(weak->tableViewTwo());
        weak->tableViewTwoReload();
    });
    // 4.
    sent->setCompletionBlock([weak](const QString& reply) {
        if (!weak) {
            return;
        }
        const platform::JsonResult<QVariantMap> parsed =
            platform::Json::parseObject(reply.toUtf8());
        weak->circleFriendsRequest_.reset();
        // Here the cursor is untouched, so scrolling down again asks for the same page.
        if (!parsed.ok()) {
            weak->stopAnimations(weak->tableViewTwo());
            return;
        }
        // An empty or missing value keeps the old cursor, see objectForBeforeGuid.
        weak->objectForBeforeGuid(
            parsed.value.value(QString::fromLatin1(kBeforeGuidParam)).toString());
        weak->onDidLoadMore(parsed.value.value(weak->tweetsKey()).toList());
    });
    circleFriendsRequest_ = sent;
    sent->start();
}

// Entries that are not objects, and those RXTweetInfo cannot read, are dropped. The result
// therefore holds no null posts, and much of this class dereferences list entries without a test.
HomeTimelineViewController::Tweets
HomeTimelineViewController::tweetsOf(const QVariantList& entities) {
    Tweets tweets;
    tweets.reserve(entities.size());
    for (const QVariant& entry : entities) {
        if (entry.metaType().id() != QMetaType::QVariantMap) {
            continue;
        }
        if (auto tweet = RXTweetInfo::initWithDict(entry.toMap())) {
            tweets.push_back(std::move(tweet));
        }
    }
    return tweets;
}

void HomeTimelineViewController::onDidUpdateNewest(const QVariantList& entities) {
    // 1.
    Tweets fresh = tweetsOf(entities);
    // 2. A full page, or a list to be replaced: the reply is the list.
    if (int(fresh.size()) >= pageCount() || nextUpdateReplaceAll_) {
        allTweets_ = std::move(fresh);
    } else {
        // 3. The old posts follow, each once: a post the reply brings again keeps the reply's
        // version at the reply's place.
        QSet<QString> guids;
        for (const auto& tweet : fresh) {
            guids.insert(tweet->guid());
        }
        // With a reply of d, c and an old list of c, b, a, the guids are d and c, so only b and a
        // are added and the result is d, c, b, a. The old entries are moved from, which is fine
        // because the whole list is replaced right after.
        for (auto& old : allTweets_) {
            if (!guids.contains(old->guid())) {
                fresh.push_back(std::move(old));
            }
        }
        allTweets_ = std::move(fresh);
    }
    // 4.
    stopAnimations(tableViewTwo());
    tableViewTwoReload();
    // Cleared only here, after a reply has been used. If the request fails the flag stays set, and
    // the next refresh still replaces the list.
    nextUpdateReplaceAll_ = false;
}

void HomeTimelineViewController::onDidLoadMore(const QVariantList& entities) {
    Tweets more = tweetsOf(entities);
    // Nothing new means the rows on screen are still right, so only the spinner is stopped.
    if (more.empty()) {
        stopInfinite(tableViewTwo());
        return;
    }
    for (auto& tweet : more) {
        allTweets_.push_back(std::move(tweet));
    }
    stopAnimations(tableViewTwo());
    tableViewTwoReload();
}

// This and the two methods after it ignore an empty value, so a reply without a cursor never wipes
// the one already held. Clearing is done on the members directly.
void HomeTimelineViewController::objectForSinceGuid(const QString& guid) {
    if (!guid.isEmpty()) {
        sinceGuid_ = guid;
    }
}

void HomeTimelineViewController::objectForBeforeGuid(const QString& guid) {
    if (!guid.isEmpty()) {
        beforeGuid_ = guid;
    }
}

void HomeTimelineViewController::objectForRecommendGuid(const QString& guid) {
    if (!guid.isEmpty()) {
        recommendGuid_ = guid;
    }
}

void HomeTimelineViewController::saveToCached() {
    // Logged out nothing is written, so an emptied list cannot overwrite the cached posts.
    if (!UserPinProvider::loggedIn()) {
        return;
    }
    RXDBManager& db = RXDBManager::sharedInstance();
    db.saveFriendTweetsToCached(allTweets_);
    // Saved together with the posts: the cursors only make sense for the list they were received
    // with.
    db.saveTimelineSinceGuid(sinceGuid_, beforeGuid_, recommendGuid_);
}

// ---- Table states ----

void HomeTimelineViewController::tableViewTwoReload() {
    platform::TableView* table = tableViewTwo();
    if (!table) {
        return;
    }
    // The rows first: a new header or footer lays the table out again, with the rows it knows.
    table->reloadData();
    if (timelineReachable()) {
        // Also called on its own when the recommended users change, as that touches the header and
        // not the rows.
        tableViewTwoReloadHeadView();
        if (allTweets_.empty()) {
            showTableFooter(table, UserPinProvider::loggedIn() ? notDataViewTwo_.data()
                                                               : notLoginViewTwo_.data());
        } else {
            showTableFooter(table, nullptr);
        }
    } else if (allTweets_.empty()) {
        showTableHeader(table, nullptr);
        showTableFooter(table, notInternetViewTwo_);
    }
}

void HomeTimelineViewController::tableViewTwoReloadHeadView() {
    platform::TableView* table = tableViewTwo();
    CircleFriendsHeadView* head = circleFriendsHeadView_;
    if (!table || !head) {
        return;
    }
    // The header belongs over posts only, so it needs both a login and a filled list. Its user row
    // is shown only if it has users.
    if (!allTweets_.empty() && UserPinProvider::loggedIn()) {
        head->setHidden(false);
        head->setShowTopViewContainer(!head->userArray().empty());
        showTableHeader(table, head);
    } else {
        head->setHidden(true);
        head->setShowTopViewContainer(false);
        // The height goes to zero along with hiding, so the header takes up no space while it is
        // out of use.
        QRectF collapsed = head->frame();
        collapsed.setHeight(0);
        head->setFrame(collapsed);
        showTableHeader(table, nullptr);
    }
}

void HomeTimelineViewController::showTableHeader(platform::TableView* table,
                                                 platform::View* header) {
    // Every change lays out every row again (each row's height is asked): only a new header,
    // or one that changed its height, is set.
    const qreal height = header ? header->frame().height() : 0;
    // The table's header pointer alone cannot show a change of size, so the last height is kept
    // per table. The same header at 170 and again at 170 is skipped; at 50 it is set again. A
    // table seen for the first time starts at 0, which matches having no header.
    auto& shown = tableHeaderHeights_[table];
    if (table->tableHeaderView() == header && shown == height) {
        return;
    }
    shown = height;
    table->setTableHeaderView(header);
}

void HomeTimelineViewController::showTableFooter(platform::TableView* table,
                                                 platform::View* footer) {
    // Only a different view is set; the state footers keep the size they were made with, so no
    // height has to be compared.
    if (table->tableFooterView() != footer) {
        table->setTableFooterView(footer);
    }
}

// ---- Footer buttons ----

void HomeTimelineViewController::reloadDataWhenNoData() {
    // One action serves the buttons of both tables, so the current page decides which one to
    // refresh.
    const int page = currentPageIndex();
    if (page == kSquarePage) {
        triggerRefresh(tableViewOne());
    } else if (page == kFriendsPage) {
        triggerRefresh(tableViewTwo());
    }
}

void HomeTimelineViewController::onTapLoginBtn() {
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QVMsgUserNeedLogin));
}

// ---- List upkeep ----

int HomeTimelineViewController::tweetIdxWithGuid(const QString& guid) const {
    for (size_t i = 0; i < allTweets_.size(); ++i) {
        if (allTweets_[i]->guid() == guid) {
            return int(i);
        }
    }
    return -1;
}

void HomeTimelineViewController::deleteTweetFromTableView(const QString& guid) {
    const int index = tweetIdxWithGuid(guid);
    if (index < 0) {
        return;
    }
    // The post leaves the list before the row is deleted, so that numberOfRows already gives the
    // smaller count when the table asks.
    allTweets_.erase(allTweets_.begin() + index);
    if (platform::TableView* table = tableViewTwo()) {
        table->deleteRows({platform::IndexPath(0, index)}, platform::TableView::RowAnimation::Fade);
    }
}

void HomeTimelineViewController::changeTweetFromTableView(const QString&) {
    const auto selected = selectedtTweet();
    if (!selected) {
        return;
    }
    for (size_t i = 0; i < allTweets_.size(); ++i) {
        // Compared by pointer, so only the very object that was selected is marked. If the list
        // has been rebuilt from a reply since then, there is no match and nothing changes.
        if (allTweets_[i] == selected) {
            selected->setIsDeleted(true);
            if (platform::TableView* table = tableViewTwo()) {
                table->reloadRows({platform::IndexPath(0, int(i))},
                                  platform::TableView::RowAnimation::Fade);
            }
            return;
        }
    }
}

void HomeTimelineViewController::deselect() {
    platform::TableView* table = tableViewTwo();
    if (!table) {
        return;
    }
    // Without a selected row the index path is invalid and nothing is done.
    const platform::IndexPath selected = table->indexPathForSelectedRow();
    if (selected.isValid()) {
        table->deselectRow(selected, true);
    }
}

void HomeTimelineViewController::onDidDeleteSingleTweet(
    const platform::Notification& notification) {
    const QString guid =
        notification.userInfo.value(QString::fromLatin1(kDidDeleteSingleTweetGuidKey)).toString();
    // Two ways to show a deletion: lists for which marksDeletedTweet() holds keep the row and mark
    // the post as deleted, the others remove the row.
    if (marksDeletedTweet()) {
        changeTweetFromTableView(guid);
    } else {
        deleteTweetFromTableView(guid);
    }
}

void HomeTimelineViewController::onDidFollowUser(const platform::Notification&) {
    // Following changes which posts belong in the list, older ones included. A request with a
    // since cursor would bring only newer posts, so the next reply is made to replace everything.
    nextUpdateReplaceAll_ = true;
    triggerRefresh(tableViewTwo());
}

void HomeTimelineViewController::onDidUnFollowUser(const platform::Notification&) {
    // The same flag serves here: merging would keep the old posts of the user who was just
    // unfollowed.
    nextUpdateReplaceAll_ = true;
    triggerRefresh(tableViewTwo());
}

void HomeTimelineViewController::onUpdateProfile(const platform::Notification&) {
    const QString pin = UserPinProvider::current();
    const std::shared_ptr<RXUser> profile = UserManager::sharedUserManager().rxUserInfo();
    if (pin.isEmpty() || !profile) {
        return;
    }
    std::vector<platform::IndexPath> rows;
    for (size_t i = 0; i < allTweets_.size(); ++i) {
        const auto& tweet = allTweets_[i];
        if (tweet->user() && tweet->user()->userPin() == pin) {
            // Each post gets its own copy of the profile, so a later change to the shared one or
            // to another post's user does not reach it unnoticed.
            tweet->setUser(std::make_shared<RXUser>(*profile));
            rows.emplace_back(0, int(i));
        }
    }
    // All the changed rows are reloaded in one call, and none if the user has no post in the list.
    if (!rows.empty() && tableViewTwo()) {
        tableViewTwo()->reloadRows(rows, platform::TableView::RowAnimation::Fade);
    }
}

void HomeTimelineViewController::onWantToClearAllTweets(const platform::Notification&) {
    allTweets_.clear();
    if (circleFriendsHeadView_) {
        circleFriendsHeadView_->resetTimeLineRecommendUsers({});
    }
    // clear() makes the string null, which updateNewest takes as "no cursor", so the next refresh
    // asks for the newest page.
    sinceGuid_.clear();
    beforeGuid_.clear();
    tableViewTwoReload();
}

void HomeTimelineViewController::onRefresh(const platform::Notification&) {
    hasNew_ = true;
    // Reuses the appearance path: on the friends page this refreshes at once, elsewhere hasNew_
    // waits until that page is activated.
    viewDidAppear(true);
}

void HomeTimelineViewController::onDidNeedUpdateSingleTweet(
    const platform::Notification& notification) {
    const auto fresh =
        notification.userInfo.value(QString::fromLatin1(kRXTweetInfoNeedUpdateTweetKey))
            .value<std::shared_ptr<RXTweetInfo>>();
    if (!fresh || fresh->guid().isEmpty()) {
        return;
    }
    // Copies the state and the counts into the listed object instead of replacing it, so others
    // holding that object, such as its cell, see the new values. It stops at the first match in
    // each list, and the square and friends lists are both searched because a post may be in
    // either.
    const auto copyInto = [&fresh](Tweets& list, platform::TableView* table) {
        for (size_t i = 0; i < list.size(); ++i) {
            const auto& listed = list[i];
            if (!listed->isEqual(*fresh)) {
                continue;
            }
            listed->setIsDeleted(fresh->isDeleted());
            listed->setCommentDeleted(fresh->commentDeleted());
            listed->setCommentsNum(fresh->commentsNum());
            listed->setRecommendNum(fresh->recommendNum());
            listed->setForwardNum(fresh->forwardNum());
            listed->setIsRecommendedByMyself(fresh->isRecommendedByMyself());
            if (table) {
                table->beginUpdates();
                table->reloadRows({platform::IndexPath(0, int(i))},
                                  platform::TableView::RowAnimation::None);
                table->endUpdates();
            }
            return;
        }
    };
    copyInto(allSquareTweets_, tableViewOne());
    copyInto(allTweets_, tableViewTwo());
}

// Compares the stored pin with the current one and stores the current one in the same step. With
// "a" stored and "b" logged in it returns true, and a second call returns false, so it has to be
// called just once per login.
bool HomeTimelineViewController::loginChangedAccount() {
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    const QString key = QString::fromLatin1(kLastLoginPinKey);
    const QString last = defaults.stringForKey(key);
    const QString pin = UserPinProvider::current();
    defaults.setString(pin, key);
    return last != pin;
}

void HomeTimelineViewController::onDidAccountChanged(const platform::Notification&) {
    allTweets_.clear();
    if (!plainTimeline_) {
        // A login can happen before the view is built; the tables are touched only once they
        // exist.
        if (isViewLoaded() && tableViewTwo()) {
            tableViewTwo()->reloadData();
            tableViewTwo()->setSeparatorStyle(platform::TableViewCell::SeparatorStyle::None);
        }
        return;
    }
    usersArray_.clear();
    allSquareTweets_.clear();
    if (circleFriendsHeadView_) {
        circleFriendsHeadView_->resetTimeLineRecommendUsers({});
    }
    // Done after the lists are emptied, so both tables drop the last account's rows at once
    // instead of waiting for a reply.
    if (isViewLoaded() && tableViewOne() && tableViewTwo()) {
        tableViewOneReload();
        tableViewTwoReload();
    }
    // Pages opened over this screen belonged to the last login, so the slide is closed too.
    RXRightSlide::hideSlideVCAnimated(*this, false, {});
    sinceGuid_.clear();
    beforeGuid_.clear();
    // What the last account left behind (its drafts, mentions and cached posts) goes only when
    // another account logs in: logging in again as the same user keeps the drafts it was told
    // are saved.
    if (loginChangedAccount()) {
        RXDBManager& db = RXDBManager::sharedInstance();
        db.clearAllFriendTweetsCashe();
        db.clearTimelineGuid();
        db.clearRecentMentions();
        db.deleteAllTweetDrafts();
    }
    if (currentPageIndex() == kSquarePage) {
        triggerRefresh(tableViewOne());
    }
}

// ---- Rows ----

int HomeTimelineViewController::numberOfRows(platform::TableView* tableView, int) {
    if (tableView == tableViewOne()) {
        return int(allSquareTweets_.size());
    }
    if (tableView == tableViewTwo()) {
        return int(allTweets_.size());
    }
    if (tableView == tableViewThree()) {
        return int(foundDataSource_.size());
    }
    return 0;
}

platform::TableViewCell*
HomeTimelineViewController::cellForRow(platform::TableView* tableView,
                                       const platform::IndexPath& indexPath) {
    if (tableView == tableViewOne()) {
        return squareCellForRow(tableView, indexPath);
    }
    if (tableView == tableViewThree()) {
        return foundCellForRow(tableView, indexPath);
    }
    // Every table other than the square and discover ones is served from allTweets_.
    const auto& tweet = allTweets_.at(size_t(indexPath.row()));
    HomeTimelineCell* cell = generateCellWith(tweet, tableView, 0);
    // The cell's actions can be sent to another object, while the toolbar's always come back to
    // this controller. Both are set for each row because the cell may be a reused one.
    cell->setDelegate(tweetCellActionDelegate_ ? tweetCellActionDelegate_ : this);
    if (TweetButtomToolbar* toolbar = cell->bottomToolbar()) {
        toolbar->setDelegate(this);
        toolbar->setHidden(hidesCellToolbar());
    }
    cell->setSeparatorLineInset(QEBConstants::cellMargin());
    cell->setSeparatorLineTailInset(QEBConstants::cellMargin());
    // Comes last, once the delegates, the toolbar and the insets are in place for this row.
    cell->setTweet(tweet);
    return cell;
}

std::optional<qreal>
HomeTimelineViewController::heightForRow(platform::TableView* tableView,
                                         const platform::IndexPath& indexPath) {
    if (tableView == tableViewOne()) {
        return squareHeightForRow(tableView, indexPath);
    }
    if (tableView == tableViewThree()) {
        return kFoundRowHeight;
    }
    const double height =
        generateCellHeightWith(allTweets_.at(size_t(indexPath.row())), tableView, 0);
    // Compact rows drop the toolbar and keep two intervals in its place. A height of 200 with a
    // toolbar of 40 and intervals of 8 gives 200 - 40 + 16 = 176.
    if (hasCompactRows()) {
        return height - QEBConstants::bottomToolbarHeightInTweet() +
               2 * QEBConstants::cellInterval();
    }
    return height;
}

void HomeTimelineViewController::didSelectRow(platform::TableView* tableView,
                                              const platform::IndexPath& indexPath) {
    if (tableView == tableViewOne()) {
        didSelectSquareRow(indexPath);
        return;
    }
    if (tableView == tableViewThree()) {
        openFoundEntry(foundDataSource_.at(size_t(indexPath.row())));
        return;
    }
    const auto& tweet = allTweets_.at(size_t(indexPath.row()));
    // Remembered for changeTweetFromTableView, which marks this post if it is deleted while its
    // detail page is open.
    selectedtTweet_ = tweet;
    openTweetDetail(tweet);
}

// Opens the detail page of a post that must not be null. An entry without a guid of its own is
// opened through the guid of the post its comment belongs to.
void HomeTimelineViewController::openTweetDetail(const std::shared_ptr<RXTweetInfo>& tweet) {
    std::unique_ptr<platform::ViewController> detail =
        tweet->guid().isEmpty() ? ScreenFactory::shared().makeDynamicDetailsVCWithTweetID(
                                      tweet->commentOriginGuid(), false)
                                : ScreenFactory::shared().makeDynamicDetailsVC(tweet, false);
    if (detail) {
        // Ownership leaves the unique_ptr here; if the factory returned no page, nothing is
        // revealed.
        RXRightSlide::revealSlideVC(*this, detail.release());
    }
    // The row stays highlighted for kDeselectDelayMs. A second tap within that time cancels the
    // first call, so the delay counts from the latest tap.
    platform::DelayedCalls::cancel(this, kTimelineDeselectCall);
    platform::DelayedCalls::perform(this, kTimelineDeselectCall, kDeselectDelayMs,
                                    [this] { deselect(); });
}

// Finds the cell that shows this very post object at the moment. The result is null when the post
// is scrolled out of view, so callers have to test it.
HomeTimelineCell*
HomeTimelineViewController::visibleCellOf(platform::TableView* table,
                                          const std::shared_ptr<RXTweetInfo>& tweet) {
    if (!table) {
        return nullptr;
    }
    for (platform::TableViewCell* visible : table->visibleCells()) {
        auto* cell = dynamic_cast<HomeTimelineCell*>(visible);
        if (cell && cell->tweet() == tweet) {
            return cell;
        }
    }
    return nullptr;
}
