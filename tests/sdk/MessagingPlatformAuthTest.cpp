// The messaging platform's login authorisation: nothing goes out while its app is absent (as
// on every desktop); with a stand-in app the request is kept and the app's answer, injected or
// coming back through the app's address, reaches the handler once.

#include "platform/sdk/messaging/MessagingPlatformClient.h"

#include "tests/support/TestIsolation.h"

#include <QtCore/QUrl>

#include <gtest/gtest.h>

#include <vector>

namespace messagingplatformauthtest {

namespace {

using platform::MessagingPlatformClient;
using AuthRequest = MessagingPlatformClient::AuthRequest;
using AuthResponse = MessagingPlatformClient::AuthResponse;

// Takes the shared messaging client through login authorisation: registration, presence of the
// platform's app, the request, and the answer by injection or by return address. An accepted
// request stays pending until an injected answer uses it up, while a return address is judged by
// its scheme and host. The tests share one client, so the setup registered here, during static
// initialisation, resets it between them.
const bool registered =
    testsupport::addCaseSetup([] { MessagingPlatformClient::shared().reset(); });

const QString kAppId = QStringLiteral("wx3f2b7a9c41d08e65");
const AuthRequest kRequest{QStringLiteral("snsapi_userinfo"), QStringLiteral("c2f1e0a9")};

TEST(MessagingPlatformAuth, NothingGoesOutWithoutTheAppItsApiOrARegistration) {
    MessagingPlatformClient& client = MessagingPlatformClient::shared();
    struct Case {
        bool registered;
        bool installed;
        bool supportsApi;
        AuthRequest request;
        bool sent;
    };
    // The first three cases lack the app, its API or the registration, and the next two have an
    // empty scope or state. Only the last has everything and is sent.
    const std::vector<Case> cases = {
        {true, false, false, kRequest, false},
        {true, true, false, kRequest, false},
        {false, true, true, kRequest, false},
        {true, true, true, AuthRequest{QString(), kRequest.state}, false},
        {true, true, true, AuthRequest{kRequest.scope, QString()}, false},
        {true, true, true, kRequest, true},
    };
    for (const Case& c : cases) {
        // Drops the registration of the case before; without it the unregistered case would still
        // count as registered.
        client.reset();
        if (c.registered) {
            client.registerApp(kAppId);
        }
        client.setAppPresence(c.installed, c.supportsApi);
        // Support for the API counts only together with an installed app.
        EXPECT_EQ(client.isAppSupportApi(), c.installed && c.supportsApi);
        EXPECT_EQ(client.sendAuthRequest(c.request), c.sent);
        EXPECT_EQ(client.pendingAuthRequest().has_value(), c.sent);
    }
}

TEST(MessagingPlatformAuth, AnInjectedAnswerReachesTheHandlerOnce) {
    MessagingPlatformClient& client = MessagingPlatformClient::shared();
    std::vector<AuthResponse> answers;
    client.setAuthResponseHandler([&](const AuthResponse& r) { answers.push_back(r); });
    const AuthResponse answer{MessagingPlatformClient::kErrOk, QStringLiteral("code-1"),
                              kRequest.state};
    // No request asked: the platform's app has nothing to answer.
    EXPECT_FALSE(client.injectAuthResponse(answer));
    client.registerApp(kAppId);
    client.setAppPresence(true, true);
    ASSERT_TRUE(client.sendAuthRequest(kRequest));
    EXPECT_EQ(client.pendingAuthRequest(), kRequest);
    EXPECT_TRUE(client.injectAuthResponse(answer));
    // The first answer used up the pending request, so the same answer again is refused and the
    // handler is not called.
    EXPECT_FALSE(client.injectAuthResponse(answer));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], answer);
    EXPECT_FALSE(client.pendingAuthRequest().has_value());
}

TEST(MessagingPlatformAuth, TheAppsReturnAddressCarriesTheAnswer) {
    MessagingPlatformClient& client = MessagingPlatformClient::shared();
    std::vector<AuthResponse> answers;
    client.setAuthResponseHandler([&](const AuthResponse& r) { answers.push_back(r); });
    // Refused because no app id is registered yet for the scheme to match.
    EXPECT_FALSE(client.handleOpenURL(QUrl(kAppId + QStringLiteral("://oauth?code=a"))));
    client.registerApp(kAppId);
    // After registration the scheme must be the app id and the host must be oauth; this address
    // fails on the first and the next one on the second.
    EXPECT_FALSE(client.handleOpenURL(QUrl(QStringLiteral("zozuru://oauth?code=a&state=s"))));
    EXPECT_FALSE(client.handleOpenURL(QUrl(kAppId + QStringLiteral("://pay?code=a"))));
    // Accepted although no request is pending, unlike an injected answer. The code is
    // percent-decoded, so a%2Bb reaches the handler as a+b.
    EXPECT_TRUE(
        client.handleOpenURL(QUrl(kAppId + QStringLiteral("://oauth?code=a%2Bb&state=s1"))));
    // An address without a code is still handled: the handler gets kErrAuthDenied and an empty
    // code.
    EXPECT_TRUE(client.handleOpenURL(QUrl(kAppId + QStringLiteral("://oauth?state=s2"))));
    // Two answers for five addresses: the three refused ones never reached the handler.
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0], (AuthResponse{0, QStringLiteral("a+b"), QStringLiteral("s1")}));
    EXPECT_EQ(answers[1].errCode, MessagingPlatformClient::kErrAuthDenied);
    EXPECT_TRUE(answers[1].code.isEmpty());
}

} // namespace

} // namespace messagingplatformauthtest
