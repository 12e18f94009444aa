/*
 * Sends one community-server call and turns its outcome into closure calls and notifications.
 * start() builds the address, merges in the device parameters and hands the call to the shared
 * HTTP client, whose reply comes back through handleResponse(). The running call's id and a shared
 * pointer to itself are the state that start(), cancel() and handleResponse() pass between them.
 * The object must be owned by a shared_ptr before start(), since the reply reaches it through a
 * weak pointer.
 */
#include "src/net/RXRequest.h"

#include "src/net/ServerAddresses.h"
#include "src/net/ServerReply.h"

#include "src/data/UserPinProvider.h"
#include "src/util/URICode.h"
#include "src/util/ZODOdevUtils.h"

#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"

namespace {

constexpr char kUserQuery[] = "?qv_user_name=";
constexpr char kDeviceQuery[] = "?device_id=";

QString text(const char* latin1) {
    return QString::fromLatin1(latin1);
}

} // namespace

std::shared_ptr<RXRequest> RXRequest::initWithMethod(qint32 method, const QString& resource) {
    return std::make_shared<RXRequest>(method, resource);
}

RXRequest::RXRequest(qint32 method, QString resource)
    : requestMethod_(method)
    , resource_(std::move(resource)) {}

// Reached with a call still running when the request was started without a failure or completion
// closure, since such a request does not hold itself.
RXRequest::~RXRequest() {
    if (asiRequest_) {
        platform::HttpClient::shared().cancel(asiRequest_);
    }
}

// The result already holds a "?" with one parameter, so start() can append further ones with "&".
QString RXRequest::address() const {
    // Values are escaped once as URI components, so "&", "=", "+" and "#" in user text never
    // split a parameter.
    return ServerAddresses::community() + resource_ +
           (UserPinProvider::loggedIn()
                ? text(kUserQuery) + URICode::escapeURIComponent(UserPinProvider::current())
                : text(kDeviceQuery) + URICode::escapeURIComponent(ZODOdevUtils::uuid()));
}

void RXRequest::start() {
    QString url = address();
    QVariantMap sent = parameters_;
    // Device parameters replace the caller's values under the same keys, and the merged map is
    // what parameters() returns afterwards.
    sent.insert(ZODOdevUtils::specialParams());
    parameters_ = sent;
    platform::HttpRequest request;
    if (requestMethod_ == POST) {
        request = platform::HttpRequest(QUrl(url), platform::HttpMethod::Post);
        request.body = platform::FormBody{};
        for (auto it = sent.cbegin(); it != sent.cend(); ++it) {
            request.addFormField(it.key(), it.value().toString());
        }
    } else {
        // With a parameter page=2 the address ends in "?device_id=<id>&page=2".
        for (auto it = sent.cbegin(); it != sent.cend(); ++it) {
            url += u'&' + it.key() + u'=' + URICode::escapeURIComponent(it.value().toString());
        }
        // A method value other than POST and DELETE is sent as GET.
        request =
            platform::HttpRequest(QUrl(url), requestMethod_ == DELETE ? platform::HttpMethod::Delete
                                                                      : platform::HttpMethod::Get);
    }
    if (asiRequest_) {
        platform::HttpClient::shared().cancel(asiRequest_);
    }
    // A detailed-failure closure alone does not count: such a request lives just as long as its
    // caller holds it.
    const bool handled = failBlock_ || completionBlock_;
    std::weak_ptr<RXRequest> weak = weak_from_this();
    asiRequest_ = platform::HttpClient::shared().send(
        std::move(request), [weak, handled](const platform::HttpResponse& response) {
            if (const auto self = weak.lock()) {
                self->handleResponse(response);
            }
        });
    // A deliberate cycle that lets the caller drop its pointer; handleResponse() or cancel()
    // breaks it.
    if (handled) {
        keepAlive_ = weak.lock();
    }
}

void RXRequest::cancel() {
    if (asiRequest_) {
        platform::HttpClient::shared().cancel(asiRequest_);
        asiRequest_ = 0;
    }
    // This may release the last owner and destroy the object, so nothing may touch members after
    // it.
    keepAlive_.reset();
}

void RXRequest::handleResponse(const platform::HttpResponse& response) {
    // Cleared before any closure runs, so a closure sees isRunning() as false and may call start()
    // again without cancelling a finished call.
    asiRequest_ = 0;
    // Released when this handler returns.
    const std::shared_ptr<RXRequest> self = std::move(keepAlive_);
    if (response.error.kind == platform::TransportError::Kind::Cancelled) {
        return;
    }
    if (response.error.isError()) {
        // Without a failure closure the request has no failure handler at all.
        if (!failBlock_) {
            return;
        }
        // Observers hear of the failure before the closure runs; a screen may drop its pointer to
        // the request meanwhile, as the local one still holds it.
        const NetError error = NetError::fromTransport(response);
        platform::NotificationCenter::defaultCenter().post(
            text(ZODOdevAPIFailureNotification), {},
            {{text(kClassName), QVariant::fromValue(weak_from_this().lock())},
             {text(ServerReply::kErrorKey), QVariant::fromValue(error)}});
        failBlock_(text(kConnectionFailureText), kConnectionFailureCode);
        return;
    }
    // Even 201 or 204 counts as a server error here, and the body is not read.
    if (response.statusCode != 200) {
        if (failBlock_) {
            failBlock_(text(kServerErrorText), kServerErrorCode);
        }
        return;
    }
    const platform::JsonResult<QVariant> decoded = platform::Json::parse(response.body);
    const QVariantMap reply = decoded.value.toMap();
    const QString codeKey = text(ServerReply::kCodeKey);
    // A body that is not a JSON object, or has no code, gets 0 and so takes the success path with
    // its raw text.
    const qint64 code =
        decoded.ok() && decoded.value.typeId() == QMetaType::QVariantMap && reply.contains(codeKey)
            ? ServerReply::intValue(reply.value(codeKey))
            : 0;
    // Login notification first, then the detailed closure, then the plain one; one reply can
    // trigger all three.
    if (code != 0) {
        if (code == ServerReply::kNeedLoginCode) {
            ServerReply::postNeedLogin(reply);
        }
        if (detailedfailsBlock_) {
            detailedfailsBlock_(reply);
        }
        if (failBlock_) {
            const QVariant message = reply.value(text(ServerReply::kMessageKey));
            failBlock_(message.typeId() == QMetaType::QString ? message.toString()
                                                              : QStringLiteral(""),
                       code);
        }
        return;
    }
    if (completionBlock_) {
        completionBlock_(response.bodyText());
    }
}
