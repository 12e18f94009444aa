/*
 * Sends one request and turns its outcome into a single report to the delegate. setRequestParams
 * prepares the request, startRequest sends a copy of it, and handleResponse sorts transport
 * failures from bodies, which handleData decodes, deciphers where needed and judges by their code.
 * Local answers join at handleData, so they are judged like server replies. generation_ marks the
 * current start: starts, cancels and local answers raise it, and an asynchronous result with an
 * older number is dropped.
 */
#include "src/net/QVNetwork.h"

#include "src/net/QVNetworkDelegate.h"
#include "src/net/QVNetworkException.h"
#include "src/net/QVSecurityManager.h"
#include "src/net/ServerReply.h"

#include "src/data/UserPinProvider.h"
#include "src/util/AppStateProvider.h"
#include "src/util/DES.h"
#include "src/util/ZODOdevUtils.h"

#include "platform/core/Json.h"
#include "platform/net/HttpDiskCache.h"
#include "platform/net/Reachability.h"
#include "platform/sdk/analytics/AnalyticsClient.h"

#include <QtCore/QStringDecoder>

#include <array>

namespace {

constexpr char kPOST[] = "POST";
constexpr char kUnknownErrorText[] = "未知错误";
constexpr qint64 kUnknownErrorCode = 2;
constexpr char kEncryptResultKey[] = "encryptResult";
// Names must match exactly; a function outside this list is sent without the disk cache.
constexpr std::array kCachedFunctions{
    "getMainThemeInfo",  "getModuleChildInfo", "CategoryList",
    "categoryImageList", "getBookRelate",      "categoryBookListV2",
    "borrowBookList",    "smartCommendList",   "topPaperBookList",
};
// Redirects of the payment check are reported to the analytics client.
constexpr char kRedirectedFunction[] = "checkPayExecute";
constexpr char kRedirectedEvent[] = "RequestRedirected";
constexpr char kRedirectUserKey[] = "user";
constexpr char kRedirectInfoKey[] = "info";
constexpr char kRedirectInfoFormat[] = "code:%1;->%2";
constexpr char kVisitorPrefix[] = "-";

QString text(const char* latin1) {
    return QString::fromLatin1(latin1);
}

bool isUtf8(const QByteArray& data) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder returns a lazy object, and turning it into a QString runs the conversion, so
    // hasError() tells nothing before this line. Stateless makes a sequence cut off at the end an
    // error too.
    const QString decoded = decoder(data);
    return !decoder.hasError();
}

} // namespace

QVNetwork::QVNetwork() = default;

// The callback holds a bare this, so the running request must not outlive the object. The delegate
// is not told.
QVNetwork::~QVNetwork() {
    if (running_) {
        platform::HttpClient::shared().cancel(running_);
    }
}

void QVNetwork::setRequestParams(const QVariantMap& params) {
    requestParams_ = params;
    resetRequest();
}

// Reads requestParams_, also through requestURL() and requestBody(), so the parameters must be
// stored first. Empty parameters leave no request, and startRequest then fails with code 2.
void QVNetwork::resetRequest() {
    request_.reset();
    if (requestParams_.isEmpty()) {
        return;
    }
    const bool post = requestParams_.value(text(kMethod)).toString() == text(kPOST);
    platform::HttpRequest request(QUrl(requestURL()),
                                  post ? platform::HttpMethod::Post : platform::HttpMethod::Get);
    if (post) {
        const QVariantMap fields = requestBody();
        for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
            request.addFormField(it.key(), it.value().toString());
        }
    }
    const QVariant timeout = requestParams_.value(text(kTimeoutSecond));
    request.timeoutSeconds =
        double(timeout.isValid() ? timeout.toLongLong() : kDefaultTimeoutSeconds);
    const QVariantMap header = requestParams_.value(text(kRequestHeader)).toMap();
    for (auto it = header.cbegin(); it != header.cend(); ++it) {
        request.headers.set(it.key().toUtf8(), it.value().toString().toUtf8());
    }
    request.owner = this;
    request_ = std::move(request);
}

bool QVNetwork::isCachedFunction(const QString& functionId) {
    return std::any_of(kCachedFunctions.begin(), kCachedFunctions.end(),
                       [&](const char* name) { return functionId == QLatin1String(name); });
}

void QVNetwork::applyCachePolicy(platform::HttpRequest& request) const {
    if (!isCachedFunction(requestParams_.value(text(kFunctionId)).toString())) {
        return;
    }
    platform::HttpDiskCache* cache = AppStateProvider::current()->myCache();
    if (!cache) {
        return;
    }
    request.cache = cache;
    request.cacheKey = cacheKey();
    // Tested first, so requestCache_ matters only while the network is reachable.
    if (!platform::Reachability::shared().isReachable()) {
        request.cachePolicy = platform::CachePolicy::StoredOnly;
    } else {
        request.cachePolicy = requestCache_ ? platform::CachePolicy::StoredElseLoad
                                            : platform::CachePolicy::LoadAndStore;
    }
}

void QVNetwork::startRequest() {
    const quint64 generation = ++generation_;
    if (!request_) {
        fail(NetError::unknown(kUnknownErrorCode));
        return;
    }
    // The cache policy goes onto a copy, chosen anew at each start from the current reachability;
    // request_ itself stays unchanged.
    platform::HttpRequest request = *request_;
    applyCachePolicy(request);
    if (requestParams_.value(text(kSynchronous)).toBool()) {
        handleResponse(platform::HttpClient::shared().sendAndWait(std::move(request)));
        return;
    }
    running_ = platform::HttpClient::shared().send(
        std::move(request), [this, generation](const platform::HttpResponse& response) {
            // A start numbered 5 that is cancelled moves generation_ to 6, so its late callback
            // returns here. It must not touch running_, which may already belong to a newer
            // request.
            if (generation != generation_) {
                return;
            }
            // Cleared before the report, because the delegate may start the next request from its
            // callback and that sets running_ again.
            running_ = 0;
            handleResponse(response);
        });
}

void QVNetwork::cancel() {
    ++generation_;
    if (running_) {
        platform::HttpClient::shared().cancel(running_);
        running_ = 0;
    }
    // Reported even when nothing was running.
    if (delegate_) {
        delegate_->didCancelNetwork(*this);
    }
}

// Nothing is kept of the transfer, but request_ stays, so startRequest can send it again from the
// beginning.
void QVNetwork::pause() {
    cancel();
}

// The reply is serialized and read back by handleData, so it takes the path of server bytes.
// Unless the request is synchronous it is queued, so the caller returns before the delegate hears;
// a cancel or new start in between discards it.
void QVNetwork::answerLocally(const QVariantMap& reply) {
    const quint64 generation = ++generation_;
    if (requestParams_.value(text(kSynchronous)).toBool()) {
        handleData(platform::Json::serialize(reply).value);
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this, generation, reply] {
            if (generation == generation_) {
                handleData(platform::Json::serialize(reply).value);
            }
        },
        Qt::QueuedConnection);
}

void QVNetwork::handleResponse(const platform::HttpResponse& response) {
    recordRedirects(response);
    // A cancelled request ends without a report from here.
    if (response.error.kind == platform::TransportError::Kind::Cancelled) {
        return;
    }
    if (response.error.isError()) {
        fail(NetError::fromTransport(response));
        return;
    }
    if (response.body.isEmpty()) {
        fail(NetError::unknown(NetError::kNoData));
        return;
    }
    handleData(response.body);
}

// The map holds an error entry and no code, which is how the channel tells a transport failure
// from a server reply.
void QVNetwork::fail(const NetError& error) {
    if (delegate_) {
        delegate_->network(
            *this, QVariantMap{{text(ServerReply::kErrorKey), QVariant::fromValue(error)}}, error);
    }
}

void QVNetwork::handleData(const QByteArray& data) {
    const QString codeKey = text(ServerReply::kCodeKey);
    // A reply that is no UTF-8 JSON object is a server reply of its own code, never resent.
    const platform::JsonResult<QVariantMap> decoded =
        isUtf8(data) ? platform::Json::parseObject(data)
                     : platform::JsonResult<QVariantMap>{{}, platform::JsonError{}};
    QVariantMap reply;
    if (!decoded.ok()) {
        reply.insert(codeKey, text(kUndecodableCode));
    } else {
        reply = decoded.value;
        const QString functionId = requestParams_.value(text(kFunctionId)).toString();
        if (delegate_ && delegate_->isSecurityFunctionID(functionId)) {
            const QVariant outerCode = reply.value(codeKey);
            const DESResult deciphered =
                DES::doCipher(reply.value(text(kEncryptResultKey)).toString(),
                              QVSecurityManager::sharedManager().sessionKey(), DES::kDecrypt);
            const platform::JsonResult<QVariantMap> inner =
                platform::Json::parseObject(deciphered.text().value_or(QString()).toUtf8());
            // An inner part that cannot be read leaves an empty map. The outer code, saved before
            // the replacement, then fills in: an outer "8" without enciphered content still
            // arrives as code "8". A code inside the inner part takes precedence.
            reply = inner.ok() ? inner.value : QVariantMap();
            if (!reply.contains(codeKey) && ServerReply::isNonEmptyText(outerCode)) {
                reply.insert(codeKey, outerCode);
            }
        }
    }
    responseCode_ = reply.value(codeKey);
    if (!delegate_) {
        return;
    }
    if (isSuccess(responseCode_)) {
        delegate_->network(*this, reply);
    } else {
        delegate_->network(*this, reply, errorWithCode(responseCode_));
    }
}

// A missing code, a missing delegate and an undecided delegate all count as failure.
bool QVNetwork::isSuccess(const QVariant& code) const {
    if (platform::Json::isNull(code) || !delegate_) {
        return false;
    }
    return delegate_->isSuccessCode(ServerReply::intValue(code)).value_or(false);
}

NetError QVNetwork::errorWithCode(const QVariant& code) const {
    const NetError unknown{text(kServerReturnErrorDomain), kUnknownErrorCode,
                           QString::fromUtf8(kUnknownErrorText)};
    if (platform::Json::isNull(code) || !ServerReply::isDecimalInteger(code)) {
        return unknown;
    }
    const qint64 value = ServerReply::intValue(code);
    std::optional<QString> description;
    if (delegate_) {
        description = delegate_->errorDescriptionWithCode(value);
    }
    if (!description) {
        const auto& table = QVNetworkException::defaultException().descriptions();
        if (const auto it = table.find(value); it != table.end()) {
            description = *it;
        }
    }
    // The server's number is kept only if the delegate or the default table describes it.
    // Otherwise the error carries 2, and that is what filters compare with; the original code
    // remains in the reply.
    return description ? NetError{text(kServerReturnErrorDomain), value, *description} : unknown;
}

void QVNetwork::recordRedirects(const platform::HttpResponse& response) const {
    if (response.redirects.isEmpty() ||
        requestParams_.value(text(kFunctionId)).toString() != text(kRedirectedFunction)) {
        return;
    }
    const QString pin = UserPinProvider::current();
    const QString user = pin.isEmpty() ? text(kVisitorPrefix) + ZODOdevUtils::uuid() : pin;
    // Sends one event per hop: status 302 to "/a" is recorded as "code:302;->/a". Without a pin
    // the user is "-" followed by the device's uuid() text.
    for (const platform::HttpRedirect& hop : response.redirects) {
        platform::AnalyticsClient::eventsAndPages().event(
            text(kRedirectedEvent), text(kRedirectedFunction),
            {{text(kRedirectUserKey), user},
             {text(kRedirectInfoKey),
              text(kRedirectInfoFormat).arg(hop.statusCode).arg(QString::fromUtf8(hop.location))}});
    }
}
