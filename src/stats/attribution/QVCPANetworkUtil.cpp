/*
 * Posts form-encoded parameters to the attribution server and turns the response into either a
 * reply map or an error. The two talk methods choose an address by develop type and hand it to
 * postWithURL, which runs postAndWait on a global queue; that sends the request and lets judge
 * decide. Of the two optionals in a result exactly one is set, and the completion receives both.
 */
#include "src/stats/attribution/QVCPANetworkUtil.h"

#include "src/stats/attribution/QVCPAScheme.h"
#include "src/stats/attribution/QVCPAUtil.h"

#include "src/net/ServerAddresses.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

#include <QtCore/QUrl>

#include <algorithm>

namespace {

// These texts are also the lookup keys of the localisation table. One that is changed here but not
// in the table is shown untranslated, because the lookup then returns the key itself.
constexpr char kRequestFailedFormat[] = "请求失败: %@";
constexpr char kServerDataError[] = "服务端返回数据错误";
constexpr char kNoServerResponse[] = "服务器无响应";
constexpr char kRequestFailedStatusFormat[] = "请求失败: %@ (%ld)";

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

QVCPAError error(qint64 code, const QString& description, QVariantMap userInfo = {}) {
    QVCPAError made;
    made.code = code;
    made.description = description;
    made.userInfo = std::move(userInfo);
    return made;
}

// The format is localised before the detail goes in, since the finished text would not be found in
// the table.
QString failedWith(const QString& detail) {
    return platform::LocalizedStrings::format(QVCPAError::localized(utf8(kRequestFailedFormat)),
                                              {detail});
}

// What the response says about itself for the error's further entries.
QVariantMap responseEntries(const platform::HttpResponse& response) {
    // The address is entered twice, once under the failing URL key and once inside the nested
    // response entry.
    return {{QString::fromLatin1(QVCPAError::kFailingUrlKey), response.url.toString()},
            {QString::fromLatin1(QVCPAError::kResponseKey),
             QVariantMap{{QStringLiteral("statusCode"), response.statusCode},
                         {QStringLiteral("url"), response.url.toString()}}}};
}

} // namespace

QString QVCPANetworkUtil::statusText(int status) {
    static const QHash<int, const char*> texts{{200, "no error"},
                                               {201, "created"},
                                               {204, "no content"},
                                               {301, "moved permanently"},
                                               {302, "found"},
                                               {304, "not modified"},
                                               {400, "bad request"},
                                               {401, "unauthorized"},
                                               {403, "forbidden"},
                                               {404, "not found"},
                                               {405, "method not allowed"},
                                               {408, "request timed out"},
                                               {409, "conflict"},
                                               {410, "no longer exists"},
                                               {413, "request too large"},
                                               {429, "too many requests"},
                                               {500, "internal server error"},
                                               {501, "unimplemented"},
                                               {502, "bad gateway"},
                                               {503, "service unavailable"},
                                               {504, "gateway timed out"}};
    // Exact codes come first and the ranges only catch the rest: 404 gives "not found", while 418
    // gives "client error". A status below 200 or from 500 up that is not listed ends as "server
    // error".
    if (const auto found = texts.constFind(status); found != texts.constEnd()) {
        return QString::fromLatin1(*found);
    }
    if (status >= 200 && status < 300) {
        return QStringLiteral("success");
    }
    if (status >= 300 && status < 400) {
        return QStringLiteral("redirected");
    }
    if (status >= 400 && status < 500) {
        return QStringLiteral("client error");
    }
    return QStringLiteral("server error");
}

QString QVCPANetworkUtil::urlStringWithDevelopType(qint64 developType, const QString& functionId) {
    const QVCPAScheme& scheme = QVCPAScheme::shared();
    // Type 2 has another address shape: the function id ends the path and the client token is the
    // query. The gateways take the function id as a query parameter instead.
    if (developType == 2) {
        return ServerAddresses::base(kBetaDefaultsKey, scheme.betaServicePath()) + functionId +
               QStringLiteral("?uuid=") + scheme.clientToken();
    }
    const QString base =
        developType == 1
            ? ServerAddresses::base(kTestDefaultsKey, scheme.testGatewayPath())
            : ServerAddresses::base(kProductionDefaultsKey, scheme.productionGatewayPath());
    return base + QStringLiteral("?functionId=") + functionId;
}

void QVCPANetworkUtil::cpaTalkWithDevelopType(qint64 developType, const QVariantMap& parameters,
                                              Completion completion) {
    postWithURL(urlStringWithDevelopType(developType, utf8(kTicketFunction)), parameters,
                std::move(completion));
}

void QVCPANetworkUtil::cpaWithDevelopType(qint64 developType, const QVariantMap& parameters,
                                          Completion completion) {
    postWithURL(urlStringWithDevelopType(developType, utf8(kReportFunction)), parameters,
                std::move(completion));
}

QByteArray QVCPANetworkUtil::formBody(const QVariantMap& parameters) {
    // A colon stays as it is everywhere, and in names the brackets too (and the dot, which
    // is never escaped).
    QStringList names = parameters.keys();
    std::sort(names.begin(), names.end());
    QList<QByteArray> fields;
    for (const QString& name : names) {
        QByteArray field = name.toUtf8().toPercentEncoding(":[]");
        const QVariant value = parameters.value(name);
        // A parameter without a value is sent as its bare name, with no equals sign: a[0] = "1:[2"
        // and b = null give a[0]=1:%5B2&b.
        if (value.isValid() && !value.isNull()) {
            field += '=' + value.toString().toUtf8().toPercentEncoding(":");
        }
        fields.append(field);
    }
    return fields.join('&');
}

std::pair<std::optional<QVariantMap>, std::optional<QVCPAError>>
QVCPANetworkUtil::judge(const platform::HttpResponse& response) {
    // The checks run from the transport inwards: first whether a response came at all, then its
    // status, then whether the body is a dictionary, then what the dictionary says. Each step
    // relies on the ones before it.
    if (response.error.isError() || response.statusCode <= 0) {
        return {std::nullopt,
                error(QVCPAError::kNoResponse, QVCPAError::localized(utf8(kNoServerResponse)))};
    }
    if (response.statusCode < 200 || response.statusCode > 299) {
        QVariantMap entries = responseEntries(response);
        // The raw body is kept with the error only when there is one, so the presence of the key
        // tells the two cases apart.
        if (!response.body.isEmpty()) {
            entries.insert(QString::fromLatin1(QVCPAError::kResponseDataKey), response.body);
        }
        const QString description = platform::LocalizedStrings::format(
            QVCPAError::localized(utf8(kRequestFailedStatusFormat)),
            {statusText(response.statusCode), response.statusCode});
        return {std::nullopt, error(QVCPAError::kHttpStatus, description, entries)};
    }
    const auto reply = QVCPAUtil::dictionaryFromData(response.body);
    if (!reply) {
        return {std::nullopt, error(QVCPAError::kBadReply,
                                    failedWith(QVCPAError::localized(utf8(kServerDataError))),
                                    responseEntries(response))};
    }
    const QVariant code = reply->value(QStringLiteral("code"));
    // Only the text "0" means success. A number 0 or a missing code is refused, because the stored
    // type is compared as well.
    const bool accepted = code.typeId() == QMetaType::QString && code.toString() == u"0";
    const auto ticket = reply->constFind(QStringLiteral("ticket"));
    // A reply without a ticket passes here; a ticket that is present must pass the text check. A
    // caller that needs the ticket has to look for it itself.
    const bool ticketUsable = ticket == reply->constEnd() || QVCPAUtil::validateString(*ticket);
    if (!accepted || !ticketUsable) {
        // A refused reply carries the same error code as a silent server. It differs in the
        // description, which contains the body text, and it has no further entries.
        return {std::nullopt, error(QVCPAError::kNoResponse, failedWith(response.bodyText()))};
    }
    return {reply, std::nullopt};
}

// Blocks the calling thread until the response is in or the request fails, so it belongs on a
// worker thread; postWithURL calls it from the global queue.
std::pair<std::optional<QVariantMap>, std::optional<QVCPAError>>
QVCPANetworkUtil::postAndWait(const QString& url, const QVariantMap& parameters) {
    platform::HttpRequest request;
    request.method = platform::HttpMethod::Post;
    // Reserved characters and the percent sign are left alone, so the address keeps its structure
    // and an existing %20 does not become %2520. A space or a Chinese character is still escaped.
    request.url = QUrl(QString::fromLatin1(QUrl::toPercentEncoding(url, "!#$&'()*+,/:;=?@[]%~")));
    request.body = platform::RawBody{formBody(parameters), QByteArray(kContentType)};
    request.headers.set("User-Agent", kUserAgent);
    request.timeoutSeconds = kTimeoutSeconds;
    // Asked before shared() is touched. With the client gone nothing is sent, and the caller gets
    // the same error as for a server that does not answer.
    if (platform::HttpClient::sharedIsGone()) {
        return {std::nullopt,
                error(QVCPAError::kNoResponse, QVCPAError::localized(utf8(kNoServerResponse)))};
    }
    return judge(platform::HttpClient::shared().sendAndWait(std::move(request)));
}

void QVCPANetworkUtil::postWithURL(const QString& url, const QVariantMap& parameters,
                                   Completion completion) {
    // The task owns copies of the address and parameters, as the caller may have returned before
    // it runs. The completion is called on the queue's thread, so a caller that touches
    // main-thread objects must switch over itself.
    platform::DispatchQueue::global()->async([url, parameters, completion = std::move(completion)] {
        const auto [reply, failure] = postAndWait(url, parameters);
        completion(reply, failure);
    });
}
