/*
 * Records what the app sends to a messaging platform and brings answers back through addresses in
 * the app's own scheme. Injected requests and responses wait in a mailbox under a number until
 * handleOpenURL is given the address carrying it. Auth answers, whether from an "oauth" address or
 * injected, go through deliver() to the handler. Sending and opening addresses both need an app id
 * registered first.
 */
#include "platform/sdk/messaging/MessagingPlatformClient.h"

#include <QtCore/QUrlQuery>

namespace platform {

namespace {
constexpr char kOAuthHost[] = "oauth";
constexpr char kCodeKey[] = "code";
constexpr char kStateKey[] = "state";
// The address that collects what the platform's app left in the mailbox.
constexpr char kDeliveryHost[] = "delivery";
constexpr char kItemKey[] = "item";
} // namespace

MessagingPlatformClient& MessagingPlatformClient::shared() {
    static MessagingPlatformClient client;
    return client;
}

bool MessagingPlatformClient::registerApp(const QString& appId) {
    // A blank id is refused and leaves an earlier one in place.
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
    // One auth request is pending at a time; a new one replaces it.
    pending_ = request;
    return true;
}

bool MessagingPlatformClient::sendReq(const SendMessageRequest& request) {
    if (!isRegistered() || !isAppInstalled()) {
        return false;
    }
    sent_.push_back(request);
    return true;
}

bool MessagingPlatformClient::handleOpenURL(const QUrl& url) {
    return handleOpenURL(url, nullptr);
}

bool MessagingPlatformClient::handleOpenURL(const QUrl& url, Delegate* delegate) {
    // QUrl lower-cases schemes, so the id "AppOne" has to match "appone" here.
    if (!isRegistered() || url.scheme().compare(appId_, Qt::CaseInsensitive) != 0) {
        return false;
    }
    if (url.host() == QLatin1String(kDeliveryHost)) {
        bool isNumber = false;
        const int item = QUrlQuery(url).queryItemValue(QLatin1String(kItemKey)).toInt(&isNumber);
        // A missing, non-numeric or already collected item ends at end() and is refused.
        const auto found = isNumber ? mailbox_.find(item) : mailbox_.end();
        if (found == mailbox_.end()) {
            return false;
        }
        // Taken out and erased before the delegate runs, so an address delivers once and the
        // delegate may inject more meanwhile. Without a delegate the item is used up all the same.
        const std::variant<Request, Response> delivered = std::move(found->second);
        mailbox_.erase(found);
        if (delegate) {
            if (const auto* request = std::get_if<Request>(&delivered)) {
                delegate->onReq(*request);
            } else {
                delegate->onResp(std::get<Response>(delivered));
            }
        }
        return true;
    }
    if (url.host() != QLatin1String(kOAuthHost)) {
        return false;
    }
    const QUrlQuery query(url);
    AuthResponse response;
    response.code = query.queryItemValue(QLatin1String(kCodeKey), QUrl::FullyDecoded);
    response.state = query.queryItemValue(QLatin1String(kStateKey), QUrl::FullyDecoded);
    // An address with no code counts as a denial: "code=&state=s" reaches the handler with
    // kErrAuthDenied, and the address is still reported as handled.
    response.errCode = response.code.isEmpty() ? kErrAuthDenied : kErrOk;
    deliver(response);
    return true;
}

void MessagingPlatformClient::setAppPresence(bool installed, bool supportsApi) {
    installed_ = installed;
    supportsApi_ = supportsApi;
}

bool MessagingPlatformClient::injectAuthResponse(const AuthResponse& response) {
    // Unlike an "oauth" address, an injected answer needs a pending request.
    if (!pending_) {
        return false;
    }
    deliver(response);
    return true;
}

QUrl MessagingPlatformClient::injectRequest(const Request& request) {
    // The number ties the mailbox item to the returned address, which works when passed to
    // handleOpenURL.
    const int item = nextDelivery_++;
    mailbox_.emplace(item, request);
    return deliveryAddress(item);
}

QUrl MessagingPlatformClient::injectResponse(const Response& response) {
    const int item = nextDelivery_++;
    mailbox_.emplace(item, response);
    return deliveryAddress(item);
}

QUrl MessagingPlatformClient::deliveryAddress(int item) const {
    QUrl address;
    address.setScheme(appId_.toLower());
    address.setHost(QLatin1String(kDeliveryHost));
    QUrlQuery query;
    query.addQueryItem(QLatin1String(kItemKey), QString::number(item));
    address.setQuery(query);
    return address;
}

void MessagingPlatformClient::deliver(const AuthResponse& response) {
    // Cleared first, so a new auth request sent from the handler stays pending.
    pending_.reset();
    // A copy: the handler may replace itself while it runs.
    const AuthResponseHandler handler = handler_;
    if (handler) {
        handler(response);
    }
}

void MessagingPlatformClient::reset() {
    // nextDelivery_ keeps counting, so an address from before the reset cannot fetch an item added
    // after it.
    appId_.clear();
    installed_ = false;
    supportsApi_ = false;
    pending_.reset();
    handler_ = nullptr;
    mailbox_.clear();
    sent_.clear();
}

} // namespace platform
