#pragma once
// The prompt after the user published a post or a book review: "发布成功", "是否同步分享到"
// the microblog, a messaging-platform chat or its moments. The microblog gets the post's share
// text through the composer, presented over the top of the app; the messaging platform gets
// the post drawn as a picture under the post's share title. One post at a time: a prompt sets
// it, its answer forgets it. The points of the share are the ordinary kind, settled by the hub.
// Main thread only.

#include "platform/views/Image.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

class RXTweetInfo;

namespace platform {
class BlockAlertView;
}

class BookReviewShareManager {
public:
    static constexpr char kAlertTitle[] = "发布成功";
    static constexpr char kAlertMessage[] = "是否同步分享到";
    static constexpr char kCancelTitle[] = "取消";
    static constexpr char kSinaTitle[] = "新浪微博";
    static constexpr char kWXSessionTitle[] = "微信好友";
    static constexpr char kWXTimelineTitle[] = "微信朋友圈";
    static constexpr char kWXNotInstalledText[] = "设备未安装微信";
    // The page of the store's mobile site a status links to.
    static constexpr char kSinaLinkPath[] = "/edm.html";
    static constexpr int kSinaChannel = 1;
    static constexpr double kWXThumbQuality = 0.8;

    static BookReviewShareManager& sharedInstance();

    BookReviewShareManager(const BookReviewShareManager&) = delete;
    BookReviewShareManager& operator=(const BookReviewShareManager&) = delete;

    // Keeps the post and the screen that published it (not owned), and shows the prompt.
    void alertShareWithTweet(const std::shared_ptr<RXTweetInfo>& tweet, QObject* delegate);
    // The answer, by the title of the button `index` of the prompt (-1: none).
    void alertViewClickedButtonAtIndex(platform::BlockAlertView* alertView, int index);

    // The share title and text of the post kept (empty without one).
    QString getShareTitle() const;
    QString getShareContent() const;
    // The composer with the share text, presented over the top of the app.
    void shareToSina();
    // The post's picture to the messaging platform; `scene` 0 a chat, 1 the moments.
    void shareBookToWx(qint32 scene);

    // ---- State (tests and screenshots) ----
    const std::shared_ptr<RXTweetInfo>& tweet() const { return tweet_; }
    QObject* delegate() const { return delegate_; }
    const platform::Image& shareImage() const { return shareImage_; }
    // The prompt while it is up.
    platform::BlockAlertView* alertView() const;
    // Forgets the post, the screen and the picture, and closes a prompt still up (tests).
    void reset();

private:
    BookReviewShareManager() = default;
    void forget();

    std::shared_ptr<RXTweetInfo> tweet_;
    QPointer<QObject> delegate_;
    platform::Image shareImage_;
    QPointer<platform::BlockAlertView> alertView_;
    // The prompt's button titles by index.
    QStringList buttonTitles_;
};
