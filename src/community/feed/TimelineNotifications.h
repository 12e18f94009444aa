#pragma once
// The app-wide events every list of community posts observes, with the keys of what they
// carry.

// A post is gone; userInfo holds its guid.
inline constexpr char kDidDeleteSingleTweetNotification[] = "Did delete single tweet notification";
inline constexpr char kDidDeleteSingleTweetGuidKey[] = "Did delete single tweet useinfo guid key";
// A post was loaded again; userInfo holds the new post (a std::shared_ptr<RXTweetInfo>).
inline constexpr char kRXTweetInfoNeedUpdateNotification[] = "RXTweetInfo need update notification";
inline constexpr char kRXTweetInfoNeedUpdateTweetKey[] =
    "RXTweetInfo need update useinfo tweetinfo key";
// The settings cleared the caches: the timeline forgets its friends posts.
inline constexpr char kWantToClearAllTweetsNotification[] =
    "RX want to clear all tweets cache notification";
// The key of the user id that the follow and unfollow notifications carry.
inline constexpr char kFollowingChangedUserIDKey[] = "Following changed notification userID key";
