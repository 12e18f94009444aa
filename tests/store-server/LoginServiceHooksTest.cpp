// The login service's queued replies and shapes, and the faults of the store server on its
// paths: what a client's error handling is tested with.

#include "tests/store-server/LoginServiceFixture.h"

#include <QtCore/QByteArray>

namespace loginservicehookstest {

using namespace storeservertest;

namespace {

using namespace loginfields;

// Loads the server's login queue or fault queue through hooks, then logs in as the seed account
// and checks what the client makes of the answer. A queued reply is picked by command or by coming
// next, while a fault is picked by path. Each entry is spent on one request, so the order of
// queueing and sending is the order of the answers. Several checks read the request log by index,
// and an extra call to `/applogin_v2` in a test shifts those indexes.
class LoginServiceHooksTest : public LoginServiceTest {
protected:
    static LoginAnswer seedLogin() { return service().login(kSeedAccount, kSeedPassword); }
};

TEST_F(LoginServiceHooksTest, QueuedRepliesReplaceTheCommandOnce) {
    ASSERT_TRUE(
        hook("POST", "/login/queue",
             {{"command", "2/6"}, {"status", "100"}, {"message", "请输入验证码"}, {"captcha", "1"}})
            .ok());
    ASSERT_TRUE(
        hook("POST", "/login/queue",
             {{"command", "2/6"}, {"status", "8"}, {"limit_time", "60"}, {"message", "稍后再试"}})
            .ok());
    // Another command is not touched.
    EXPECT_EQ(service().send(4, 9, {device(), client()}).status(), 0);
    // Both queued entries name 2/6, so they are handed out in queue order: status 100 to this
    // login, status 8 to the next, and the third login finds nothing queued and gets the normal
    // answer.
    const LoginAnswer captcha = seedLogin();
    EXPECT_EQ(captcha.status(), 100);
    EXPECT_EQ(captcha.errorMessage(), QStringLiteral("请输入验证码"));
    EXPECT_TRUE(captcha.captchaPicture().startsWith("\x89PNG"));
    const LoginAnswer limit = seedLogin();
    EXPECT_EQ(limit.status(), 8);
    EXPECT_EQ(limit.intInField(0x15), 60);
    EXPECT_EQ(seedLogin().status(), 0);
    const QVariantList logged = logOf(QStringLiteral("/applogin_v2"));
    // Index 0 is the 4/9 request, 1 and 2 are the logins answered from the queue, and 3 is the
    // login answered normally. Hence "queued" is true at 1 and false at 3.
    ASSERT_EQ(logged.size(), 4);
    EXPECT_TRUE(logged.value(1).toMap().value(QStringLiteral("queued")).toBool());
    EXPECT_FALSE(logged.value(3).toMap().value(QStringLiteral("queued")).toBool());
    EXPECT_EQ(logged.value(1).toMap().value(QStringLiteral("fields")).toList().size(), 3);

    // An entry without a command goes to whichever command comes next, here 7/3. "ticket_for" adds
    // a 32-byte ticket in field 0xa and "tips" comes back as field 0x26.
    ASSERT_TRUE(
        hook("POST", "/login/queue", {{"status", "0"}, {"ticket_for", "zozuru"}, {"tips", "t"}})
            .ok());
    const LoginAnswer any = service().send(7, 3, {device(), client(), text(0x24, "k")});
    EXPECT_EQ(any.status(), 0);
    EXPECT_EQ(any.field(0xa)->size(), 32);
    EXPECT_EQ(any.field(0x26), QByteArray("t"));

    // The hook refuses a command with nothing to reply, a shape it does not know and a field name
    // it does not know.
    EXPECT_FALSE(hook("POST", "/login/queue", {{"command", "2/6"}}).ok());
    EXPECT_FALSE(hook("POST", "/login/queue", {{"shape", "odd"}}).ok());
    EXPECT_FALSE(hook("POST", "/login/queue", {{"status", "0"}, {"unknown", "1"}}).ok());
}

TEST_F(LoginServiceHooksTest, ShapesBreakTheReplyAsAsked) {
    const struct {
        const char* shape;
        bool framed; // the deciphered reply still reads as frames
        bool sameSeq;
        int httpStatus;
    } shapes[] = {
        {"seq", true, false, 200},      {"field8", true, true, 200},  {"type22", true, true, 200},
        {"past-end", false, true, 200}, {"http500", true, true, 500},
    };
    // Each round queues one shape and spends it with one login, so no shape carries over into the
    // next row.
    for (const auto& test : shapes) {
        ASSERT_TRUE(hook("POST", "/login/queue", {{"command", "2/6"}, {"shape", test.shape}}).ok());
        const LoginAnswer answer = seedLogin();
        EXPECT_EQ(answer.httpStatus, test.httpStatus) << test.shape;
        EXPECT_EQ(answer.reply.has_value(), test.framed) << test.shape;
        // The "past-end" row yields no reply, so its sameSeq value is not checked. The "http500"
        // row still carries a readable reply with status 0 despite its HTTP status.
        if (answer.reply) {
            EXPECT_EQ(answer.reply->header.seq == LoginServiceClient::kSeq, test.sameSeq)
                << test.shape;
            EXPECT_EQ(answer.status(), 0) << test.shape;
        }
    }
    ASSERT_TRUE(hook("POST", "/login/queue", {{"shape", "field8"}}).ok());
    EXPECT_EQ(seedLogin().field(0x8)->size(), 26);
    ASSERT_TRUE(hook("POST", "/login/queue", {{"shape", "empty"}}).ok());
    const LoginAnswer empty = seedLogin();
    // An empty body still arrives with HTTP 200, which sets it apart from a dropped connection,
    // where the client reports 0.
    EXPECT_EQ(empty.httpStatus, 200);
    EXPECT_TRUE(empty.body.isEmpty());
}

TEST_F(LoginServiceHooksTest, FaultsApplyToTheLoginPaths) {
    ASSERT_TRUE(
        server().queueFault({{"path", "/applogin_v2"}, {"kind", "status"}, {"status", "502"}}));
    const LoginAnswer status = seedLogin();
    EXPECT_EQ(status.httpStatus, 502);
    // The faulted answer has no login message in it, so only the HTTP status can be checked.
    EXPECT_FALSE(status.reply);
    ASSERT_TRUE(server().queueFault({{"path", "/applogin_v2"}, {"kind", "drop"}}));
    // The drop is spent on this login. The next one succeeds without any clean-up, and all three
    // requests, the dropped one included, are in the log.
    EXPECT_EQ(seedLogin().httpStatus, 0);
    EXPECT_EQ(seedLogin().status(), 0);
    const QVariantList logged = logOf(QStringLiteral("/applogin_v2"));
    ASSERT_EQ(logged.size(), 3);
    EXPECT_EQ(logged.value(0).toMap().value(QStringLiteral("fault")).toString(),
              QStringLiteral("status"));
    EXPECT_EQ(logged.value(2).toMap().value(QStringLiteral("scheme")).toString(),
              QStringLiteral("http"));
}

TEST_F(LoginServiceHooksTest, AnswersOverHttpsWithPagesOnTheSameOrigin) {
    ASSERT_TRUE(
        hook("POST", "/login/account-marks", {{"account", kSeedAccount}, {"locked", "1"}}).ok());
    const LoginServiceClient tls(server().httpsUrl(), server().caCertificatePath());
    const LoginAnswer locked = tls.login(kSeedAccount, kSeedPassword);
    // The lock is lifted before the answer is checked, so a failed check cannot leave the seed
    // account locked for the tests that log in with it.
    ASSERT_TRUE(
        hook("POST", "/login/account-marks", {{"account", kSeedAccount}, {"locked", "0"}}).ok());
    EXPECT_EQ(locked.status(), 103);
    // The trailing slash is stripped because the path appended below starts with one.
    const QString origin = server().httpsUrl().toString(QUrl::StripTrailingSlash);
    EXPECT_EQ(QString::fromUtf8(locked.field(0x1e).value_or(QByteArray())),
              origin + QStringLiteral("/login/findback"));
    const QVariantList logged = logOf(QStringLiteral("/applogin_v2"));
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged.value(0).toMap().value(QStringLiteral("scheme")).toString(),
              QStringLiteral("https"));
    EXPECT_EQ(tls.login(kSeedAccount, kSeedPassword).status(), 0);
}

} // namespace

} // namespace loginservicehookstest
