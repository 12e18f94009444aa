#pragma once
// What the reading-time tests share: one store server for the program, a reader signed in by
// name, sessions stored as the reading screens store them, an upload run to its end, and the
// server's view of a reader's sessions and figures.

#include "src/data/KQDatabase.h"
#include "src/data/KQDatabaseQueue.h"
#include "src/data/RXDBManager.h"
#include "src/data/ReadStatistics.h"
#include "src/data/UserPinProvider.h"
#include "src/stats/BookReadStatsSyncDelegate.h"

#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/net/CookieStore.h"
#include "platform/net/Reachability.h"

#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include <QtNetwork/QNetworkCookie>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace readingtimetest {

inline QString latin(const char* text) {
    return QString::fromLatin1(text);
}

struct Reader : UserPinProvider {
    QString pin;
    QString currentUserPin() const override { return pin; }
    bool isLoggedIn() const override { return !pin.isEmpty(); }
};

// Every posting of one notification while it lives.
class Posts {
public:
    explicit Posts(const char* name)
        : token_(platform::NotificationCenter::defaultCenter().addObserver(
              latin(name), nullptr, [this](const platform::Notification&) { ++count; })) {}
    int count = 0;

private:
    std::shared_ptr<platform::NotificationCenter::ObserverToken> token_;
};

inline qint64 number(const QString& sql, const QVariantList& arguments = {}) {
    qint64 value = -1;
    RXDBManager::sharedInstance().dbQueue()->inDatabase(
        [&](KQDatabase& db) { value = db.longForQuery(sql, arguments); });
    return value;
}

inline bool run(const QString& sql, const QVariantList& arguments = {}) {
    bool ok = false;
    RXDBManager::sharedInstance().dbQueue()->inDatabase(
        [&](KQDatabase& db) { ok = db.executeUpdate(sql, arguments); });
    return ok;
}

// The reader's local reading time of a book (or, below 1, a document).
inline qint64 localSeconds(qint64 entity, const QString& pin) {
    return RXDBManager::sharedInstance().timeIntervalWithEbookID(entity, pin);
}

class ReadingTimeTest : public ::testing::Test {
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
        platform::Reachability::shared().setOverride(
            platform::Reachability::Status::ReachableViaWWAN);
        prefix_ = latin(::testing::UnitTest::GetInstance()->current_test_info()->name())
                      .left(16)
                      .toLower();
        server().clearRequestLog();
    }
    void TearDown() override {
        ASSERT_TRUE(uploaded());
        platform::Reachability::shared().setOverride(std::nullopt);
        platform::CookieStore::shared().deleteAllCookies();
        UserPinProvider::install(nullptr);
    }

public:
    // A user name of this case (the server keeps every case's readers).
    QString name(const char* suffix) const { return prefix_ + latin(suffix); }

    // The app's session for that account; "" logs out.
    void signIn(const QString& userName) {
        platform::CookieStore::shared().deleteAllCookies();
        auto reader = std::make_shared<Reader>();
        reader->pin = userName;
        if (!userName.isEmpty()) {
            const QList<QNetworkCookie> cookies =
                QNetworkCookie::parseCookies(server().signIn(userName));
            ASSERT_FALSE(cookies.isEmpty());
            platform::CookieStore::shared().setCookie(cookies.first(), server().httpsUrl());
        }
        UserPinProvider::install(reader);
    }

    static BookReadStatsSyncDelegate& uploader() {
        return BookReadStatsSyncDelegate::sharedInstance();
    }
    // Waits until the running upload (if any) has run out.
    static bool uploaded() {
        return testsupport::waitUntil([] { return !uploader().isPushing(); }, 30000);
    }
    // The batches of the started upload are built and queued.
    static bool batchesQueued() {
        return testsupport::waitUntil([] { return uploader().queue().requestsCount() > 0; }, 10000);
    }
    // Starts an upload and waits for its end; answers whether it started.
    static bool upload() {
        const bool started = uploader().syncStatistic();
        EXPECT_TRUE(uploaded());
        return started;
    }

    // A session stored as a reading screen stores it: one row per session, moved on by later
    // saves; `seconds` of reading from now on the test clock.
    static std::shared_ptr<ReadStatistics> read(const QString& pin, qint64 bookID, qint64 seconds,
                                                qint64 docID = 0) {
        auto session = std::make_shared<ReadStatistics>();
        session->userPin = pin;
        session->ebookID = docID > 0 ? 0 : bookID;
        session->docID = docID;
        session->startDt = testsupport::testClock().now();
        return readOn(session, seconds);
    }
    static std::shared_ptr<ReadStatistics> readOn(const std::shared_ptr<ReadStatistics>& session,
                                                  qint64 seconds) {
        testsupport::testClock().advance(seconds * 1000);
        session->endDt = testsupport::testClock().now();
        session->length = double(session->startDt.msecsTo(session->endDt)) / 1000.0;
        EXPECT_TRUE(RXDBManager::sharedInstance().saveReadStatisOfSession(*session));
        return session;
    }

    // The reader's sessions, totals and percents as the server keeps them.
    QVariantMap serverView(const QString& userName) const {
        const auto reply =
            server().hook("GET", latin("/reading-sessions"), {{latin("user_name"), userName}});
        EXPECT_TRUE(reply.ok()) << reply.body.toStdString();
        return reply.json;
    }
    // What the reader's figures show for the source: "/books/reading_data.json"'s total.
    qint64 serverSeconds(const QString& userName, const char* type, qint64 id) const {
        for (const QVariant& row : serverView(userName).value(latin("totals")).toList()) {
            const QVariantMap total = row.toMap();
            if (total.value(latin("source_type")).toString() == latin(type) &&
                total.value(latin("source_id")).toLongLong() == id) {
                return total.value(latin("total_seconds")).toLongLong();
            }
        }
        return 0;
    }
    // The sum of the server's sessions of the source, which the figures must equal.
    qint64 sessionSum(const QString& userName, const char* type, qint64 id) const {
        qint64 sum = 0;
        for (const QVariant& row : serverView(userName).value(latin("sessions")).toList()) {
            const QVariantMap session = row.toMap();
            if (session.value(latin("source_type")).toString() == latin(type) &&
                session.value(latin("source_id")).toLongLong() == id) {
                sum += session.value(latin("length")).toLongLong();
            }
        }
        return sum;
    }
    // The k-th upload request from now (1: the next) goes wrong as `kind` says.
    void failUpload(int batch, const char* kind, const char* code = "") const {
        StoreServerFields fields{{latin("batch"), QString::number(batch)},
                                 {latin("kind"), latin(kind)}};
        if (*code) {
            fields.append({latin("code"), latin(code)});
        }
        const auto reply = server().hook("POST", latin("/reading-sessions/faults"), fields);
        ASSERT_TRUE(reply.ok()) << reply.body.toStdString();
    }
    using StoreServerFields = testsupport::StoreServer::Fields;

    // The fields of every upload request, in order.
    QList<QVariantMap> uploads() const {
        QList<QVariantMap> found;
        for (const QVariant& entry : server().requestLog()) {
            const QVariantMap map = entry.toMap();
            if (map.value(latin("path")).toString().endsWith(latin("/reading_data.json")) &&
                map.value(latin("method")).toString() == u"POST") {
                found.append(map.value(latin("fields")).toMap());
            }
        }
        return found;
    }

private:
    static inline testsupport::StoreServer* server_ = nullptr;
    QString prefix_;
};

} // namespace readingtimetest
