#pragma once
// The app shell's managers with the sharing hub in its place: the community counts, the
// reload of one post, the microblog's login and statuses and the shares that links ask for
// come from ZOZuruDelegate. Everything else is the subscription managers'.
// Installed by ZOZuruDelegate::installIntoApp. Main thread only.

#include "src/subscription/SubscriptionShellManagers.h"

class SharingShellManagers : public SubscriptionShellManagers {
public:
    void updateSingleTweetInfo(const std::shared_ptr<RXTweetInfo>& tweet) override;

    int unreadTweetsCount() const override;
    int atMeNotifCount() const override;
    int commentNotifCount() const override;
    int generalNotifCount() const override;
    int msgNotifCount() const override;
    int followerNotifCount() const override;

    // The prompt after a publish (BookReviewShareManager).
    void alertShareWithTweet(const std::shared_ptr<RXTweetInfo>& tweet, QObject* delegate) override;

    // ---- The microblog and the shares links ask for (ZOZuruDelegate) ----
    bool isSinaAuthValid() const override;
    void sinaLogIn() override;
    void shareContentToSinaWeibo(const QString& text, const platform::Image& image,
                                 const QUrl& url) override;
    bool sinaHandleOpenURL(const QUrl& url) override;
    void shareToSinaWithParam(const QVariantMap& param) override;
    void shareToWechatWithParam(const QVariantMap& param) override;
};
