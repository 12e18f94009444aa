/*
 * Offers a list of share destinations and carries out the one chosen. show() turns the destination
 * numbers into items, each holding a title, an image name and a member function, and puts them in
 * a sheet on a tablet or a menu bar on a phone. A tap calls that member function, which shares
 * where it has something to send and ends in reportChoice. There the bar is closed, the owner's
 * closure is told the destination, and the content closures are dropped, so the content has to be
 * read before.
 */
#include "src/share/QEBSocialShareUI.h"

#include "src/app/PortraitNavigationController.h"
#include "src/app/ScreenFactory.h"
#include "src/share/ShareTextCut.h"
#include "src/ui/Resizable.h"
#include "src/ui/UIMenuBarItem.h"

#include "platform/components/ShareSheet.h"
#include "platform/core/DeviceProfile.h"
#include "platform/sdk/messaging/MessagingPlatformClient.h"
#include "platform/views/NavigationController.h"
#include "platform/views/ViewController.h"

namespace qebsocialshareui {

const QColor kMenuBarBackground(242, 242, 242);

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

bool messagingInstalled() {
    return platform::MessagingPlatformClient::shared().isAppInstalled();
}

} // namespace qebsocialshareui

QEBSocialShareUI::QEBSocialShareUI(const QList<int>& dests, platform::ViewController* sourceVC,
                                   QObject* parent)
    : QObject(parent)
    , dests_(dests)
    , sourceVC_(sourceVC) {
    setObjectName(QStringLiteral("QEBSocialShareUI"));
}

// The bar may still be on screen when the panel goes; clearing its delegate keeps its dismissal
// from calling a destroyed panel.
QEBSocialShareUI::~QEBSocialShareUI() {
    if (shareMenuBar_) {
        shareMenuBar_->setDelegate(nullptr);
    }
}

// No value means the destination is not offered: the number is unknown, or it is one of the two
// messaging destinations and the app is not installed.
std::optional<QEBSocialShareUI::Item> QEBSocialShareUI::itemFor(int destination) {
    switch (destination) {
    case kDestinationWXChat:
        if (qebsocialshareui::messagingInstalled()) {
            return Item{qebsocialshareui::utf8(kWXChatTitle), QString::fromLatin1(kWXChatImage),
                        &QEBSocialShareUI::shareToWXChat};
        }
        return std::nullopt;
    case kDestinationWXCircle:
        if (qebsocialshareui::messagingInstalled()) {
            return Item{qebsocialshareui::utf8(kWXCircleTitle), QString::fromLatin1(kWXCircleImage),
                        &QEBSocialShareUI::shareToWXCircle};
        }
        return std::nullopt;
    case kDestinationSina:
        return Item{qebsocialshareui::utf8(kSinaTitle), QString::fromLatin1(kSinaImage),
                    &QEBSocialShareUI::shareToSina};
    case kDestinationCommunity:
        return Item{qebsocialshareui::utf8(kCommunityTitle), QString::fromLatin1(kCommunityImage),
                    &QEBSocialShareUI::shareToCommunity};
    default:
        return std::nullopt;
    }
}

// Keeps the order of dests_, duplicates included. With chat and microblog asked for but the
// messaging app absent, the microblog alone remains. The list is built anew on each call, so it
// follows a later installation.
std::vector<QEBSocialShareUI::Item> QEBSocialShareUI::items() const {
    std::vector<Item> items;
    for (const int destination : dests_) {
        if (const std::optional<Item> item = itemFor(destination)) {
            items.push_back(*item);
        }
    }
    return items;
}

QStringList QEBSocialShareUI::itemTitles() const {
    QStringList titles;
    for (const Item& item : items()) {
        titles << item.title;
    }
    return titles;
}

void QEBSocialShareUI::show() {
    // Both ways of showing read the source controller's view, so without one nothing is shown.
    if (!sourceVC_) {
        return;
    }
    if (platform::DeviceProfile::current().isPad()) {
        showPadSheet(items());
    } else {
        showPhoneMenuBar(items());
    }
}

void QEBSocialShareUI::showPadSheet(const std::vector<Item>& items) {
    std::vector<platform::ShareSheet::Item> sheetItems;
    // The sheet can outlive the panel, so its closures hold a guarded pointer and a tap after the
    // panel is gone does nothing. The action is copied because the loop's item no longer exists by
    // the time of the tap.
    const QPointer<QEBSocialShareUI> self(this);
    for (const Item& item : items) {
        const auto action = item.action;
        sheetItems.push_back({platform::Image::named(item.image), item.title, [self, action] {
                                  if (self) {
                                      (self.data()->*action)();
                                  }
                              }});
    }
    // The sheet goes with its dismissal; the panel does not keep it.
    auto* sheet =
        new platform::ShareSheet(std::move(sheetItems), qebsocialshareui::utf8(kShareToTitle));
    shareSheet_ = sheet;
    // Inside a navigation controller the sheet uses that controller's view, which takes in the
    // navigation bar too; otherwise it uses the source's own view.
    platform::NavigationController* navigation = sourceVC_->navigationController();
    sheet->showInView(navigation ? navigation->view() : sourceVC_->view());
}

void QEBSocialShareUI::showPhoneMenuBar(const std::vector<Item>& items) {
    UIMenuBar::Items barItems;
    for (const Item& item : items) {
        const auto action = item.action;
        barItems.push_back(std::make_shared<UIMenuBarItem>(
            item.title, static_cast<QObject*>(this), platform::Image::named(item.image),
            platform::Image::named(item.image + QLatin1String(kPressedSuffix)),
            [action](QObject* target, const QString&) {
                // A null target or one of another class makes the cast give null; the action is
                // then skipped and false is returned.
                auto* panel = qobject_cast<QEBSocialShareUI*>(target);
                if (panel) {
                    (panel->*action)();
                }
                return panel != nullptr;
            }));
    }
    auto* bar =
        new UIMenuBar(QRectF(0, 0, sourceVC_->view()->bounds().width(), kMenuBarHeight), barItems);
    bar->setTitle(qebsocialshareui::utf8(kShareToTitle));
    bar->setBackgroundColor(qebsocialshareui::kMenuBarBackground);
    bar->setDelegate(this);
    // Kept so that reportChoice can close the bar and the destructor can detach from it.
    shareMenuBar_ = bar;
    bar->show();
}

void QEBSocialShareUI::shareToWXChat() {
    shareToWX(platform::MessagingPlatformClient::kSceneSession, kDestinationWXChat);
}

void QEBSocialShareUI::shareToWXCircle() {
    shareToWX(platform::MessagingPlatformClient::kSceneTimeline, kDestinationWXCircle);
}

// The image and text closures run now, at the choice, not when the panel is shown. A missing
// closure leaves its field unset, and so does a text that is empty after the cut to
// kWXMessageLimit.
void QEBSocialShareUI::shareToWX(qint32 scene, int destination) {
    platform::MessagingPlatformClient::SendMessageRequest request;
    request.title = messageTitle_;
    if (imageToShare_) {
        request.thumbData =
            Resizable::wxThumbDataWithCompressionQuality(imageToShare_(), kWXThumbQuality);
    }
    if (wxMessage_) {
        const QString description = ShareTextCut::cut(wxMessage_(), kWXMessageLimit);
        if (!description.isEmpty()) {
            request.description = description;
        }
    }
    request.webpageUrl = linkToShare_;
    request.bText = false;
    request.scene = scene;
    // The platform's answer comes back later through the app's URL, to the app delegate.
    platform::MessagingPlatformClient::shared().sendReq(request);
    // Has to be the last step: it drops the closures used above, and the owner's closure may
    // delete the panel.
    reportChoice(destination);
}

void QEBSocialShareUI::shareToSina() {
    if (sourceVC_) {
        const platform::Image image = imageToShare_ ? imageToShare_() : platform::Image();
        const QString content = weiboContent_ ? weiboContent_() : QString();
        const QUrl link = linkToShare_.isEmpty() ? QUrl() : QUrl(linkToShare_);
        std::unique_ptr<platform::ViewController> composer =
            ScreenFactory::shared().makeShareWithImgVC(image, content, kSinaChannel, QUrl(), link);
        auto* navigation = new PortraitNavigationController(composer.release(), sourceVC_);
        navigation->setModalPresentationStyle(
            platform::ViewController::ModalPresentationStyle::FormSheet);
        // A refused presentation leaves the new navigation controller without a use, so it is
        // deleted. The choice is reported below in either case, and also without a source
        // controller.
        if (!sourceVC_->presentViewController(navigation, true)) {
            navigation->deleteLater();
        }
    }
    reportChoice(kDestinationSina);
}

// Nothing is sent from here; the post to the community is left to whoever receives the destination
// through didChoose_.
void QEBSocialShareUI::shareToCommunity() {
    reportChoice(kDestinationCommunity);
}

void QEBSocialShareUI::reportChoice(int destination) {
    if (shareMenuBar_) {
        // Detached before the dismissal, so closing the bar after a choice does not come back
        // through menuBarDidDismissWithIndex.
        shareMenuBar_->setDelegate(nullptr);
        shareMenuBar_->dismiss();
    }
    shareMenuBar_ = nullptr;
    // The closure runs from a copy: it may drop the panel, which is then left alone.
    const ChooseBlock choose = didChoose_;
    const QPointer<QEBSocialShareUI> self(this);
    if (choose) {
        choose(destination);
    }
    // Dropping the closures releases whatever they captured and makes the report a single one: a
    // second call finds didChoose_ empty. The title and the link are left as they are.
    if (self) {
        imageToShare_ = nullptr;
        weiboContent_ = nullptr;
        wxMessage_ = nullptr;
        didChoose_ = nullptr;
    }
}

// Reached when the bar closes while this panel is still its delegate. Just the pointer is
// forgotten; didChoose_ is not called and the closures stay, so show() can offer the same content
// again.
void QEBSocialShareUI::menuBarDidDismissWithIndex(UIMenuBar*, qint64) {
    shareMenuBar_ = nullptr;
}
