/*
 * Sends share reports from a ShareSynDao to a local StoreServer and checks both ends: what the
 * server recorded and what the delegate was told. The tests start a server, attach a Listener,
 * make a request and wait until the listener's two counters add up to more than zero. The success
 * test signs in first and reads the recorded shares back through a server hook. The other tests
 * queue a fault before the request, so that its answer is a refusal or is held back. The listener
 * is declared before the dao that points to it, so it lives longer.
 */
#include "src/share/ShareSynDao.h"

#include "src/data/UserPinProvider.h"
#include "src/net/RXRequest.h"
#include "src/net/ServerReply.h"

#include "platform/core/NotificationCenter.h"
#include "platform/net/HttpClient.h"

#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace sharesyndaotest {

namespace {

// A logged-in user whose pin is the name that the first test signs in with on the server.
struct Reader : UserPinProvider {
    QString currentUserPin() const override { return QStringLiteral("sharer"); }
    bool isLoggedIn() const override { return true; }
};

// Counts the answers instead of setting flags, so that a report answered twice, or both finished
// and failed, shows up in the comparisons.
struct Listener : DAODelegate {
    int finished = 0;
    int failed = 0;
    // A success carries no user information.
    bool finishedWithInfo = false;
    QVariantMap failure;
    void didFinishDAO(QVBaseDAO&, const std::optional<QVariantMap>& userInfo) override {
        ++finished;
        finishedWithInfo = userInfo.has_value();
    }
    void didFailDAO(QVBaseDAO&, const QVariantMap& userInfo) override {
        ++failed;
        failure = userInfo;
    }
};

// Asks the server anew on every call. A reply without the expected key turns into an empty list,
// so it looks like no shares at all.
QVariantList shares(const testsupport::StoreServer& server) {
    return server.hook("GET", QStringLiteral("/shares"))
        .json.value(QStringLiteral("shares"))
        .toList();
}

} // namespace

TEST(ShareSynDao, ReportsSharedBooksAndNotesAndSkipsMissingIds) {
    testsupport::StoreServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    UserPinProvider::install(std::make_shared<Reader>());
    // The reports are marked as needing a login, so the server is given a signed-in user before
    // the first case.
    platform::HttpRequest signIn(
        QUrl(server.httpsUrl().toString() + QStringLiteral("/__test/sign-in")),
        platform::HttpMethod::Post);
    signIn.addFormField(QStringLiteral("user_name"), QStringLiteral("sharer"));
    ASSERT_EQ(platform::HttpClient::shared().sendAndWait(std::move(signIn)).statusCode, 200);

    struct Case {
        const char* name;
        std::function<void(ShareSynDao&)> report;
        const char* type; // nullptr: nothing is sent
        const char* id;
    };
    // What counts as missing differs: book number 0 is not sent, whereas a note with the text "0"
    // is, and only an empty note id is skipped.
    const Case cases[] = {
        {"book", [](ShareSynDao& dao) { dao.requestShareSynWithBookID(12); }, "Book", "12"},
        {"book 12345", [](ShareSynDao& dao) { dao.requestShareSynWithBookID(12345); }, "Book",
         "12345"},
        {"note not uploaded yet",
         [](ShareSynDao& dao) { dao.requestShareSynWithNoteID(QStringLiteral("0")); }, "Note", "0"},
        {"any id and type",
         [](ShareSynDao& dao) {
             dao.requestShareSyn(QStringLiteral("88"), QString::fromLatin1(ShareSynDao::kNoteType));
         },
         "Note", "88"},
        {"note", [](ShareSynDao& dao) { dao.requestShareSynWithNoteID(QStringLiteral("n-7")); },
         "Note", "n-7"},
        {"book without id", [](ShareSynDao& dao) { dao.requestShareSynWithBookID(0); }, nullptr,
         nullptr},
        {"note without id", [](ShareSynDao& dao) { dao.requestShareSynWithNoteID(QString()); },
         nullptr, nullptr},
    };
    // The number of shares the server should hold by now. The server is shared by all cases, so
    // its list grows with each report that is sent.
    int recorded = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Listener listener;
        ShareSynDao dao;
        dao.setDelegate(&listener);
        c.report(dao);
        // The request would exist as soon as the call returns, so its absence settles the case and
        // there is nothing to wait for.
        if (!c.type) {
            EXPECT_EQ(dao.request(), nullptr);
            continue;
        }
        ASSERT_TRUE(
            testsupport::waitUntil([&] { return listener.finished + listener.failed > 0; }, 10000));
        EXPECT_EQ(listener.finished, 1);
        EXPECT_FALSE(listener.finishedWithInfo);
        EXPECT_TRUE(dao.request()->isNeedLogin());
        ++recorded;
        const QVariantList recordedShares = shares(server);
        // Must hold before `last()` is called, which needs a list that is not empty. An exact size
        // also shows that the report was recorded once: after the third case it is 3.
        ASSERT_EQ(recordedShares.size(), recorded);
        const QVariantMap share = recordedShares.last().toMap();
        EXPECT_EQ(share.value(QStringLiteral("source_type")).toString(), QLatin1String(c.type));
        EXPECT_EQ(share.value(QStringLiteral("source_id")).toString(), QLatin1String(c.id));
    }
    // The two skipped cases come last, with no size check after them in the loop. The total must
    // still be the 5 reports that were sent.
    EXPECT_EQ(shares(server).size(), recorded);
    // Later tests in the same process must not go on as this reader.
    UserPinProvider::install(nullptr);
}

TEST(ShareSynDao, AReportRefusedByTheServerTellsTheDelegate) {
    testsupport::StoreServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    // Queued before the report is made, so that the fault is waiting when the request arrives.
    ASSERT_TRUE(server.queueFault({{QStringLiteral("path"), QStringLiteral("/shares")},
                                   {QStringLiteral("kind"), QStringLiteral("code")},
                                   {QStringLiteral("code"), QStringLiteral("5")}}));
    Listener listener;
    ShareSynDao dao;
    dao.setDelegate(&listener);
    dao.requestShareSynWithBookID(3);
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return listener.finished + listener.failed > 0; }, 10000));
    EXPECT_EQ(listener.failed, 1);
    EXPECT_EQ(listener.finished, 0);
    EXPECT_FALSE(dao.loadingData());
}

TEST(ShareSynDao, ALoginRefusalGivesTheCodeAndMessageAndAsksForALogin) {
    testsupport::StoreServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    ASSERT_TRUE(server.queueFault({{QStringLiteral("path"), QStringLiteral("/shares")},
                                   {QStringLiteral("kind"), QStringLiteral("code")},
                                   {QStringLiteral("code"), QStringLiteral("3")},
                                   {QStringLiteral("message"), QStringLiteral("log in first")}}));
    int loginAsked = 0;
    // Registered ahead of the request, so the notification cannot be missed.
    const auto observer = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVMsgUserNeedLogin), nullptr,
        [&](const platform::Notification&) { ++loginAsked; });
    Listener listener;
    ShareSynDao dao;
    dao.setDelegate(&listener);
    dao.requestShareSynWithBookID(12345);
    // Loading is already on when the call returns, and must be off again once the refusal has been
    // delivered.
    EXPECT_TRUE(dao.loadingData());
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return listener.finished + listener.failed > 0; }, 10000));
    EXPECT_EQ(listener.failed, 1);
    EXPECT_EQ(listener.failure.value(QStringLiteral("code")).toLongLong(), 3);
    // The server sends its text under `message`, but the delegate's map carries it under
    // `messgae`, so the lookup has to use that spelling.
    EXPECT_EQ(listener.failure.value(QStringLiteral("messgae")).toString(),
              QStringLiteral("log in first"));
    EXPECT_EQ(loginAsked, 1);
    EXPECT_FALSE(dao.loadingData());
}

TEST(ShareSynDao, AReportWhoseObjectIsGoneCallsNobody) {
    testsupport::StoreServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    ASSERT_TRUE(server.queueFault({{QStringLiteral("path"), QStringLiteral("/shares")},
                                   {QStringLiteral("kind"), QStringLiteral("hold")}}));
    // Lives outside the block, so its counters can still be read after the dao is gone.
    Listener listener;
    {
        ShareSynDao dao;
        dao.setDelegate(&listener);
        dao.requestShareSynWithBookID(12345);
        // The object goes away while the server holds its report.
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                // The dao may go only once the server holds the request; earlier, the report might
                // never have been sent and the case would prove nothing.
                return server.hook("GET", QStringLiteral("/held"))
                           .json.value(QStringLiteral("held"))
                           .toInt() == 1;
            },
            10000));
    }
    // One answer let go confirms that the report was still open when its object was destroyed.
    EXPECT_EQ(server.releaseHeld(), 1);
    // The answer has nobody to reach: a later report on a fresh object still comes back.
    Listener later;
    // A full round trip on a fresh object gives the released answer time to arrive, so the zero
    // counts below mean more than that nothing has come yet.
    ShareSynDao next;
    next.setDelegate(&later);
    next.requestShareSynWithBookID(7);
    ASSERT_TRUE(testsupport::waitUntil([&] { return later.finished + later.failed > 0; }, 10000));
    EXPECT_EQ(listener.finished + listener.failed, 0);
}

} // namespace sharesyndaotest
