/*
 * Asks where to share a freshly published post and carries out the answer. alertShareWithTweet
 * stores the post, the screen and the button titles; the prompt's dismissal comes back to
 * alertViewClickedButtonAtIndex, which picks a share by title and then forgets everything. Both
 * shares read the stored post, so they have to run before that. The single shared instance holds
 * one post at a time.
 */
#include "src/share/BookReviewShareManager.h"

#include "src/app/MainTab.h"
#include "src/app/PortraitNavigationController.h"
#include "src/app/ScreenFactory.h"
#include "src/share/StoreMobileSite.h"
#include "src/share/TweetShareText.h"
#include "src/share/TweetShareView.h"
#include "src/ui/Resizable.h"

#include "platform/components/BlockAlertView.h"
#include "platform/components/ProgressHud.h"
#include "platform/sdk/messaging/MessagingPlatformClient.h"
#include "platform/views/ViewController.h"

namespace bookreviewsharemanager {

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace bookreviewsharemanager

BookReviewShareManager& BookReviewShareManager::sharedInstance() {
    static BookReviewShareManager manager;
    return manager;
}

void BookReviewShareManager::alertShareWithTweet(const std::shared_ptr<RXTweetInfo>& tweet,
                                                 QObject* delegate) {
    tweet_ = tweet;
    delegate_ = delegate;
    auto* alert = new platform::BlockAlertView(bookreviewsharemanager::utf8(kAlertTitle),
                                               bookreviewsharemanager::utf8(kAlertMessage));
    buttonTitles_.clear();
    // The prompt decides each button's index, so the list grows to fit it: index 3 on an empty
    // list makes four entries, of which the first three stay blank until their own titles arrive.
    const auto addTitle = [this](int index, const QString& title) {
        buttonTitles_.resize(std::max<qsizetype>(buttonTitles_.size(), index + 1));
        buttonTitles_[index] = title;
    };
    addTitle(alert->setCancelButtonWithTitle(bookreviewsharemanager::utf8(kCancelTitle)),
             bookreviewsharemanager::utf8(kCancelTitle));
    for (const char* title : {kSinaTitle, kWXSessionTitle, kWXTimelineTitle}) {
        addTitle(alert->addButtonWithTitle(bookreviewsharemanager::utf8(title)),
                 bookreviewsharemanager::utf8(title));
    }
    // A guarded pointer, because the alert may be deleted before the closure runs; the handler
    // then gets null. Capturing `this` is fine, as the shared instance lives until the program
    // ends.
    const QPointer<platform::BlockAlertView> shown(alert);
    alert->setDidDismiss(
        [this, shown](int index) { alertViewClickedButtonAtIndex(shown.data(), index); });
    alertView_ = alert;
    alert->show();
}

platform::BlockAlertView* BookReviewShareManager::alertView() const {
    return alertView_;
}

void BookReviewShareManager::alertViewClickedButtonAtIndex(platform::BlockAlertView*, int index) {
    // An index outside the list, such as -1, gives a null title that matches no branch, as does
    // the cancel title; the prompt's data is then just forgotten.
    const QString title =
        index >= 0 && index < buttonTitles_.size() ? buttonTitles_.at(index) : QString();
    if (title == bookreviewsharemanager::utf8(kSinaTitle)) {
        shareToSina();
    } else if (title == bookreviewsharemanager::utf8(kWXSessionTitle) ||
               title == bookreviewsharemanager::utf8(kWXTimelineTitle)) {
        if (!platform::MessagingPlatformClient::shared().isAppInstalled()) {
            platform::ProgressHud::showErrorWithStatus(
                bookreviewsharemanager::utf8(kWXNotInstalledText));
        } else {
            // Drawn after the check that the app is installed, so no picture is rendered for a
            // share that cannot happen. Without a post the image stays null.
            if (shareImage_.isNull() && tweet_) {
                TweetShareView picture(tweet_);
                shareImage_ = picture.shareImage();
            }
            shareBookToWx(title == bookreviewsharemanager::utf8(kWXSessionTitle)
                              ? platform::MessagingPlatformClient::kSceneSession
                              : platform::MessagingPlatformClient::kSceneTimeline);
        }
    }
    // Reached after each answer, also after cancel or a missing app. It comes last because the
    // shares above still need the post, the screen and the picture.
    forget();
}

QString BookReviewShareManager::getShareTitle() const {
    return tweet_ ? TweetShareText::title(*tweet_) : QString();
}

QString BookReviewShareManager::getShareContent() const {
    return tweet_ ? TweetShareText::content(*tweet_, TweetShareText::Rules::PublishPrompt)
                  : QString();
}

void BookReviewShareManager::shareToSina() {
    // The screen that published the post presents the composer; gone, nothing is shown.
    if (!delegate_) {
        return;
    }
    const QUrl link(StoreMobileSite::home() + QLatin1String(kSinaLinkPath));
    std::unique_ptr<platform::ViewController> composer = ScreenFactory::shared().makeShareWithImgVC(
        platform::Image(), getShareContent(), kSinaChannel, QUrl(), link);
    auto* navigation = new PortraitNavigationController(composer.release());
    navigation->setModalPresentationStyle(
        platform::ViewController::ModalPresentationStyle::FormSheet);
    // Over the top of the app, not as a semi-modal sheet; nothing else holds it until then.
    MainTab::presentViewController(navigation, false);
    // Without a presenter the presentation did not take place, so the navigation controller is
    // deleted here together with the composer it was given.
    if (!navigation->presentingViewController()) {
        navigation->deleteLater();
    }
}

// Sends the picture already held in shareImage_ and does not draw it, so the caller prepares it
// first. The full picture goes as PNG and a reduced copy as the thumbnail; bText is false because
// this is a media message, not plain text.
void BookReviewShareManager::shareBookToWx(qint32 scene) {
    platform::MessagingPlatformClient::SendMessageRequest request;
    request.title = getShareTitle();
    request.imageData = shareImage_.pngData();
    request.thumbData = Resizable::wxThumbDataWithCompressionQuality(shareImage_, kWXThumbQuality);
    request.bText = false;
    request.scene = scene;
    platform::MessagingPlatformClient::shared().sendReq(request);
}

// Clearing alertView_ drops the pointer without closing the prompt; reset() is what closes one.
void BookReviewShareManager::forget() {
    tweet_.reset();
    delegate_ = nullptr;
    shareImage_ = platform::Image();
    alertView_ = nullptr;
    buttonTitles_.clear();
}

void BookReviewShareManager::reset() {
    if (alertView_) {
        // The handler is removed first, otherwise the dismissal below would come back as an answer
        // with index -1.
        alertView_->setDidDismiss({});
        alertView_->dismissWithClickedButtonIndex(-1, false);
    }
    forget();
}
