#include "src/share/ShareSynDao.h"

#include "src/data/UserPinProvider.h"
#include "src/net/RXRequest.h"

#include "platform/net/HttpClient.h"

#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace sharesyndaotest {

namespace {

struct Reader : UserPinProvider {
    QString currentUserPin() const override { return QStringLiteral("sharer"); }
    bool isLoggedIn() const override { return true; }
};

struct Listener : DAODelegate {
    int finished = 0;
    int failed = 0;
    QVariantMap reply;
    void didFinishDAO(QVBaseDAO&, const std::optional<QVariantMap>& userInfo) override {
        ++finished;
        reply = userInfo.value_or(QVariantMap());
    }
    void didFailDAO(QVBaseDAO&, const QVariantMap&) override { ++failed; }
};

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
    const Case cases[] = {
        {"book", [](ShareSynDao& dao) { dao.requestShareSynWithBookID(12); }, "Book", "12"},
        {"note", [](ShareSynDao& dao) { dao.requestShareSynWithNoteID(QStringLiteral("n-7")); },
         "Note", "n-7"},
        {"book without id", [](ShareSynDao& dao) { dao.requestShareSynWithBookID(0); }, nullptr,
         nullptr},
        {"note without id", [](ShareSynDao& dao) { dao.requestShareSynWithNoteID(QString()); },
         nullptr, nullptr},
    };
    int recorded = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Listener listener;
        ShareSynDao dao;
        dao.setDelegate(&listener);
        c.report(dao);
        if (!c.type) {
            EXPECT_EQ(dao.request(), nullptr);
            continue;
        }
        ASSERT_TRUE(
            testsupport::waitUntil([&] { return listener.finished + listener.failed > 0; }, 10000));
        EXPECT_EQ(listener.finished, 1);
        const QVariantMap share = listener.reply.value(QStringLiteral("share")).toMap();
        EXPECT_EQ(share.value(QStringLiteral("source_type")).toString(), QLatin1String(c.type));
        EXPECT_EQ(share.value(QStringLiteral("source_id")).toString(), QLatin1String(c.id));
        ++recorded;
    }
    EXPECT_EQ(shares(server).size(), recorded);
    UserPinProvider::install(nullptr);
}

TEST(ShareSynDao, AReportRefusedByTheServerTellsTheDelegate) {
    testsupport::StoreServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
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

} // namespace sharesyndaotest
