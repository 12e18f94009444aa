#include "src/share/ZOZuruDelegate.h"

#include "src/app/AppDelegate.h"
#include "src/app/MainTab.h"
#include "src/app/PortraitNavigationController.h"
#include "src/app/RemoteNotificationsManager.h"
#include "src/app/ShareReward.h"
#include "src/app/ShellManagers.h"
#include "src/community/feed/TimelineNotifications.h"
#include "src/data/RXTweetInfo.h"
#include "src/data/ServerValue.h"
#include "src/data/UserPinProvider.h"
#include "src/net/RXRequest.h"
#include "src/net/ServerAddresses.h"
#include "src/net/ZODOdevCommunityClient.h"
#include "src/share/BookReviewShareManager.h"
#include "src/share/SharePictureFetcher.h"
#include "src/share/ShareTextCut.h"
#include "src/share/ShareWithImgVC.h"
#include "src/share/SharingAccountServices.h"
#include "src/share/SharingMicroblogLogOut.h"
#include "src/share/SharingShellManagers.h"
#include "src/stats/attribution/AttributionShellManagers.h"

#include "src/ui/Resizable.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/Clock.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/crypto/Keychain.h"
#include "platform/sdk/messaging/MessagingPlatformClient.h"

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
    ShellManagers::install(std::make_shared<AttributionShellManagers>());
    AccountServices::install(std::make_shared<SharingAccountServices>());
    MicroblogLogOutProvider::install(std::make_shared<SharingMicroblogLogOut>());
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
    // The guid is one path segment: a "/", "?" or "#" in it stays part of it.
    const std::shared_ptr<RXRequest> request = RXRequest::initWithMethod(
        RXRequest::GET, zozurudelegate::text(kEntityResourceFormat)
                            .arg(QString::fromLatin1(QUrl::toPercentEncoding(tweet->guid()))));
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
    sinaWeibo_.reset();
    ++generation_;
    callsInFlight_ = 0;
}

platform::MicroblogClient& ZOZuruDelegate::sina() {
    if (sinaWeibo_) {
        return *sinaWeibo_;
    }
    sinaWeibo_ = std::make_unique<platform::MicroblogClient>(
        platform::MicroblogSettings::fromDefaults(ServerAddresses::root()), this);
    // The saved authorisation, when it has not expired: its uid and expiry in the user
    // defaults, its token in the keychain.
    const QVariantMap saved =
        platform::UserDefaults::standard().dictionaryForKey(zozurudelegate::text(kSinaUserInfoKey));
    const QDateTime expires = saved.value(zozurudelegate::text(kExpiresInKey)).toDateTime();
    const QString uid = saved.value(zozurudelegate::text(kUidKey)).toString();
    if (expires.isValid() && expires > platform::Clock::current().now() && !uid.isEmpty()) {
        const platform::KeychainResult token =
            platform::Keychain::shared().read(zozurudelegate::text(kTokenKeychainService),
                                              zozurudelegate::text(kTokenKeychainAccount));
        if (token.isOk() && !token.data().isEmpty()) {
            sinaWeibo_->setAccessToken(QString::fromUtf8(token.data()));
            sinaWeibo_->setExpirationDate(expires);
            sinaWeibo_->setUserID(uid);
        }
    }
    return *sinaWeibo_;
}

void ZOZuruDelegate::shareToWechatWithParam(const QVariantMap& param) {
    platform::MessagingPlatformClient& messaging = platform::MessagingPlatformClient::shared();
    if (!messaging.isAppInstalled()) {
        platform::ProgressHud::showErrorWithStatus(
            zozurudelegate::text(BookReviewShareManager::kWXNotInstalledText));
        return;
    }
    SharePictureFetcher::fetch(
        param.value(zozurudelegate::text(kImgURLParam)).toString(), nullptr,
        [param](const platform::Image& picture) {
            const QString title = param.value(zozurudelegate::text(kTitleParam)).toString();
            const QString content = param.value(zozurudelegate::text(kContentParam)).toString();
            const QString type = param.value(zozurudelegate::text(kShareTypeParam)).toString();
            platform::MessagingPlatformClient::SendMessageRequest request;
            request.bText = false;
            request.thumbData =
                Resizable::wxThumbDataWithCompressionQuality(picture, kThumbQuality);
            request.webpageUrl = param.value(zozurudelegate::text(kUrlParam)).toString();
            if (type == zozurudelegate::text(kShareTypeWechatTimeline)) {
                // Moments show the title only: the content joins it.
                request.title = zozurudelegate::text(kTitleContentFormat).arg(title, content);
                request.scene = platform::MessagingPlatformClient::kSceneTimeline;
            } else {
                request.title = title;
                request.description = content;
                request.scene = platform::MessagingPlatformClient::kSceneSession;
            }
            // The platform's answer to this share claims no points.
            if (AppDelegate* app = AppDelegate::current()) {
                app->setWxShareNotSentScore(true);
            }
            platform::MessagingPlatformClient::shared().sendReq(request);
        });
}

void ZOZuruDelegate::shareToSinaWithParam(const QVariantMap& param) {
    platform::MicroblogClient& client = sina();
    if (!client.isAuthValid()) {
        client.logIn();
        return;
    }
    const QString imgURL = param.value(zozurudelegate::text(kImgURLParam)).toString();
    SharePictureFetcher::fetch(imgURL, nullptr, [param, imgURL](const platform::Image& picture) {
        const QString text = zozurudelegate::text(kTitleContentFormat)
                                 .arg(param.value(zozurudelegate::text(kTitleParam)).toString(),
                                      param.value(zozurudelegate::text(kContentParam)).toString());
        auto* composer = new ShareWithImgVC(picture, text, ShareWithImgVC::kSinaChannel);
        composer->setIsCanNotEditor(true);
        if (param.contains(zozurudelegate::text(kUrlParam))) {
            composer->setLinkURL(QUrl(param.value(zozurudelegate::text(kUrlParam)).toString()));
        }
        composer->setAppendImgURL(QUrl(imgURL));
        auto* navigation = new PortraitNavigationController(composer);
        navigation->setModalPresentationStyle(
            platform::ViewController::ModalPresentationStyle::FormSheet);
        MainTab::presentViewController(navigation, false);
        // Nobody took it (no window, or something presented already): it goes.
        if (!navigation->presentingViewController()) {
            navigation->deleteLater();
        }
    });
}

void ZOZuruDelegate::shareContentToSinaWeibo(const QString& text, const platform::Image& img,
                                             const QString& url) {
    QVariantMap params{{zozurudelegate::text(kStatusParam), statusText(text, url)}};
    const platform::MicroblogSettings& settings = sina().settings();
    if (img.isNull()) {
        postStatus(
            platform::MicroblogSettings::join(settings.apiHost, zozurudelegate::text(kUpdatePath)),
            params);
        return;
    }
    params.insert(zozurudelegate::text(kPicParam), img.pngData());
    postStatus(
        platform::MicroblogSettings::join(settings.uploadHost, zozurudelegate::text(kUploadPath)),
        params);
}

void ZOZuruDelegate::shareContentToSinaWeibo(const QString& text, const QString& imgURL,
                                             const QString& url) {
    QVariantMap params{{zozurudelegate::text(kStatusParam), statusText(text, url)}};
    const platform::MicroblogSettings& settings = sina().settings();
    if (imgURL.isEmpty()) {
        postStatus(
            platform::MicroblogSettings::join(settings.apiHost, zozurudelegate::text(kUpdatePath)),
            params);
        return;
    }
    params.insert(zozurudelegate::text(kPicUrlParam), imgURL);
    postStatus(platform::MicroblogSettings::join(settings.apiHost,
                                                 zozurudelegate::text(kUploadUrlTextPath)),
               params);
}

QString ZOZuruDelegate::statusText(const QString& text, const QString& url) {
    QString status = ShareTextCut::cut(text, kStatusLimit);
    if (!url.isEmpty()) {
        status += u' ' + url;
    }
    return status;
}

void ZOZuruDelegate::postStatus(const QUrl& url, const QVariantMap& params) {
    const std::shared_ptr<platform::MicroblogRequest> request =
        platform::MicroblogRequest::requestWithAccessToken(sina().accessToken(), url,
                                                           QStringLiteral("POST"), params, this);
    request->start();
}

// ---- The microblog client's events ----

void ZOZuruDelegate::microblogDidLogIn(platform::MicroblogClient& client) {
    platform::ProgressHud::showSuccessWithStatus(zozurudelegate::text(kLoginSucceeded));
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // The token goes to the keychain, never to the user defaults.
    platform::Keychain& keychain = platform::Keychain::shared();
    const QString service = zozurudelegate::text(kTokenKeychainService);
    const QString account = zozurudelegate::text(kTokenKeychainAccount);
    const QByteArray token = client.accessToken().toUtf8();
    if (keychain.update(service, account, token).isNotFound()) {
        keychain.add(service, account, token);
    }
    defaults.setDictionary({{zozurudelegate::text(kUidKey), client.userID()},
                            {zozurudelegate::text(kExpiresInKey), client.expirationDate()}},
                           zozurudelegate::text(kSinaUserInfoKey));
    defaults.synchronize();
}

void ZOZuruDelegate::microblogDidLogOut(platform::MicroblogClient&) {
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    defaults.removeObjectForKey(zozurudelegate::text(kSinaUserInfoKey));
    defaults.synchronize();
    platform::Keychain::shared().remove(zozurudelegate::text(kTokenKeychainService),
                                        zozurudelegate::text(kTokenKeychainAccount));
}

void ZOZuruDelegate::microblogLogInDidFailWithError(platform::MicroblogClient&,
                                                    const platform::MicroblogError& error) {
    platform::ProgressHud::showErrorWithStatus(
        zozurudelegate::text(kLoginFailedFormat).arg(error.localizedDescription()));
}

// ---- Results of the status requests ----

bool ZOZuruDelegate::isStatusRequest(const platform::MicroblogRequest& request) {
    const QString last = request.url().path().section(u'/', -1);
    return last == zozurudelegate::text(kUpdatePath).section(u'/', -1) ||
           last == zozurudelegate::text(kUploadPath).section(u'/', -1) ||
           last == zozurudelegate::text(kUploadUrlTextPath).section(u'/', -1);
}

void ZOZuruDelegate::requestDidFinishLoadingWithResult(platform::MicroblogRequest& request,
                                                       const QVariant&) {
    if (!isStatusRequest(request)) {
        return;
    }
    platform::ProgressHud::showSuccessWithStatus(zozurudelegate::text(kShareSucceeded));
    settleReward();
}

void ZOZuruDelegate::requestDidFailWithError(platform::MicroblogRequest& request,
                                             const platform::MicroblogError&) {
    if (!isStatusRequest(request)) {
        return;
    }
    platform::ProgressHud::showErrorWithStatus(zozurudelegate::text(kShareFailed));
    ShellManagers::shared().setShareTpye(ShareReward::kOrdinaryShare);
}

void ZOZuruDelegate::settleReward() {
    ShellManagers& managers = ShellManagers::shared();
    if (UserPinProvider::loggedIn()) {
        ShareReward::settle(managers);
    }
    managers.setShareTpye(ShareReward::kOrdinaryShare);
}
