#pragma once
// The share button of a post in a timeline list: offers the post to Sina Weibo (through the
// app's microblog composer, with a text built here and the store's mobile page as the link)
// and, when WeChat is installed, to a WeChat chat or Moments (a picture of the post drawn by
// TweetShareView, under a title built here). On a tablet the destinations come up in the icon
// sheet over the list's navigation controller and run half a second after the choice; on a
// phone in the menu bar that slides up from the bottom. The list makes one sharer, its child,
// and hands it the post of the pressed button. Main thread only.

#include "src/ui/UIMenuBar.h"

#include "platform/views/Image.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <memory>

class RXTweetInfo;

namespace platform {
class ViewController;
}

class TimelinePostSharer : public QObject, public UIMenuBarDelegate {
    Q_OBJECT

public:
    static constexpr char kShareToTitle[] = "分享到";
    static constexpr char kSinaTitle[] = "新浪微博";
    static constexpr char kWXSessionTitle[] = "微信好友";
    static constexpr char kWXTimelineTitle[] = "微信朋友圈";
    static constexpr char kSinaImage[] = "Share_Sina";
    static constexpr char kWXSessionImage[] = "Share_WeChat";
    static constexpr char kWXTimelineImage[] = "Share_FriendsCircle";
    static constexpr char kPressedSuffix[] = "_Press";
    // The page of the store's mobile site the microblog text links to.
    static constexpr char kSinaLinkPath[] = "/edm.html";
    static constexpr int kSinaChannel = 1;
    static constexpr qreal kMenuBarHeight = 200;
    static constexpr qint64 kPadShareDelayMs = 500;
    static constexpr qreal kPadIconSize = 76;
    static constexpr double kWXThumbQuality = 0.8;
    static constexpr char kAnalyticsEvent[] = "社区_分享";

    // `list`: the timeline list that shows the posts; the sharer is its child.
    explicit TimelinePostSharer(platform::ViewController* list);
    ~TimelinePostSharer() override;

    // The share button of `tweet` was pressed (`tweetButtomToolbarClickShareBtn:withTweetInfo:`):
    // keeps the post, opens the panel and counts the event.
    void tweetButtomToolbarClickShareBtn(QObject* sender,
                                         const std::shared_ptr<RXTweetInfo>& tweet);
    // Draws the post's picture and opens the panel (`shareTweet:`).
    void shareTweet();
    // Opens the microblog composer with the share text (`shareToSina:`).
    void shareToSina(const QVariant& sender = {});
    // "微信朋友圈" sends to Moments, "微信好友" to a chat; anything else (or no text) nothing.
    // The phone's panel goes away in every case.
    void shareToWechatCircle(const QVariant& title);
    // Sends the picture to WeChat; `scene` 0 a chat, 1 Moments.
    void shareBookToWx(qint32 scene);

    QString getShareTitle() const;
    QString getShareContent() const;
    // The title and the text that share `tweet` (also the post detail's), by the timeline's
    // rules of TweetShareText.
    static QString shareTitle(const RXTweetInfo& tweet);
    static QString shareContent(const RXTweetInfo& tweet);
    // `text` split at every "<" and every ">", the first, third, ... pieces joined.
    static QString removeHTML(const QString& text);
    // The destinations offered now, in order.
    static QStringList shareTitles();

    // ---- State (tests and screenshots) ----
    std::shared_ptr<RXTweetInfo> tweet() const { return tweet_.lock(); }
    const platform::Image& shareImg() const { return shareImg_; }
    // The phone's panel while it is open.
    UIMenuBar* shareMenuBar() const { return shareMenuBar_; }
    // The tablet's sheet while it is open.
    QObject* shareSheet() const { return shareSheet_; }

    void menuBarDidSelectAtIndex(UIMenuBar* bar, qint32 index) override;
    void menuBarDidDismissWithIndex(UIMenuBar* bar, qint64 index) override;

private:
    void dismissShareMenu();
    void showPadSheet(const QStringList& titles);
    void showPhoneMenuBar(const QStringList& titles);
    void choose(const QString& title);

    QPointer<platform::ViewController> list_;
    std::weak_ptr<RXTweetInfo> tweet_;
    platform::Image shareImg_;
    QPointer<UIMenuBar> shareMenuBar_;
    QPointer<QObject> shareSheet_;
};
