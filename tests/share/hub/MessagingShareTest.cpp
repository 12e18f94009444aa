// A link's share to the messaging platform through the sharing hub: the chat gets title and
// description, the timeline "title:content" without description, both a web page with the
// picture of "imgURL" (else the app icon) as thumbnail; without the platform's app nothing is
// sent and "设备未安装微信" shows.

#include "tests/share/hub/HubShareTestSupport.h"

#include "src/app/ShellManagers.h"
#include "src/share/BookReviewShareManager.h"
#include "src/share/SharePictureFetcher.h"

#include "platform/sdk/messaging/MessagingPlatformClient.h"
#include "platform/views/Image.h"

#include "tests/support/LoopbackHttpServer.h"

#include <QtGui/QImage>

namespace messagingsharetest {

namespace {

using hubsharetest::HubShareTest;
using hubsharetest::hudText;
using hubsharetest::settle;
using hubsharetest::utf8;
using Messaging = platform::MessagingPlatformClient;

// The sides matter more than the colour: the chat case tells this picture from the app icon by its
// proportions, so a caller that wants that check must pass unequal sides.
QByteArray pngOf(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::green);
    return platform::Image(image).pngData();
}

// An empty imgURL still goes in under its key, so the case without a picture is an empty value,
// not an absent one. Title "A" and content "B" are what the timeline joins to "A:B".
QVariantMap param(const QString& type, const QString& imgURL) {
    return {{utf8(ZOZuruDelegate::kTitleParam), QStringLiteral("A")},
            {utf8(ZOZuruDelegate::kContentParam), QStringLiteral("B")},
            {utf8(ZOZuruDelegate::kUrlParam), QStringLiteral("https://store.test/page")},
            {utf8(ZOZuruDelegate::kImgURLParam), imgURL},
            {utf8(ZOZuruDelegate::kShareTypeParam), type}};
}

class MessagingShare : public HubShareTest {};

} // namespace

TEST_F(MessagingShare, ChatAndTimelineGetTheirTitlesAndTheWebPage) {
    // Declared ahead of the shares because the chat share fetches its thumbnail from here while
    // the test waits.
    testsupport::LoopbackHttpServer pictures;
    pictures.setReply(QStringLiteral("/p.png"),
                      testsupport::LoopbackHttpServer::Reply::ok(pngOf(300, 200), "image/png"));
    Messaging& messaging = Messaging::shared();
    // Registration and app presence are set before the first share; the test below sets neither
    // and sees the not-installed text.
    ASSERT_TRUE(messaging.registerApp(QStringLiteral("wx0123456789")));
    messaging.setAppPresence(true, true);

    const struct {
        const char* name;
        const char* type;
        QString imgURL;
        QString title;
        QString description;
        qint32 scene;
    } cases[] = {
        {"timeline", ZOZuruDelegate::kShareTypeWechatTimeline, QString(), QStringLiteral("A:B"),
         QString(), Messaging::kSceneTimeline},
        {"chat", ZOZuruDelegate::kShareTypeWechatSession,
         pictures.url(QStringLiteral("/p.png")).toString(), QStringLiteral("A"),
         QStringLiteral("B"), Messaging::kSceneSession},
    };
    // Counts the requests already checked. The shared client's list grows over the cases: the
    // timeline waits for size 1 and reads index 0, the chat waits for size 2 and reads index 1.
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShellManagers::shared().shareToWechatWithParam(param(utf8(c.type), c.imgURL));
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return messaging.sentRequests().size() == sent + 1; }, 15000));
        const Messaging::SendMessageRequest& request = messaging.sentRequests()[sent++];
        EXPECT_FALSE(request.bText);
        EXPECT_EQ(request.title, c.title);
        EXPECT_EQ(request.description, c.description);
        EXPECT_EQ(request.scene, c.scene);
        EXPECT_EQ(request.webpageUrl, QStringLiteral("https://store.test/page"));
        EXPECT_FALSE(request.thumbData.isEmpty());
        EXPECT_LE(request.thumbData.size(), 32000);
        // The thumbnail is the fetched picture's, else the icon's (its proportions tell).
        const QImage thumb = QImage::fromData(request.thumbData);
        ASSERT_FALSE(thumb.isNull());
        // A 300 by 200 picture scaled in proportion stays wider than high, while the icon is
        // square, so the timeline case, with its empty imgURL, expects true and the chat case
        // false.
        const bool square = thumb.width() == thumb.height();
        EXPECT_EQ(square, c.imgURL.isEmpty());
    }
}

TEST_F(MessagingShare, WithoutThePlatformsAppNothingIsSent) {
    ShellManagers::shared().shareToWechatWithParam(
        param(utf8(ZOZuruDelegate::kShareTypeWechatSession), QString()));
    // Read with no wait, so the text has to be up by the time the share call returns.
    EXPECT_EQ(hudText(), utf8(BookReviewShareManager::kWXNotInstalledText));
    // Gives a late send time to show up; without the pause the empty list would prove little.
    hubsharetest::settle(200);
    EXPECT_TRUE(Messaging::shared().sentRequests().empty());
}

} // namespace messagingsharetest
