/*
 * Sends form fields to an address under a base and decodes JSON answers. send() resolves the
 * address, attaches fields, user agent and redirect rule, and returns the id of the call; the
 * caller's closure gets the raw response and can pass it to decodeJSON(). Sending changes no
 * member, so one client can serve several calls.
 */
#include "src/net/SessionClient.h"

#include "src/util/ZorovoUserAgent.h"

#include "platform/core/Json.h"

namespace {
constexpr char kServerErrorText[] = "Server Error";
} // namespace

SessionClient::SessionClient(QString baseAddress, platform::RedirectRule redirectRule)
    : baseAddress_(std::move(baseAddress))
    , redirectRule_(redirectRule) {}

QString SessionClient::resolve(const QString& address) const {
    // Goes through the virtual function so that a subclass can supply the base at call time. The
    // two parts are joined as they stand: one of them must bring the "/" between them.
    return baseAddress() + address;
}

SessionClient::RequestId SessionClient::send(Method method, const QString& address,
                                             const QVariantMap& fields, Done done) const {
    platform::HttpRequest request(QUrl(resolve(address)), method == Method::POST
                                                              ? platform::HttpMethod::Post
                                                              : platform::HttpMethod::Get);
    request.body = platform::FormBody{};
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        request.addFormField(it.key(), it.value().toString());
    }
    request.headers.set("User-Agent", zorovoUserAgent().toUtf8());
    request.redirectRule = redirectRule_;
    return platform::HttpClient::shared().send(std::move(request), std::move(done));
}

NetError SessionClient::decodeJSON(const platform::HttpResponse& response, QVariant* reply) {
    *reply = QVariant();
    if (response.error.isError()) {
        return NetError::fromTransport(response);
    }
    // Any 2xx status goes on to JSON decoding, unlike RXRequest, which accepts 200 alone. A 404
    // becomes an error with code 404.
    if (response.statusCode < 200 || response.statusCode > 299) {
        return {QString::fromLatin1(kHttpClientErrorDomain), response.statusCode,
                QString::fromLatin1(kServerErrorText)};
    }
    const platform::JsonResult<QVariant> decoded = platform::Json::parse(response.body);
    if (!decoded.ok()) {
        return NetError::unknown(NetError::kNoData);
    }
    *reply = decoded.value;
    // An empty error means success; on the failure paths `reply` stays an invalid variant.
    return {};
}

QString SessionClient::jsonText(const QVariant& value) {
    const platform::JsonResult<QByteArray> encoded = platform::Json::serialize(value);
    return encoded.ok() ? QString::fromUtf8(encoded.value) : QString();
}
