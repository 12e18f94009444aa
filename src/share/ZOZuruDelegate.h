#pragma once
// The sharing hub, one for the process. Here: the community's unread counts, asked of
// "/entities/notifications" and kept as the last reply's dictionary, and the reload of one
// post that every list showing it follows. The counts reach the tab bars, the "me" tab and
// the community screens through the shell's managers and the account services, which
// installIntoApp() sets up. Main thread only.

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>

class RXRequest;
class RXTweetInfo;

class ZOZuruDelegate {
public:
    static constexpr char kNotificationsResource[] = "/entities/notifications";
    static constexpr char kEntityResourceFormat[] = "/entities/%1";
    // Posted (no object) with the reloaded post under kTweetInfoKey.
    static constexpr char kTweetInfoNeedUpdateNotification[] =
        "RXTweetInfo need update notification";
    static constexpr char kTweetInfoKey[] = "RXTweetInfo need update useinfo tweetinfo key";

    // ---- Reply keys of the counts ----
    static constexpr char kNormalCountKey[] = "normal_count";
    static constexpr char kFollowersCountKey[] = "followers_count";
    static constexpr char kCommentsCountKey[] = "comments_count";
    static constexpr char kAtMeCountKey[] = "atme_count";
    static constexpr char kMessagesCountKey[] = "messages_count";
    static constexpr char kAlertCountKey[] = "alert_count";

    static ZOZuruDelegate& sharedInstance();
    // Puts the hub behind the shell's managers and the account services (their counts,
    // updateTimelineNotification and updateSingleTweetInfo).
    static void installIntoApp();

    ZOZuruDelegate(const ZOZuruDelegate&) = delete;
    ZOZuruDelegate& operator=(const ZOZuruDelegate&) = delete;

    // Asks for the counts; a reply replaces them (one that is no dictionary clears them), then
    // "ZOZuru did update timeline notification" is posted. A failure keeps the old counts and
    // posts nothing.
    void updateTimelineNotification();

    // The counts of the last reply; 0 for a key it lacked (or a null), and before any reply.
    int unreadTweetsCount() const;
    int followerNotifCount() const;
    int commentNotifCount() const;
    int atMeNotifCount() const;
    int msgNotifCount() const;
    int generalNotifCount() const;
    const std::optional<QVariantMap>& notifCountDict() const { return notifCountDict_; }

    // Reloads `tweet` from "/entities/<guid>"; when the reply makes a post, posts
    // kTweetInfoNeedUpdateNotification with it. Failures are silent.
    void updateSingleTweetInfo(const std::shared_ptr<RXTweetInfo>& tweet);

    // Count calls and post reloads sent and not answered yet.
    int callsInFlight() const { return callsInFlight_; }

    // Forgets the counts and drops the calls under way (tests).
    void reset();

private:
    ZOZuruDelegate() = default;
    int count(const char* key) const;
    // Whether an answer belongs to the calls of now (and counts it answered).
    bool answered(quint64 generation);

    std::optional<QVariantMap> notifCountDict_;
    // Bumped by reset(): answers to calls sent before it are dropped.
    quint64 generation_ = 0;
    int callsInFlight_ = 0;
};
