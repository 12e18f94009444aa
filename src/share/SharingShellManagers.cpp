/*
 * Passes the shell's requests on to the sharing singletons and holds no state itself. The prompt
 * after a publish goes to BookReviewShareManager and the rest to ZOZuruDelegate, whose sina()
 * client answers for the login, its validity and opened links. Counts are read from the hub at
 * each call, so they come from the same place as those of SharingAccountServices.
 */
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

bool SharingShellManagers::isSinaAuthValid() const {
    return ZOZuruDelegate::sharedInstance().sina().isAuthValid();
}

void SharingShellManagers::sinaLogIn() {
    ZOZuruDelegate::sharedInstance().sina().logIn();
}

void SharingShellManagers::shareContentToSinaWeibo(const QString& text,
                                                   const platform::Image& image, const QUrl& url) {
    // The hub takes the address as a string, so the URL is converted here. An invalid one, such as
    // a default-constructed QUrl, becomes an empty string; a valid one is written percent-encoded,
    // so a space in its path is passed as %20.
    ZOZuruDelegate::sharedInstance().shareContentToSinaWeibo(
        text, image, url.isValid() ? url.toString(QUrl::FullyEncoded) : QString());
}

bool SharingShellManagers::sinaHandleOpenURL(const QUrl& url) {
    return ZOZuruDelegate::sharedInstance().sina().handleOpenURL(url);
}

void SharingShellManagers::shareToSinaWithParam(const QVariantMap& param) {
    ZOZuruDelegate::sharedInstance().shareToSinaWithParam(param);
}

void SharingShellManagers::shareToWechatWithParam(const QVariantMap& param) {
    ZOZuruDelegate::sharedInstance().shareToWechatWithParam(param);
}
