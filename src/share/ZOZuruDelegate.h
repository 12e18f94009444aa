#pragma once
// The sharing hub, one for the process. It holds the user's microblog authorisation (the
// client made by sina(), its uid and expiry saved under "Sina weibo userinfo", the token in the
// keychain), carries out the shares that have no screen of their own (a web page to the
// messaging platform, a prefilled microblog composer, the posting of a status) and settles the
// points of a share the microblog took. For the community it keeps the unread counts, asked of
// "/entities/notifications" as the last reply's dictionary, and reloads one post that every list
// showing it follows. The counts and the shares reach the rest of the app through the shell's
// managers and the account services, which installIntoApp() sets up. Main thread only.

#include "platform/sdk/microblog/MicroblogClient.h"
#include "platform/sdk/microblog/MicroblogRequest.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>

class RXRequest;
class RXTweetInfo;

namespace platform {
class Image;
} // namespace platform

class ZOZuruDelegate : public platform::MicroblogClientDelegate,
                       public platform::MicroblogRequestDelegate {
public:
    // ---- Saved authorisation ----
    static constexpr char kSinaUserInfoKey[] = "Sina weibo userinfo";
    static constexpr char kUidKey[] = "uid";
    static constexpr char kAccessTokenKey[] = "access_token";
    static constexpr char kExpiresInKey[] = "expires_in";
    // Where the access token is kept in the keychain (service, account).
    static constexpr char kTokenKeychainService[] = "zozuru.microblog";
    static constexpr char kTokenKeychainAccount[] = "access_token";

    // ---- Share parameters (from a share-back link) ----
    static constexpr char kTitleParam[] = "title";
    static constexpr char kContentParam[] = "content";
    static constexpr char kUrlParam[] = "url";
    static constexpr char kImgURLParam[] = "imgURL";
    static constexpr char kShareTypeParam[] = "shareType";
    static constexpr char kShareTypeWechatSession[] = "微信好友";
    static constexpr char kShareTypeWechatTimeline[] = "微信朋友圈";
    static constexpr char kShareTypeSina[] = "新浪微博";

    // ---- Status paths and parameters ----
    static constexpr char kUpdatePath[] = "/2/statuses/update.json";
    static constexpr char kUploadPath[] = "/2/statuses/upload.json";
    static constexpr char kUploadUrlTextPath[] = "/2/statuses/upload_url_text.json";
    static constexpr char kStatusParam[] = "status";
    static constexpr char kPicParam[] = "pic";
    static constexpr char kPicUrlParam[] = "url";
    // A status longer than this (UTF-16 units) is cut and ends in "…".
    static constexpr int kStatusLimit = 140;
    static constexpr char kTitleContentFormat[] = "%1:%2";

    // ---- Messages ----
    static constexpr char kLoginSucceeded[] = "已成功连接新浪微博账号";
    static constexpr char kLoginFailedFormat[] = "连接至新浪微博失败：%1";
    static constexpr char kShareSucceeded[] = "已分享至新浪微博";
    static constexpr char kShareFailed[] = "分享至新浪微博失败";
    // The messaging platform's thumbnail quality.
    static constexpr double kThumbQuality = 0.8;

    static constexpr char kNotificationsResource[] = "/entities/notifications";
    static constexpr char kEntityResourceFormat[] = "/entities/%1";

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

    // The microblog client, made on first use with the saved authorisation when it has not
    // expired.
    platform::MicroblogClient& sina();

    // Sends the parameters as a web page to a messaging-platform chat ("微信好友") or the
    // timeline ("微信朋友圈"), with the picture of "imgURL" (else the app icon) as thumbnail;
    // "设备未安装微信" when the platform's app is missing.
    void shareToWechatWithParam(const QVariantMap& param);
    // Opens the microblog composer prefilled with "title:content", the picture of "imgURL"
    // (else the app icon) and the link "url", not editable; starts the login instead when the
    // microblog is not authorised.
    void shareToSinaWithParam(const QVariantMap& param);
    // Posts a status: `text` cut to 140 with "…", then " <url>" when `url` is not empty; with
    // `img` (not null) uploaded as "pic".
    void shareContentToSinaWeibo(const QString& text, const platform::Image& img,
                                 const QString& url);
    // Posts a status whose picture the microblog fetches from `imgURL` (none when empty); the
    // text is cut as above and " <url>" appended.
    void shareContentToSinaWeibo(const QString& text, const QString& imgURL, const QString& url);

    // The status text sent: cut to kStatusLimit UTF-16 units (never inside a surrogate pair)
    // plus "…", then " <url>" when `url` is not empty.
    static QString statusText(const QString& text, const QString& url);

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
    // kRXTweetInfoNeedUpdateNotification (TimelineNotifications.h) with it. Failures are silent.
    void updateSingleTweetInfo(const std::shared_ptr<RXTweetInfo>& tweet);

    // Count calls and post reloads sent and not answered yet.
    int callsInFlight() const { return callsInFlight_; }

    // Forgets the counts, the microblog client and the calls under way (tests).
    void reset();

    // ---- The microblog client's events ----
    void microblogDidLogIn(platform::MicroblogClient& client) override;
    void microblogDidLogOut(platform::MicroblogClient& client) override;
    void microblogLogInDidFailWithError(platform::MicroblogClient& client,
                                        const platform::MicroblogError& error) override;

    // ---- Results of the status requests ----
    void requestDidFinishLoadingWithResult(platform::MicroblogRequest& request,
                                           const QVariant& result) override;
    void requestDidFailWithError(platform::MicroblogRequest& request,
                                 const platform::MicroblogError& error) override;

private:
    ZOZuruDelegate() = default;
    // Whether the request is one of the three status posts.
    static bool isStatusRequest(const platform::MicroblogRequest& request);
    void postStatus(const QUrl& url, const QVariantMap& params);
    void settleReward();
    int count(const char* key) const;
    // Whether an answer belongs to the calls of now (and counts it answered).
    bool answered(quint64 generation);

    std::optional<QVariantMap> notifCountDict_;
    std::unique_ptr<platform::MicroblogClient> sinaWeibo_;
    // Bumped by reset(): answers to calls sent before it are dropped.
    quint64 generation_ = 0;
    int callsInFlight_ = 0;
};
