#pragma once
// The store server's microblog as its seeded reader uses it, for the tests of the microblog
// client and of the sharing hub: the reader's allow on the authorisation page (the address the
// page then sends the browser to) and a token, as a finished login leaves it. Header-only: the
// programs that use it link the HTTP client and the microblog client.

#include "platform/core/Json.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"
#include "platform/sdk/microblog/MicroblogSettings.h"

#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

namespace testsupport {

class MicroblogReader {
public:
    static constexpr char kName[] = "weibo_reader";
    static constexpr char kPassword[] = "weibo123";
    static constexpr char kUid[] = "5830271146";

    // The microblog of the server at `root` (its HTTPS root, no trailing "/"), under the
    // registration of `settings`.
    MicroblogReader(QString root, platform::MicroblogSettings settings)
        : root_(std::move(root))
        , settings_(std::move(settings)) {}

    // The reader's allow on the authorisation page for `state`: where the page sends the
    // browser (the redirect with the code and the state).
    QUrl allow(const QString& state) const {
        const platform::HttpResponse answer =
            post(QStringLiteral("/oauth2/authorize"),
                 {{QStringLiteral("client_id"), settings_.appKey},
                  {QStringLiteral("redirect_uri"), settings_.redirectURI.toString()},
                  {QStringLiteral("state"), state},
                  {QStringLiteral("userId"), QString::fromUtf8(kName)},
                  {QStringLiteral("passwd"), QString::fromUtf8(kPassword)},
                  {QStringLiteral("action"), QStringLiteral("allow")}});
        return QUrl(QString::fromUtf8(answer.headers.value("Location").value_or(QByteArray())));
    }

    // A token of the reader; empty when the microblog gave none.
    QString token() const {
        const QString code =
            QUrlQuery(allow(QStringLiteral("s"))).queryItemValue(QStringLiteral("code"));
        const platform::HttpResponse exchanged =
            post(QStringLiteral("/oauth2/access_token"),
                 {{QStringLiteral("client_id"), settings_.appKey},
                  {QStringLiteral("client_secret"), settings_.appSecret},
                  {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                  {QStringLiteral("code"), code},
                  {QStringLiteral("redirect_uri"), settings_.redirectURI.toString()}});
        return platform::Json::parseObject(exchanged.body)
            .value.value(QStringLiteral("access_token"))
            .toString();
    }

private:
    platform::HttpResponse post(const QString& path,
                                const QList<QPair<QString, QString>>& fields) const {
        platform::HttpRequest request(QUrl(root_ + path), platform::HttpMethod::Post);
        request.redirectRule = platform::RedirectRule::Deliver;
        for (const auto& [name, value] : fields) {
            request.addFormField(name, value);
        }
        return platform::HttpClient::shared().sendAndWait(request);
    }

    QString root_;
    platform::MicroblogSettings settings_;
};

} // namespace testsupport
