#include "src/share/ZOZuruDelegate.h"

#include "src/app/RemoteNotificationsManager.h"
#include "src/community/feed/TimelineNotifications.h"
#include "src/data/RXTweetInfo.h"
#include "src/data/ServerValue.h"
#include "src/data/UserPinProvider.h"
#include "src/net/RXRequest.h"
#include "src/net/ServerAddresses.h"
#include "src/net/ZODOdevCommunityClient.h"
#include "src/share/SharingAccountServices.h"
#include "src/share/SharingShellManagers.h"

#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"

namespace zozurudelegate {

QString text(const char* value) {
    return QString::fromUtf8(value);
}

} // namespace zozurudelegate

ZOZuruDelegate& ZOZuruDelegate::sharedInstance() {
    static ZOZuruDelegate hub;
    return hub;
}

void ZOZuruDelegate::installIntoApp() {
    ShellManagers::install(std::make_shared<SharingShellManagers>());
    AccountServices::install(std::make_shared<SharingAccountServices>());
}

void ZOZuruDelegate::updateTimelineNotification() {
    // The counts are the signed-in user's: a visitor's call would only be told to log in.
    if (!UserPinProvider::loggedIn()) {
        return;
    }
    const quint64 generation = generation_;
    ++callsInFlight_;
    ZODOdevCommunityClient::defaultClient().GET(
        zozurudelegate::text(kNotificationsResource), {},
        [this, generation](const QVariant& reply) {
            if (!answered(generation)) {
                return;
            }
            if (reply.typeId() == QMetaType::QVariantMap) {
                notifCountDict_ = reply.toMap();
            } else {
                notifCountDict_.reset();
            }
            platform::NotificationCenter::defaultCenter().post(
                zozurudelegate::text(RemoteNotificationsManager::kDidUpdateTimelineNotification));
        },
        // The old counts stay; nobody is told.
        [this, generation](const NetError&, const QVariant&) { answered(generation); });
}

bool ZOZuruDelegate::answered(quint64 generation) {
    if (generation != generation_) {
        return false;
    }
    --callsInFlight_;
    return true;
}

int ZOZuruDelegate::count(const char* key) const {
    if (!notifCountDict_) {
        return 0;
    }
    return ServerValue::toInt32(ServerValue::at(*notifCountDict_, zozurudelegate::text(key)));
}

int ZOZuruDelegate::unreadTweetsCount() const {
    return count(kNormalCountKey);
}

int ZOZuruDelegate::followerNotifCount() const {
    return count(kFollowersCountKey);
}

int ZOZuruDelegate::commentNotifCount() const {
    return count(kCommentsCountKey);
}

int ZOZuruDelegate::atMeNotifCount() const {
    return count(kAtMeCountKey);
}

int ZOZuruDelegate::msgNotifCount() const {
    return count(kMessagesCountKey);
}

int ZOZuruDelegate::generalNotifCount() const {
    return count(kAlertCountKey);
}

void ZOZuruDelegate::updateSingleTweetInfo(const std::shared_ptr<RXTweetInfo>& tweet) {
    if (!tweet || tweet->guid().isEmpty()) {
        return;
    }
    const std::shared_ptr<RXRequest> request = RXRequest::initWithMethod(
        RXRequest::GET, zozurudelegate::text(kEntityResourceFormat).arg(tweet->guid()));
    // A failure is silent: the list keeps the post it shows.
    request->setShowErrHUD(false);
    const quint64 generation = generation_;
    ++callsInFlight_;
    request->setCompletionBlock([this, generation](const QString& reply) {
        if (!answered(generation)) {
            return;
        }
        const platform::JsonResult<QVariant> decoded = platform::Json::parse(reply.toUtf8());
        if (!decoded.ok() || decoded.value.typeId() != QMetaType::QVariantMap) {
            return;
        }
        const std::shared_ptr<RXTweetInfo> updated =
            RXTweetInfo::initWithDict(decoded.value.toMap());
        if (!updated) {
            return;
        }
        platform::NotificationCenter::defaultCenter().post(
            zozurudelegate::text(kRXTweetInfoNeedUpdateNotification), {},
            {{zozurudelegate::text(kRXTweetInfoNeedUpdateTweetKey), QVariant::fromValue(updated)}});
    });
    request->setFailBlock([this, generation](const QString&, qint64) { answered(generation); });
    request->start();
}

void ZOZuruDelegate::reset() {
    notifCountDict_.reset();
    ++generation_;
    callsInFlight_ = 0;
}

platform::MicroblogClient& ZOZuruDelegate::sina() {
    if (!sinaWeibo_) {
        sinaWeibo_ = std::make_unique<platform::MicroblogClient>(
            platform::MicroblogSettings::fromDefaults(ServerAddresses::root()), this);
    }
    return *sinaWeibo_;
}

void ZOZuruDelegate::shareToWechatWithParam(const QVariantMap&) {}

void ZOZuruDelegate::shareToSinaWithParam(const QVariantMap&) {}

void ZOZuruDelegate::shareContentToSinaWeibo(const QString&, const platform::Image&,
                                             const QString&) {}

void ZOZuruDelegate::shareContentToSinaWeibo(const QString&, const QString&, const QString&) {}

QString ZOZuruDelegate::statusText(const QString& text, const QString&) {
    return text;
}

void ZOZuruDelegate::microblogDidLogIn(platform::MicroblogClient&) {}

void ZOZuruDelegate::microblogDidLogOut(platform::MicroblogClient&) {}

void ZOZuruDelegate::microblogLogInDidFailWithError(platform::MicroblogClient&,
                                                    const platform::MicroblogError&) {}

void ZOZuruDelegate::requestDidFinishLoadingWithResult(platform::MicroblogRequest&,
                                                       const QVariant&) {}

void ZOZuruDelegate::requestDidFailWithError(platform::MicroblogRequest&,
                                             const platform::MicroblogError&) {}

bool ZOZuruDelegate::isStatusRequest(const platform::MicroblogRequest&) {
    return false;
}

void ZOZuruDelegate::postStatus(const QUrl&, const QVariantMap&) {}

void ZOZuruDelegate::settleReward() {}
