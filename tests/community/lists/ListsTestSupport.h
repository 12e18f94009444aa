#pragma once
// What the user-list tests share: one store server for the program (each case makes users of
// its own, so cases do not see each other's follows), a reader signed in by name, the request
// log read by path, the HUD's text, notification counts, and a list shown in a window.

#include "src/community/people/RXUsersListVC.h"
#include "src/data/RXUser.h"
#include "src/data/UserPinProvider.h"
#include "src/net/RXRequest.h"
#include "src/util/QEBConstants.h"

#include "app/NKNavigationController.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/net/CookieStore.h"
#include "platform/views/Window.h"

#include "tests/support/ClockedWait.h"
#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include <QtNetwork/QNetworkCookie>

#include <gtest/gtest.h>

#include <memory>

namespace liststest {

inline QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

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

// The device for one case, with the app's cached device type forgotten around it.
class Device {
public:
    explicit Device(const char* name)
        : override_(QString::fromLatin1(name)) {
        QEBConstants::forgetDeviceType();
    }
    ~Device() { QEBConstants::forgetDeviceType(); }

private:
    platform::DeviceProfile::Override override_;
};

// A list at the root of a navigation controller in a window, shown.
struct Shown {
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    QPointer<RXUsersListVC> page;
    explicit Shown(RXUsersListVC* list)
        : page(list) {
        auto* navigation = new NKNavigationController(list, window.get());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        settle();
    }
    ~Shown() {
        platform::ProgressHud::dismiss();
        settle(1000);
    }
    // The page's current request was answered (its time-out runs on the test clock, which
    // this wait leaves alone).
    bool answered() {
        return testsupport::waitUntil([this] { return page && !page->request(); }, 15000);
    }
    QStringList pins() const {
        QStringList names;
        for (const std::shared_ptr<RXUser>& user : page->allUsers()) {
            names << user->userPin();
        }
        return names;
    }
};

class ListsTest : public ::testing::Test {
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
        // Each case starts with the environment the test main keeps: point it at the server.
        qputenv("ZOZURU_SERVER", server().httpsUrl().toString().toUtf8());
        qputenv("ZOZURU_CA_CERT", server().caCertificatePath().toUtf8());
        prefix_ =
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())
                .left(20)
                .toLower();
        server().clearRequestLog();
    }
    void TearDown() override {
        platform::ProgressHud::dismiss();
        platform::CookieStore::shared().deleteAllCookies();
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

    // `count` new users "<prefix><suffix>1…" following `userName`; their ids, lowest first.
    QList<qint64> addFollowers(const QString& userName, int count, const QString& suffix) {
        const auto reply = server().hook("POST", QStringLiteral("/community/followers"),
                                         {{QStringLiteral("user_name"), userName},
                                          {QStringLiteral("count"), QString::number(count)},
                                          {QStringLiteral("prefix"), name(suffix)}});
        QList<qint64> ids;
        for (const QVariant& id : reply.json.value(QStringLiteral("follower_ids")).toList()) {
            ids.append(id.toLongLong());
        }
        return ids;
    }
    // The id of a user (made when new).
    qint64 userID(const QString& userName) {
        const auto reply = server().hook("POST", QStringLiteral("/community/followers"),
                                         {{QStringLiteral("user_name"), userName},
                                          {QStringLiteral("count"), QStringLiteral("0")}});
        return reply.json.value(QStringLiteral("user_id")).toLongLong();
    }

    // The fields of every request to `path`, in order.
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

    // What the community server answered a request of the signed-in reader: code 0 and the
    // reply's text, or the failure's code and message.
    struct Answer {
        qint64 code = -100;
        QString message;
        QString body;
    };
    static Answer ask(qint32 method, const QString& path, const QVariantMap& fields) {
        auto answer = std::make_shared<Answer>();
        auto request = RXRequest::initWithMethod(method, path);
        request->setParameters(fields);
        request->setCompletionBlock([answer](const QString& reply) {
            answer->code = 0;
            answer->body = reply;
        });
        request->setFailBlock([answer](const QString& message, qint64 code) {
            answer->code = code;
            answer->message = message;
        });
        request->start();
        testsupport::waitUntil([answer] { return answer->code != -100; }, 15000);
        return *answer;
    }

    QString prefix_;

private:
    static inline testsupport::StoreServer* server_ = nullptr;
};

} // namespace liststest
