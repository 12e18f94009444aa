/*
 * Turns a set of parameters into one HTTP call and hands the decoded reply, or an error, to the
 * delegate. start() builds the message with httpRequest(), sends it and lets readAnswer() judge
 * the reply. callId_ ties the steps together: it is non-zero while a call is in flight, and
 * cancel() acts only then. An object sends once at most; after cancel() it cannot be started
 * again.
 */
#include "platform/sdk/microblog/MicroblogRequest.h"

#include "platform/core/Json.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

namespace platform {

namespace microblogrequest {

constexpr char kErrorCodeKey[] = "error_code";
constexpr char kErrorKey[] = "error";
constexpr char kPostMethod[] = "POST";

QString text(const char* value) {
    return QString::fromUtf8(value);
}

// The file name and type of a data parameter, from its first bytes.
std::pair<QString, QByteArray> fileOf(const QString& name, const QByteArray& data) {
    // Only the leading bytes decide: a parameter "pic" holding JPEG data is sent as "pic.jpg".
    // Unrecognised or empty data keeps the bare name.
    if (data.startsWith("\x89PNG")) {
        return {name + QStringLiteral(".png"), "image/png"};
    }
    if (data.startsWith("\xFF\xD8")) {
        return {name + QStringLiteral(".jpg"), "image/jpeg"};
    }
    if (data.startsWith("GIF8")) {
        return {name + QStringLiteral(".gif"), "image/gif"};
    }
    return {name, "application/octet-stream"};
}

} // namespace microblogrequest

std::shared_ptr<MicroblogRequest>
MicroblogRequest::requestWithAccessToken(const QString& accessToken, const QUrl& url,
                                         const QString& httpMethod, const QVariantMap& params,
                                         MicroblogRequestDelegate* delegate) {
    std::shared_ptr<MicroblogRequest> request(new MicroblogRequest());
    request->accessToken_ = accessToken;
    request->url_ = url;
    // Upper case, because httpRequest() compares with "POST" exactly; "post" would otherwise go
    // out as a GET.
    request->httpMethod_ = httpMethod.toUpper();
    request->params_ = params;
    request->delegate_.reset(delegate);
    return request;
}

MicroblogRequest::~MicroblogRequest() {
    cancel();
}

// A single byte array among the parameters switches the whole message to multipart.
bool MicroblogRequest::isMultipart() const {
    for (const QVariant& value : params_) {
        if (value.typeId() == QMetaType::QByteArray) {
            return true;
        }
    }
    return false;
}

HttpRequest MicroblogRequest::httpRequest() const {
    // Any method other than POST is sent as GET.
    const bool post = httpMethod_ == QLatin1String(microblogrequest::kPostMethod);
    HttpRequest request(url_, post ? HttpMethod::Post : HttpMethod::Get);
    request.timeoutSeconds = kTimeoutSeconds;
    const bool multipart = post && isMultipart();
    // A body has one format, so once a parameter carries file data the token and the plain texts
    // become multipart fields as well.
    const auto addText = [&](const QString& name, const QString& value) {
        if (multipart) {
            request.addMultipartField(name, value);
        } else {
            request.addFormField(name, value);
        }
    };
    if (!accessToken_.isEmpty()) {
        addText(microblogrequest::text(kAccessTokenParameter), accessToken_);
    }
    for (auto it = params_.cbegin(); it != params_.cend(); ++it) {
        if (multipart && it.value().typeId() == QMetaType::QByteArray) {
            const QByteArray data = it.value().toByteArray();
            const auto [fileName, contentType] = microblogrequest::fileOf(it.key(), data);
            request.addMultipartData(it.key(), fileName, contentType, data);
        } else {
            addText(it.key(), it.value().toString());
        }
    }
    return request;
}

void MicroblogRequest::start() {
    if (started_) {
        return;
    }
    // The caller must hold the request in a shared_ptr, since shared_from_this() below depends on
    // it.
    started_ = true;
    // The callback holds the request until it has run; cancel() drops the callback.
    callId_ = HttpClient::shared().send(
        httpRequest(), [self = shared_from_this()](const HttpResponse& response) {
            // The call is over; a cancel() from the delegate must not reach for its id.
            self->callId_ = 0;
            QVariant result;
            MicroblogError error;
            const bool ok = readAnswer(response, &result, &error);
            // Looked up when the reply arrives, not when the call starts, so a delegate that is
            // gone by then is skipped.
            MicroblogRequestDelegate* delegate = self->delegate();
            if (!delegate) {
                return;
            }
            if (ok) {
                delegate->requestDidFinishLoadingWithResult(*self, result);
            } else {
                delegate->requestDidFailWithError(*self, error);
            }
        });
}

void MicroblogRequest::cancel() {
    if (callId_ != 0 && !HttpClient::sharedIsGone()) {
        HttpClient::shared().cancel(callId_);
    }
    callId_ = 0;
}

// Also used by the client for its token reply. `result` is written only on success and `error`
// only on failure.
bool MicroblogRequest::readAnswer(const HttpResponse& response, QVariant* result,
                                  MicroblogError* error) {
    if (response.error.isError()) {
        *error = {MicroblogError::Domain::Transport, int(response.error.kind),
                  response.error.message};
        return false;
    }
    const JsonResult<QVariant> decoded = Json::parse(response.body);
    if (decoded.ok() && decoded.value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap object = decoded.value.toMap();
        // Checked before the status: a 400 whose body has error_code 21327 becomes a Service error
        // that isTokenError() recognises, not a bare HTTP 400. An error object in a 200 reply is a
        // failure too.
        if (object.contains(microblogrequest::text(microblogrequest::kErrorCodeKey))) {
            *error = {MicroblogError::Domain::Service,
                      object.value(microblogrequest::text(microblogrequest::kErrorCodeKey)).toInt(),
                      object.value(microblogrequest::text(microblogrequest::kErrorKey)).toString()};
            return false;
        }
    }
    if (!response.isSuccess()) {
        *error = {MicroblogError::Domain::Http, response.statusCode,
                  QStringLiteral("HTTP %1").arg(response.statusCode)};
        return false;
    }
    // Tested after the status, so an HTML page sent with a 502 is reported as HTTP 502.
    if (!decoded.ok()) {
        *error = {MicroblogError::Domain::Reply, 0, QStringLiteral("the answer is not JSON")};
        return false;
    }
    *result = decoded.value;
    return true;
}

} // namespace platform
