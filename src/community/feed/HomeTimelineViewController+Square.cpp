// The plain timeline's two other pages: the square's reviews (sortable, paged from the
// gateway) and the discover menu that leads into the store, the daily sign-in and the points.

#include "src/community/feed/HomeTimelineViewController.h"

#include "src/app/RXRightSlide.h"
#include "src/app/ScreenFactory.h"
#include "src/commerce/points/AcountScoreManager.h"
#include "src/community/feed/FoundModel.h"
#include "src/community/feed/HomeTimeLineSquareCell.h"
#include "src/community/feed/HomeTimelineFoundCell.h"
#include "src/community/feed/TimeLineSquareDAO.h"
#include "src/community/people/RecommendUsersDao.h"
#include "src/data/RXTweetInfo.h"
#include "src/data/UserPinProvider.h"
#include "src/net/ServerAddresses.h"
#include "src/net/ServerReply.h"
#include "src/store/BSBanner.h"
#include "src/store/BSBooksInfo.h"
#include "src/util/QEBConstants.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/ProgressHud.h"
#include "platform/components/PullToRefresh.h"
#include "platform/core/DelayedCalls.h"
#include "platform/core/NotificationCenter.h"
#include "platform/net/Reachability.h"
#include "platform/views/Image.h"
#include "platform/views/TableView.h"

namespace {

// The name identifies the pending call, so that it can be cancelled before it is scheduled again.
const QString kSquareStopLoadMoreCall = QStringLiteral("squareStopLoadMore");
const QString kSquareDeselectCall = QStringLiteral("squareDeselect");
constexpr char kFidParam[] = "fid";
constexpr char kFtypeParam[] = "ftype";
constexpr char kRelationTypeParam[] = "relationType";
constexpr char kListFtype[] = "2";
constexpr char kListRelationType[] = "1";

// The discover entries.
enum FoundEntry : qint64 {
    // These numbers are compared with FoundModel::foundId(), so they have to match the ids the
    // discover entries carry. In openFoundEntry 0 and 6 open a banner, 1, 2 and 4 a book list, 3
    // signs in for the day and 5 opens the points page; any other id does nothing.
    FoundBanner = 0,
    FoundBookList = 1,
    FoundBookList2 = 2,
    FoundSignIn = 3,
    FoundBookList4 = 4,
    FoundPoints = 5,
    FoundBanner6 = 6,
};

void postNeedLogin() {
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QVMsgUserNeedLogin));
}

} // namespace

// ---- Square handlers ----

void HomeTimelineViewController::requestSquare() {
    // Logged out, beginTableHandler has already stopped the spinners and shown the login footer,
    // so no request is sent.
    if (!beginTableHandler(tableViewOne(), &HomeTimelineViewController::tableViewOneReload)) {
        return;
    }
    squareDao_->reloadData();
    squareDao_->requestSquareDataWithSortType(sortType_);
}

// Asks for the page after the current one under the present sort order. The answer arrives through
// didFinishDAO or didFailDAO, which stop the spinner.
void HomeTimelineViewController::loadMoreSquare() {
    if (!beginTableHandler(tableViewOne(), &HomeTimelineViewController::tableViewOneReload)) {
        return;
    }
    if (squareDao_->hasMore()) {
        squareDao_->setCurrentPage(squareDao_->currentPage() + 1);
        squareDao_->requestSquareDataWithSortType(sortType_);
        return;
    }
    // With no further page no reply will come to stop the spinner, so a delayed call does it.
    // Cancelling first keeps one such call pending, however often the bottom is reached.
    platform::DelayedCalls::cancel(this, kSquareStopLoadMoreCall);
    platform::DelayedCalls::perform(this, kSquareStopLoadMoreCall, kStopLoadMoreDelayMs, [this] {
        if (auto* more = platform::InfiniteScroll::of(tableViewOne())) {
            more->stopAnimating();
        }
    });
}

// ---- Replies ----

void HomeTimelineViewController::didFinishDAO(QVBaseDAO& dao,
                                              const std::optional<QVariantMap>& userInfo) {
    // Both loaders report to this one method, so the sender's address tells them apart.
    if (&dao == squareDao_.get()) {
        // The loader's list replaces the shown one completely, so the loader is what holds the
        // pages together. The copy must come before the reload, which counts and draws from
        // allSquareTweets_.
        allSquareTweets_ = squareDao_->tweets();
        stopAnimations(tableViewOne());
        tableViewOneReload();
        return;
    }
    if (&dao == recommendUserDao_.get()) {
        // The check only tells whether anyone is left to follow; the users themselves are loaded
        // by a request that this call may start.
        didFinishRecommendCheck();
    }
    (void)userInfo;
}

void HomeTimelineViewController::didFailDAO(QVBaseDAO& dao, const QVariantMap&) {
    // Square failures are silent: the state footer shows what is wrong. A failed check of the
    // recommendations changes nothing.
    if (&dao == squareDao_.get()) {
        stopAnimations(tableViewOne());
        tableViewOneReload();
    }
}

// ---- State ----

void HomeTimelineViewController::tableViewOneReload() {
    platform::TableView* table = tableViewOne();
    if (!table) {
        return;
    }
    stopAnimations(table);
    // The rows first: a new header or footer lays the table out again, with the rows it knows.
    table->reloadData();
    if (platform::Reachability::shared().isReachable()) {
        if (!UserPinProvider::loggedIn()) {
            showTableHeader(table, nullptr);
            showTableFooter(table, notLoginViewOne_);
        } else if (allSquareTweets_.empty()) {
            showTableHeader(table, nullptr);
            showTableFooter(table, notDataViewOne_);
        } else {
            showTableHeader(table, sortBtn_);
            showTableFooter(table, nullptr);
        }
    } else if (allSquareTweets_.empty()) {
        showTableHeader(table, nullptr);
        showTableFooter(table, notInternetViewOne_);
    }
}

// ---- Sort order ----

void HomeTimelineViewController::tlSortTypeHeaderViewWithClickType(int clickType) {
    sortType_ = clickType == TLSortTypeHeaderView::ByTime ? TLSortTypeHeaderView::ByPopularity
                                                          : TLSortTypeHeaderView::ByTime;
    if (sortBtn_) {
        sortBtn_->setCurrentType(sortType_);
    }
    // The new order is not applied to the posts already held; the refresh asks for them again with
    // sortType_, which therefore has to be set before this.
    triggerRefresh(tableViewOne());
}

// ---- Square rows ----

platform::TableViewCell*
HomeTimelineViewController::squareCellForRow(platform::TableView* tableView,
                                             const platform::IndexPath& indexPath) {
    // Reuses a kept cell or makes one at the table's width. The settings below are applied to
    // both, since a kept cell still carries those of its last row.
    const QString identifier = QString::fromLatin1(kSquareCellIdentifier);
    auto* cell = dynamic_cast<HomeTimeLineSquareCell*>(tableView->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new HomeTimeLineSquareCell(tableView->bounds().width(), identifier, 0);
    }
    cell->setSeparatorLineInset(QEBConstants::cellMargin());
    cell->setSeparatorLineTailInset(QEBConstants::cellMargin());
    // The square's own cells answer to the list, whoever receives the friends cells' actions.
    cell->setDelegate(this);
    if (TweetButtomToolbar* toolbar = cell->bottomToolbar()) {
        toolbar->setDelegate(this);
    }
    // The row must lie within allSquareTweets_, which holds as long as the table is reloaded
    // whenever that list changes.
    cell->setTweet(allSquareTweets_.at(size_t(indexPath.row())));
    return cell;
}

// Measured at the same table width that squareCellForRow gives a new cell, so the height fits what
// is drawn.
double HomeTimelineViewController::squareHeightForRow(platform::TableView* tableView,
                                                      const platform::IndexPath& indexPath) {
    return HomeTimeLineSquareCell::cellHeightForTweet(allSquareTweets_.at(size_t(indexPath.row())),
                                                      tableView->bounds().width());
}

void HomeTimelineViewController::didSelectSquareRow(const platform::IndexPath& indexPath) {
    openTweetDetail(allSquareTweets_.at(size_t(indexPath.row())));
}

// ---- Discover ----

void HomeTimelineViewController::loadFoundData() {
    foundDataSource_ = FoundModel::foundDataSource();
    // The entries can be loaded before the third table exists; the table then reads them when it
    // first asks for its rows.
    if (platform::TableView* table = tableViewThree()) {
        table->reloadData();
    }
}

platform::TableViewCell*
HomeTimelineViewController::foundCellForRow(platform::TableView* tableView,
                                            const platform::IndexPath& indexPath) {
    const QString identifier = QString::fromLatin1(kFoundCellIdentifier);
    auto* cell = dynamic_cast<HomeTimelineFoundCell*>(tableView->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new HomeTimelineFoundCell(tableView->bounds().width(), identifier);
        // Set only at creation because every cell under this identifier wants the same style, so a
        // kept one already has it.
        cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    }
    cell->setFoundModel(foundDataSource_.at(size_t(indexPath.row())));
    return cell;
}

// Routes a tapped discover entry by its id. Banner and book-list entries both build their object
// from the same child dictionary and leave the other argument null, which is how
// gotoBookStoreVCWithBanner knows which of the two it was given.
void HomeTimelineViewController::openFoundEntry(const std::shared_ptr<FoundModel>& entry) {
    if (!entry) {
        return;
    }
    switch (entry->foundId()) {
    case FoundBanner:
    case FoundBanner6:
        gotoBookStoreVCWithBanner(BSBanner::initWithDic(entry->moduleBookChild()), nullptr);
        return;
    case FoundBookList:
    case FoundBookList2:
    case FoundBookList4:
        gotoBookStoreVCWithBanner(nullptr, BSBooksInfo::initWithDic(entry->moduleBookChild()));
        return;
    case FoundSignIn:
        // Three outcomes in order: logged out asks for a login, not yet signed sends the sign-in,
        // already signed only shows a short message.
        if (!UserPinProvider::loggedIn()) {
            postNeedLogin();
        } else if (AcountScoreManager::sharedInstance().canSign()) {
            AcountScoreManager::sharedInstance().signGetScoreWith(kSignSource);
        } else {
            platform::ProgressHud::showImage(platform::Image(),
                                             QString::fromUtf8(kAlreadySignedText));
            platform::ProgressHud::dismissWithDelay(kHudSeconds);
        }
        return;
    case FoundPoints:
        // The points page also needs a login, and opens only if the factory returns a page.
        if (!UserPinProvider::loggedIn()) {
            postNeedLogin();
        } else if (auto page = ScreenFactory::shared().makeAcountScoreVC()) {
            RXRightSlide::revealSlideVC(*this, page.release());
        }
        return;
    default:
        return;
    }
}

// Opens a store page for a banner or a book list. A banner wins if both are given, and with
// neither nothing happens; an empty name opens nothing either, except for a banner that links to
// the card page.
void HomeTimelineViewController::gotoBookStoreVCWithBanner(
    const std::shared_ptr<BSBanner>& banner, const std::shared_ptr<BSBooksInfo>& booksInfo) {
    std::unique_ptr<platform::ViewController> page;
    if (banner || !booksInfo) {
        if (!banner) {
            return;
        }
        // 1. The card's introduction page, or the banner's own list.
        const QString cardPage =
            ServerAddresses::webDomain() + QString::fromLatin1(kReadCardInfoPath);
        // Matched by prefix, so a link with a query or a longer path after the card page still
        // counts as the card page.
        if (banner->relateLink().startsWith(cardPage)) {
            if (!banner->relateLink().isEmpty()) {
                page = ScreenFactory::shared().makeReadCardIntroduceVC(QUrl(banner->relateLink()),
                                                                       banner->name(), {});
            }
        } else if (!banner->name().isEmpty()) {
            ScreenFactory::MoreBooksList list;
            list.banner = banner;
            list.title = banner->name();
            list.relateLink = banner->relateLink();
            page = ScreenFactory::shared().makeBSMoreBooksVC(list);
        }
    } else if (!booksInfo->name().isEmpty()) {
        // 2. A book list, in the special-price mode for its one special list.
        ScreenFactory::MoreBooksList list;
        list.booksInfo = booksInfo;
        list.title = booksInfo->name();
        list.netWorkParams = {
            {QString::fromLatin1(kFidParam), booksInfo->sid()},
            {QString::fromLatin1(kFtypeParam), QString::fromLatin1(kListFtype)},
            {QString::fromLatin1(kRelationTypeParam), QString::fromLatin1(kListRelationType)}};
        // The one list whose sid equals kSpecialPriceSid opens in the special mode; every other
        // list has the flag off.
        list.isSpecialPriceType = booksInfo->sid() == kSpecialPriceSid;
        page = ScreenFactory::shared().makeBSMoreBooksVC(list);
    }
    // 3.
    if (page) {
        // release() hands the page over: from here the unique_ptr no longer deletes it.
        RXRightSlide::revealSlideVC(*this, page.release());
    }
}
