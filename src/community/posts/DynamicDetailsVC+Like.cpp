// The post detail page's two toggles: the like button of the like row (the request is the base
// page's, sent once the button's animation has ended) and the favourite button of the bottom
// bar (its requests are the page's own and start at the tap). Both buttons always end showing
// the post's real state: a refused or failed like and a refused favourite switch back.

#include "src/community/posts/DynamicDetailsVC.h"

#include "src/community/people/TimeLineDynamicLikeBtnCell.h"
#include "src/data/RXTweetInfo.h"
#include "src/data/RXUser.h"
#include "src/data/UserPinProvider.h"
#include "src/net/RXRequest.h"
#include "src/net/ServerReply.h"
#include "src/ui/DuoStateButton.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"

namespace {

void dlError(const char* text) {
    platform::ProgressHud::showErrorWithStatus(QString::fromUtf8(text));
    platform::ProgressHud::dismissWithDelay(DynamicDetailsVC::kHudSeconds);
}

// What the base page's like request reports to: the base sets only the selected state of the
// button it is given after a failure, so the page hands it this stand-in and puts the real
// button back in the post's state instead.
class DlLikeStateRelay : public DuoStateButton {
public:
    DlLikeStateRelay(DynamicDetailsVC* page, std::function<void()> failed)
        : page_(page)
        , failed_(std::move(failed)) {
        setHidden(true);
    }
    void setSelected(bool selected) override {
        DuoStateButton::setSelected(selected);
        if (page_ && failed_) {
            failed_();
        }
    }

private:
    QPointer<DynamicDetailsVC> page_;
    std::function<void()> failed_;
};

QTransform dlScaled(double factor) {
    return QTransform::fromScale(factor, factor);
}

} // namespace

// ---- Like ----

void DynamicDetailsVC::restoreLikeState() {
    if (likeBtnCell_ && tweet_) {
        likeBtnCell_->recommendBtn()->setIsOnState(tweet_->isRecommendedByMyself());
    }
}

void DynamicDetailsVC::onRecommendBtnPressed(DuoStateButton* button) {
    if (!button || !tweet_) {
        return;
    }
    // One's own post cannot be liked.
    if (tweet_->user() && tweet_->user()->userID() == UserPinProvider::userID()) {
        platform::ProgressHud::showText(QString::fromUtf8(kOwnPostLikeText));
        platform::ProgressHud::dismissWithDelay(kHudSeconds);
        return;
    }
    platform::AnalyticsClient::eventsAndPages().event(QString::fromUtf8(kLikeEvent));
    // The button stays disabled until its animation ends.
    button->setUserInteractionEnabled(false);
    QPointer<DynamicDetailsVC> page(this);
    QPointer<DuoStateButton> target(button);
    const std::shared_ptr<RXTweetInfo> liked = tweet_;
    const auto send = [page, target, liked] {
        if (page && target && page->tweet_ == liked) {
            page->onRecommendBtnPressed(target, liked);
        }
    };
    // An unlike shrinks the button back into place, a like pops a copy off it; the request goes
    // once the animation has ended.
    animateToggle(button, !liked->isRecommendedByMyself(), kLikeOffImage, kLikeOnImage, send);
}

void DynamicDetailsVC::onRecommendBtnPressed(DuoStateButton* button,
                                             const std::shared_ptr<RXTweetInfo>& tweet) {
    if (!button || !tweet) {
        return;
    }
    // The base refuses a visitor, one's own post and a page with a request of its own.
    const bool refused = !UserPinProvider::loggedIn() || request() ||
                         (tweet->user() && tweet->user()->userID() == UserPinProvider::userID());
    QPointer<DynamicDetailsVC> page(this);
    auto* relay = new DlLikeStateRelay(this, [page] {
        if (page) {
            page->restoreLikeState();
        }
    });
    relay->setParent(this);
    RightSlideTableViewController::onRecommendBtnPressed(relay, tweet);
    if (refused) {
        restoreLikeState();
        relay->deleteLater();
    }
}

// ---- Favourite ----

void DynamicDetailsVC::animateToggle(DuoStateButton* button, bool turningOn, const char* offImage,
                                     const char* onImage, std::function<void()> done) {
    QPointer<DuoStateButton> target(button);
    if (!turningOn) {
        button->setTransform(dlScaled(kShrinkScale));
        button->setAlpha(0);
        button->setIsOnState(false);
        platform::View::animate(
            kUnlikeAnimationSeconds,
            [target] {
                if (target) {
                    target->setTransform(QTransform());
                    target->setAlpha(1);
                }
            },
            [target, done](bool) {
                if (target) {
                    target->setUserInteractionEnabled(true);
                }
                if (done) {
                    done();
                }
            });
        return;
    }
    auto copy = DuoStateButton::buttonWithOffStateImageOnStateImage(QString::fromLatin1(offImage),
                                                                    QString::fromLatin1(onImage));
    copy->setFrame(button->frame());
    copy->setIsOnState(true);
    QPointer<DuoStateButton> pop(copy.get());
    if (button->superview()) {
        button->superview()->addSubview(copy.release());
    }
    button->setIsOnState(true);
    platform::View::animate(
        kLikeAnimationSeconds,
        [pop] {
            if (pop) {
                pop->setTransform(dlScaled(kPopScale));
                pop->setAlpha(0);
            }
        },
        [target, pop, done](bool) {
            if (target) {
                target->setTransform(QTransform());
                target->setAlpha(1);
                target->setUserInteractionEnabled(true);
            }
            if (pop) {
                pop->removeFromSuperview();
            }
            if (done) {
                done();
            }
        });
}

void DynamicDetailsVC::tweetDetailButtomClickFavBtn() {
    DuoStateButton* button = detailToolBar_ ? detailToolBar_->favdBtn() : nullptr;
    if (!button || !tweet_) {
        return;
    }
    button->setUserInteractionEnabled(false);
    const bool favourited = tweet_->isFavByMyself();
    animateToggle(button, !favourited, TweetDetailButtomToolbar::kFavOffImage,
                  TweetDetailButtomToolbar::kFavOnImage, {});
    if (favourited) {
        removeTweetFromFav();
    } else {
        addTweetToFav();
    }
    platform::AnalyticsClient::eventsAndPages().event(QString::fromUtf8(kFavEvent));
}

void DynamicDetailsVC::addTweetToFav() {
    DuoStateButton* button = detailToolBar_->favdBtn();
    // A favourite refused before sending leaves the button off again.
    if (!UserPinProvider::loggedIn()) {
        dlError(kFavLoginText);
        platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QVMsgUserNeedLogin));
        button->setIsOnState(false);
        return;
    }
    if (tweet_->commentDeleted() || (!tweet_->isCommentTweet() && tweet_->isDeleted())) {
        dlError(kDeletedFavText);
        button->setIsOnState(false);
        return;
    }
    button->setEnabled(false);
    if (tweet_->isFavByMyself()) {
        return;
    }
    sendFavourite(true);
}

void DynamicDetailsVC::removeTweetFromFav() {
    detailToolBar_->favdBtn()->setEnabled(false);
    if (!tweet_->isFavByMyself()) {
        return;
    }
    sendFavourite(false);
}

void DynamicDetailsVC::sendFavourite(bool adding) {
    auto sent = RXRequest::initWithMethod(RXRequest::POST,
                                          QString::fromLatin1(adding ? kFavPath : kUnfavPath));
    sent->setParameters({{QString::fromLatin1(kGuidParam), tweet_->guid()}});
    QPointer<DuoStateButton> button(detailToolBar_->favdBtn());
    QPointer<DynamicDetailsVC> page(this);
    const std::shared_ptr<RXTweetInfo> post = tweet_;
    std::weak_ptr<RXRequest> asked = sent;
    const auto forget = [page, asked] {
        if (page && page->favRequest_ == asked.lock()) {
            page->favRequest_.reset();
        }
    };
    sent->setCompletionBlock([button, post, adding, forget](const QString&) {
        forget();
        if (button) {
            button->setEnabled(true);
        }
        post->setIsFavByMyself(adding);
        platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(kFavouredNotification));
    });
    sent->setFailBlock([button, adding, forget](const QString&, qint64) {
        forget();
        dlError(adding ? kFavFailedText : kUnfavFailedText);
        if (button) {
            button->setEnabled(true);
            button->setIsOnState(!adding);
        }
    });
    favRequest_ = sent;
    sent->start();
}
