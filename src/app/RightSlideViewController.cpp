/*
 * Turns taps in community post cells into new slide-in pages, and handles likes. The navigation
 * handlers check their input, have the screen factory make a page and pass it to one private
 * helper, which gives it to the sliding code with this controller as host. Photos go to the image
 * browser instead. A like runs as a separate request whose callbacks change the shared post object
 * first and then bring the button into line with it.
 */
#include "app/RightSlideViewController.h"
#include "src/community/posts/TweetImageBrowser.h"

#include "app/CommunityLinkPolicy.h"
#include "app/RXRightSlide.h"
#include "app/RXRightSlideChild.h"
#include "app/ScreenFactory.h"
#include "app/ShellManagers.h"
#include "data/BookModel.h"
#include "data/RXTweetInfo.h"
#include "data/RXUser.h"
#include "data/UserPinProvider.h"
#include "net/RXRequest.h"
#include "net/ServerReply.h"
#include "ui/DuoStateButton.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/View.h"

#include <algorithm>

namespace {

void showHudError(const char* text) {
    platform::ProgressHud::showErrorWithStatus(QString::fromUtf8(text));
    // Errors raised here clear themselves after kHudSeconds, one second, without a tap.
    platform::ProgressHud::dismissWithDelay(RightSlideViewController::kHudSeconds);
}

} // namespace

RightSlideViewController::RightSlideViewController(QObject* parent)
    : WithRXRequestViewController(parent) {}

RightSlideViewController::~RightSlideViewController() = default;

void RightSlideViewController::viewDidLoad() {
    WithRXRequestViewController::viewDidLoad();
    // The base class has finished its own loading by now; the close or back item and the
    // background are put on top of its result.
    RXRightSlideChild::setupCloseOrBackBarButtonItem(*this);
    view()->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    view()->setBackgroundColor(QColor(kBackgroundGrey, kBackgroundGrey, kBackgroundGrey));
    view()->setOpaque(true);
}

void RightSlideViewController::reveal(std::unique_ptr<platform::ViewController> page) {
    // A null page is ignored, so handlers need not check what the factory returned. Otherwise
    // release() gives up ownership, and the page belongs to the sliding code from this call on.
    if (page) {
        RXRightSlide::revealSlideVC(*this, page.release());
    }
}

void RightSlideViewController::onDidSelectSingleTweet(const std::shared_ptr<RXTweetInfo>& tweet) {
    reveal(ScreenFactory::shared().makeDynamicDetailsVC(tweet, false));
}

void RightSlideViewController::onUserBtnPressed(platform::Control*,
                                                const std::shared_ptr<RXUser>& user) {
    if (user) {
        reveal(ScreenFactory::shared().makeUserProfileSlideVC(user));
    }
}

void RightSlideViewController::searchBook(const QString& bookName) {
    if (!bookName.isEmpty()) {
        reveal(ScreenFactory::shared().makeSearchBookToOpenVC(bookName));
    }
}

void RightSlideViewController::onBookBtnPressed(platform::View*,
                                                const std::shared_ptr<BookModel>& book) {
    // Ids start at 1 here: a book with id 0 or a negative one opens nothing, just like a null
    // book.
    if (book && book->bookID() > 0) {
        reveal(ScreenFactory::shared().makeBookSlideVC2(book->bookID()));
    }
}

void RightSlideViewController::onTweetImageClicked(RXTweetImageThumbnailDisplayer* displayer,
                                                   const std::shared_ptr<RXTweetInfo>& tweet,
                                                   QSizeF boxSize) {
    TweetImageBrowser::onTweetImageClicked(this, displayer, tweet, boxSize);
}

void RightSlideViewController::onHyperLinkPressed(const QUrl& url) {
    // The policy decides whether this callback runs at all and with which address. The web page
    // also receives the controller that this page itself was slid in from, not this page.
    CommunityLinkPolicy::open(url, [this](const QUrl& page) {
        reveal(ScreenFactory::shared().makeQEBWebViewController(
            page, RXRightSlideChild::slideParentVC(*this)));
    });
}

void RightSlideViewController::onRecommendBtnPressed(DuoStateButton* button,
                                                     const std::shared_ptr<RXTweetInfo>& tweet) {
    if (!tweet) {
        return;
    }
    // Login is checked before anything else about the post, so a visitor gets the message and the
    // login notification even on a post that could not be liked anyway.
    if (!UserPinProvider::loggedIn()) {
        showHudError(kLoginFirstText);
        platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QVMsgUserNeedLogin));
        return;
    }
    const qint64 me = ShellManagers::shared().currentUserID();
    // One's own post is passed over silently; a post without a user cannot be matched and goes on.
    if (tweet->user() && tweet->user()->userID() == me) {
        return;
    }
    if (request()) {
        return;
    }
    // Fixed at the tap, so the path sent and the change made on success agree even if the post's
    // flag moves in between. For a liked post it is true: the unlike path is called and success
    // sets the flag to false.
    const bool unliking = tweet->isRecommendedByMyself();
    // Not the page's own request: it outlives the page, holding the post; the button only
    // while it exists.
    auto like = RXRequest::initWithMethod(RXRequest::POST,
                                          QString::fromLatin1(unliking ? kUnlikePath : kLikePath));
    like->setParameters({{QString::fromLatin1(kGuidKey), tweet->guid()}});
    QPointer<DuoStateButton> target(button);
    like->setCompletionBlock([target, tweet, unliking](const QString&) {
        if (unliking) {
            tweet->setIsRecommendedByMyself(false);
            tweet->setRecommendNum(std::max<qint64>(tweet->recommendNum(), 0));
        } else {
            tweet->setIsRecommendedByMyself(true);
        }
        // The button may have gone with its page while the request ran; the post is updated
        // regardless, and only the button's look depends on this check.
        if (target) {
            target->setEnabled(true);
            target->setIsOnState(tweet->isRecommendedByMyself());
        }
        // Runs after the flag has been set, so whatever receives the post sees its new state, with
        // or without a button left on screen.
        ShellManagers::shared().updateSingleTweetInfo(tweet);
    });
    like->setFailBlock([target, tweet](const QString&, qint64) {
        // A failure leaves the post's flag as it was, so the flag tells which action failed: still
        // liked means the unlike did not go through.
        showHudError(tweet->isRecommendedByMyself() ? kUnlikeFailedText : kLikeFailedText);
        if (target) {
            target->setSelected(tweet->isRecommendedByMyself());
            target->setEnabled(true);
        }
    });
    like->start();
}
