#pragma once
// What the sharing hub's share tests use: the hub tests' store server, reader and helpers, a
// microblog token got from the server's microblog as a finished login leaves it, the statuses
// the microblog kept, and a key window for pages to go over.

#include "tests/community/hub/HubTestSupport.h"

#include "platform/core/Json.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"
#include "platform/sdk/microblog/MicroblogClient.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"

#include <QtCore/QUrlQuery>

namespace hubsharetest {

using hubtest::hudText;
using hubtest::settle;
using hubtest::utf8;

inline constexpr char kReader[] = "weibo_reader";
inline constexpr char kReaderPassword[] = "weibo123";
inline constexpr char kReaderUid[] = "5830271146";

// A key window with a plain screen at its root, for pages to go over.
struct Stage {
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    Stage() {
        window->setRootViewController(new platform::ViewController());
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        testsupport::processEvents();
    }
};

class HubShareTest : public hubtest::HubTest {
protected:
    // The HUD and the pages need a key window.
    void SetUp() override {
        HubTest::SetUp();
        stage_ = std::make_unique<Stage>();
    }
    void TearDown() override {
        HubTest::TearDown();
        stage_.reset();
    }

    static ZOZuruDelegate& hub() { return ZOZuruDelegate::sharedInstance(); }

    static QString root() {
        QString text = server().httpsUrl().toString();
        while (text.endsWith(u'/')) {
            text.chop(1);
        }
        return text;
    }

    static platform::HttpResponse post(const QString& path,
                                       const QList<QPair<QString, QString>>& fields) {
        platform::HttpRequest request(QUrl(root() + path), platform::HttpMethod::Post);
        request.redirectRule = platform::RedirectRule::Deliver;
        for (const auto& [name, value] : fields) {
            request.addFormField(name, value);
        }
        return platform::HttpClient::shared().sendAndWait(request);
    }

    // A token of the reader from the microblog, as a finished login leaves it.
    static QString readerToken() {
        const platform::MicroblogSettings& settings = hub().sina().settings();
        const platform::HttpResponse allowed =
            post(QStringLiteral("/oauth2/authorize"),
                 {{QStringLiteral("client_id"), settings.appKey},
                  {QStringLiteral("redirect_uri"), settings.redirectURI.toString()},
                  {QStringLiteral("state"), QStringLiteral("s")},
                  {QStringLiteral("userId"), utf8(kReader)},
                  {QStringLiteral("passwd"), utf8(kReaderPassword)},
                  {QStringLiteral("action"), QStringLiteral("allow")}});
        const QUrl location(
            QString::fromUtf8(allowed.headers.value("Location").value_or(QByteArray())));
        const platform::HttpResponse exchanged = post(
            QStringLiteral("/oauth2/access_token"),
            {{QStringLiteral("client_id"), settings.appKey},
             {QStringLiteral("client_secret"), settings.appSecret},
             {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
             {QStringLiteral("code"), QUrlQuery(location).queryItemValue(QStringLiteral("code"))},
             {QStringLiteral("redirect_uri"), settings.redirectURI.toString()}});
        return platform::Json::parseObject(exchanged.body)
            .value.value(QStringLiteral("access_token"))
            .toString();
    }

    // The hub's client authorised as the reader.
    static void authorise() {
        const QString token = readerToken();
        ASSERT_FALSE(token.isEmpty());
        platform::MicroblogClient& client = hub().sina();
        client.setAccessToken(token);
        client.setUserID(utf8(kReaderUid));
        client.setExpirationDate(testsupport::testClock().now().addDays(30));
    }

    // The reader's statuses, oldest first.
    static QVariantList statuses() {
        return server()
            .hook("GET", QStringLiteral("/microblog/statuses"),
                  {{QStringLiteral("uid"), utf8(kReaderUid)}})
            .json.value(QStringLiteral("statuses"))
            .toList();
    }

    // Waits for the hub's answer to a status post: its HUD text.
    static QString shareAnswer() {
        QString seen;
        testsupport::waitUntil(
            [&] {
                const QString text = hudText();
                if (text == utf8(ZOZuruDelegate::kShareSucceeded) ||
                    text == utf8(ZOZuruDelegate::kShareFailed)) {
                    seen = text;
                }
                return !seen.isEmpty();
            },
            15000);
        return seen;
    }

    std::unique_ptr<Stage> stage_;

    // Waits until the app's HTTP client has nothing on its way.
    static bool httpIdle() {
        return testsupport::waitUntil(
            [] {
                const platform::HttpClient& client = platform::HttpClient::shared();
                return client.runningCount() == 0 && client.queuedCount() == 0;
            },
            15000);
    }
};

} // namespace hubsharetest
