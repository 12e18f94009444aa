#include "src/share/SharingShellManagers.h"

#include "src/share/BookReviewShareManager.h"
#include "src/share/ZOZuruDelegate.h"

void SharingShellManagers::updateSingleTweetInfo(const std::shared_ptr<RXTweetInfo>& tweet) {
    ZOZuruDelegate::sharedInstance().updateSingleTweetInfo(tweet);
}

int SharingShellManagers::unreadTweetsCount() const {
    return ZOZuruDelegate::sharedInstance().unreadTweetsCount();
}

int SharingShellManagers::atMeNotifCount() const {
    return ZOZuruDelegate::sharedInstance().atMeNotifCount();
}

int SharingShellManagers::commentNotifCount() const {
    return ZOZuruDelegate::sharedInstance().commentNotifCount();
}

int SharingShellManagers::generalNotifCount() const {
    return ZOZuruDelegate::sharedInstance().generalNotifCount();
}

int SharingShellManagers::msgNotifCount() const {
    return ZOZuruDelegate::sharedInstance().msgNotifCount();
}

int SharingShellManagers::followerNotifCount() const {
    return ZOZuruDelegate::sharedInstance().followerNotifCount();
}

void SharingShellManagers::alertShareWithTweet(const std::shared_ptr<RXTweetInfo>& tweet,
                                               QObject* delegate) {
    BookReviewShareManager::sharedInstance().alertShareWithTweet(tweet, delegate);
}
