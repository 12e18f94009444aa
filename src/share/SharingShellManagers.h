#pragma once
// The app shell's managers with the sharing hub in its place: the community counts and the
// reload of one post come from ZOZuruDelegate. Everything else is the subscription managers'.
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
};
