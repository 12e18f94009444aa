#pragma once
// The names of the library's archived cache files and picture folders, shared by the caches
// themselves and by the cache size of the clear-cache setting. "%@" takes the current pin.

namespace archivedcache {

// In Caches.
inline constexpr char kFriendTweetsFile[] = "v2.friendsTweets.cahce";
inline constexpr char kTeamInfoFile[] = "v2.qvTeamInfoModel.cahce";
inline constexpr char kRecentUsersFile[] = "recentMentionUsers.cache";
inline constexpr char kRecentBooksFile[] = "recentMentionBooks.cache";
inline constexpr char kUserKeywordsFile[] = "timelineSearchUserKeywords+%@.cache";
inline constexpr char kTweetKeywordsFile[] = "timelineSearchTweetKeywords+%@.cache";
inline constexpr char kAllKeywordsFile[] = "timelineAllSearchKeywords+%@.cache";
inline constexpr char kRemoteNotificationFile[] = "%@%@";
inline constexpr char kRemoteNotificationName[] = "remoteNotificationHistory.cache";
inline constexpr char kDraftsFile[] = "tweetdraft.cache";
inline constexpr char kSplashFile[] = "splashScreen.cache";
// The store's request cache keeps its permanent entries here.
inline constexpr char kStorePermanentCache[] = "myCache/PermanentStore";

// In PrivateDocuments.
inline constexpr char kSplashPictures[] = "splahscreens/image/";

} // namespace archivedcache
