// Everything that enters the app from outside while it runs: links of the app's own scheme
// (the route table, then the app manager's link context, then the links routed like pushes or
// shared), the partner apps' call-backs, book links, document files, files and share answers
// of the messaging platform, and the home-screen quick actions.

#include "app/AppDelegate.h"

#include "app/AppManager.h"
#include "app/MainTabBarVCForiPhone.h"
#include "app/QEBRootVC.h"
#include "app/ReceivedDocument.h"
#include "app/RemoteNotificationsManager.h"
#include "app/ShareReward.h"
#include "app/ShellManagers.h"
#include "app/SplashScreenVC.h"
#include "controller/bookshelf/LocalBooksVC.h"
#include "data/UserPinProvider.h"
#include "ui/QVBaseToastView.h"
#include "ui/QVOptionalToastView.h"
#include "util/BundleInfo.h"
#include "util/ObjectForKeyReturnNil.h"
#include "util/QEBConstants.h"
#include "util/ZOZuruScheme.h"

#include "platform/components/ProgressHud.h"
#include "platform/components/UrlRouter.h"
#include "platform/core/Clock.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"

#include <QtCore/QFileInfo>

namespace {

using MessagingClient = platform::MessagingPlatformClient;

// Partner apps' call-back schemes: the microblog, the messaging platform, the speech engine.
constexpr char kMicroblogSchemePrefix[] = "sina";
constexpr char kMessagingSchemePrefix[] = "wx";
constexpr char kSpeechSchemePrefix[] = "isp3a9d04ce";
// The maker's own app, whose links are neither routed like pushes nor shared.
constexpr char kMakerAppIdentifier[] = "com.qvmall.folian";

// Link texts routed like pushes, and the payloads made of them.
constexpr char kBackToPointsMarker[] = "comeBackToAcountScore";
constexpr char kBuyReadCardMarker[] = "buyZestReadCard";
constexpr char kOpenReadCardMarker[] = "openZestReadCardDetail";
constexpr char kApsKey[] = "aps";
constexpr char kAlertKey[] = "alert";
constexpr char kLxKey[] = "lx";
constexpr char kAreaKey[] = "area";
constexpr char kSourceKey[] = "source";
constexpr int kPointsKind = 3;
constexpr int kStoreKind = 0;
constexpr int kStoreHomeArea = 0;

// Shares that links ask for.
constexpr char kShareTypeKey[] = "shareType";
constexpr char kShareTitleKey[] = "title";
constexpr char kShareContentKey[] = "content";
constexpr char kMicroblogShare[] = "新浪微博";
constexpr char kMessagingFriendShare[] = "微信好友";
constexpr char kMessagingTimelineShare[] = "微信朋友圈";
constexpr char kShareCancelTitle[] = "取消";
constexpr char kShareDoneTitle[] = "分享";

// The messaging platform's share answers.
constexpr char kSharedToMessaging[] = "已分享至微信";
constexpr char kShareToMessagingFailed[] = "分享至微信失败";

QString text(const char* latin1) {
    return QString::fromLatin1(latin1);
}

void post(const char* name) {
    platform::NotificationCenter::defaultCenter().post(text(name));
}

// The whole link as it travels, escapes kept.
QString linkText(const QUrl& url) {
    return url.toString(QUrl::FullyEncoded);
}

// The payload a link hands to the push router: its text as the alert, the sending app as the
// source.
QVariantMap linkPayload(const QString& link, int kind, const QString& sourceApplication) {
    QVariantMap payload{{text(kApsKey), QVariantMap{{text(kAlertKey), link}}},
                        {text(kLxKey), kind},
                        {text(kSourceKey), sourceApplication}};
    if (kind == kStoreKind) {
        payload.insert(text(kAreaKey), kStoreHomeArea);
    }
    return payload;
}

// The root tab controller of the idiom, when it offers book detail pages.
QEBRootVC* detailRoot(const AppDelegate& delegate) {
    platform::ViewController* root = platform::DeviceProfile::current().isPad()
                                         ? delegate.leftSideTabBarVC()
                                         : delegate.tabBarVC();
    return dynamic_cast<QEBRootVC*>(root);
}

// The route "/openBookDetail": a book id above 0 opens its detail page on the root.
bool openBookDetailRoute(const QVariantMap& parameters) {
    const AppDelegate* delegate = AppDelegate::current();
    QEBRootVC* root = delegate ? detailRoot(*delegate) : nullptr;
    const QVariant bookId =
        ObjectForKeyReturnNil::objectForKeyNotNull(parameters, text(AppDelegate::kBookIdKey));
    const qint64 id = bookId.toLongLong();
    if (!root || id <= 0) {
        return false;
    }
    root->openBookDetailPage(id);
    return true;
}

// Writes a file the messaging platform sent into the documents folder; the shelf then picks it
// up. The name is chosen when writing, so that two files of one name arriving together both
// keep their data.
void storeReceivedFile(const QString& extInfo, const QByteArray& fileData) {
    const QString folder = platform::Paths::documents();
    const QString name =
        ReceivedDocument::targetName(extInfo, folder, platform::Clock::current().now());
    if (name.isEmpty() || !ReceivedDocument::write(folder, name, fileData)) {
        return;
    }
    post(LocalBooksVC::kForceFreshLocalDocsNotification);
}

} // namespace

void AppDelegate::configureURLRoute() {
    platform::Application& application = platform::Application::shared();
    application.setBundleIdentifier(BundleInfo::identifier());
    application.registerURLScheme(text(kAppScheme));
    application.registerURLScheme(text(kBookLinkScheme));
    platform::UrlRouter& routes = platform::UrlRouter::routesForScheme(text(kAppScheme));
    routes.removeRoute(text(kOpenBookDetailRoute));
    routes.addRoute(text(kOpenBookDetailRoute), openBookDetailRoute);
}

bool AppDelegate::applicationOpenURL(platform::Application&, const QUrl& url,
                                     const QString& sourceApplication, const QVariant&) {
    RemoteNotificationsManager::sharedInstance().installationRootViewWhenRootViewNull();
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String(kAppScheme)) {
        return openAppSchemeURL(url, sourceApplication);
    }
    if (scheme.startsWith(QLatin1String(kMicroblogSchemePrefix))) {
        return ShellManagers::shared().sinaHandleOpenURL(url);
    }
    if (scheme.startsWith(QLatin1String(kMessagingSchemePrefix))) {
        return MessagingClient::shared().handleOpenURL(url, this);
    }
    if (scheme.startsWith(QLatin1String(AppDelegate::kBookLinkScheme))) {
        if (ZOZuruScheme::urlTypeForAppLauch(url)) {
            if (splashScreenVC()) {
                setToOpenPageURL(url);
            } else {
                platform::NotificationCenter::defaultCenter().post(
                    text(kAutoOpenSlideViewForUrlNotification), {}, {{text(kUrlKey), url}});
            }
        }
        return true;
    }
    if (scheme.startsWith(QLatin1String(kSpeechSchemePrefix))) {
        ShellManagers::shared().speechHandleOpenURL(url);
        return true;
    }
    if (url.isLocalFile() && QEBConstants::canHandletDocument(QFileInfo(url.path()).suffix())) {
        post(LocalBooksVC::kForceFreshLocalDocsNotification);
        return true;
    }
    return false;
}

bool AppDelegate::openAppSchemeURL(const QUrl& url, const QString& sourceApplication) {
    const QString link = linkText(url);
    if (!sourceApplication.isEmpty() &&
        sourceApplication == platform::Application::shared().bundleIdentifier() &&
        platform::UrlRouter::routesForScheme(text(kAppScheme)).routeURLInTable(url)) {
        return true;
    }
    AppManager& appManager = AppManager::sharedManager();
    const bool handled = appManager.handleOpenURL(url);
    if (handled) {
        appManager.handleLaunching();
    }
    if (link.isEmpty() || sourceApplication.isEmpty() ||
        sourceApplication == QLatin1String(kMakerAppIdentifier)) {
        return handled;
    }
    if (link.contains(QLatin1String(kBackToPointsMarker))) {
        appManager.dealWithRemoteMessageWithInfo(linkPayload(link, kPointsKind, sourceApplication));
    } else if (link.contains(QLatin1String(kBuyReadCardMarker)) ||
               link.contains(QLatin1String(kOpenReadCardMarker))) {
        appManager.dealWithRemoteMessageWithInfo(linkPayload(link, kStoreKind, sourceApplication));
    } else if (link.contains(QLatin1String(kShareTypeKey))) {
        shareFromLink(link);
    }
    return handled;
}

QVariantMap AppDelegate::shareParametersOfLink(const QString& link) {
    // A link may carry further links: the parameters are those of the last one.
    const QLatin1String prefix(AppManager::kAppLinkPrefix);
    const qsizetype marker = link.lastIndexOf(prefix);
    QString tail = marker < 0 ? link : link.mid(marker + prefix.size());
    // The parameters follow the function name, when the link names one.
    if (const qsizetype query = tail.indexOf(QLatin1Char('?')); query >= 0) {
        tail = tail.mid(query + 1);
    }
    QVariantMap parameters;
    for (const QString& piece : tail.split(QLatin1Char('&'))) {
        const QStringList parts = piece.split(QLatin1Char('='));
        parameters.insert(parts.front(), QUrl::fromPercentEncoding(parts.back().toUtf8()));
    }
    return parameters;
}

void AppDelegate::shareFromLink(const QString& link) {
    const QVariantMap parameters = shareParametersOfLink(link);
    const QString shareType = parameters.value(text(kShareTypeKey)).toString();
    if (shareType == QString::fromUtf8(kMicroblogShare)) {
        // A link must not post on the user's microblog unasked: the user sees what would be
        // posted and chooses.
        auto* dialog = QVBaseToastView::toastViewOptionWithTitle(
            parameters.value(text(kShareTitleKey)).toString(),
            parameters.value(text(kShareContentKey)).toString(),
            QVToastButtonItem{QString::fromUtf8(kShareCancelTitle), [] {}},
            QVToastButtonItem{QString::fromUtf8(kShareDoneTitle), [parameters] {
                                  ShellManagers::shared().shareToSinaWithParam(parameters);
                              }});
        dialog->show();
    } else if (shareType == QString::fromUtf8(kMessagingFriendShare) ||
               shareType == QString::fromUtf8(kMessagingTimelineShare)) {
        ShellManagers::shared().shareToWechatWithParam(parameters);
    }
}

void AppDelegate::applicationPerformActionForShortcutItem(platform::Application&,
                                                          const platform::ShortcutItem& item,
                                                          std::function<void(bool)> completion) {
    bool handled = true;
    if (item.type == QLatin1String(kMineShortcutType)) {
        post(RXWillOpenMineNotification);
    } else if (item.type == QLatin1String(kBookStoreShortcutType)) {
        post(RXWillOpenBookStoreNotification);
    } else {
        handled = false;
    }
    if (completion) {
        completion(handled);
    }
}

void AppDelegate::onReq(const MessagingClient::Request& request) {
    if (request.kind != MessagingClient::Request::Kind::ShowMessage || request.extInfo.isEmpty()) {
        return;
    }
    platform::DispatchQueue::main()->async(
        [extInfo = request.extInfo, data = request.fileData] { storeReceivedFile(extInfo, data); });
}

void AppDelegate::onResp(const MessagingClient::Response& response) {
    if (response.kind != MessagingClient::Response::Kind::SendMessage) {
        return;
    }
    ShellManagers& managers = ShellManagers::shared();
    if (response.errCode == MessagingClient::kErrOk) {
        platform::ProgressHud::showSuccessWithStatus(QString::fromUtf8(kSharedToMessaging));
        if (UserPinProvider::loggedIn() && !wxShareNotSentScore_) {
            ShareReward::settle(managers);
        }
    } else if (response.errCode == MessagingClient::kErrSentFail) {
        platform::ProgressHud::showErrorWithStatus(QString::fromUtf8(kShareToMessagingFailed));
    }
    managers.setShareTpye(ShareReward::kOrdinaryShare);
    wxShareNotSentScore_ = false;
}
