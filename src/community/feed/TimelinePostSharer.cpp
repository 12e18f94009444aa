/*
 * Carries one pressed post from the share button to the chosen destination. The press stores the
 * post, draws its picture into shareImg_ and opens a sheet or a menu bar, depending on the device;
 * both lead to choose, which picks the microblog composer or the messaging client by title. The
 * post is held weakly, so each later step locks it again and gives up if it is gone. The visible
 * titles double as keys, so the code that builds and compares them must use the same constants.
 */
#include "src/community/feed/TimelinePostSharer.h"

#include "src/app/PortraitNavigationController.h"
#include "src/app/ScreenFactory.h"
#include "src/data/RXTweetInfo.h"
#include "src/share/StoreMobileSite.h"
#include "src/share/TweetShareText.h"
#include "src/share/TweetShareView.h"
#include "src/ui/Resizable.h"
#include "src/ui/UIMenuBarItem.h"

#include "platform/components/ShareSheet.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/sdk/messaging/MessagingPlatformClient.h"
#include "platform/views/NavigationController.h"
#include "platform/views/ViewController.h"

namespace timelinepostsharer {

const QColor kMenuBarBackground(242, 242, 242);

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Falls through to the Moments icon for an unknown title, so a new destination needs its own
// branch here as well as in choose.
QString imageName(const QString& title) {
    if (title == utf8(TimelinePostSharer::kSinaTitle)) {
        return QString::fromLatin1(TimelinePostSharer::kSinaImage);
    }
    if (title == utf8(TimelinePostSharer::kWXSessionTitle)) {
        return QString::fromLatin1(TimelinePostSharer::kWXSessionImage);
    }
    return QString::fromLatin1(TimelinePostSharer::kWXTimelineImage);
}

} // namespace timelinepostsharer

TimelinePostSharer::TimelinePostSharer(platform::ViewController* list)
    : QObject(list)
    , list_(list) {
    setObjectName(QStringLiteral("TimelinePostSharer"));
}

// An open bar has this object as its delegate and its items' target, so it is detached and closed
// first.
TimelinePostSharer::~TimelinePostSharer() {
    dismissShareMenu();
}

QStringList TimelinePostSharer::shareTitles() {
    using timelinepostsharer::utf8;
    QStringList titles{utf8(kSinaTitle)};
    // Asked at each share, so installing the messaging app changes the next panel without a
    // restart.
    if (platform::MessagingPlatformClient::shared().isAppInstalled()) {
        titles << utf8(kWXSessionTitle) << utf8(kWXTimelineTitle);
    }
    return titles;
}

void TimelinePostSharer::tweetButtomToolbarClickShareBtn(
    QObject*, const std::shared_ptr<RXTweetInfo>& tweet) {
    // Assigned to a weak pointer: the caller's side must keep the post alive while the panel is
    // open. The event below is counted even when shareTweet finds nothing to show.
    tweet_ = tweet;
    shareTweet();
    platform::AnalyticsClient::eventsAndPages().event(timelinepostsharer::utf8(kAnalyticsEvent));
}

void TimelinePostSharer::shareTweet() {
    const std::shared_ptr<RXTweetInfo> tweet = tweet_.lock();
    if (!tweet || !list_) {
        return;
    }
    TweetShareView picture(tweet);
    // Drawn before the panel opens and kept, because shareBookToWx reads it only after a
    // destination has been chosen.
    shareImg_ = picture.shareImage();
    const QStringList titles = shareTitles();
    if (platform::DeviceProfile::current().isPad()) {
        showPadSheet(titles);
    } else {
        showPhoneMenuBar(titles);
    }
}

void TimelinePostSharer::showPadSheet(const QStringList& titles) {
    std::vector<platform::ShareSheet::Item> items;
    // The sheet's callback and the delayed block can both run after the list and its sharer are
    // gone. They hold a weak pointer and test it at the last moment, and the title is copied
    // because the loop variable will not exist by then.
    QPointer<TimelinePostSharer> weak(this);
    for (const QString& title : titles) {
        items.push_back(
            {platform::Image::named(timelinepostsharer::imageName(title)), title, [weak, title] {
                 platform::DispatchQueue::after(kPadShareDelayMs, platform::DispatchQueue::main(),
                                                [weak, title] {
                                                    if (weak) {
                                                        weak->choose(title);
                                                    }
                                                });
             }});
    }
    auto* sheet =
        new platform::ShareSheet(std::move(items), timelinepostsharer::utf8(kShareToTitle));
    shareSheet_ = sheet;
    // A list outside a navigation controller shows the sheet over its own view instead.
    platform::NavigationController* navigation = list_->navigationController();
    sheet->showInView(navigation ? navigation->view() : list_->view());
}

void TimelinePostSharer::showPhoneMenuBar(const QStringList& titles) {
    UIMenuBar::Items items;
    for (const QString& title : titles) {
        const QString image = timelinepostsharer::imageName(title);
        items.push_back(std::make_shared<UIMenuBarItem>(
            title, static_cast<QObject*>(this), platform::Image::named(image),
            platform::Image::named(image + QLatin1String(kPressedSuffix)),
            [](QObject* target, const QString& itemTitle) {
                auto* sharer = qobject_cast<TimelinePostSharer*>(target);
                if (sharer) {
                    sharer->choose(itemTitle);
                }
                return sharer != nullptr;
            }));
    }
    // The old bar must be detached before the new one is stored: the bar callbacks below clear
    // shareMenuBar_ without checking which bar sent them, and would otherwise drop the new one.
    dismissShareMenu();
    auto* bar = new UIMenuBar(QRectF(0, 0, list_->view()->bounds().width(), kMenuBarHeight), items);
    bar->setTitle(timelinepostsharer::utf8(kShareToTitle));
    bar->setBackgroundColor(timelinepostsharer::kMenuBarBackground);
    bar->setDelegate(this);
    shareMenuBar_ = bar;
    bar->show();
}

// Everything but the Sina title goes to shareToWechatCircle, which compares the title again and
// sends nothing for one it does not know.
void TimelinePostSharer::choose(const QString& title) {
    if (title == timelinepostsharer::utf8(kSinaTitle)) {
        shareToSina();
    } else {
        shareToWechatCircle(title);
    }
}

void TimelinePostSharer::dismissShareMenu() {
    if (shareMenuBar_) {
        // Cleared before dismiss, so closing the bar from here does not call back into this
        // object.
        shareMenuBar_->setDelegate(nullptr);
        shareMenuBar_->dismiss();
    }
    shareMenuBar_ = nullptr;
}

void TimelinePostSharer::shareToSina(const QVariant&) {
    // Closed before the checks, so the panel goes away even if the post or the list no longer
    // exists.
    dismissShareMenu();
    const std::shared_ptr<RXTweetInfo> tweet = tweet_.lock();
    if (!tweet || !list_) {
        return;
    }
    const QUrl link(StoreMobileSite::home() + QLatin1String(kSinaLinkPath));
    // The image argument is empty: the composer gets the text and the link, not the picture in
    // shareImg_.
    std::unique_ptr<platform::ViewController> composer = ScreenFactory::shared().makeShareWithImgVC(
        platform::Image(), shareContent(*tweet), kSinaChannel, QUrl(), link);
    auto* navigation = new PortraitNavigationController(composer.release(), list_);
    navigation->setModalPresentationStyle(
        platform::ViewController::ModalPresentationStyle::FormSheet);
    // Modally over the list, not as a semi-modal sheet.
    if (!list_->presentViewController(navigation, true)) {
        // A refused presentation leaves the new controller without a use, so it is dropped here;
        // deleteLater puts the deletion off until control returns to the event loop.
        navigation->deleteLater();
    }
}

void TimelinePostSharer::shareToWechatCircle(const QVariant& title) {
    using timelinepostsharer::utf8;
    // The parameter is a variant, so a value that is not text skips the sending and still closes
    // the panel.
    if (title.typeId() == QMetaType::QString) {
        const QString text = title.toString();
        if (text == utf8(kWXTimelineTitle)) {
            shareBookToWx(platform::MessagingPlatformClient::kSceneTimeline);
        } else if (text == utf8(kWXSessionTitle)) {
            shareBookToWx(platform::MessagingPlatformClient::kSceneSession);
        }
    }
    dismissShareMenu();
}

void TimelinePostSharer::shareBookToWx(qint32 scene) {
    const std::shared_ptr<RXTweetInfo> tweet = tweet_.lock();
    if (!tweet) {
        return;
    }
    platform::MessagingPlatformClient::SendMessageRequest request;
    // Marks the message as a picture rather than text. The full image and the thumbnail both come
    // from shareImg_, so shareTweet must have run for this post before.
    request.bText = false;
    request.title = shareTitle(*tweet);
    request.imageData = shareImg_.pngData();
    request.thumbData = Resizable::wxThumbDataWithCompressionQuality(shareImg_, kWXThumbQuality);
    request.scene = scene;
    // The result is not awaited: the platform's answer comes back through the app's URL.
    platform::MessagingPlatformClient::shared().sendReq(request);
}

// Selection and dismissal both just forget the bar. A later dismissShareMenu then finds null and
// does not dismiss a bar that is already closing.
void TimelinePostSharer::menuBarDidSelectAtIndex(UIMenuBar*, qint32) {
    shareMenuBar_ = nullptr;
}

void TimelinePostSharer::menuBarDidDismissWithIndex(UIMenuBar*, qint64) {
    shareMenuBar_ = nullptr;
}

// ---- Title and text ----

QString TimelinePostSharer::getShareTitle() const {
    const std::shared_ptr<RXTweetInfo> tweet = tweet_.lock();
    return tweet ? shareTitle(*tweet) : QString();
}

QString TimelinePostSharer::getShareContent() const {
    const std::shared_ptr<RXTweetInfo> tweet = tweet_.lock();
    return tweet ? shareContent(*tweet) : QString();
}

QString TimelinePostSharer::shareTitle(const RXTweetInfo& tweet) {
    return TweetShareText::title(tweet);
}

QString TimelinePostSharer::shareContent(const RXTweetInfo& tweet) {
    return TweetShareText::content(tweet, TweetShareText::Rules::Timeline);
}

QString TimelinePostSharer::removeHTML(const QString& text) {
    return TweetShareText::removeHTML(text);
}
