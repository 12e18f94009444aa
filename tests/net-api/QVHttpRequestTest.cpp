/*
 * Drives QVHttpRequest against a loopback server and checks both what goes out and what comes
 * back. A test points the server root at its own server, scripts the replies by path, starts a
 * request by function id or through a setup model, and waits until a RecordingOwner or a closure
 * hears the result. The envelope tests compare the form or query as sent; the channel tests cover
 * retries, cancelling, closures, error texts and redirects. Where something must not happen, a
 * short settle gives it time to show up before the counts are read.
 */
#include "src/net/QVHttpRequest.h"
#include "src/net/QVRequestSetupModel.h"
#include "src/net/ServerReply.h"

#include "src/util/URICode.h"
#include "src/util/ZODOdevUtils.h"

#include "platform/sdk/analytics/AnalyticsClient.h"

#include "tests/net-api/NetApiTestSupport.h"

#include <gtest/gtest.h>

namespace qvhttprequesttest {

using Server = testsupport::LoopbackHttpServer;
using netapi::json;
using netapi::RecordingOwner;

namespace {

// Replies are scripted by path alone, so one entry serves any function id, which travels in the
// query.
const QString kGatewayPath = QStringLiteral("/client.action");

// Returns the first field of that name. A missing field gives a null string, which compares equal
// to an empty one, so this cannot prove that a field was sent.
QString fieldValue(const Server::Request& request, const QString& name) {
    for (const auto& [key, value] : request.formFields()) {
        if (key == name) {
            return value;
        }
    }
    return QString();
}

// A channel owned by a recording owner.
struct Channel {
    // Declared before the request so that it is destroyed after it.
    RecordingOwner owner;
    std::shared_ptr<QVHttpRequest> request = QVHttpRequest::create();
    Channel() { request->setDelegate(&owner); }
    // The request is shared and may outlive this struct, so it must not keep a pointer to the
    // owner.
    ~Channel() { request->setDelegate(nullptr); }
};

// The parameters are a QVariant, not a map, so that a test can also send plain text as the body.
std::shared_ptr<QVRequestSetupModel> descriptor(const QString& functionId,
                                                const QVariant& params = QVariantMap{}) {
    auto model = QVRequestSetupModel::model();
    model->setFunctionId(functionId);
    model->setParams(params);
    return model;
}

} // namespace

TEST(GatewayEnvelope, PostGoesToBaseAndIdWithBodyAndTheTenDeviceFields) {
    Server server;
    const auto root = netapi::serverRoot(server);
    server.setReply(kGatewayPath, json(R"({"code":"0"})"));
    Channel channel;
    channel.request->startRequestWithFunctionId(QStringLiteral("getBookInfo"),
                                                QVariantMap{{QStringLiteral("bookId"), 7}});
    ASSERT_TRUE(channel.owner.waitForOutcome());
    ASSERT_EQ(server.requests().size(), 1);
    const Server::Request sent = server.requests().front();
    EXPECT_EQ(sent.method, "POST");
    // The function id goes in the query even for a POST; the form carries only the body and the
    // device fields.
    EXPECT_EQ(sent.target, "/client.action?functionId=getBookInfo");
    EXPECT_EQ(fieldValue(sent, QStringLiteral("body")), QStringLiteral(R"({"bookId":7})"));
    const QVariantMap device = ZODOdevUtils::specialParams();
    ASSERT_EQ(device.size(), 10);
    for (auto it = device.cbegin(); it != device.cend(); ++it) {
        EXPECT_EQ(fieldValue(sent, it.key()), it.value().toString()) << it.key().toStdString();
    }
    // Ten device fields and the body make 11. The count also catches a stray or repeated field,
    // which the lookups by name would miss.
    EXPECT_EQ(sent.formFields().size(), 11);
    EXPECT_EQ(channel.owner.successes.size(), 1u);
}

TEST(GatewayEnvelope, GetEscapesEveryValueAndLeavesKeysBare) {
    Server server;
    const auto root = netapi::serverRoot(server);
    server.setReply(kGatewayPath, json(R"({"code":"0"})"));
    const QString reserved = QStringLiteral("!*'();:@&=+$,/?%#[]");
    Channel channel;
    // Text parameters go out as they are, without JSON quotes around them.
    auto model = descriptor(QStringLiteral("CategoryList"), reserved);
    model->setRequestMethod(QStringLiteral("GET"));
    channel.request->startRequestWithSetupModel(model);
    ASSERT_TRUE(channel.owner.waitForOutcome());
    const Server::Request sent = server.requests().front();
    EXPECT_EQ(sent.method, "GET");
    QString expected = QStringLiteral("/client.action?functionId=CategoryList&body=") +
                       URICode::escapeURIComponent(reserved);
    const QVariantMap device = ZODOdevUtils::specialParams();
    // QVariantMap iterates in key order, so the device fields are expected sorted by key, after
    // the function id and the body.
    for (auto it = device.cbegin(); it != device.cend(); ++it) {
        expected += u'&' + it.key() + u'=' + URICode::escapeURIComponent(it.value().toString());
    }
    EXPECT_EQ(QString::fromUtf8(sent.target), expected);
    // Each reserved character arrives escaped: the body is the text itself.
    EXPECT_EQ(fieldValue(sent, QStringLiteral("body")), reserved);
    // The expected target was built with URICode itself, so this loop works out each escape
    // separately: "!" is 0x21 and must appear as "%21", "[" is 0x5B and must appear as "%5B".
    for (const QChar c : reserved) {
        const QString escaped =
            QStringLiteral("%%1").arg(c.unicode(), 2, 16, QChar(u'0')).toUpper();
        EXPECT_TRUE(expected.contains(escaped)) << QString(c).toStdString();
    }
}

TEST(GatewayEnvelope, CategoryImageListSendsAnEmptyObject) {
    Server server;
    const auto root = netapi::serverRoot(server);
    server.setReply(kGatewayPath, json(R"({"code":"0"})"));
    Channel channel;
    channel.request->startRequestWithFunctionId(QStringLiteral("categoryImageList"),
                                                QVariantMap{{QStringLiteral("categoryId"), 3}});
    ASSERT_TRUE(channel.owner.waitForOutcome());
    // The caller's categoryId is dropped for this function id, so the body is an object with no
    // keys.
    EXPECT_EQ(fieldValue(server.requests().front(), QStringLiteral("body")), QStringLiteral("{}"));
}

// Runs one request per case and checks how many sends it took, how it ended and whether a login
// was asked for. Only transport failures are sent again, up to three sends in all; an answer that
// arrives whole settles the request at once, even when it cannot be read.
TEST(GatewayChannel, AttemptBudget) {
    struct Case {
        const char* name;
        QList<Server::Reply> replies;
        QList<qint64> successCodes; // empty: the default
        bool onlyOnce;
        // Requests that reached the server, repeats included.
        int sends;
        bool succeeds;
        // Read only when the case fails, as are the texts below.
        qint64 errorCode;
        // Null leaves the text unchecked.
        const char* errorText;
        int needLoginPosts;
    };
    // The last reply of a list is used again for later requests, so a single dropped reply fails
    // all three sends. Code 3 means "log in first" as text or as a number. The byte 0xFF never
    // occurs in UTF-8, so that reply is unreadable although the rest looks like JSON. An object
    // without a code counts as a success.
    const Case cases[] = {
        {"three transport failures",
         {netapi::dropped()},
         {},
         false,
         3,
         false,
         NetError::kConnectionFailure,
         nullptr,
         0},
        {"failure then success",
         {netapi::dropped(), json(R"({"code":"0"})")},
         {},
         false,
         2,
         true,
         0,
         nullptr,
         0},
        {"log in first",
         {json(R"({"code":"3","message":"login"})")},
         {},
         false,
         1,
         false,
         3,
         "Need to log in here",
         1},
        {"numeric log in code", {json(R"({"code":3})")}, {}, false, 1, false, 3, nullptr, 1},
        {"not JSON",
         {Server::Reply::ok("<html>oops</html>", "text/html")},
         {},
         false,
         1,
         false,
         2,
         "未知错误",
         0},
        {"not UTF-8",
         {Server::Reply::ok("{\"code\":\"0\",\"x\":\"\xff\"}")},
         {},
         false,
         1,
         false,
         2,
         "未知错误",
         0},
        {"JSON array", {json("[1,2]")}, {}, false, 1, false, 2, "未知错误", 0},
        {"other success codes",
         {json(R"({"code":"80"})")},
         {10, 0, 11, 14, 80},
         false,
         1,
         true,
         0,
         nullptr,
         0},
        {"empty object", {json("{}")}, {}, false, 1, true, 0, nullptr, 0},
        {"only once",
         {netapi::dropped()},
         {},
         true,
         1,
         false,
         NetError::kConnectionFailure,
         nullptr,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Server server;
        const auto root = netapi::serverRoot(server);
        server.setReplies(kGatewayPath, c.replies);
        // Observes before the start, so that a post made during the request is counted.
        netapi::NotificationCounter needLogin(QVMsgUserNeedLogin);
        Channel channel;
        auto model = descriptor(QStringLiteral("getSomething"));
        if (!c.successCodes.isEmpty()) {
            model->setSuccessCodes(c.successCodes);
        }
        model->setIsOnlyRequestOnce(c.onlyOnce);
        channel.request->startRequestWithSetupModel(model);
        ASSERT_TRUE(channel.owner.waitForOutcome());
        // The outcome is already in; the wait gives an extra send or a second report time to
        // arrive, so the exact counts below mean something.
        netapi::settle();
        EXPECT_EQ(server.requestCount(kGatewayPath), c.sends);
        EXPECT_EQ(channel.owner.outcomes(), 1);
        EXPECT_EQ(needLogin.count(), c.needLoginPosts);
        if (c.succeeds) {
            EXPECT_EQ(channel.owner.successes.size(), 1u);
            continue;
        }
        ASSERT_EQ(channel.owner.failures.size(), 1u);
        const NetError& error = channel.owner.failures.front().error;
        EXPECT_EQ(error.code, c.errorCode);
        if (c.errorText) {
            EXPECT_EQ(error.localizedDescription, QString::fromUtf8(c.errorText));
        }
        // After a failure the channel has its full budget back, whether the case used one send or
        // three.
        EXPECT_EQ(channel.request->requestCount(), QVHttpRequest::kRequestBudget);
    }
}

TEST(GatewayChannel, TransportFailureReportsTheErrorInsideTheReply) {
    const auto root = netapi::ScopedEnv("ZOZURU_SERVER", netapi::closedRoot());
    Channel channel;
    channel.request->startRequestWithFunctionId(QStringLiteral("getSomething"), QVariantMap{});
    ASSERT_TRUE(channel.owner.waitForOutcome());
    ASSERT_EQ(channel.owner.failures.size(), 1u);
    const auto& failure = channel.owner.failures.front();
    // This domain marks a failure in transport; a code refused by the server comes with
    // kServerReturnErrorDomain instead.
    EXPECT_EQ(failure.error.domain, QLatin1String(kHttpClientErrorDomain));
    EXPECT_EQ(failure.error.code, NetError::kConnectionFailure);
    // The reply given with a transport failure is a map that carries the same error under "error",
    // so code that looks only at the reply can still find it.
    const QVariant inside = failure.reply.toMap().value(QStringLiteral("error"));
    EXPECT_EQ(inside.value<NetError>().code, NetError::kConnectionFailure);
}

TEST(GatewayChannel, ACancelledRequestLeavesTheNextOneTwoSends) {
    Server server;
    const auto root = netapi::serverRoot(server);
    Server::Reply held = json(R"({"code":"0"})");
    // Keeps the answer back until releaseHeld(), so the request is surely still open when it is
    // cancelled.
    held.hold = true;
    server.setReplies(kGatewayPath, {held, netapi::dropped()});
    Channel channel;
    channel.request->startRequestWithFunctionId(QStringLiteral("first"), QVariantMap{});
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }));
    channel.request->cancel();
    EXPECT_EQ(channel.owner.cancels, 2); // the start and the cancel
    server.releaseHeld();
    channel.request->startRequestWithFunctionId(QStringLiteral("second"), QVariantMap{});
    ASSERT_TRUE(channel.owner.waitForOutcome());
    netapi::settle();
    // The cancelled request used one of the three sends and did not give it back. The second
    // request therefore fails after two sends, 1 + 2 = 3 in all, where a fresh channel would make
    // three by itself.
    EXPECT_EQ(server.requestCount(kGatewayPath), 1 + 2);
    ASSERT_EQ(channel.owner.failures.size(), 1u);
}

TEST(GatewayChannel, CancelIsIgnoredWhileTheChannelCannotCancel) {
    Server server;
    const auto root = netapi::serverRoot(server);
    server.setReply(kGatewayPath, json(R"({"code":"0"})"));
    Channel channel;
    // Set before the start, so the cancel() below has no effect and the reply still reaches the
    // owner.
    channel.request->setCanCancel(false);
    channel.request->startRequestWithFunctionId(QStringLiteral("first"), QVariantMap{});
    channel.request->cancel();
    ASSERT_TRUE(channel.owner.waitForOutcome());
    EXPECT_EQ(channel.owner.successes.size(), 1u);
}

TEST(GatewayChannel, FunctionTypeZeroSendsNothing) {
    Server server;
    const auto root = netapi::serverRoot(server);
    Channel channel;
    auto model = descriptor(QStringLiteral("getSomething"));
    model->setFunctionType(0);
    channel.request->startRequestWithSetupModel(model);
    // There is no outcome to wait for, so only a bounded wait can show that nothing was sent.
    netapi::settle();
    EXPECT_EQ(server.requests().size(), 0);
    EXPECT_EQ(channel.owner.outcomes(), 0);
    // A normal start reports a cancel to the owner; with type 0 the start ends before that.
    EXPECT_EQ(channel.owner.cancels, 0);
}

TEST(GatewayChannel, ASecondStartSilencesTheFirst) {
    Server server;
    const auto root = netapi::serverRoot(server);
    Server::Reply held = json(R"({"code":"0","which":"first"})");
    held.hold = true;
    server.setReplies(kGatewayPath, {held, json(R"({"code":"0","which":"second"})")});
    Channel channel;
    channel.request->startRequestWithFunctionId(QStringLiteral("first"), QVariantMap{});
    // The first request must have taken the held reply before the second starts, or the two could
    // swap answers.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }));
    channel.request->startRequestWithFunctionId(QStringLiteral("second"), QVariantMap{});
    ASSERT_TRUE(channel.owner.waitForOutcome());
    // Released only after the second outcome, so that the first answer comes late, when the
    // channel has moved on. It must not add an outcome.
    server.releaseHeld();
    netapi::settle();
    ASSERT_EQ(channel.owner.outcomes(), 1);
    EXPECT_EQ(channel.owner.successes.front().value(QStringLiteral("which")),
              QStringLiteral("second"));
}

// With both a success and a failure closure, the result goes to the closure, then the completion
// runs, and the delegate hears nothing.
TEST(GatewayChannel, ClosuresRunBeforeTheCompletionAndKeepTheDelegateOut) {
    Server server;
    const auto root = netapi::serverRoot(server);
    server.setReplies(kGatewayPath, {json(R"({"code":"0"})"), json(R"({"code":"5"})")});
    Channel channel;
    std::vector<QString> calls;
    const auto success = [&](const QVariantMap&) { calls.push_back(QStringLiteral("success")); };
    const auto fail = [&](const QVariant&, const NetError& e) {
        calls.push_back(QStringLiteral("fail %1").arg(e.code));
    };
    const auto complete = [&] { calls.push_back(QStringLiteral("complete")); };
    for (int i = 0; i < 2; ++i) {
        channel.request->startRequestWithFunctionId(QStringLiteral("f"), QVariantMap{}, success,
                                                    fail, complete);
        // Each round adds two calls, so the totals are 2 and then 4. The wait stays inside the
        // loop because a new start would silence a request still running.
        ASSERT_TRUE(testsupport::waitUntil([&] { return calls.size() >= size_t(2 * (i + 1)); }));
    }
    EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("success"), QStringLiteral("complete"),
                                           QStringLiteral("fail 5"), QStringLiteral("complete")}));
    EXPECT_EQ(channel.owner.outcomes(), 0);

    // Only a success closure: the failure goes to the delegate and the completion stays out.
    calls.clear();
    server.setReply(kGatewayPath, json(R"({"code":"6"})"));
    channel.request->startRequestWithFunctionId(QStringLiteral("f"), QVariantMap{}, success,
                                                nullptr, complete);
    // Waits on the owner, not on the calls, because none of the closures is expected to run.
    ASSERT_TRUE(channel.owner.waitForOutcome());
    EXPECT_EQ(channel.owner.failures.size(), 1u);
    EXPECT_TRUE(calls.empty());
}

// Checks the code and text reported for a refused reply. Known codes keep their number and get a
// built-in text; a code that is not a number, or a number with no text, becomes 2 with the general
// text.
TEST(GatewayChannel, ErrorTexts) {
    struct Case {
        QByteArray reply;
        qint64 code;
        const char* text;
    };
    const Case cases[] = {
        {R"({"code":"52"})", 52, "Password input error or registered users"},
        {R"({"code":"10"})", 10, "EnvelopeKey error"},
        {R"({"code":"x"})", 2, "未知错误"},
        {R"({"code":"9999"})", 2, "未知错误"},
        {R"({"code":"77"})", 77, "the caller's own text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        Server server;
        const auto root = netapi::serverRoot(server);
        server.setReply(kGatewayPath, json(c.reply));
        Channel channel;
        auto model = descriptor(QStringLiteral("f"));
        // Gives 77 a text for this request only, so the code is kept and reported with these
        // words.
        model->setErrorCodes({{77, QStringLiteral("the caller's own text")}});
        // A text code reads as its integer value, so "x" would count as 0, a success.
        model->setSuccessCodes({-100});
        channel.request->startRequestWithSetupModel(model);
        ASSERT_TRUE(channel.owner.waitForOutcome());
        ASSERT_EQ(channel.owner.failures.size(), 1u);
        const NetError& error = channel.owner.failures.front().error;
        EXPECT_EQ(error.domain, QLatin1String(kServerReturnErrorDomain));
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.localizedDescription, QString::fromUtf8(c.text));
    }
}

TEST(GatewayChannel, SynchronousDescriptorReportsBeforeTheStartReturns) {
    Server server;
    const auto root = netapi::serverRoot(server);
    server.setReply(kGatewayPath, json(R"({"code":"0"})"));
    Channel channel;
    auto model = descriptor(QStringLiteral("f"));
    // The checks below follow the start without any wait, so they pass only if the reply was
    // handled inside that call.
    model->setSynchronous(true);
    model->setRequestHeader({{QStringLiteral("X-Extra"), QStringLiteral("yes")}});
    channel.request->startRequestWithSetupModel(model);
    EXPECT_EQ(channel.owner.successes.size(), 1u);
    EXPECT_EQ(server.requests().front().header("X-Extra"), "yes");
}

TEST(GatewayDescriptor, TimeoutClampAndDefaults) {
    const auto model = QVRequestSetupModel::model();
    EXPECT_EQ(model->timeoutSecond(), -1);
    EXPECT_EQ(model->requestMethod(), QStringLiteral("POST"));
    EXPECT_EQ(model->successCodes(), QList<qint64>{0});
    // The identifier starts as the device's own uuid, not as a new value for each model.
    EXPECT_EQ(model->identifier(), ZODOdevUtils::uuid());
    // Pairs of the value given and the value kept. Above 60 is cut to 60, 1 to 60 stays, and zero
    // or less becomes -1, the value of a new model.
    const std::pair<qint64, qint64> cases[] = {{90, 60}, {60, 60}, {15, 15}, {0, -1}, {-5, -1}};
    for (const auto& [given, kept] : cases) {
        model->setTimeoutSecond(given);
        EXPECT_EQ(model->timeoutSecond(), kept) << given;
    }
    model->setFunctionId(QStringLiteral("receiveGiftPacks"));
    // No type was set here, yet it reads 1; a type of 0 would keep the channel from sending.
    EXPECT_EQ(model->functionType(), 1);
}

TEST(GatewayChannel, RedirectsOfThePaymentCheckAreReportedToAnalytics) {
    platform::AnalyticsClient& analytics = platform::AnalyticsClient::eventsAndPages();
    // The client is shared by the whole program, so records left by earlier tests would spoil the
    // count below.
    analytics.clearRecords();
    Server server;
    const auto root = netapi::serverRoot(server);
    server.setRedirect(kGatewayPath, QStringLiteral("/paid"));
    server.setReply(QStringLiteral("/paid"), json(R"({"code":"0"})"));
    // Both requests are redirected and both succeed, but only the second may leave a record.
    for (const char* functionId : {"getOther", "checkPayExecute"}) {
        Channel channel;
        channel.request->startRequestWithFunctionId(QString::fromLatin1(functionId), QVariantMap{});
        ASSERT_TRUE(channel.owner.waitForOutcome());
        EXPECT_EQ(channel.owner.successes.size(), 1u);
    }
    // Copied before the clear, so the checks still have the records and later tests start with
    // none.
    const QList<platform::AnalyticsClient::Record> records = analytics.records();
    analytics.clearRecords();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].name, QStringLiteral("RequestRedirected"));
    EXPECT_EQ(records[0].label, QStringLiteral("checkPayExecute"));
    EXPECT_EQ(records[0].attributes.value(QStringLiteral("user")),
              QVariant(QStringLiteral("-") + ZODOdevUtils::uuid()));
    const QString info = records[0].attributes.value(QStringLiteral("info")).toString();
    // Only the start and the end are compared, which leaves open how the address before "/paid" is
    // written.
    EXPECT_TRUE(info.startsWith(QStringLiteral("code:302;->"))) << info.toStdString();
    EXPECT_TRUE(info.endsWith(QStringLiteral("/paid"))) << info.toStdString();
}

} // namespace qvhttprequesttest
