#pragma once
// What the timeline tests share: the user-list tests' store server, reader, request log, HUD
// text and notification postings (each case signs in as users of its own and writes posts of
// its own, so cases do not see each other's posts), posts made on the server, faults and held
// replies, and a timeline list shown in a window.

#include "src/community/feed/HomeTimelineViewController.h"
#include "src/data/RXTweetInfo.h"
#include "src/data/RXUser.h"
#include "src/data/UserPinProvider.h"
#include "src/net/RXRequest.h"
#include "src/util/QEBConstants.h"

#include "app/NKNavigationController.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/net/Reachability.h"
#include "platform/views/Window.h"

#include "tests/community/lists/ListsTestSupport.h"
#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace timelinetest {

using liststest::hudText;
using liststest::Posts;
using liststest::settle;
using liststest::utf8;

// The guids of a list of posts, in order.
inline QStringList guidsOf(const HomeTimelineViewController::Tweets& tweets) {
    QStringList guids;
    for (const auto& tweet : tweets) {
        guids << tweet->guid();
    }
    return guids;
}

// A list in a navigation controller of a window of its own, shown (a plain timeline activates
// its friends page on appearing).
struct Shown {
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    QPointer<HomeTimelineViewController> list;
    explicit Shown(HomeTimelineViewController* shown)
        : list(shown) {
        auto* navigation = new NKNavigationController(shown, window.get());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        settle();
    }
    ~Shown() {
        platform::ProgressHud::dismiss();
        settle(1000);
    }
    // The friends request on its way was answered.
    bool friendsAnswered() {
        return testsupport::waitUntil([this] { return list && !list->circleFriendsRequest(); },
                                      15000);
    }
};

// The user-list tests' server, reader and request log, with the posts and faults of the
// timeline.
class TimelineTest : public liststest::ListsTest {
protected:
    void SetUp() override {
        liststest::ListsTest::SetUp();
        platform::Reachability::shared().setOverride(
            platform::Reachability::Status::ReachableViaWiFi);
    }
    void TearDown() override {
        server().releaseHeld();
        platform::Reachability::shared().setOverride(std::nullopt);
        liststest::ListsTest::TearDown();
    }

    // `count` new posts of `userName` (made when new), the newest now; their guids, newest
    // first.
    QStringList addPosts(const QString& userName, int count) {
        const auto reply = server().hook("POST", QStringLiteral("/community/entities"),
                                         {{QStringLiteral("user_name"), userName},
                                          {QStringLiteral("count"), QString::number(count)},
                                          {QStringLiteral("photos"), QStringLiteral("0")}});
        EXPECT_TRUE(reply.ok()) << reply.body.toStdString();
        QStringList guids;
        for (const QVariant& guid : reply.json.value(QStringLiteral("guids")).toList()) {
            guids.prepend(guid.toString());
        }
        return guids;
    }

    // The next request to `path` is answered with `kind` ("hold", "drop", "nonjson", "code"
    // with `code`, "body" with `body`).
    void fault(const QString& path, const QString& kind, const QString& value = {}) {
        testsupport::StoreServer::Fields fields{{QStringLiteral("path"), path},
                                                {QStringLiteral("kind"), kind}};
        if (kind == u"code") {
            fields.append({QStringLiteral("code"), value});
        } else if (kind == u"body") {
            fields.append({QStringLiteral("body"), value});
        }
        ASSERT_TRUE(server().queueFault(fields));
    }

    // The reply object of an answer.
    static QVariantMap replyOf(const Answer& answer) {
        return platform::Json::parseObject(answer.body.toUtf8()).value;
    }
    // The post as the server answers it to the signed-in reader now.
    static QVariantMap entity(const QString& guid) {
        return replyOf(ask(RXRequest::GET, QStringLiteral("/entities/") + guid, {}));
    }
};

} // namespace timelinetest
