#pragma once
// What the timeline tests share: one store server for the program (each case signs in as
// users of its own and writes posts of its own, so cases do not see each other's posts), a
// reader signed in by name, the request log read by path, faults and held replies, the HUD's
// text, notification postings, and a timeline list shown in a window.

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
#include "platform/net/CookieStore.h"
#include "platform/net/Reachability.h"
#include "platform/views/Window.h"

#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include <QtNetwork/QNetworkCookie>

#include <gtest/gtest.h>

#include <memory>

namespace timelinetest {

inline QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Runs what is due within `ms` of the test clock, in steps.
inline void settle(qint64 ms = 0) {
    testsupport::processEvents();
    for (qint64 step = 0; step < ms; step += 50) {
        testsupport::testClock().advance(50);
        testsupport::processEvents();
    }
}

inline QString hudText() {
    return platform::ProgressHud::isVisible() ? platform::ProgressHud::sharedView()->status()
                                              : QString();
}

struct Reader : UserPinProvider {
    QString pin;
    qint64 id = 0;
    QString currentUserPin() const override { return pin; }
    bool isLoggedIn() const override { return !pin.isEmpty(); }
    qint64 currentUserID() const override { return id; }
};

// Every posting of one notification, while it lives.
class Posts {
public:
    explicit Posts(const char* name)
        : token_(platform::NotificationCenter::defaultCenter().addObserver(
              QString::fromLatin1(name), nullptr,
              [this](const platform::Notification& notification) {
                  received.push_back(notification);
              })) {}
    std::vector<platform::Notification> received;

private:
    std::shared_ptr<platform::NotificationCenter::ObserverToken> token_;
};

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

class TimelineTest : public ::testing::Test {
public:
    static testsupport::StoreServer& server() { return *server_; }

    static void SetUpTestSuite() { server_ = new testsupport::StoreServer(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

protected:
    void SetUp() override {
        ASSERT_TRUE(server().isRunning()) << server().startError().toStdString();
        qputenv("ZOZURU_SERVER", server().httpsUrl().toString().toUtf8());
        qputenv("ZOZURU_CA_CERT", server().caCertificatePath().toUtf8());
        prefix_ =
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())
                .left(16)
                .toLower()
                .replace(QLatin1Char('/'), QLatin1Char('_'));
        ++caseNumber_;
        prefix_ += QString::number(caseNumber_);
        server().clearRequestLog();
        platform::Reachability::shared().setOverride(
            platform::Reachability::Status::ReachableViaWiFi);
    }
    void TearDown() override {
        server().releaseHeld();
        platform::ProgressHud::dismiss();
        platform::CookieStore::shared().deleteAllCookies();
        platform::Reachability::shared().setOverride(std::nullopt);
        UserPinProvider::install(nullptr);
    }

    // A user name of this case.
    QString name(const QString& suffix) const { return prefix_ + suffix; }

    // The app's session for that account (made when new); a visitor for "".
    void signIn(const QString& userName) {
        platform::CookieStore::shared().deleteAllCookies();
        auto reader = std::make_shared<Reader>();
        reader->pin = userName;
        if (!userName.isEmpty()) {
            const QList<QNetworkCookie> cookies =
                QNetworkCookie::parseCookies(server().signIn(userName));
            ASSERT_FALSE(cookies.isEmpty());
            platform::CookieStore::shared().setCookie(cookies.first(), server().httpsUrl());
            reader->id = userID(userName);
        }
        UserPinProvider::install(reader);
    }

    // The id of a user (made when new).
    qint64 userID(const QString& userName) {
        const auto reply = server().hook("POST", QStringLiteral("/community/followers"),
                                         {{QStringLiteral("user_name"), userName},
                                          {QStringLiteral("count"), QStringLiteral("0")}});
        return reply.json.value(QStringLiteral("user_id")).toLongLong();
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

    // The fields of every request to `path` (a path ending), in order.
    QList<QVariantMap> requestsTo(const QString& path) const {
        QList<QVariantMap> found;
        for (const QVariant& entry : server().requestLog()) {
            const QVariantMap map = entry.toMap();
            if (map.value(QStringLiteral("path")).toString().endsWith(path)) {
                found.append(map.value(QStringLiteral("fields")).toMap());
            }
        }
        return found;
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

    // What the community server answers the signed-in reader for a request: the reply object,
    // or the failure's code and message.
    struct Answer {
        qint64 code = -100;
        QString message;
        QVariantMap reply;
    };
    static Answer ask(qint32 method, const QString& path, const QVariantMap& fields) {
        auto answer = std::make_shared<Answer>();
        auto request = RXRequest::initWithMethod(method, path);
        request->setParameters(fields);
        request->setCompletionBlock([answer](const QString& reply) {
            answer->code = 0;
            answer->reply = platform::Json::parseObject(reply.toUtf8()).value;
        });
        request->setFailBlock([answer](const QString& message, qint64 code) {
            answer->code = code;
            answer->message = message;
        });
        request->start();
        testsupport::waitUntil([answer] { return answer->code != -100; }, 15000);
        return *answer;
    }

    // The post as the server answers it to the signed-in reader now.
    static QVariantMap entity(const QString& guid) {
        return ask(RXRequest::GET, QStringLiteral("/entities/") + guid, {}).reply;
    }

    QString prefix_;

private:
    static inline testsupport::StoreServer* server_ = nullptr;
    static inline int caseNumber_ = 0;
};

} // namespace timelinetest
