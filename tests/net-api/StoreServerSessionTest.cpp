// The session key and the enciphered calls end to end, against the local store server.

#include "src/net/QVHttpRequest.h"
#include "src/net/QVSecurityManager.h"
#include "src/net/SecurityFilter.h"
#include "src/net/ServerAddresses.h"
#include "src/net/ZODOdevAPIClient.h"

#include "src/app/AppManagerServices.h"
#include "src/util/ZODOdevUtils.h"

#include "platform/core/Json.h"
#include "platform/net/CookieStore.h"
#include "platform/net/HttpClient.h"

#include "tests/net-api/NetApiTestSupport.h"
#include "tests/support/StoreServer.h"

#include <gtest/gtest.h>

namespace storeserversessiontest {

namespace {

const QString kGiftPacks = QStringLiteral("receiveGiftPacks");

// Builds a new uuid on each call while giftPacksId stays "welcome", so two claims made in one test
// are separate requests for the same pack.
QVariantMap giftPack() {
    return {{QStringLiteral("giftPacksId"), QStringLiteral("welcome")},
            {QStringLiteral("uuid"), ZODOdevUtils::uuid()},
            {QStringLiteral("unionId"), QStringLiteral("store")},
            {QStringLiteral("subunionId"), QStringLiteral("app")}};
}

class StoreServerSession : public ::testing::Test {
protected:
    // A fatal assertion here makes gtest skip the test body, though TearDown still runs, so
    // TearDown must not rely on a running server.
    void SetUp() override {
        ASSERT_TRUE(server_.isRunning()) << server_.startError().toStdString();
    }

    // The cookie store and the security manager are shared by the whole process, so what one test
    // leaves in them would reach the next.
    void TearDown() override {
        platform::CookieStore::shared().deleteAllCookies();
        // No key outlives the test: a negotiation with nobody ends without one.
        const netapi::ScopedEnv nowhere("ZOZURU_SERVER", netapi::closedRoot());
        bool ended = false;
        // The call drops the old key at once, and its failure puts no new one in place. The
        // callback writes to a local, so the wait below keeps that local alive while the
        // negotiation ends.
        QVSecurityManager::sharedManager().requestSessionKey([&](bool) { ended = true; });
        testsupport::waitUntil([&] { return ended; });
    }

    // A test hook of the server; its reply.
    QVariantMap hook(platform::HttpMethod method, const QString& path,
                     const QList<QPair<QString, QString>>& fields = {}) {
        // The path is appended to the text of the server's root URL, so it has to begin with a
        // slash.
        platform::HttpRequest request(QUrl(server_.httpsUrl().toString() + path), method);
        for (const auto& [name, value] : fields) {
            request.addFormField(name, value);
        }
        const platform::HttpResponse response =
            platform::HttpClient::shared().sendAndWait(std::move(request));
        // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
        // functions returning void. After a bad status the body is still parsed and returned.
        EXPECT_EQ(response.statusCode, 200) << path.toStdString();
        return platform::Json::parseObject(response.body).value;
    }

    // The hook's reply is dropped; a refused sign-in shows up only through the status check in
    // hook().
    void signIn() {
        hook(platform::HttpMethod::Post, QStringLiteral("/__test/sign-in"),
             {{QStringLiteral("user_name"), QStringLiteral("reader")}});
    }

    // The next calls of the function, as many as times says, are answered with this code. With
    // times 1 the first send meets the code and a resend gets through; with times 2 the resend
    // meets it too.
    void queueCode(const QString& functionId, const QString& code, int times) {
        hook(platform::HttpMethod::Post, QStringLiteral("/__test/faults"),
             {{QStringLiteral("function"), functionId},
              {QStringLiteral("kind"), QStringLiteral("code")},
              {QStringLiteral("code"), code},
              {QStringLiteral("times"), QString::number(times)}});
    }

    // How many calls of the function the server has seen.
    int sends(const QString& functionId) {
        // The log grows over the life of the server, so the result is a running total. A test that
        // makes several claims subtracts the earlier count or expects the sum.
        const QVariantList log = hook(platform::HttpMethod::Get, QStringLiteral("/__test/requests"))
                                     .value(QStringLiteral("requests"))
                                     .toList();
        return int(std::count_if(log.begin(), log.end(), [&](const QVariant& entry) {
            return entry.toMap().value(QStringLiteral("functionId")).toString() == functionId;
        }));
    }

    // The optional keeps a negotiation that has not ended apart from one that ended with false. A
    // timeout records a failure and also returns false, so callers can wrap the call in
    // ASSERT_TRUE.
    bool negotiate() {
        std::optional<bool> result;
        QVSecurityManager::sharedManager().requestSessionKey([&](bool ok) { result = ok; });
        EXPECT_TRUE(testsupport::waitUntil([&] { return result.has_value(); }, 20000));
        return result.value_or(false);
    }

    // gtest builds a new fixture object for each test, so each one starts its own server and
    // counts its sends from zero.
    testsupport::StoreServer server_;
};

// Records what the channel reports to its delegate. The channel is reference counted and may
// outlive this object, so the destructor takes the delegate away before the owner is gone.
struct GiftOwner : netapi::RecordingOwner {
    std::shared_ptr<QVHttpRequest> channel = QVHttpRequest::create();
    GiftOwner() { channel->setDelegate(this); }
    ~GiftOwner() { channel->setDelegate(nullptr); }
    void claim() {
        // The filter for code 8 is what enciphers the call, obtains a key when there is none, and
        // renews the key when the server answers "8".
        channel->startRequestWithFunctionId(kGiftPacks, giftPack(),
                                            {SecurityFilter::filterWithCode(8)});
    }
};

} // namespace

TEST_F(StoreServerSession, NegotiationGivesAKeyAndANewOneClearsItAtOnce) {
    ASSERT_TRUE(negotiate());
    QVSecurityManager& manager = QVSecurityManager::sharedManager();
    const QString first = manager.sessionKey();
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(manager.envelopKey().size(), 28);
    bool ended = false;
    manager.requestSessionKey([&](bool) { ended = true; });
    // Checked before the event loop runs again, so the old key must already be gone when
    // requestSessionKey returns, not just when the new one arrives.
    EXPECT_TRUE(manager.sessionKey().isEmpty());
    ASSERT_TRUE(testsupport::waitUntil([&] { return ended; }, 20000));
    EXPECT_FALSE(manager.sessionKey().isEmpty());
    EXPECT_NE(manager.sessionKey(), first);
}

TEST_F(StoreServerSession, GiftPacksGoEncipheredAndComeBackDeciphered) {
    signIn();
    GiftOwner owner;
    owner.claim(); // no key yet: the filter negotiates one and sends again
    ASSERT_TRUE(testsupport::waitUntil([&] { return owner.outcomes() == 1; }, 20000));
    // The message is evaluated only when the assertion fails. With one outcome and no success
    // there is one failure, so front() has an element to read.
    ASSERT_EQ(owner.successes.size(), 1u)
        << owner.failures.front().error.localizedDescription.toStdString();
    EXPECT_EQ(owner.successes.front().value(QStringLiteral("code")), QStringLiteral("0"));
    EXPECT_EQ(owner.successes.front().value(QStringLiteral("giftPacksId")),
              QStringLiteral("welcome"));
    // One logged send means the attempt made without a key never reached the server as a claim;
    // only the enciphered one did.
    EXPECT_EQ(sends(kGiftPacks), 1);
}

// One queued fault costs two sends and ends well. Two faults also cost two sends, but the second
// "8" is handed to the owner instead of starting another renewal.
TEST_F(StoreServerSession, CodeEightRenewsTheKeyAndResendsOnce) {
    signIn();
    ASSERT_TRUE(negotiate());
    struct Case {
        int faults;
        int sends;
        bool succeeds;
    };
    const Case cases[] = {{1, 2, true}, {2, 2, false}};
    // Both cases use the same server log. The first takes the total from 0 to 2 and the second
    // from 2 to 4, so each difference is 2.
    int sentBefore = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults);
        queueCode(kGiftPacks, QStringLiteral("8"), c.faults);
        GiftOwner owner;
        owner.claim();
        ASSERT_TRUE(testsupport::waitUntil([&] { return owner.outcomes() == 1; }, 20000));
        // Leaves time for a surplus resend to arrive, which the count below would otherwise miss.
        netapi::settle();
        EXPECT_EQ(sends(kGiftPacks) - sentBefore, c.sends);
        sentBefore = sends(kGiftPacks);
        if (c.succeeds) {
            EXPECT_EQ(owner.successes.size(), 1u);
        } else {
            ASSERT_EQ(owner.failures.size(), 1u);
            EXPECT_EQ(owner.failures.front().error.code, 8);
        }
    }
}

TEST_F(StoreServerSession, SecurePostRenewsOnceAndOneMadeDuringANegotiationWaitsForIt) {
    signIn();
    struct Outcome {
        bool done = false;
        QVariant reply;
        NetError error;
    };
    // The callbacks hold a reference to the outcome, so each Outcome has to live until its done
    // flag is set. The error stays null on success.
    const auto post = [](Outcome& outcome) {
        return ZODOdevAPIClient::defaultClient().SecurePOST(
            kGiftPacks, ServerAddresses::gateway(), giftPack(),
            [&outcome](const QVariant& reply) {
                outcome = {true, reply, {}};
            },
            [&outcome](const NetError& error, const QVariant& reply) {
                outcome = {true, reply, error};
            });
    };
    // Made while a negotiation runs: sent once, after it, under the new key.
    bool negotiated = false;
    QVSecurityManager::sharedManager().requestSessionKey([&](bool) { negotiated = true; });
    Outcome first;
    // Zero is returned because the post is still waiting for the negotiation and no request has
    // been started for it.
    EXPECT_EQ(post(first), 0u);
    ASSERT_TRUE(testsupport::waitUntil([&] { return first.done; }, 20000));
    EXPECT_TRUE(negotiated);
    EXPECT_TRUE(first.error.isNull()) << first.error.localizedDescription.toStdString();
    EXPECT_EQ(first.reply.toMap().value(QStringLiteral("giftPacksId")), QStringLiteral("welcome"));
    // The encryptResult wrapper is gone, so the reply was deciphered before the callback saw it.
    EXPECT_FALSE(first.reply.toMap().contains(QStringLiteral("encryptResult")));
    EXPECT_EQ(sends(kGiftPacks), 1);

    // Two "8" in a row: one renewal, one resend, then the failure (the pack is claimed by now,
    // so a third send would say so instead).
    queueCode(kGiftPacks, QStringLiteral("8"), 2);
    Outcome second;
    // A key is in place this time, so the request starts at once and has a nonzero id.
    EXPECT_NE(post(second), 0u);
    ASSERT_TRUE(testsupport::waitUntil([&] { return second.done; }, 20000));
    EXPECT_EQ(second.error.code, 8);
    EXPECT_TRUE(second.error.isQVEAPIError());
    // One send from the first post and two from the second.
    EXPECT_EQ(sends(kGiftPacks), 3);
}

TEST_F(StoreServerSession, SwitchesReachTheAppManagerThroughTheGateway) {
    // The default services post the switch calls through the API client.
    bool answered = false;
    AppManagerServices services;
    services.postGatewayFunction(QStringLiteral("switchInfos"), {}, [&](const QVariantMap& reply) {
        // The flag follows the content of the reply: one without switchStatus leaves it false, and
        // the wait then runs out and fails the test.
        answered = reply.contains(QStringLiteral("switchStatus"));
    });
    EXPECT_TRUE(testsupport::waitUntil([&] { return answered; }, 20000));
}

} // namespace storeserversessiontest
