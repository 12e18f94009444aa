// The post detail page's share item: the post to the microblog or, where WeChat is installed,
// to a WeChat chat or Moments, through the timeline's sharer (the same panel, texts and
// picture).

#include "src/community/posts/DynamicDetailsVC.h"

#include "src/community/feed/TimelinePostSharer.h"
#include "src/data/RXTweetInfo.h"

TimelinePostSharer* DynamicDetailsVC::sharer() {
    if (!sharer_) {
        sharer_ = new TimelinePostSharer(this);
    }
    return sharer_;
}

void DynamicDetailsVC::onMoreBtnPressed() {
    shareTweet();
}

void DynamicDetailsVC::shareTweet() {
    if (tweet_) {
        sharer()->tweetButtomToolbarClickShareBtn(this, tweet_);
    }
}

QString DynamicDetailsVC::getShareTitle() const {
    return tweet_ ? TimelinePostSharer::shareTitle(*tweet_) : QString();
}

QString DynamicDetailsVC::getShareContent() const {
    return tweet_ ? TimelinePostSharer::shareContent(*tweet_) : QString();
}
