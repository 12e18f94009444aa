#pragma once
// What the synchroniser's tests share: a store server on loopback with a signed-in reader,
// Wi-Fi set by the test, the reader's store books put in the database, and reads of the
// requests the server saw.

#include "src/controller/bookshelf/BookshelfSyncManager.h"
#include "src/data/UserPinProvider.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/Notification.h"
#include "platform/core/NotificationCenter.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Reachability.h"

#include "tests/data/DataTestSupport.h"
#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace synctest {

using Reach = platform::Reachability::Status;

inline QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

inline BookshelfSyncManager& manager() {
    return BookshelfSyncManager::sharedInstance();
}

struct Reader : UserPinProvider {
    explicit Reader(QString pin)
        : pin_(std::move(pin)) {}
    QString currentUserPin() const override { return pin_; }
    bool isLoggedIn() const override { return !pin_.isEmpty(); }
    QString pin_;
};

class SyncServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
        setReach(Reach::ReachableViaWiFi);
        pin = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())
                  .toLower();
        UserPinProvider::install(std::make_shared<Reader>(pin));
        platform::HttpRequest signIn(
            QUrl(server.httpsUrl().toString() + QStringLiteral("/__test/sign-in")),
            platform::HttpMethod::Post);
        signIn.addFormField(QStringLiteral("user_name"), pin);
        ASSERT_EQ(platform::HttpClient::shared().sendAndWait(std::move(signIn)).statusCode, 200);
        ASSERT_TRUE(server.clearRequestLog());
    }
    void TearDown() override {
        // Nothing of this case may reach the next one's server.
        BookshelfSyncManager::resetSharedInstance();
        settle([] { return true; });
        platform::Reachability::shared().setOverride(std::nullopt);
    }

    static void setReach(Reach status) { platform::Reachability::shared().setOverride(status); }
    // Lets the splash queue run what the clock handed it.
    static void flushSplashQueue() {
        BookshelfSyncManager::splashQueue()->sync([] {});
    }

    void advance(qint64 ms) {
        testsupport::testClock().advance(ms);
        testsupport::processEvents();
    }

    // Waits until `done` holds and the HTTP client has nothing running or waiting, then lets
    // the last callbacks run.
    static bool settle(const std::function<bool()>& done) {
        const bool settled = testsupport::waitUntil(
            [&] {
                // `done` first: asking the server pumps events, which may send what the app had
                // queued for the main thread, so the client is looked at after it.
                if (!done()) {
                    return false;
                }
                const platform::HttpClient& client = platform::HttpClient::shared();
                return client.runningCount() == 0 && client.queuedCount() == 0;
            },
            15000);
        testsupport::processEvents();
        return settled;
    }

    // The requests of a gateway function the server saw, oldest first: their "body".
    QList<QVariantMap> bodiesOf(const char* functionId) const {
        QList<QVariantMap> bodies;
        for (const QVariant& entry : server.requestLog()) {
            const QVariantMap map = entry.toMap();
            if (map.value(QStringLiteral("functionId")).toString() == QLatin1String(functionId)) {
                bodies.append(map.value(QStringLiteral("body")).toMap());
            }
        }
        return bodies;
    }

    // The reader's store books with ids first..first+count-1, bought, in that order.
    void storeBooks(qint64 first, qint64 count, qint32 source = 10) const {
        if (count <= 0) {
            return;
        }
        ASSERT_TRUE(datatest::exec(
            QStringLiteral("INSERT INTO ebook (book_id, user_pin, book_source) WITH RECURSIVE"
                           " n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?)"
                           " SELECT ? + i, ?, ? FROM n"),
            {count, first, pin, source}));
    }

    void observe(const char* name) {
        tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(
            text(name), nullptr,
            [this](const platform::Notification& note) { posts.push_back(note); }));
    }

    testsupport::StoreServer server;
    QString pin;
    std::vector<std::shared_ptr<platform::NotificationCenter::ObserverToken>> tokens;
    std::vector<platform::Notification> posts;
};

} // namespace synctest
