// Messages the app sends to the messaging platform (shares): none goes out while the
// platform's app is absent (as on every desktop) or the app is not registered; a stand-in app
// keeps each one it receives until a reset.

#include "platform/sdk/messaging/MessagingPlatformClient.h"

#include "tests/support/TestIsolation.h"

#include <gtest/gtest.h>

namespace messagingplatformsendtest {

namespace {

using platform::MessagingPlatformClient;
using SendMessageRequest = MessagingPlatformClient::SendMessageRequest;

const bool registered =
    testsupport::addCaseSetup([] { MessagingPlatformClient::shared().reset(); });

SendMessageRequest picture(qint32 scene) {
    SendMessageRequest request;
    request.title = QStringLiteral("title");
    request.imageData = QByteArray("png");
    request.thumbData = QByteArray("jpeg");
    request.scene = scene;
    return request;
}

TEST(MessagingPlatformSend, OnlyARegisteredAppWithThePlatformsAppSends) {
    MessagingPlatformClient& client = MessagingPlatformClient::shared();
    const struct {
        bool registered;
        bool installed;
        bool sent;
    } cases[] = {
        {false, false, false}, {true, false, false}, {false, true, false}, {true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.registered << c.installed);
        client.reset();
        if (c.registered) {
            ASSERT_TRUE(client.registerApp(QStringLiteral("wxsendtest")));
        }
        client.setAppPresence(c.installed, c.installed);
        EXPECT_EQ(client.sendReq(picture(MessagingPlatformClient::kSceneTimeline)), c.sent);
        EXPECT_EQ(client.sentRequests().size(), c.sent ? 1u : 0u);
    }
    // Kept in order until a reset.
    EXPECT_TRUE(client.sendReq(picture(MessagingPlatformClient::kSceneSession)));
    ASSERT_EQ(client.sentRequests().size(), 2u);
    EXPECT_EQ(client.sentRequests()[0], picture(MessagingPlatformClient::kSceneTimeline));
    EXPECT_EQ(client.sentRequests()[1], picture(MessagingPlatformClient::kSceneSession));
    client.reset();
    EXPECT_TRUE(client.sentRequests().empty());
    EXPECT_FALSE(client.isAppInstalled());
}

} // namespace

} // namespace messagingplatformsendtest
