#include "platform/sdk/messaging/MessagingPlatformClient.h"

#include <QtCore/QUrlQuery>

namespace platform {

namespace {
constexpr char kOAuthHost[] = "oauth";
constexpr char kCodeKey[] = "code";
constexpr char kStateKey[] = "state";
} // namespace

MessagingPlatformClient& MessagingPlatformClient::shared() {
    static MessagingPlatformClient client;
    return client;
}

bool MessagingPlatformClient::registerApp(const QString& appId) {
    if (appId.trimmed().isEmpty()) {
        return false;
    }
    appId_ = appId;
    return true;
}

bool MessagingPlatformClient::sendAuthRequest(const AuthRequest& request) {
    if (!isRegistered() || !isAppSupportApi() || request.scope.isEmpty() ||
        request.state.isEmpty()) {
        return false;
    }
    pending_ = request;
    return true;
}

bool MessagingPlatformClient::handleOpenURL(const QUrl& url) {
    if (!isRegistered() || url.scheme().compare(appId_, Qt::CaseInsensitive) != 0 ||
        url.host() != QLatin1String(kOAuthHost)) {
        return false;
    }
    const QUrlQuery query(url);
    AuthResponse response;
    response.code = query.queryItemValue(QLatin1String(kCodeKey), QUrl::FullyDecoded);
    response.state = query.queryItemValue(QLatin1String(kStateKey), QUrl::FullyDecoded);
    response.errCode = response.code.isEmpty() ? kErrAuthDenied : kErrOk;
    deliver(response);
    return true;
}

void MessagingPlatformClient::setAppPresence(bool installed, bool supportsApi) {
    installed_ = installed;
    supportsApi_ = supportsApi;
}

bool MessagingPlatformClient::injectAuthResponse(const AuthResponse& response) {
    if (!pending_) {
        return false;
    }
    deliver(response);
    return true;
}

void MessagingPlatformClient::deliver(const AuthResponse& response) {
    pending_.reset();
    // A copy: the handler may replace itself while it runs.
    const AuthResponseHandler handler = handler_;
    if (handler) {
        handler(response);
    }
}

void MessagingPlatformClient::reset() {
    appId_.clear();
    installed_ = false;
    supportsApi_ = false;
    pending_.reset();
    handler_ = nullptr;
}

} // namespace platform
