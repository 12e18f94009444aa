/*
 * Keeps a list of favourite posts that can go stale and can hold deleted posts. A notification
 * only raises isNeedRefresh_; the next viewWillAppear consumes the flag and empties the list. A
 * tap on a deleted post parks it in tweetToUnFav_, the dialog's button calls removeTweetFromFav,
 * and the row goes after the server's reply. The dialog and request blocks hold a QPointer,
 * because the page can be destroyed before they run.
 */
#include "community/posts/MineFavVC.h"

#include "data/RXTweetInfo.h"
#include "net/RXRequest.h"
#include "ui/QVBaseToastView.h"
#include "ui/QVOptionalToastView.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DelayedCalls.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Image.h"

namespace {

const QString kFavDeselectCall = QStringLiteral("deselectFavouriteRow");

QString favText(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

MineFavVC::MineFavVC(Tweets tweets, const QString& updateURI, const QString& loadMoreURI,
                     QObject* parent)
    : RightSlideTweetsVC(std::move(tweets), updateURI, loadMoreURI, parent) {}

MineFavVC::~MineFavVC() {
    // The observer block captures a bare `this`, so it has to be gone before the object is.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void MineFavVC::viewDidLoad() {
    RightSlideTweetsVC::viewDidLoad();
    // Cleared before the observer is added: a flag set before the view loaded is dropped.
    isNeedRefresh_ = false;
    platform::NotificationCenter::defaultCenter().addObserver(
        favText(kTweetFavouredNotification), nullptr,
        [this](const platform::Notification&) { OnFavChanged(); }, this);
}

void MineFavVC::viewWillAppear(bool animated) {
    RightSlideTweetsVC::viewWillAppear(animated);
    if (!isNeedRefresh_) {
        return;
    }
    // Emptied here; the base finds the list empty once the page has appeared and pulls to
    // refresh for a logged-in user.
    isNeedRefresh_ = false;
    allTweets().clear();
    if (platform::TableView* table = tableViewTwo()) {
        table->reloadData();
    }
}

void MineFavVC::OnFavChanged() {
    isNeedRefresh_ = true;
}

void MineFavVC::didSelectRow(platform::TableView* tableView, const platform::IndexPath& indexPath) {
    if (tableView != tableViewTwo() || indexPath.row() >= int(allTweets().size())) {
        return;
    }
    const std::shared_ptr<RXTweetInfo> tweet = allTweets().at(size_t(indexPath.row()));
    if (tweet->isDeleted()) {
        tweetToUnFav_ = tweet;
        QPointer<MineFavVC> weak(this);
        std::unique_ptr<QVOptionalToastView> dialog(QVBaseToastView::toastViewOptionWithTitle(
            favText(kUnfavTitle), favText(kUnfavMessage),
            QVToastButtonItem{favText(kCloseTitle), {}},
            QVToastButtonItem{favText(kUnfavTitle), [weak] {
                                  if (weak && weak->tweetToUnFav_) {
                                      weak->removeTweetFromFav();
                                  }
                              }}));
        dialog->show();
        // Once show() has given the dialog a superview, ownership is let go here; otherwise the
        // unique_ptr destroys it at the end of this branch.
        if (dialog->superview()) {
            dialog.release();
        }
    } else {
        onDidSelectSingleTweet(tweet);
    }
    // Both kinds of tap end here. A tap at 0 ms and another at 300 ms leave one pending call,
    // which runs at 800 ms.
    platform::DelayedCalls::cancel(this, kFavDeselectCall);
    platform::DelayedCalls::perform(this, kFavDeselectCall, kFavDeselectDelayMs,
                                    [this] { deselect(); });
}

void MineFavVC::removeTweetFromFav() {
    if (!tweetToUnFav_) {
        return;
    }
    platform::ProgressHud::show(platform::ProgressHud::MaskType::Clear);
    const QString guid = tweetToUnFav_->guid();
    auto sent = RXRequest::initWithMethod(RXRequest::POST, favText(kDeletePath));
    sent->setParameters({{favText(kEntityGuidParam), guid}});
    QPointer<MineFavVC> weak(this);
    // The guid is captured by value, so the row removed is the one that was sent, even if
    // tweetToUnFav_ has changed meanwhile. The progress cover is dismissed before the page is
    // checked, or it would stay on screen when the page is gone.
    sent->setCompletionBlock([weak, guid](const QString&) {
        platform::ProgressHud::dismiss();
        if (!weak) {
            return;
        }
        weak->deleteTweetFromTableView(guid);
        weak->tweetToUnFav_.reset();
    });
    sent->setFailBlock([weak](const QString&, qint64) {
        platform::ProgressHud::showErrorWithStatus(favText(kUnfavFailedText));
        if (weak) {
            weak->tweetToUnFav_.reset();
        }
    });
    sent->start();
}

platform::View* MineFavVC::viewForFooter(platform::TableView* tableView, int) {
    if (!favEmptyView_) {
        favEmptyView_ = new ResultSectionView();
        favEmptyView_->setImage(platform::Image::named(QString::fromLatin1(kEmptyImage)));
        favEmptyView_->setLittleTitle(favText(kEmptyTitle));
        favEmptyView_->setRedBtnTitle(favText(kGotoTimelineTitle),
                                      static_cast<RightSlideTweetsVC*>(this),
                                      &RightSlideTweetsVC::GotoTimeline);
    }
    // Set on each call, because the cached view has to follow the table's current size.
    favEmptyView_->setFrame(QRectF(QPointF(0, 0), tableView->bounds().size()));
    return favEmptyView_;
}
