/*
 * Checks when QVHttpRequest answers from the app's download cache and when it goes to the server.
 * CacheGuard installs the shared cache for one test and can replace it with a new object over the
 * same folder. Each request uses a fresh channel and owner, so an answer can carry over through
 * the cache alone. The server's replies are numbered by "v", which tells a stored answer from a
 * new one.
 */
#include "src/net/QVHttpRequest.h"
#include "src/net/QVRequestSetupModel.h"

#include "src/app/AppManager.h"

#include "platform/core/Paths.h"
#include "platform/net/HttpDiskCache.h"
#include "platform/net/Reachability.h"

#include "tests/net-api/NetApiTestSupport.h"

#include <gtest/gtest.h>

namespace responsecachetest {

using Server = testsupport::LoopbackHttpServer;
using netapi::json;

namespace {

// The app's download cache for one test, and the network state it sets.
struct CacheGuard {
    CacheGuard() { AppManager::sharedManager().setupMyCache(); }
    // Cache and network state belong to shared objects, so both are put back; a leftover override
    // would keep later tests offline.
    ~CacheGuard() {
        AppManager::sharedManager().setMyCache(nullptr);
        platform::Reachability::shared().setOverride(std::nullopt);
    }
    // A new cache object over the same folder, as after a restart.
    void restart() {
        // The manager lets go of the old cache object before it sets up another over that folder.
        AppManager::sharedManager().setMyCache(nullptr);
        AppManager::sharedManager().setupMyCache();
    }
};

// The parameters are the same on every call, so that a later request can match an answer stored
// for an earlier one. The function id is what varies, and it need not be a listed one.
std::shared_ptr<QVRequestSetupModel> listedGet(const QString& functionId) {
    auto model = QVRequestSetupModel::model();
    model->setFunctionId(functionId);
    model->setParams(QVariantMap{{QStringLiteral("categoryId"), 4}});
    model->setRequestMethod(QStringLiteral("GET"));
    return model;
}

} // namespace

TEST(ResponseCache, AnOfflineListedGetIsAnsweredFromThePermanentStoreAfterARestart) {
    CacheGuard cache;
    QByteArray root;
    {
        // The server lives in this block only; leaving it closes the port before the offline half
        // begins.
        Server server;
        const auto env = netapi::serverRoot(server);
        // Copied while the server's address is in force, because the second half has to ask at
        // exactly this address.
        root = qgetenv("ZOZURU_SERVER");
        server.setReply(QStringLiteral("/client.action"), json(R"({"code":"0","v":1})"));
        netapi::RecordingOwner owner;
        auto channel = QVHttpRequest::create();
        channel->setDelegate(&owner);
        channel->startRequestWithSetupModel(listedGet(QStringLiteral("CategoryList")));
        ASSERT_TRUE(owner.waitForOutcome());
        // Detached before the owner goes out of scope, so that no late call can reach it.
        channel->setDelegate(nullptr);
        ASSERT_EQ(owner.successes.size(), 1u);
    }
    cache.restart();
    platform::Reachability::shared().setOverride(platform::Reachability::Status::NotReachable);
    // Same address as before, but nothing listens there any more.
    const netapi::ScopedEnv env("ZOZURU_SERVER", root);
    // The unlisted id is the counterpart: under the same conditions it must fail, which shows that
    // the first answer came from the store.
    for (const char* functionId : {"CategoryList", "getNotListed"}) {
        SCOPED_TRACE(functionId);
        netapi::RecordingOwner owner;
        auto channel = QVHttpRequest::create();
        channel->setDelegate(&owner);
        auto model = listedGet(QString::fromLatin1(functionId));
        model->setIsOnlyRequestOnce(true);
        channel->startRequestWithSetupModel(model);
        ASSERT_TRUE(owner.waitForOutcome());
        channel->setDelegate(nullptr);
        if (QByteArray(functionId) == "CategoryList") {
            ASSERT_EQ(owner.successes.size(), 1u);
            EXPECT_EQ(owner.successes.front().value(QStringLiteral("v")), 1);
        } else {
            EXPECT_EQ(owner.failures.size(), 1u);
        }
    }
}

TEST(ResponseCache, PolicyFollowsTheChannelsRequestCache) {
    CacheGuard cache;
    Server server;
    const auto env = netapi::serverRoot(server);
    server.setReplies(QStringLiteral("/client.action"),
                      {json(R"({"code":"0","v":1})"), json(R"({"code":"0","v":2})")});
    // sendsAfter is the running total for the whole test, not the sends of one step.
    struct Step {
        bool requestCache;
        int sendsAfter;
        int value;
    };
    // Load and store; stored first; load again and store the new answer.
    const Step steps[] = {{false, 1, 1}, {true, 1, 1}, {false, 2, 2}, {true, 2, 2}};
    // The steps build on each other and must run in this order. With the request cache off, step
    // one sends and stores 1; with it on, step two gets 1 and the total stays at 1. Step three
    // sends again and stores 2, which step four then reads, leaving the total at 2.
    for (const Step& step : steps) {
        netapi::RecordingOwner owner;
        auto channel = QVHttpRequest::create();
        channel->setDelegate(&owner);
        channel->setRequestCache(step.requestCache);
        channel->startRequestWithSetupModel(listedGet(QStringLiteral("getMainThemeInfo")));
        ASSERT_TRUE(owner.waitForOutcome());
        channel->setDelegate(nullptr);
        EXPECT_EQ(server.requests().size(), step.sendsAfter);
        ASSERT_EQ(owner.successes.size(), 1u);
        EXPECT_EQ(owner.successes.front().value(QStringLiteral("v")), step.value);
    }
}

} // namespace responsecachetest
