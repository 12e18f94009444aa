#pragma once
// A reusable share panel: one item per destination given (the messaging platform's chat and
// moments only when its app is installed, the microblog and the community always), in the menu
// bar that slides up on a phone or the icon sheet on a tablet. A chat or moments choice sends a
// web-page message to the messaging platform here, a microblog choice opens the microblog
// composer over the source screen, a community choice does nothing here; then the owner's
// closure hears which destination was chosen. The texts and the picture come from the owner's
// closures, asked only when a choice needs them.
//
// A panel serves one choice: after it the closures are dropped. The owner keeps the panel alive
// while it is shown. Main thread only.

#include "src/ui/UIMenuBar.h"

#include "platform/views/Image.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <optional>
#include <vector>

namespace platform {
class ViewController;
}

class QEBSocialShareUI : public QObject, public UIMenuBarDelegate {
    Q_OBJECT

public:
    // ---- Destinations (a bit each) ----
    static constexpr int kDestinationWXChat = 1;
    static constexpr int kDestinationWXCircle = 2;
    static constexpr int kDestinationSina = 4;
    static constexpr int kDestinationCommunity = 8;

    static constexpr char kWXChatTitle[] = "微信好友";
    static constexpr char kWXCircleTitle[] = "微信朋友圈";
    static constexpr char kSinaTitle[] = "新浪微博";
    static constexpr char kCommunityTitle[] = "社区";
    static constexpr char kWXChatImage[] = "Share_WeChat";
    static constexpr char kWXCircleImage[] = "Share_FriendsCircle";
    static constexpr char kSinaImage[] = "Share_Sina";
    static constexpr char kCommunityImage[] = "Share_Community";
    static constexpr char kPressedSuffix[] = "_Press";
    static constexpr char kShareToTitle[] = "分享到";
    static constexpr qreal kMenuBarHeight = 200;
    static constexpr qreal kPadIconSize = 76;
    static constexpr double kWXThumbQuality = 0.8;
    // A message description longer than this is cut to it and "…".
    static constexpr qsizetype kWXMessageLimit = 200;
    static constexpr int kSinaChannel = 1;

    using TextBlock = std::function<QString()>;
    using ImageBlock = std::function<platform::Image()>;
    using ChooseBlock = std::function<void(int destination)>;

    // `dests` in display order; `sourceVC` (not owned) shows the panel and presents the
    // composer.
    QEBSocialShareUI(const QList<int>& dests, platform::ViewController* sourceVC,
                     QObject* parent = nullptr);
    ~QEBSocialShareUI() override;

    const QList<int>& dests() const { return dests_; }
    platform::ViewController* sourceVC() const { return sourceVC_; }
    QString linkToShare() const { return linkToShare_; }
    void setLinkToShare(const QString& link) { linkToShare_ = link; }
    QString messageTitle() const { return messageTitle_; }
    void setMessageTitle(const QString& title) { messageTitle_ = title; }
    const TextBlock& weiboContent() const { return weiboContent_; }
    void setWeiboContent(TextBlock block) { weiboContent_ = std::move(block); }
    const TextBlock& wxMessage() const { return wxMessage_; }
    void setWxMessage(TextBlock block) { wxMessage_ = std::move(block); }
    const ImageBlock& imageToShare() const { return imageToShare_; }
    void setImageToShare(ImageBlock block) { imageToShare_ = std::move(block); }
    const ChooseBlock& didChooseShareDestinationBlock() const { return didChoose_; }
    void setDidChooseShareDestinationBlock(ChooseBlock block) { didChoose_ = std::move(block); }

    // The titles of the items `dests` gives now, in order.
    QStringList itemTitles() const;
    void show();

    // ---- Item actions ----
    void shareToWXChat();
    void shareToWXCircle();
    void shareToSina();
    void shareToCommunity();

    // ---- What is up (tests and screenshots) ----
    // The phone's menu bar while it is shown.
    UIMenuBar* shareMenuBar() const { return shareMenuBar_; }
    // The tablet's icon sheet while it is shown.
    QObject* shareSheet() const { return shareSheet_; }

    void menuBarDidDismissWithIndex(UIMenuBar* bar, qint64 index) override;

private:
    struct Item {
        QString title;
        QString image;
        void (QEBSocialShareUI::*action)();
    };
    static std::optional<Item> itemFor(int destination);
    std::vector<Item> items() const;
    void showPadSheet(const std::vector<Item>& items);
    void showPhoneMenuBar(const std::vector<Item>& items);
    void shareToWX(qint32 scene, int destination);
    void reportChoice(int destination);

    QList<int> dests_;
    QPointer<platform::ViewController> sourceVC_;
    QString linkToShare_;
    QString messageTitle_;
    TextBlock weiboContent_;
    TextBlock wxMessage_;
    ImageBlock imageToShare_;
    ChooseBlock didChoose_;
    QPointer<UIMenuBar> shareMenuBar_;
    QPointer<QObject> shareSheet_;
};
