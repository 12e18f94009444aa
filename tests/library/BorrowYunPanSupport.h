#pragma once
// What the borrowed-books and cloud-disk screen tests share: the store server on loopback with
// the app's session of a reader, the screen at the root of a navigation controller in a
// window, the test clock, notification counters and the calls the server saw.

#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include "src/account/QVUserModel.h"
#include "src/account/UserManager.h"
#include "src/data/BookModel.h"
#include "src/data/UserPinProvider.h"
#include "src/download/ZODOdevDownloadManager.h"
#include "src/download/ZODOdevDownloadTask.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/net/CookieStore.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/Reachability.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Window.h"

#include <QtCore/QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace librarytest {

// Real time a reply of the server on loopback may take on a busy machine.
inline constexpr int kReplyWaitMs = 30000;

inline QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

inline void settle(qint64 ms = 0) {
    testsupport::processEvents();
    if (ms > 0) {
        testsupport::testClock().advance(ms);
    }
    testsupport::processEvents();
}

// Processes events until `done` holds (a guard for replies on loopback).
inline bool until(const std::function<bool()>& done) {
    const bool reached = testsupport::waitUntil(
        [&] {
            testsupport::processEvents();
            return done();
        },
        kReplyWaitMs);
    settle();
    return reached;
}

inline QString hudText() {
    return platform::ProgressHud::isVisible() ? platform::ProgressHud::sharedView()->status()
                                              : QString();
}

// Counts the posts of one notification and keeps the last object and user information.
struct Posts {
    explicit Posts(const QString& name)
        : token(platform::NotificationCenter::defaultCenter().addObserver(
              name, nullptr, [this](const platform::Notification& posted) {
                  ++count;
                  last = posted.object.shared<BookModel>();
              })) {}
    explicit Posts(const char* name)
        : Posts(QString::fromUtf8(name)) {}
    int count = 0;
    std::shared_ptr<BookModel> last;
    std::shared_ptr<platform::NotificationCenter::ObserverToken> token;
};

struct Reader : UserPinProvider {
    explicit Reader(QString pin)
        : pin(std::move(pin)) {}
    QString currentUserPin() const override { return pin; }
    bool isLoggedIn() const override { return true; }
    QString pin;
};

// A screen of type Screen, made with `args`, at the root of a navigation controller in a window.
template <class Screen>
struct Shown {
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    QPointer<Screen> screen;
    QPointer<platform::NavigationController> navigation;
    template <class... Args>
    explicit Shown(Args&&... args) {
        screen = new Screen(std::forward<Args>(args)...);
        navigation = new platform::NavigationController(screen, window.get());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        settle();
    }
    ~Shown() {
        platform::ProgressHud::dismiss();
        settle(1000);
    }
};

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.isRunning()) << server_.startError().toStdString();
        platform::Reachability::shared().setOverride(
            platform::Reachability::Status::ReachableViaWiFi);
        // Downloads stay queued, so the tests see what each tap queued.
        downloads().queue().setSuspended(true);
    }
    void TearDown() override {
        downloads().cancelAllDownloadTasks();
        downloads().queue().setSuspended(false);
        platform::ProgressHud::dismiss();
        platform::Reachability::shared().setOverride(std::nullopt);
        UserPinProvider::install(nullptr);
        UserManager::sharedUserManager().setCurrentLoginUser(nullptr);
        platform::CookieStore::shared().deleteAllCookies();
    }

    static ZODOdevDownloadManager& downloads() { return ZODOdevDownloadManager::sharedInstance(); }
    // The queued download of the book, or null.
    static std::shared_ptr<ZODOdevDownloadTask> taskFor(qint64 bookID) {
        return downloads().taskForIdentifier(QString::number(bookID));
    }
    // Cancels every queued download and keeps the queue suspended for the next case.
    static void dropDownloads() {
        downloads().cancelAllDownloadTasks();
        EXPECT_TRUE(testsupport::waitUntil([] {
            testsupport::processEvents();
            return downloads().queue().operationCount() == 0;
        }));
        downloads().queue().setSuspended(true);
    }

    // The reader logged in: the app's session with the server, the current user and pin.
    void logIn(const QString& pin) {
        platform::CookieStore::shared().deleteAllCookies();
        platform::HttpRequest request(
            QUrl(server_.httpsUrl().toString() + QStringLiteral("/__test/sign-in")),
            platform::HttpMethod::Post);
        request.addFormField(QStringLiteral("user_name"), pin);
        ASSERT_EQ(platform::HttpClient::shared().sendAndWait(std::move(request)).statusCode, 200);
        auto user = std::make_shared<QVUserModel>();
        user->setUserPin(pin);
        UserManager::sharedUserManager().setCurrentLoginUser(user);
        UserPinProvider::install(std::make_shared<Reader>(pin));
    }
    // The requests the server saw whose function id or path ends with `name`.
    int calls(const QString& name) const {
        int count = 0;
        for (const QVariant& entry : server_.requestLog()) {
            const QVariantMap map = entry.toMap();
            if (map.value(QStringLiteral("functionId")).toString() == name ||
                map.value(QStringLiteral("path")).toString().endsWith(name)) {
                ++count;
            }
        }
        return count;
    }

    testsupport::StoreServer server_;
};

} // namespace librarytest
