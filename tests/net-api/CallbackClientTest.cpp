/*
 * Runs the two callback-style clients against a loopback HTTP server and checks which of their two
 * callbacks is called and with what. In each test the server root is pointed at the test's server,
 * or at a closed address, before a request goes out; the callbacks then fill local variables while
 * the test waits for them. Notifications are counted alongside, since some failures are also
 * announced to the rest of the program. The installed user is global state too, so a guard sets it
 * for one pass and clears it afterwards.
 */
#include "src/net/ServerReply.h"
#include "src/net/ZODOdevAPIClient.h"
#include "src/net/ZODOdevCommunityClient.h"

#include "src/data/UserPinProvider.h"
#include "src/util/ZODOdevUtils.h"

#include "tests/net-api/NetApiTestSupport.h"

#include <gtest/gtest.h>

namespace callbackclienttest {

using Server = testsupport::LoopbackHttpServer;
using netapi::json;

namespace {

// What one request came to, written whole by whichever callback runs. The done flag is what the
// tests wait for, so a callback that never comes ends in a failed wait and not in a wrong success
// value.
struct Outcome {
    bool done = false;
    bool success = false;
    QVariant reply;
    NetError error;
};

class LoggedInUser : public UserPinProvider {
public:
    // The pin contains characters that have a meaning in form encoding (&, =, + and #), so missing
    // or doubled escaping would change what the server reads.
    QString currentUserPin() const override { return QStringLiteral("reader&1=a+b#c"); }
    bool isLoggedIn() const override { return true; }
};

// Installs a logged-in user for one test.
struct UserGuard {
    explicit UserGuard(bool loggedIn) {
        if (loggedIn) {
            UserPinProvider::install(std::make_shared<LoggedInUser>());
        }
    }
    // Clears the user even when none was installed, so a visitor pass also ends with no provider.
    ~UserGuard() { UserPinProvider::install(nullptr); }
};

// Returns the first field of that name. An absent field and an empty one both give an empty
// string; hasField tells them apart.
QString field(const Server::Request& request, const QString& name) {
    for (const auto& [key, value] : request.formFields()) {
        if (key == name) {
            return value;
        }
    }
    return QString();
}

bool hasField(const Server::Request& request, const QString& name) {
    for (const auto& [key, value] : request.formFields()) {
        if (key == name) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST(CallbackClients, ReplyRules) {
    // One server reply and its expected outcome. The code and message are compared only for
    // failures, so the rows that succeed leave the message null.
    struct Case {
        bool community;
        QByteArray reply;
        bool succeeds;
        qint64 code;
        const char* message;
        int needLogin;
    };
    // The clients differ in how they read the code. The api client accepts only the string "0": a
    // missing code, or the number 0, fails with -1 and an empty description. The community client
    // takes a missing code as success and reads 5 and "5" alike. For both, code 3 fails with a
    // fixed message and asks for login once, while other codes keep the server's message.
    const Case cases[] = {
        {false, R"({"code":"0","v":1})", true, 0, nullptr, 0},
        {false, R"({"code":"3"})", false, 3, "服务器开小差啦,请稍后重试哈～", 1},
        {false, "{}", false, -1, "", 0},
        {false, R"({"code":0})", false, -1, "", 0},
        {false, R"({"code":"5","message":"sold out"})", false, 5, "sold out", 0},
        {true, R"({"code":"0","v":1})", true, 0, nullptr, 0},
        {true, R"({"code":"3"})", false, 3, "服务器开小差啦,请稍后重试哈～", 1},
        {true, "{}", true, 0, nullptr, 0},
        {true, R"({"code":5,"message":"sold out"})", false, 5, "sold out", 0},
        {true, R"({"code":"5","message":"sold out"})", false, 5, "sold out", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.community ? "community " : "api ") + c.reply.toStdString());
        // A new server and a new counter for each case keep requests and notifications from adding
        // up across the table.
        Server server;
        // Held in a named variable so that it lasts for the whole case; a temporary would be
        // destroyed at the end of this statement.
        const auto root = netapi::serverRoot(server);
        server.setReply(c.community ? QStringLiteral("/community/follows/follow_number")
                                    : QStringLiteral("/client.action"),
                        json(c.reply));
        netapi::NotificationCounter needLogin(QVMsgUserNeedLogin);
        Outcome outcome;
        const auto success = [&](const QVariant& reply) { outcome = {true, true, reply, {}}; };
        const auto failure = [&](const NetError& error, const QVariant& reply) {
            outcome = {true, false, reply, error};
        };
        if (c.community) {
            ZODOdevCommunityClient::defaultClient().GET(QStringLiteral("/follows/follow_number"),
                                                        {}, success, failure);
        } else {
            ZODOdevAPIClient::defaultClient().POST(QStringLiteral("getThing"), QVariantMap{},
                                                   success, failure);
        }
        ASSERT_TRUE(testsupport::waitUntil([&] { return outcome.done; }));
        EXPECT_EQ(outcome.success, c.succeeds);
        EXPECT_EQ(needLogin.count(), c.needLogin);
        if (!c.succeeds) {
            // Marks a failure the server reported in its reply, as opposed to one of the
            // connection, which the next test checks.
            EXPECT_TRUE(outcome.error.isQVEAPIError());
            EXPECT_EQ(outcome.error.code, c.code);
            EXPECT_EQ(outcome.error.localizedDescription, QString::fromUtf8(c.message));
            // The failure callback also receives the reply that was refused, so the caller can
            // still read it.
            EXPECT_TRUE(outcome.reply.isValid());
        }
    }
}

TEST(CallbackClients, TransportFailures) {
    const auto root = netapi::ScopedEnv("ZOZURU_SERVER", netapi::closedRoot());
    // Created outside the loop, so it counts over both clients. The community client runs second,
    // and the total of 1 shows that the api client announced nothing.
    netapi::NotificationCounter failures(ZODOdevAPIFailureNotification);
    for (const bool community : {false, true}) {
        Outcome outcome;
        const auto success = [&](const QVariant& reply) { outcome = {true, true, reply, {}}; };
        const auto failure = [&](const NetError& error, const QVariant& reply) {
            outcome = {true, false, reply, error};
        };
        if (community) {
            ZODOdevCommunityClient::defaultClient().POST(QStringLiteral("/x"), {}, success,
                                                         failure);
        } else {
            ZODOdevAPIClient::defaultClient().GET(QStringLiteral("x"), QVariant(), success,
                                                  failure);
        }
        ASSERT_TRUE(testsupport::waitUntil([&] { return outcome.done; }));
        EXPECT_FALSE(outcome.success);
        EXPECT_FALSE(outcome.error.isQVEAPIError());
        EXPECT_EQ(outcome.error.code, NetError::kConnectionFailure);
        // Nothing was received, so the reply is an invalid QVariant.
        EXPECT_FALSE(outcome.reply.isValid());
    }
    // Only the community client tells the screens.
    EXPECT_EQ(failures.count(), 1);
    // The notification carries the error itself under the key "error", with the same code the
    // callback was given.
    EXPECT_EQ(failures.last().userInfo.value(QStringLiteral("error")).value<NetError>().code,
              NetError::kConnectionFailure);
}

TEST(CallbackClients, CommunityIdentity) {
    // The same request is sent as a visitor and as a user: exactly one of device_id and
    // qv_user_name may be present, depending on the login.
    for (const bool loggedIn : {false, true}) {
        SCOPED_TRACE(loggedIn ? "user" : "visitor");
        UserGuard user(loggedIn);
        Server server;
        const auto root = netapi::serverRoot(server);
        server.setReply(QStringLiteral("/community/pay/rules"), json("{}"));
        bool done = false;
        ZODOdevCommunityClient::defaultClient().POST(
            QStringLiteral("/pay/rules"),
            {{QStringLiteral("note"), QStringLiteral("a&b=c+d#e")},
             {QStringLiteral("os"), QStringLiteral("caller")}},
            [&](const QVariant&) { done = true; }, [&](const NetError&, const QVariant&) {});
        ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
        const Server::Request sent = server.requests().front();
        EXPECT_EQ(hasField(sent, QStringLiteral("qv_user_name")), loggedIn);
        EXPECT_EQ(hasField(sent, QStringLiteral("device_id")), !loggedIn);
        if (loggedIn) {
            // Escaped once by the form: the pin arrives as it is.
            EXPECT_EQ(field(sent, QStringLiteral("qv_user_name")),
                      QStringLiteral("reader&1=a+b#c"));
        } else {
            EXPECT_EQ(field(sent, QStringLiteral("device_id")), ZODOdevUtils::uuid());
        }
        // The caller's own values need the same escaping: sent raw, the & would split this note
        // into two fields.
        EXPECT_EQ(field(sent, QStringLiteral("note")), QStringLiteral("a&b=c+d#e"));
        // The caller's entries replace the device parameters of the same name.
        EXPECT_EQ(field(sent, QStringLiteral("os")), QStringLiteral("caller"));
    }
}

TEST(CallbackClients, GatewayRedirectIsDeliveredNotFollowed) {
    Server server;
    const auto root = netapi::serverRoot(server);
    server.setRedirect(QStringLiteral("/client.action"), QStringLiteral("/elsewhere"));
    // The redirect's target would answer with success, so a client that followed it would fail
    // both checks below: the outcome and the count of requests there.
    server.setReply(QStringLiteral("/elsewhere"), json(R"({"code":"0"})"));
    Outcome outcome;
    ZODOdevAPIClient::defaultClient().GET(
        QStringLiteral("f"), QVariant(),
        [&](const QVariant& r) {
            outcome = {true, true, r, {}};
        },
        [&](const NetError& e, const QVariant& r) {
            outcome = {true, false, r, e};
        });
    ASSERT_TRUE(testsupport::waitUntil([&] { return outcome.done; }));
    // The redirect reply itself is what the client judges, and it ends in the failure callback.
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(server.requestCount(QStringLiteral("/elsewhere")), 0);
}

} // namespace callbackclienttest
