/*
 * Runs RXRequest against a loopback HTTP server, or against a root where connecting fails, and
 * checks the address it sends and the closures and notifications that follow. A test scripts its
 * reply and points the server root at the loopback server before it starts the request, then pumps
 * events until an outcome has been recorded. Calls collects what the closures deliver, so it has
 * to outlive the request's activity. Where silence is expected, the event loop is settled before
 * anything is counted.
 */
#include "src/net/RXRequest.h"
#include "src/net/ServerReply.h"

#include "src/data/UserPinProvider.h"
#include "src/util/URICode.h"
#include "src/util/ZODOdevUtils.h"

#include "tests/net-api/NetApiTestSupport.h"

#include <gtest/gtest.h>

namespace rxrequesttest {

using Server = testsupport::LoopbackHttpServer;
using netapi::json;

namespace {

// Requests are built with the part after /community and gain the prefix on the way out, so the
// server's replies are keyed by the whole path.
const QString kPath = QStringLiteral("/community/follows/follow_number");

// The closures capture this object's address, so it must stay in place for as long as the request
// can still call them.
struct Calls {
    std::vector<std::pair<QString, qint64>> fails;
    std::vector<QVariantMap> detailed;
    std::vector<QString> completions;
    // The detailed closure runs beside the fail closure, not instead of it, so it is left out: a
    // reply with code 3 adds one entry to each list and still counts as 1.
    int count() const { return int(fails.size() + completions.size()); }

    void attach(RXRequest& request, bool withFail = true) {
        if (withFail) {
            request.setFailBlock([this](const QString& m, qint64 c) { fails.emplace_back(m, c); });
        }
        request.setDetailedfailsBlock([this](const QVariantMap& r) { detailed.push_back(r); });
        request.setCompletionBlock([this](const QString& r) { completions.push_back(r); });
    }
};

} // namespace

TEST(RXRequest, VisitorGetPutsIdentityThenParametersInTheQuery) {
    Server server;
    const auto root = netapi::serverRoot(server);
    server.setReply(kPath, json(R"({"code":"0","count":2})"));
    auto request =
        RXRequest::initWithMethod(RXRequest::GET, QStringLiteral("/follows/follow_number"));
    // The note holds the query's own delimiters, so missing escaping would split it; os clashes
    // with a device parameter.
    request->setParameters({{QStringLiteral("page"), 1},
                            {QStringLiteral("note"), QStringLiteral("a&b=c")},
                            {QStringLiteral("os"), QStringLiteral("caller's")}});
    Calls calls;
    calls.attach(*request);
    request->start();
    EXPECT_TRUE(request->isRunning());
    request.reset(); // the request keeps itself alive while it runs
    ASSERT_TRUE(testsupport::waitUntil([&] { return calls.count() == 1; }));
    ASSERT_EQ(calls.completions.size(), 1u);
    EXPECT_EQ(calls.completions.front(), QStringLiteral(R"({"code":"0","count":2})"));

    const Server::Request sent = server.requests().front();
    QVariantMap expectedParameters{{QStringLiteral("page"), 1},
                                   {QStringLiteral("note"), QStringLiteral("a&b=c")}};
    // Inserting a whole map replaces entries of the same key, so os takes the device's value here.
    expectedParameters.insert(ZODOdevUtils::specialParams());
    QString expected =
        kPath + QStringLiteral("?device_id=") + URICode::escapeURIComponent(ZODOdevUtils::uuid());
    // QVariantMap iterates in key order, so the parameters are expected sorted by name, with
    // device_id ahead of them.
    for (auto it = expectedParameters.cbegin(); it != expectedParameters.cend(); ++it) {
        expected += u'&' + it.key() + u'=' + URICode::escapeURIComponent(it.value().toString());
    }
    EXPECT_EQ(QString::fromUtf8(sent.target), expected);
    QString note;
    QString os;
    // The expected string was built with URICode too; decoding the received fields shows that the
    // values also survive the trip.
    for (const auto& [key, value] : sent.formFields()) {
        if (key == u"note") {
            note = value;
        } else if (key == u"os") {
            os = value;
        }
    }
    EXPECT_EQ(note, QStringLiteral("a&b=c"));
    // The device parameter replaces the caller's entry of the same name.
    EXPECT_EQ(os, ZODOdevUtils::specialParams().value(QStringLiteral("os")).toString());
}

TEST(RXRequest, UserPostCarriesTheEscapedPinInTheAddress) {
    struct User : UserPinProvider {
        QString currentUserPin() const override { return QStringLiteral("a b&c"); }
        bool isLoggedIn() const override { return true; }
    };
    // The installed provider makes this a signed-in request. It is taken out again below so that
    // later tests run as visitors.
    UserPinProvider::install(std::make_shared<User>());
    Server server;
    const auto root = netapi::serverRoot(server);
    server.setReply(kPath, json(R"({"code":"0"})"));
    auto request =
        RXRequest::initWithMethod(RXRequest::POST, QStringLiteral("/follows/follow_number"));
    Calls calls;
    calls.attach(*request);
    request->start();
    ASSERT_TRUE(testsupport::waitUntil([&] { return calls.count() == 1; }));
    UserPinProvider::install(nullptr);
    const Server::Request sent = server.requests().front();
    EXPECT_EQ(sent.method, "POST");
    // The space and the ampersand arrive as %20 and %26. The device parameters that a visitor's
    // GET carries do not appear in this address.
    EXPECT_EQ(sent.target, kPath.toUtf8() + "?qv_user_name=a%20b%26c");
}

// A reply completes unless its HTTP status or its code says otherwise, so a missing code and a
// body that is not JSON both complete. Code 3 fails and also asks for a login. A 404 is reported
// as 500 with a fixed message and no detailed call, and the code 5 in its body is ignored.
TEST(RXRequest, Outcomes) {
    struct Case {
        const char* name;
        Server::Reply reply;
        int fails;
        QString message;
        qint64 code;
        int detailed;
        int completions;
        int needLogin;
    };
    const Case cases[] = {
        {"code 0", json(R"({"code":"0"})"), 0, {}, 0, 0, 1, 0},
        {"no code", json(R"({"a":1})"), 0, {}, 0, 0, 1, 0},
        {"not JSON", Server::Reply::ok("plain"), 0, {}, 0, 0, 1, 0},
        {"code 3", json(R"({"code":"3","message":"log in"})"), 1, QStringLiteral("log in"), 3, 1, 0,
         1},
        {"numeric code without message", json(R"({"code":7})"), 1, QStringLiteral(""), 7, 1, 0, 0},
        {"404", Server::Reply::withStatus(404, R"({"code":"5"})"), 1,
         QStringLiteral("Server Error"), 500, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Server server;
        const auto root = netapi::serverRoot(server);
        server.setReply(kPath, c.reply);
        netapi::NotificationCounter needLogin(QVMsgUserNeedLogin);
        auto request =
            RXRequest::initWithMethod(RXRequest::GET, QStringLiteral("/follows/follow_number"));
        Calls calls;
        calls.attach(*request);
        request->start();
        ASSERT_TRUE(testsupport::waitUntil([&] { return calls.count() == 1; }));
        // The wait ends at the first outcome; settling gives a second one, or a late notification,
        // time to show in the counts below.
        netapi::settle();
        EXPECT_EQ(int(calls.fails.size()), c.fails);
        if (c.fails) {
            EXPECT_EQ(calls.fails.front(), std::make_pair(c.message, c.code));
        }
        EXPECT_EQ(int(calls.detailed.size()), c.detailed);
        EXPECT_EQ(int(calls.completions.size()), c.completions);
        EXPECT_EQ(needLogin.count(), c.needLogin);
        EXPECT_FALSE(request->isRunning());
    }
}

TEST(RXRequest, TransportFailurePostsThenFails) {
    const auto root = netapi::ScopedEnv("ZOZURU_SERVER", netapi::closedRoot());
    netapi::NotificationCounter failures(ZODOdevAPIFailureNotification);
    auto request = RXRequest::initWithMethod(RXRequest::GET, QStringLiteral("/x"));
    Calls calls;
    // The value -1 tells a closure that never ran from one that ran before anything was posted.
    int postsBeforeFail = -1;
    request->setFailBlock([&](const QString& m, qint64 c) {
        postsBeforeFail = failures.count();
        calls.fails.emplace_back(m, c);
    });
    request->start();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !calls.fails.empty(); }));
    EXPECT_EQ(postsBeforeFail, 1);
    EXPECT_EQ(calls.fails.front(),
              std::make_pair(QStringLiteral("A connection failure occurred"), qint64(101)));
    const QVariantMap info = failures.last().userInfo;
    EXPECT_EQ(info.value(QStringLiteral("RXRequest")).value<std::shared_ptr<RXRequest>>(), request);
    EXPECT_EQ(info.value(QStringLiteral("error")).value<NetError>().code,
              NetError::kConnectionFailure);
}

// Without a fail closure the failure is not posted either, unlike in the test above.
TEST(RXRequest, OnlyACompletionClosureHearsNothingOfATransportFailure) {
    const auto root = netapi::ScopedEnv("ZOZURU_SERVER", netapi::closedRoot());
    netapi::NotificationCounter failures(ZODOdevAPIFailureNotification);
    auto request = RXRequest::initWithMethod(RXRequest::GET, QStringLiteral("/x"));
    Calls calls;
    calls.attach(*request, false);
    request->start();
    // No closure will announce the end, so the running state is what the test waits for.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !request->isRunning(); }));
    netapi::settle();
    EXPECT_EQ(calls.count(), 0);
    EXPECT_EQ(failures.count(), 0);
}

TEST(RXRequest, CancelCallsNothing) {
    Server server;
    const auto root = netapi::serverRoot(server);
    Server::Reply held = json(R"({"code":"0"})");
    held.hold = true;
    server.setReply(kPath, held);
    auto request =
        RXRequest::initWithMethod(RXRequest::GET, QStringLiteral("/follows/follow_number"));
    Calls calls;
    calls.attach(*request);
    request->start();
    // Cancelling once the server holds the request means that there is a real answer left to
    // suppress.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }));
    request->cancel();
    EXPECT_FALSE(request->isRunning());
    // Released after the cancel, so that the late answer would reach a closure if the request were
    // still listening.
    server.releaseHeld();
    netapi::settle();
    EXPECT_EQ(calls.count(), 0);
}

} // namespace rxrequesttest
