/*
 * Runs a slide-panel list of posts on the request and table machinery of
 * HomeTimelineViewController. A pull, or the first appearance with an empty list, leads to
 * updateNewest, and scrolling to the end leads to loadMore. Both build their fields with
 * ownerParams, read the reply with postsOf and hand the posts to an onDid method. The request slot
 * is shared state: the two fetches fill it, and the footer reads it to tell a finished empty list
 * from one not yet asked for, so it is cleared only after the table has been reloaded.
 */
#include "community/feed/RightSlideTweetsVC.h"

#include "app/MainTabBarVCForiPhone.h"
#include "app/RXRightSlideChild.h"
#include "data/RXUser.h"
#include "data/UserPinProvider.h"
#include "net/RXRequest.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/ProgressHud.h"
#include "platform/components/PullToRefresh.h"
#include "platform/core/DelayedCalls.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Image.h"

namespace {

const QString kTweetsStopLoadMoreCall = QStringLiteral("stopEmptyTweetsLoadMore");

// The error display of a failed request, unless the server refused it (403, silent).
void showTweetsListError(const char* format, const QString& message, qint64 code) {
    // The raw format is the lookup key, so it is translated before the message replaces its %@;
    // text already filled in would match no table entry.
    if (code == HomeTimelineViewController::kForbiddenCode) {
        return;
    }
    const QString text =
        platform::LocalizedStrings::mainTable().localizedString(QString::fromLatin1(format));
    platform::ProgressHud::showErrorWithStatus(platform::LocalizedStrings::format(text, {message}));
    platform::ProgressHud::dismissWithDelay(HomeTimelineViewController::kHudSeconds);
}

} // namespace

RightSlideTweetsVC::RightSlideTweetsVC(Tweets tweets, const QString& updateURI,
                                       const QString& loadMoreURI, QObject* parent)
    : HomeTimelineViewController(SubclassList::Single, std::move(tweets), updateURI, loadMoreURI,
                                 parent)
    , enetitiesKey_(QString::fromLatin1(kEntitiesKey)) {}

RightSlideTweetsVC::~RightSlideTweetsVC() = default;

// The table has to be stored with setTableViewTwo before configurePullToRefresh runs, because that
// method attaches its controls to tableViewTwo().
void RightSlideTweetsVC::viewDidLoad() {
    HomeTimelineViewController::viewDidLoad();
    // The table starts under the navigation bar, not behind it.
    setEdgesForExtendedLayout(EdgeBottom);
    const QRectF bounds = view()->bounds();
    auto* table = new platform::TableView(QRectF(0, 0, bounds.width(), bounds.height()),
                                          platform::TableView::Style::Plain);
    table->setSeparatorStyle(platform::TableViewCell::SeparatorStyle::None);
    table->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    table->setDelegate(this);
    table->setDataSource(this);
    table->setBackgroundView(nullptr);
    setTableViewTwo(table);
    view()->addSubview(table);
    configurePullToRefresh();
}

void RightSlideTweetsVC::viewDidAppear(bool animated) {
    HomeTimelineViewController::viewDidAppear(animated);
    // The check runs on every appearance, so a page that is still empty when shown again asks
    // again, while one that was given posts at construction waits for a pull.
    if (UserPinProvider::loggedIn() && allTweets().empty()) {
        triggerRefresh(tableViewTwo());
    }
}

void RightSlideTweetsVC::configurePullToRefresh() {
    platform::TableView* table = tableViewTwo();
    QPointer<RightSlideTweetsVC> weak(this);
    // With no posts a null guid is passed, which makes ownerParams leave the field out and so ask
    // without a lower bound. The emptiness test also keeps front() from being called on an empty
    // list.
    platform::PullToRefresh::addTo(table, [weak] {
        if (weak) {
            weak->updateNewest(weak->allTweets().empty() ? QString()
                                                         : weak->allTweets().front()->guid());
        }
    });
    if (loadMoreURI().isEmpty()) {
        return;
    }
    platform::InfiniteScroll::addTo(table, [weak] {
        if (!weak) {
            return;
        }
        if (!weak->loadMoreURI().isEmpty() && !weak->allTweets().empty()) {
            weak->loadMore(weak->allTweets().back()->guid());
            return;
        }
        // Nothing to page from, so the spinner is only stopped after a short delay. Cancelling
        // first keeps a single pending stop: triggers at 0 and 200 ms end in one stop at 500 ms.
        platform::DelayedCalls::cancel(weak.data(), kTweetsStopLoadMoreCall);
        platform::DelayedCalls::perform(weak.data(), kTweetsStopLoadMoreCall, kStopLoadMoreMs,
                                        [weak] {
                                            if (weak) {
                                                weak->stopLoadMore();
                                            }
                                        });
    });
}

void RightSlideTweetsVC::stopPull() {
    if (auto* refresh = platform::PullToRefresh::of(tableViewTwo())) {
        refresh->stopAnimating();
    }
}

void RightSlideTweetsVC::stopLoadMore() {
    // The control is missing when the page was set up without a load-more path, and loadMore still
    // calls this method in that case.
    if (auto* more = platform::InfiniteScroll::of(tableViewTwo())) {
        more->stopAnimating();
    }
}

// Builds the query for both directions; guidParam decides whether guid is the newest or the oldest
// post held. The test is isNull, not isEmpty, so an empty but non-null guid would still be sent.
// For guid "g9" and an owner with ID 7 and an empty pin, the fields are the count "30", "g9" under
// guidParam and user_id 7, with no name.
QVariantMap RightSlideTweetsVC::ownerParams(const char* guidParam, const QString& guid) const {
    QVariantMap params{{QString::fromLatin1(kCountParam), QString::fromLatin1(kPageSize)}};
    if (!guid.isNull()) {
        params.insert(QString::fromLatin1(guidParam), guid);
    }
    if (tweetOwner_) {
        if (tweetOwner_->userID() > 0) {
            params.insert(QString::fromLatin1(kUserIDParam), tweetOwner_->userID());
        }
        if (!tweetOwner_->userPin().isEmpty()) {
            params.insert(QString::fromLatin1(kNameParam), tweetOwner_->userPin());
        }
    }
    return params;
}

QVariantList RightSlideTweetsVC::postsOf(const QString& reply) const {
    const QVariant parsed = platform::Json::parse(reply.toUtf8()).value;
    if (enetitiesKey_.isEmpty()) {
        return parsed.toList();
    }
    // A reply of another shape or without the key converts to an empty list, so callers handle it
    // just like an answer with no posts.
    return parsed.toMap().value(enetitiesKey_).toList();
}

void RightSlideTweetsVC::updateNewest(const QString& since) {
    if (updateURI().isEmpty()) {
        stopPull();
        return;
    }
    auto sent = RXRequest::initWithMethod(RXRequest::GET, updateURI());
    sent->setParameters(ownerParams(kSinceGuidParam, since));
    QPointer<RightSlideTweetsVC> weak(this);
    // The request owns its blocks, so a shared pointer captured in them would form a cycle and
    // keep it alive. The weak one also lets forget compare identities: if a later request has
    // taken the slot, that one stays.
    std::weak_ptr<RXRequest> asked = sent;
    // The finished request stays the page's request while the table reloads, so that an
    // empty answer shows the empty state; then it is forgotten.
    const auto forget = [weak, asked] {
        if (weak && weak->request() == asked.lock()) {
            weak->setRequest(nullptr);
        }
    };
    sent->setFailBlock([weak, forget](const QString& message, qint64 code) {
        if (!weak) {
            return;
        }
        showTweetsListError(kUpdateFailedFormat, message, code);
        weak->stopPull();
        // Reloading before forget lets heightForFooter still see the finished request, so a
        // failure on an empty list shows the empty state too.
        weak->tableViewTwo()->reloadData();
        forget();
    });
    sent->setCompletionBlock([weak, forget](const QString& reply) {
        if (!weak) {
            return;
        }
        const QVariantList posts = weak->postsOf(reply);
        weak->HomeTimelineViewController::onDidUpdateNewest(posts);
        weak->WithRXRequestViewController::onDidUpdateNewest(QString(), posts.isEmpty(), QString());
        weak->stopPull();
        forget();
    });
    // Stored before it starts, so that blocks running as early as start() already find it in the
    // slot and forget can clear it.
    setRequest(sent);
    sent->start();
}

void RightSlideTweetsVC::loadMore(const QString& before) {
    if (loadMoreURI().isEmpty()) {
        stopLoadMore();
        return;
    }
    auto sent = RXRequest::initWithMethod(RXRequest::GET, loadMoreURI());
    sent->setParameters(ownerParams(kBeforeGuidParam, before));
    QPointer<RightSlideTweetsVC> weak(this);
    std::weak_ptr<RXRequest> asked = sent;
    const auto forget = [weak, asked] {
        if (weak && weak->request() == asked.lock()) {
            weak->setRequest(nullptr);
        }
    };
    sent->setFailBlock([weak, forget](const QString& message, qint64 code) {
        if (!weak) {
            return;
        }
        showTweetsListError(kLoadMoreTweetsFailedFormat, message, code);
        forget();
        weak->stopLoadMore();
    });
    sent->setCompletionBlock([weak, forget](const QString& reply) {
        if (!weak) {
            return;
        }
        // The spinner stops whatever the page holds, since onDidLoadMore returns early on an empty
        // one.
        weak->stopLoadMore();
        weak->onDidLoadMore(weak->postsOf(reply));
        forget();
    });
    setRequest(sent);
    sent->start();
}

void RightSlideTweetsVC::onDidLoadMore(const QVariantList& entities) {
    if (entities.isEmpty()) {
        return;
    }
    Tweets more = tweetsOf(entities);
    // Order matters: the last post appended supplies the guid for the next loadMore.
    for (auto& tweet : more) {
        allTweets().push_back(std::move(tweet));
    }
    tableViewTwo()->reloadData();
}

std::optional<qreal> RightSlideTweetsVC::heightForFooter(platform::TableView* tableView, int) {
    // A page with posts, a running request or no request gets height 0. A finished request with no
    // posts gets the full table height, for example 600 for a table 600 high, so the empty view
    // fills it.
    const bool finishedEmpty = request() && !request()->isRunning() && allTweets().empty();
    return finishedEmpty ? tableView->bounds().height() : 0.0;
}

platform::View* RightSlideTweetsVC::viewForFooter(platform::TableView* tableView, int) {
    // Built on first use and then kept; the QPointer turns null if the view is destroyed, which
    // leads to a new one. Frame and title are set on each call because the table size and page
    // title can change. The title "书评" gives "暂无书评".
    if (!emptyView_) {
        emptyView_ = new ResultSectionView();
        emptyView_->setImage(platform::Image::named(QString::fromLatin1(kEmptyImage)));
        emptyView_->setRedBtnTitle(QString::fromUtf8(kGotoTimelineTitle), this,
                                   &RightSlideTweetsVC::GotoTimeline);
    }
    emptyView_->setFrame(QRectF(QPointF(0, 0), tableView->bounds().size()));
    emptyView_->setLittleTitle(QString::fromUtf8(kEmptyTitleFormat).arg(title()));
    return emptyView_;
}

void RightSlideTweetsVC::GotoTimeline() {
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(RXWillOpenTimelineNotification));
    QPointer<RightSlideTweetsVC> weak(this);
    // Closing is queued on the main queue, so the button's handler returns before the page goes
    // away; the weak pointer covers a page destroyed in between.
    platform::DispatchQueue::main()->async([weak] {
        if (weak) {
            RXRightSlideChild::closeSlideVC(*weak);
        }
    });
}
