#pragma once
// What the sharing hub's share tests use: the hub tests' store server, reader and helpers, a
// microblog token got from the server's microblog as a finished login leaves it, the statuses
// the microblog kept, and a key window for pages to go over.

#include "tests/community/hub/HubTestSupport.h"

#include "tests/support/MicroblogReader.h"

#include "platform/net/HttpClient.h"
#include "platform/sdk/microblog/MicroblogClient.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"

namespace hubsharetest {

using hubtest::hudText;
using hubtest::settle;
using hubtest::utf8;

inline constexpr const char* kReader = testsupport::MicroblogReader::kName;
inline constexpr const char* kReaderPassword = testsupport::MicroblogReader::kPassword;
inline constexpr const char* kReaderUid = testsupport::MicroblogReader::kUid;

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

    // A token of the reader from the microblog, as a finished login leaves it.
    static QString readerToken() {
        return testsupport::MicroblogReader(root(), hub().sina().settings()).token();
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
