#include "src/community/feed/HomeTimelineViewController.h"

#include "src/community/posts/TweetContentHeightCaculator.h"
#include "src/data/BookNoteItem.h"
#include "src/data/RXTweetInfo.h"

QString
HomeTimelineViewController::generateCellContentWith(const std::shared_ptr<RXTweetInfo>& tweet) {
    using Lead = TweetContentHeightCaculator;
    if (!tweet || tweet->isDeleted()) {
        return QString::fromUtf8(kDeletedSummary);
    }
    if (tweet->isCommentTweet()) {
        return tweet->commentContent();
    }
    const auto note = tweet->noteItem();
    switch (tweet->type()) {
    case RXTweetInfo::TypeUserTweet:
        return QString::fromUtf8(Lead::kTweetLeadIn) + tweet->tweetContentPlainStr();
    case RXTweetInfo::TypeBookShare:
        return QString::fromUtf8(Lead::kShareLeadIn) + tweet->bodyContentText();
    case RXTweetInfo::TypeBookReview:
        return QString::fromUtf8(Lead::kReviewLeadIn) + tweet->bodyContentText();
    case RXTweetInfo::TypeNote:
        return QString::fromUtf8(Lead::kNoteLeadIn) + (note ? note->noteContent() : QString());
    case RXTweetInfo::TypeUnderline:
        return QString::fromUtf8(kUnderlineLeadIn) + (note ? note->digest() : QString());
    default:
        return QString::fromUtf8(kDeletedSummary);
    }
}
