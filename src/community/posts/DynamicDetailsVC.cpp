// The post detail page: building it, loading the post, its comments and its likes, the table
// of four sections, the post body's height and links, and the passive updates from lists.

#include "src/community/posts/DynamicDetailsVC.h"

#include "src/app/RXRightSlide.h"
#include "src/app/RXRightSlideChild.h"
#include "src/community/feed/HomeTimelineCell.h"
#include "src/community/feed/HomeTimelineCommentCell.h"
#include "src/community/feed/HomeTimelineViewController.h"
#include "src/community/feed/TimelineNotifications.h"
#include "src/community/people/RXRecommendInfo.h"
#include "src/community/people/RXUserCell.h"
#include "src/community/people/TimeLineDynamicLikeBtnCell.h"
#include "src/community/posts/MoreRecommendVC.h"
#include "src/community/posts/RecommendSectionCell.h"
#include "src/community/posts/SlideTweetCommentCell.h"
#include "src/community/posts/TweetBookView.h"
#include "src/data/BookModel.h"
#include "src/data/BookNoteItem.h"
#include "src/data/RXCommentInfo.h"
#include "src/data/RXTweetInfo.h"
#include "src/data/RXUser.h"
#include "src/data/UserPinProvider.h"
#include "src/net/RXRequest.h"
#include "src/ui/DuoStateButton.h"
#include "src/ui/ErrorView.h"
#include "src/ui/NaviBarItem.h"
#include "src/ui/ResultSectionView.h"
#include "src/util/QEBConstants.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/ProgressHud.h"
#include "platform/components/PullToRefresh.h"
#include "platform/core/DelayedCalls.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Json.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/Image.h"
#include "platform/views/LongPressGestureRecognizer.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"

#include <algorithm>

namespace {

// These names key the page's two delayed calls, both scheduled with the page as owner: one ends
// the load-more spinner, the other opens the quoted post after a tap.
const QString kDdStopLoadMoreCall = QStringLiteral("stopLoadMore");
const QString kDdQuotedTapCall = QStringLiteral("openQuotedPost");

// Takes one level for red, green and blue, so it has to lie between 0 and 255; Qt makes an invalid
// colour of anything outside that range.
QColor ddGrey(int level) {
    return QColor(level, level, level);
}

QString ddLocalized(const char* key) {
    return platform::LocalizedStrings::mainTable().localizedString(QString::fromUtf8(key));
}

} // namespace

// ---- Making ----

DynamicDetailsVC::DynamicDetailsVC(ByGuid, const QString& guid, bool)
    : RightSlideTableViewController(platform::TableView::Style::Plain) {
    // Only the guid is known here, so the page starts on an empty post that carries it. The
    // comment flag makes getVCTitle choose the comment title when viewDidLoad asks for it;
    // didLoadTweet later swaps the placeholder for the loaded post.
    auto placeholder = RXTweetInfo::initWithGuid(guid);
    placeholder->setIsCommentTweet(true);
    init(placeholder, guid, 0);
    pageCount_ = kPageCount;
}

DynamicDetailsVC::DynamicDetailsVC(const std::shared_ptr<RXTweetInfo>& tweet, bool)
    : RightSlideTableViewController(platform::TableView::Style::Plain) {
    // A null post is accepted and leaves tweetGuid_ empty, which is why the other methods test
    // tweet_ before they use it.
    init(tweet, tweet ? tweet->guid() : QString(), 0);
    pageCount_ = kPageCount;
}

DynamicDetailsVC::DynamicDetailsVC(qint64 noteServerID)
    : RightSlideTableViewController(platform::TableView::Style::Plain) {
    // With a note's server ID alone there is neither post nor guid until the first load.
    // updateTweetInfo sends the ID, and didLoadTweet takes the guid from the reply.
    init(nullptr, QString(), noteServerID);
    pageCount_ = kPageCount;
}

DynamicDetailsVC::DynamicDetailsVC(const std::shared_ptr<BookNoteItem>& note,
                                   const std::shared_ptr<RXUser>& user,
                                   const std::shared_ptr<BookModel>& book) {
    // The post is put together from the note in memory and gets neither a guid nor a server ID. A
    // null note gives a null post, so the book is set only after the check.
    std::shared_ptr<RXTweetInfo> tweet = note ? RXTweetInfo::initWithNoteItem(note, user) : nullptr;
    if (tweet) {
        tweet->setBook(book);
    }
    init(tweet, QString(), 0);
}

void DynamicDetailsVC::init(const std::shared_ptr<RXTweetInfo>& tweet, const QString& guid,
                            qint64 noteID) {
    setObjectName(QStringLiteral("DynamicDetailsVC"));
    setHidesBottomBarWhenPushed(true);
    tweet_ = tweet;
    tweetGuid_ = guid;
    noteServerID_ = noteID;
    // -1 means the body has not been measured. heightForRow counts it as 0, and cellForRow hands
    // the cell a height only from 0 upwards.
    tweetContentHeight_ = -1;
}

DynamicDetailsVC::~DynamicDetailsVC() {
    // The observer added in viewDidLoad captures the bare page pointer, so it has to be gone
    // before the page is.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // The cell and its web view are not owned by this destructor and may live a little longer;
    // without this the web view would call back into a destroyed page.
    if (topDetialCell_ && topDetialCell_->commentContentWebView()) {
        topDetialCell_->commentContentWebView()->setDelegate(nullptr);
    }
    cancelCurrentCommentsRequest();
    cancelCurrentRecommendsRequest();
}

QString DynamicDetailsVC::getVCTitle(const std::shared_ptr<RXTweetInfo>& tweet) {
    if (!tweet) {
        return QString::fromUtf8(kPostTitle);
    }
    // The comment test comes before the type, so a comment gets the comment title whatever its
    // type says. Types without a title of their own share the post title with a null post.
    if (tweet->isCommentTweet()) {
        return QString::fromUtf8(kCommentTitle);
    }
    switch (tweet->type()) {
    case RXTweetInfo::TypeBookShare:
        return QString::fromUtf8(kBookTitle);
    case RXTweetInfo::TypeBookReview:
        return QString::fromUtf8(kReviewTitle);
    case RXTweetInfo::TypeNote:
        return QString::fromUtf8(kNoteTitle);
    case RXTweetInfo::TypeUnderline:
        return QString::fromUtf8(kUnderlineTitle);
    default:
        return QString::fromUtf8(kPostTitle);
    }
}

QUrl DynamicDetailsVC::bodyBaseURL() {
    return QUrl(QString::fromLatin1(HomeTimelineCell::kBodyBaseURL));
}

// ---- The view ----

void DynamicDetailsVC::loadView() {
    RightSlideTableViewController::loadView();
    const QRectF bounds = view()->bounds();
    const qreal barHeight = QEBConstants::bottomToolbarHeightInTweet();
    view()->setBackgroundColor(ddGrey(kBackgroundGrey));
    platform::TableView* table = tableView();
    // The table gives up the bar's height, and the bar is then placed at the table's lower edge,
    // so the table's frame must be set first. With a view 800 high and a bar of 50, the table is
    // 750 high and the bar starts at 750.
    table->setFrame(QRectF(0, 0, bounds.width(), bounds.height() - barHeight));
    table->setBackgroundColor(ddGrey(kBackgroundGrey));
    table->setBackgroundView(nullptr);
    table->setSeparatorStyle(platform::TableViewCell::SeparatorStyle::None);
    setNoCommentsFooterView();

    auto* bar =
        new TweetDetailButtomToolbar(QRectF(0, table->frame().bottom(), bounds.width(), barHeight));
    // The flexible top margin keeps the bar at the bottom edge when the view's height changes.
    bar->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleTopMargin);
    bar->setTweet(tweet_);
    bar->setDelegate(this);
    view()->addSubview(bar);
    detailToolBar_ = bar;

    makeLikeBtnCell();
}

// Called from loadView and again from cellForRow once the row is gone, so everything the row
// needs, including its on or off state, is set here and not by the callers.
void DynamicDetailsVC::makeLikeBtnCell() {
    auto* like = new TimeLineDynamicLikeBtnCell(view()->bounds().width(),
                                                QString::fromLatin1(kLikeCellIdentifier));
    like->setParent(this);
    if (platform::View* background = like->backgroundView()) {
        background->setBackgroundColor(ddGrey(kLikeRowGrey));
    }
    like->setSeparatorLineInset(0);
    like->setSeparatorLineTailInset(0);
    like->setDelegate(this);
    like->setHidden(isLocalNote());
    if (tweet_) {
        like->recommendBtn()->setIsOnState(tweet_->isRecommendedByMyself());
    }
    likeBtnCell_ = like;
}

void DynamicDetailsVC::viewDidLoad() {
    RightSlideTableViewController::viewDidLoad();
    setTitle(getVCTitle(tweet_));
    platform::TableView* table = tableView();
    // A local note has nothing to load: returning here leaves out the update observer, pull to
    // refresh, load more, the first request and the long press.
    if (isLocalNote()) {
        likeBtnCell_->setHidden(true);
        detailToolBar_->setHidden(true);
        table->reloadData();
        return;
    }
    // Emptied before the first load, so that updateComments takes its first reply as a whole and
    // does not merge it into older entries.
    allComments_.clear();
    allRecommends_.clear();
    // The handler uses the bare page pointer; the page passed as the last argument is the one the
    // destructor removes as observer.
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kRXTweetInfoNeedUpdateNotification), nullptr,
        [this](const platform::Notification& notification) {
            onTweetUpdate(
                notification.userInfo.value(QString::fromLatin1(kRXTweetInfoNeedUpdateTweetKey))
                    .value<std::shared_ptr<RXTweetInfo>>());
        },
        this);
    QPointer<DynamicDetailsVC> weak(this);
    // The guid is read when the refresh happens and not captured now, because a page opened by a
    // note's server ID learns its guid only from the first reply.
    platform::PullToRefresh::addTo(table, [weak] {
        if (weak) {
            weak->updateTweetInfo(weak->tweetGuid_);
        }
    });
    platform::InfiniteScroll::addTo(table, [weak] {
        if (weak) {
            weak->onLoadMore();
        }
    });
    updateTweetInfo(tweetGuid_);
    auto* press = new platform::LongPressGestureRecognizer(table);
    press->addTarget(this, &DynamicDetailsVC::tableviewCellLongPressed);
    // The page is the recogniser's delegate so that gestureRecognizerShouldRecognizeSimultaneously
    // lets the long press work beside the table's own gestures.
    press->setDelegate(this);
    table->addGestureRecognizer(press);
}

void DynamicDetailsVC::viewWillDisappear(bool animated) {
    RightSlideTableViewController::viewWillDisappear(animated);
    if (topDetialCell_ && topDetialCell_->commentContentWebView()) {
        topDetialCell_->commentContentWebView()->stopLoading();
    }
}

void DynamicDetailsVC::viewDidDisappear(bool animated) {
    // Only a delete or a request on the comments path is dropped from the base's slot when the
    // page goes out of view; a load of the post stays there and can still be answered.
    const std::shared_ptr<RXRequest>& current = request();
    if (current && (current->requestMethod() == RXRequest::DELETE ||
                    current->resource() == QLatin1String(kCommentsPath))) {
        setRequest(nullptr);
    }
    RightSlideTableViewController::viewDidDisappear(animated);
}

void DynamicDetailsVC::setNoCommentsFooterView() {
    const qreal height =
        platform::DeviceProfile::current().isPad() ? kNoCommentsHeightPad : kNoCommentsHeightPhone;
    auto* footer = new ResultSectionView(QRectF(0, 0, tableView()->bounds().width(), height));
    footer->setParent(this);
    footer->setImage(platform::Image::named(QString::fromLatin1(kNoCommentsImage)));
    footer->setLittleTitle(QString::fromUtf8(kNoCommentsText));
    // Made hidden and not yet attached: until the first comments request has ended, nobody knows
    // whether the post has comments. isShowNoCommentsFooterView decides then.
    footer->setHidden(true);
    noCommentsFooterView_ = footer;
}

void DynamicDetailsVC::isShowNoCommentsFooterView() {
    if (!isViewLoaded() || !noCommentsFooterView_) {
        return;
    }
    const bool none = allComments_.empty();
    noCommentsFooterView_->setHidden(!none);
    // The order matters: the table lets go of the footer first, and only then does the page take
    // it back as its child, so that the same view can be shown again later.
    tableView()->setTableFooterView(none ? noCommentsFooterView_.data() : nullptr);
    // Kept while it is not the table's footer.
    if (!none) {
        noCommentsFooterView_->setParent(this);
    }
}

// ---- The post ----

bool DynamicDetailsVC::isCurrent(const std::weak_ptr<RXRequest>& request) const {
    // A reply can come after the page has moved on to another request. Comparing the answered
    // request with the held one keeps an old reply from clearing the newer request; a request that
    // is already gone counts as not current, even when the slot is empty too.
    const auto held = request.lock();
    return held && this->request() == held;
}

void DynamicDetailsVC::updateTweetInfo(const QString& guid) {
    // The guid wins over the note's server ID. An empty guid with ID 7 sends a POST carrying 7;
    // once didLoadTweet has stored the guid, a refresh of the same page is a GET by guid, although
    // the ID is still 7.
    const bool byGuid = !guid.isEmpty() || noteServerID_ == 0;
    const QString resource = byGuid ? QString::fromLatin1(kEntityPathFormat).arg(guid)
                                    : QString::fromLatin1(kNoteEntityPath);
    // The same load already under way is left to finish, and its reply also ends the refresh
    // spinner. Any other request in the base's single slot is cancelled to make room.
    if (request() && request()->resource() == resource) {
        return;
    }
    cancelCurrentRequest();
    auto load = RXRequest::initWithMethod(byGuid ? RXRequest::GET : RXRequest::POST, resource);
    if (!byGuid) {
        load->setParameters({{QString::fromLatin1(kNoteIdParam), noteServerID_}});
    }
    QPointer<DynamicDetailsVC> weak(this);
    // The blocks belong to the request, so capturing it strongly would make it hold itself alive.
    std::weak_ptr<RXRequest> asked = load;
    load->setCompletionBlock([weak, asked](const QString& reply) {
        if (weak) {
            // The slot is cleared before the reply is handled. updateTweetInfo returns early while
            // a request for the same resource is held, so a finished one left here would block
            // each later refresh.
            if (weak->isCurrent(asked)) {
                weak->setRequest(nullptr);
            }
            weak->didLoadTweet(reply);
        }
    });
    load->setFailBlock([weak, asked](const QString& message, qint64 code) {
        if (weak) {
            if (weak->isCurrent(asked)) {
                weak->setRequest(nullptr);
            }
            weak->didFailTweet(message, code);
        }
    });
    setRequest(load);
    load->start();
}

void DynamicDetailsVC::didLoadTweet(const QString& reply) {
    // The spinner is stopped before the reply is examined, so an unreadable reply ends it too.
    // Such a reply shows the error view and leaves the post held so far in place.
    if (auto* refresh = platform::PullToRefresh::of(tableView())) {
        refresh->stopAnimating();
    }
    const auto parsed = platform::Json::parseObject(reply.toUtf8());
    const std::shared_ptr<RXTweetInfo> loaded =
        parsed.ok() ? RXTweetInfo::initWithDict(parsed.value) : nullptr;
    if (!loaded) {
        showErrViewWithDescription(QString::fromUtf8(kCannotShowText));
        return;
    }
    // tweet_ is replaced before the notification goes out. The page observes that notification
    // itself, and with the loaded post already in place isTweetContentChanged finds no difference,
    // so the post section is not reloaded a second time.
    tweet_ = loaded;
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(kRXTweetInfoNeedUpdateNotification), {},
        {{QString::fromLatin1(kRXTweetInfoNeedUpdateTweetKey), QVariant::fromValue(loaded)}});
    tweetGuid_ = loaded->guid();
    detailToolBar_->favdBtn()->setIsOnState(loaded->isFavByMyself());
    commentToDel_.reset();
    tableView()->reloadData();
    // Both loads take the guid from tweet_, so they have to follow the assignment above.
    updateComments();
    updateRecommends();
    updateNavigateToolItems();
    // Works on the cell that cellForRow stored in topDetialCell_, so it comes after the reload;
    // without a cell it does nothing.
    updateBookStateWithBook(loaded);
    hideErrView();
}

void DynamicDetailsVC::didFailTweet(const QString&, qint64 code) {
    if (auto* refresh = platform::PullToRefresh::of(tableView())) {
        refresh->stopAnimating();
    }
    if (code == RXRequest::kConnectionFailureCode) {
        // The base shows its network error view for a lost connection.
        return;
    }
    // Three outcomes: a lost connection has returned above, any other code gets the general
    // failure text, and only the missing-post code goes on to the back button and the news to the
    // lists.
    if (code != kMissingPostCode) {
        showErrViewWithDescription(ddLocalized(kLoadFailedKey));
        return;
    }
    showErrViewWithDescription(ddLocalized(kTweetNotExistKey));
    if (ErrorView* error = errView()) {
        error->setRedBtnTitle(QString::fromUtf8(kBackTitle), this,
                              &DynamicDetailsVC::closeSingleTwVC);
    }
    // A page opened by a note's server ID may fail before it has a guid; there is then no post to
    // name to the lists.
    if (!tweetGuid_.isEmpty()) {
        platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(kDidDeleteSingleTweetNotification), static_cast<QObject*>(this),
            {{QString::fromLatin1(kDidDeleteSingleTweetGuidKey), tweetGuid_}});
    }
}

bool DynamicDetailsVC::onErrorViewWillReload(ErrorView*) {
    // The retry goes through the pull-to-refresh control, whose handler calls updateTweetInfo, so
    // the spinner shows as on a manual refresh. A local note has no such control, and the answer
    // is false.
    if (auto* refresh = platform::PullToRefresh::of(tableView())) {
        refresh->triggerRefresh();
        return true;
    }
    return false;
}

// ---- Comments ----

DynamicDetailsVC::Comments DynamicDetailsVC::commentsOf(const QString& reply) const {
    Comments comments;
    const auto parsed = platform::Json::parseObject(reply.toUtf8());
    // A reply without the comments key gives an empty list, and entries that are not objects are
    // skipped. The reply's order is kept, which loadMoreComments depends on when it appends.
    for (const QVariant& entry : parsed.value.value(QString::fromLatin1(kCommentsKey)).toList()) {
        if (entry.typeId() == QMetaType::QVariantMap) {
            comments.push_back(RXCommentInfo::initWithTweetAndDict(tweet_, entry.toMap()));
        }
    }
    return comments;
}

void DynamicDetailsVC::cancelCurrentCommentsRequest() {
    // Only a running request is cancelled, but the pointer is dropped either way, so that the
    // update methods find the place free.
    if (commentsRequest_ && commentsRequest_->isRunning()) {
        commentsRequest_->cancel();
    }
    commentsRequest_.reset();
}

void DynamicDetailsVC::cancelCurrentRecommendsRequest() {
    if (recommendsRequest_ && recommendsRequest_->isRunning()) {
        recommendsRequest_->cancel();
    }
    recommendsRequest_.reset();
}

qsizetype DynamicDetailsVC::idxOfCommentList(qint64 commentID, const Comments& comments) {
    const auto found =
        std::find_if(comments.begin(), comments.end(), [commentID](const auto& comment) {
            return comment->commentID() == commentID;
        });
    // A missing comment gives kNotFound and not the list's size, so callers must compare with
    // kNotFound before using the result as an index.
    return found == comments.end() ? platform::TextRange::kNotFound : found - comments.begin();
}

qsizetype DynamicDetailsVC::idxToInsertCommentListWithDate(const QDateTime& date,
                                                           const Comments& comments) {
    // The list runs from newest to oldest, and the place is that of the first older comment. With
    // 12:00, 11:00 and 10:00 held, 11:30 goes to index 1, a second 11:00 to index 2 behind its
    // equal, and 09:00 to index 3, the end.
    const auto found = std::find_if(comments.begin(), comments.end(), [&date](const auto& comment) {
        return comment->createDt() < date;
    });
    return found - comments.begin();
}

void DynamicDetailsVC::updateComments() {
    // A running load-more uses the same path and counts as well, so a refresh does not cut it off.
    if (commentsRequest_ && commentsRequest_->isRunning() &&
        commentsRequest_->resource() == QLatin1String(kCommentsPath)) {
        return;
    }
    cancelCurrentCommentsRequest();
    auto load = RXRequest::initWithMethod(RXRequest::GET, QString::fromLatin1(kCommentsPath));
    load->setParameters({{QString::fromLatin1(kGuidParam), tweet_ ? tweet_->guid() : tweetGuid_},
                         {QString::fromLatin1(kCountParam), pageCount_}});
    QPointer<DynamicDetailsVC> weak(this);
    load->setCompletionBlock([weak](const QString& reply) {
        if (!weak) {
            return;
        }
        Comments& held = weak->allComments_;
        const Comments fresh = weak->commentsOf(reply);
        if (!held.empty()) {
            // New comments join at their place by time; the ones shown stay as they are.
            for (const auto& comment : fresh) {
                // A refresh fetches the newest page again, which overlaps the list. With 9, 8 and
                // 7 held and 10, 9 and 8 in the reply, only 10 is inserted. The search runs on the
                // growing list, so an ID repeated within the reply is also taken once.
                if (idxOfCommentList(comment->commentID(), held) ==
                    platform::TextRange::kNotFound) {
                    held.insert(held.begin() +
                                    idxToInsertCommentListWithDate(comment->createDt(), held),
                                comment);
                }
            }
        } else {
            held = fresh;
        }
        weak->commentToDel_.reset();
        weak->commentsRequest_.reset();
        // Looks at allComments_, so it has to follow the merge.
        weak->isShowNoCommentsFooterView();
        // The bar shows the server's total and not the length of the list, which holds just the
        // pages loaded so far. A reply without the total counts as 0.
        const auto total = platform::Json::parseObject(reply.toUtf8())
                               .value.value(QString::fromLatin1(kTotalCommentsKey))
                               .toLongLong();
        weak->detailToolBar_->updateCommentsCount(total);
        weak->tableView()->reloadData();
    });
    load->setFailBlock([weak](const QString&, qint64) {
        if (weak) {
            weak->commentsRequest_.reset();
            // The footer is settled after a failure too: it appears when the list is empty and
            // stays away when earlier comments are still shown.
            weak->isShowNoCommentsFooterView();
        }
    });
    commentsRequest_ = load;
    load->start();
}

void DynamicDetailsVC::onLoadMore() {
    // Fewer comments than one page means there is nothing older to ask for. With a page of 20, 7
    // held comments only end the spinner, while 20 or 35 ask for those before the last one, which
    // is the oldest because the list runs from newest to oldest.
    if (!allComments_.empty() && qint64(allComments_.size()) >= pageCount_) {
        loadMoreComments(allComments_.back()->commentID());
        return;
    }
    QPointer<DynamicDetailsVC> weak(this);
    // No request is sent on this path, so no reply would ever end the spinner; this call does.
    platform::DelayedCalls::perform(this, kDdStopLoadMoreCall, kStopLoadMoreDelayMs, [weak] {
        if (weak) {
            if (auto* more = platform::InfiniteScroll::of(weak->tableView())) {
                more->stopAnimating();
            }
        }
    });
}

void DynamicDetailsVC::loadMoreComments(qint64 commentID) {
    // A refresh of the comments still under way gives way to the load of older ones, as both share
    // commentsRequest_.
    cancelCurrentCommentsRequest();
    auto load = RXRequest::initWithMethod(RXRequest::GET, QString::fromLatin1(kCommentsPath));
    load->setParameters({{QString::fromLatin1(kGuidParam), tweet_ ? tweet_->guid() : tweetGuid_},
                         {QString::fromLatin1(kCountParam), pageCount_},
                         {QString::fromLatin1(kBeforeIdParam), commentID}});
    QPointer<DynamicDetailsVC> weak(this);
    load->setCompletionBlock([weak](const QString& reply) {
        if (!weak) {
            return;
        }
        if (auto* more = platform::InfiniteScroll::of(weak->tableView())) {
            more->stopAnimating();
        }
        const Comments older = weak->commentsOf(reply);
        weak->commentToDel_.reset();
        weak->commentsRequest_.reset();
        // Appended without a check of IDs or dates, unlike the merge in updateComments. The order
        // of the list therefore rests on the before-ID parameter bringing only older comments,
        // newest first.
        weak->allComments_.insert(weak->allComments_.end(), older.begin(), older.end());
        weak->tableView()->reloadData();
        platform::ProgressHud::dismiss();
    });
    load->setFailBlock([weak](const QString&, qint64) {
        if (!weak) {
            return;
        }
        if (auto* more = platform::InfiniteScroll::of(weak->tableView())) {
            more->stopAnimating();
        }
        weak->commentsRequest_.reset();
    });
    commentsRequest_ = load;
    load->start();
}

// ---- Likes ----

void DynamicDetailsVC::updateRecommends() {
    // didLoadTweet asks for the likes directly and also through the notification it posts, which
    // leads to onTweetUpdate. This check keeps the second call from sending another request while
    // the first is running.
    if (recommendsRequest_ && recommendsRequest_->isRunning() &&
        recommendsRequest_->resource() == QLatin1String(kRecommendsPath)) {
        return;
    }
    cancelCurrentRecommendsRequest();
    // Captured by value for the reply, so the likes carry the guid they were asked for even if
    // tweet_ has been replaced meanwhile.
    const QString guid = tweet_ ? tweet_->guid() : tweetGuid_;
    auto load = RXRequest::initWithMethod(RXRequest::GET, QString::fromLatin1(kRecommendsPath));
    load->setParameters(
        {{QString::fromLatin1(kGuidParam), guid}, {QString::fromLatin1(kCountParam), pageCount_}});
    QPointer<DynamicDetailsVC> weak(this);
    load->setCompletionBlock([weak, guid](const QString& reply) {
        if (!weak) {
            return;
        }
        const QVariantMap answer = platform::Json::parseObject(reply.toUtf8()).value;
        // The total is kept beside the list because the list stops at one page: 57 likes with a
        // page of 20 give a total of 57 and 20 entries. The header is given both.
        weak->totalRecommentsCount_ =
            answer.value(QString::fromLatin1(kTotalRecommendsKey)).toLongLong();
        // The likes are replaced as a whole and not merged like the comments. After a failure the
        // earlier list and total stay.
        weak->allRecommends_.clear();
        for (const QVariant& entry : answer.value(QString::fromLatin1(kRecommendsKey)).toList()) {
            if (entry.typeId() == QMetaType::QVariantMap) {
                weak->allRecommends_.append(std::make_shared<RXRecommendInfo>(entry.toMap(), guid));
            }
        }
        weak->recommendsRequest_.reset();
        weak->tableView()->reloadData();
        platform::ProgressHud::dismiss();
    });
    load->setFailBlock([weak](const QString&, qint64) {
        if (weak) {
            weak->recommendsRequest_.reset();
        }
    });
    recommendsRequest_ = load;
    load->start();
}

void DynamicDetailsVC::onMoreRecommendBtnPressed() {
    platform::NavigationController* navigation = navigationController();
    if (!navigation || !tweet_) {
        return;
    }
    std::unique_ptr<platform::ViewController> more = makeMoreRecommendVC();
    if (!more) {
        return;
    }
    // The new page takes over this page's slide parent, so that closing from there acts on the
    // same slide. It is set before release() hands the page to the navigation controller.
    RXRightSlideChild::setSlideParentVC(*more, RXRightSlideChild::slideParentVC(*this));
    navigation->pushViewController(more.release(), true);
}

std::unique_ptr<platform::ViewController> DynamicDetailsVC::makeMoreRecommendVC() const {
    return std::make_unique<MoreRecommendVC>(platform::TableView::Style::Plain, allRecommends_,
                                             tweet_ ? tweet_->guid() : tweetGuid_);
}

// ---- Bar items, the book card and updates from lists ----

void DynamicDetailsVC::updateNavigateToolItems() {
    if (!tweet_) {
        return;
    }
    // The items are built anew on each call, so none pile up after repeated loads or updates. The
    // spacer and the delete item are added only when the post's author is the current user.
    std::vector<platform::BarButtonItem*> items;
    items.push_back(new NaviBarItem(
        this, [this](platform::Control*, platform::Event*) { onMoreBtnPressed(); }, QString(),
        QString::fromLatin1(kShareImage)));
    if (tweet_->user() && tweet_->user()->userPin() == UserPinProvider::current()) {
        items.push_back(platform::BarButtonItem::fixedSpace(
            platform::DeviceProfile::current().isPad() ? kDeleteSpacePad : kDeleteSpacePhone,
            this));
        items.push_back(new NaviBarItem(
            this, [this](platform::Control*, platform::Event*) { showDeleteConfirmAction(); },
            QString(), QString::fromLatin1(kDeleteImage)));
    }
    navigationItem()->setRightBarButtonItems(items);
    likeBtnCell_->recommendBtn()->setIsOnState(tweet_->isRecommendedByMyself());
}

void DynamicDetailsVC::updateBookStateWithBook(const std::shared_ptr<RXTweetInfo>& tweet) {
    if (!tweet || !tweet->book() || tweet->book()->bookID() <= 0 || !topDetialCell_) {
        return;
    }
    platform::View* holder = topDetialCell_->contentView();
    // In a comment the book card sits inside the quoted box and not directly in the cell's
    // content, so the search starts there. If the cell is of another class, the content view is
    // searched after all.
    if (tweet->isCommentTweet()) {
        if (auto* comment = qobject_cast<HomeTimelineCommentCell*>(topDetialCell_.data())) {
            holder = comment->commentedViewContainer();
        }
    }
    for (platform::View* child : holder ? holder->subviews() : std::vector<platform::View*>()) {
        // Matches the exact class and not subclasses, which is what permits the static_cast. Only
        // direct children are looked at, and the first match ends the search.
        if (child->metaObject() == &TweetBookView::staticMetaObject) {
            static_cast<TweetBookView*>(child)->updateBookStateWithBook(tweet->book());
            return;
        }
    }
}

void DynamicDetailsVC::onTweetUpdate(const std::shared_ptr<RXTweetInfo>& fresh) {
    // The empty guid is refused on its own: a page that has no guid yet would otherwise match a
    // post that has none either.
    if (!fresh || fresh->guid().isEmpty() || fresh->guid() != tweetGuid_) {
        return;
    }
    updateRecommends();
    updateNavigateToolItems();
    // The likes and bar items above are refreshed for each matching update, but the post is
    // replaced only if its content differs. cellForRow compares post pointers, so taking every new
    // object would render the body again for nothing.
    if (isTweetContentChanged(fresh)) {
        tweet_ = fresh;
        tableView()->reloadSections({PostSection}, platform::TableView::RowAnimation::None);
    }
}

bool DynamicDetailsVC::isTweetContentChanged(const std::shared_ptr<RXTweetInfo>& fresh) const {
    if (!fresh || !tweet_) {
        // With one side null the answer is true, with both null it is false.
        return fresh != tweet_;
    }
    if (fresh->type() != tweet_->type() || fresh->isCommentTweet() != tweet_->isCommentTweet()) {
        return true;
    }
    // Only notes and underlines are compared by text; other posts of the same type count as
    // unchanged.
    if (fresh->type() != RXTweetInfo::TypeNote && fresh->type() != RXTweetInfo::TypeUnderline) {
        return false;
    }
    const auto shown = tweet_->noteItem();
    const auto next = fresh->noteItem();
    // A missing note item reads as empty text, so going from no item to an item with empty note
    // and digest is no change.
    const QString shownText = shown ? shown->noteContent() : QString();
    const QString nextText = next ? next->noteContent() : QString();
    if (shownText != nextText) {
        return true;
    }
    return (shown ? shown->digest() : QString()) != (next ? next->digest() : QString());
}

// ---- Closing ----

void DynamicDetailsVC::closeSingleTwVC() {
    platform::NavigationController* navigation = navigationController();
    // With more than one page on the stack this one can be popped. As the only page it cannot, so
    // the whole slide is closed.
    if (navigation && navigation->viewControllers().size() > 1) {
        navigation->popViewControllerAnimated(true);
    } else {
        closeSlideVC();
    }
}

void DynamicDetailsVC::closeSlideVC() {
    RXRightSlideChild::closeSlideVC(*this);
}

// ---- The post body ----

bool DynamicDetailsVC::webViewShouldStartLoadWithRequest(platform::WebView*,
                                                         const platform::WebViewRequest& request,
                                                         NavigationType) {
    // Only the body's own loading is let through to the web view. Each link is answered with
    // false, and the page opens it itself where it knows how.
    const QString scheme = request.url.scheme();
    if (scheme == QLatin1String(kAboutScheme)) {
        return true;
    }
    // The body itself arrives under its base address.
    if (request.url == bodyBaseURL()) {
        return true;
    }
    // A link written relative to the base address resolves to the base's scheme, which marks it as
    // a link within the app. Links with other schemes go to onHyperLinkPressed, and those that are
    // invalid or have no scheme are dropped.
    if (scheme == bodyBaseURL().scheme()) {
        openBodyLink(request.url);
        return false;
    }
    if (request.url.isValid() && !scheme.isEmpty()) {
        onHyperLinkPressed(request.url);
    }
    return false;
}

void DynamicDetailsVC::openBodyLink(const QUrl& url) {
    // The path stays encoded while it is split, so an escaped slash in a user name does not cut
    // it. "/p/m/Li%2FNa" gives an empty part, "p", "m" and "Li%2FNa": part 2 is tested against the
    // marker, and part 3 is decoded to "Li/Na".
    const QString path = url.path(QUrl::FullyEncoded);
    if (path.startsWith(QLatin1String(SlideTweetCommentCell::kUsersPrefix))) {
        const QStringList parts = path.split(QLatin1Char('/'));
        if (parts.size() >= 4 && parts.at(2) == QLatin1String(SlideTweetCommentCell::kNameMarker)) {
            onUserBtnPressed(
                nullptr, RXUser::initWithUserName(QUrl::fromPercentEncoding(parts.at(3).toUtf8())));
        }
    } else if (path.startsWith(QLatin1String(SlideTweetCommentCell::kBooksPrefix))) {
        // The last path section is the ID, so a path ending in "/42" gives 42. Text that is not a
        // number, or a closing slash, gives 0 and opens nothing.
        const qint64 bookID = path.section(QLatin1Char('/'), -1).toLongLong();
        if (bookID != 0) {
            auto book = std::make_shared<BookModel>();
            book->setBookID(bookID);
            onBookBtnPressed(nullptr, book);
        }
    } else if (path.startsWith(QLatin1String(SlideTweetCommentCell::kSearchPrefix))) {
        // The title is what follows the last equals sign of the last path section: a section
        // "q=Dune" gives "Dune". split() returns at least one part, so last() is valid without an
        // equals sign as well.
        QString title =
            url.path(QUrl::FullyDecoded).section(QLatin1Char('/'), -1).split(u'=').last();
        if (title.endsWith(QString::fromUtf8(kSearchTitleEnd))) {
            title.chop(QString::fromUtf8(kSearchTitleEnd).size());
        }
        searchBook(title);
    }
}

void DynamicDetailsVC::webViewDidChangeContentSize(platform::WebView* webView) {
    // The content can still grow after loading and is then measured again. Changes during loading
    // are left out, since the end of the load brings its own measurement.
    if (webView && !webView->isLoading()) {
        webViewDidFinishLoad(webView);
    }
}

void DynamicDetailsVC::webViewDidFinishLoad(platform::WebView* webView) {
    // One measurement at a time: the reload below may lay the body out again. A page not
    // measured yet has no height: its size comes later.
    if (measuring_ || !webView || webView->contentSize().isEmpty()) {
        return;
    }
    measuring_ = true;
    const double height = std::max(0.0, double(webView->contentSize().height()));
    // Reloading only for a new height ends the circle of measuring, laying out and hearing of the
    // size again. From -1 to 320 reloads, a second 320 does nothing, and growth to 500 reloads
    // once more.
    if (height != tweetContentHeight_) {
        tweetContentHeight_ = height;
        if (topDetialCell_) {
            topDetialCell_->setWebViewHeight(height);
        }
        tableView()->reloadData();
    }
    measuring_ = false;
}

// ---- The table ----

int DynamicDetailsVC::numberOfSections(platform::TableView*) {
    return 4;
}

int DynamicDetailsVC::numberOfRows(platform::TableView*, int section) {
    switch (section) {
    case PostSection:
    case LikeSection:
        return 1;
    case CommentSection:
        return int(allComments_.size());
    // The likers section has no rows; viewForHeader draws it entirely as a section header.
    default:
        return 0;
    }
}

platform::TableViewCell* DynamicDetailsVC::cellForRow(platform::TableView* tableView,
                                                      const platform::IndexPath& indexPath) {
    tableView->setSeparatorStyle(platform::TableViewCell::SeparatorStyle::None);
    if (indexPath.section() == PostSection) {
        HomeTimelineCell* cell = HomeTimelineViewController::generateCellWith(
            tweet_, tableView, HomeTimelineCell::CellTypeDetailHead);
        // The delegates and the known height are set before setTweet below, so that the page
        // already answers when the body starts to load.
        if (platform::WebView* body = cell->commentContentWebView()) {
            body->setDelegate(this);
        }
        cell->setDelegate(this);
        cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
        if (tweetContentHeight_ >= 0) {
            cell->setWebViewHeight(tweetContentHeight_);
        }
        // The body is rendered again only for another post.
        if (cell->tweet() != tweet_) {
            cell->setTweet(tweet_);
        }
        // Remembered because the book card update, the body measurement and the stop of loading on
        // leaving all reach the cell outside the table's callbacks.
        topDetialCell_ = cell;
        return cell;
    }
    if (indexPath.section() == LikeSection) {
        // The table may let go of the row while it is out of view: made again then.
        if (!likeBtnCell_) {
            makeLikeBtnCell();
        }
        return likeBtnCell_;
    }
    const QString identifier = QString::fromLatin1(kCommentCellIdentifier);
    auto* cell = dynamic_cast<SlideTweetCommentCell*>(tableView->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new SlideTweetCommentCell(view()->bounds().width(), identifier);
    }
    cell->setSeparatorLineInset(QEBConstants::contentLeftMarginInTweet());
    cell->setDelegate(this);
    // The row is valid as long as the table's count matches allComments_; each change to the list
    // must therefore be followed by a reload.
    const auto& comment = allComments_.at(size_t(indexPath.row()));
    const qint64 me = UserPinProvider::userID();
    // A comment without a user never counts as one's own.
    cell->resetCommentInfo(comment, comment->user() && comment->user()->userID() == me);
    return cell;
}

std::optional<qreal> DynamicDetailsVC::heightForRow(platform::TableView* tableView,
                                                    const platform::IndexPath& indexPath) {
    if (indexPath.section() == PostSection) {
        // The cell's height without its body, the measured body and two intervals are added up:
        // 120, 340 and twice 10 give 480. Before the measurement the body counts as 0, and
        // webViewDidFinishLoad reloads the table once the height is known.
        return HomeTimelineViewController::generateCellHeightWith(
                   tweet_, tableView, HomeTimelineCell::CellTypeDetailHead) +
               std::max(0.0, tweetContentHeight_) + 2 * QEBConstants::cellInterval();
    }
    if (indexPath.section() == LikeSection) {
        // The row exists for a local note too, as numberOfRows counts it, so the zero height is
        // what takes it off the page.
        return isLocalNote() ? 0 : RXUserCell::cellHeight();
    }
    const auto& comment = allComments_.at(size_t(indexPath.row()));
    // The height is worked out on the first request, for the table's width at that moment, and
    // kept on the comment. 0 or less means not worked out yet.
    if (comment->height() <= 0) {
        comment->setHeight(SlideTweetCommentCell::requiredRowHeightInTableView(
            comment, tableView->bounds().width()));
    }
    return comment->height();
}

platform::View* DynamicDetailsVC::viewForHeader(platform::TableView* tableView, int section) {
    // heightForHeader tests the same condition; the two must stay in step, or the header would get
    // a height without a view or a view without a height.
    if (section != LikersSection || allRecommends_.empty()) {
        return nullptr;
    }
    if (!recommendSectionCell_) {
        auto* row = new RecommendSectionCell(tableView->bounds().width(),
                                             QString::fromLatin1(kRecommendSectionIdentifier));
        row->setParent(this);
        row->setDelegate(this);
        row->moreBtn()->addTarget(this, &DynamicDetailsVC::onMoreRecommendBtnPressed,
                                  platform::Control::TouchUpInside);
        recommendSectionCell_ = row;
    }
    // The header is made once and reused, so the current likes are handed to it on each call; a
    // reload is enough to show new ones.
    recommendSectionCell_->setRecommends(allRecommends_, totalRecommentsCount_);
    return recommendSectionCell_;
}

std::optional<qreal> DynamicDetailsVC::heightForHeader(platform::TableView*, int section) {
    if (section == LikersSection && !allRecommends_.empty()) {
        return RXUserCell::cellHeight();
    }
    return 0;
}

platform::View* DynamicDetailsVC::viewForFooter(platform::TableView*, int) {
    return nullptr;
}

std::optional<qreal> DynamicDetailsVC::heightForFooter(platform::TableView*, int) {
    return 0;
}

void DynamicDetailsVC::didSelectRow(platform::TableView* tableView,
                                    const platform::IndexPath& indexPath) {
    if (indexPath.section() == CommentSection) {
        onReplyCommentBtnPressed(tableView->cellForRow(indexPath),
                                 allComments_.at(size_t(indexPath.row())));
        tableView->deselectRow(indexPath, true);
        return;
    }
    // Beyond comments, only the post row reacts, and only when the post is a comment that names
    // the post it quotes.
    if (indexPath.section() != PostSection || !tweet_ || !tweet_->isCommentTweet() ||
        tweet_->commentOriginGuid().isEmpty()) {
        return;
    }
    auto* cell = qobject_cast<HomeTimelineCommentCell*>(tableView->cellForRow(indexPath));
    if (!cell) {
        return;
    }
    platform::View* quoted = cell->commentedViewContainer();
    if (quoted) {
        quoted->setBackgroundColor(ddGrey(kQuotedPressedGrey));
    }
    QPointer<DynamicDetailsVC> weak(this);
    // The box is tracked apart from the page because its cell may be gone by the time the delayed
    // call runs.
    QPointer<platform::View> box(quoted);
    // Copied now, since a load finishing during the delay may replace tweet_.
    const QString guid = tweet_->commentOriginGuid();
    platform::DelayedCalls::perform(
        this, kDdQuotedTapCall, kQuotedTapDelayMs, [weak, box, guid, indexPath] {
            // The colour is restored before the page is checked, so the box does not stay in its
            // pressed shade when the page has left its navigation stack.
            if (box) {
                box->setBackgroundColor(ddGrey(kQuotedGrey));
            }
            if (!weak || !weak->navigationController()) {
                return;
            }
            auto* quotedPage = new DynamicDetailsVC(ByGuid{}, guid, false);
            RXRightSlideChild::setSlideParentVC(*quotedPage,
                                                RXRightSlideChild::slideParentVC(*weak));
            weak->navigationController()->pushViewController(quotedPage, true);
            weak->tableView()->deselectRow(indexPath, true);
        });
}

bool DynamicDetailsVC::gestureRecognizerShouldRecognizeSimultaneously(
    platform::GestureRecognizer*, platform::GestureRecognizer*) {
    return true;
}
