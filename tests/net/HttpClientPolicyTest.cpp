#include "platform/net/HttpClient.h"
#include "platform/net/HttpDiskCache.h"

#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace httpclientpolicytest {

using platform::CachePolicy;
using platform::HttpClient;
using platform::HttpMethod;
using platform::HttpRequest;
using platform::HttpResponse;
using platform::RedirectRule;
using Server = testsupport::LoopbackHttpServer;

namespace {

HttpResponse fetch(const HttpRequest& request) {
    std::optional<HttpResponse> answer;
    HttpClient::shared().send(request, [&](const HttpResponse& r) { answer = r; });
    EXPECT_TRUE(testsupport::waitUntil([&] { return answer.has_value(); }));
    return answer.value_or(HttpResponse{});
}

} // namespace

TEST(HttpClientRedirects, FollowedHopsAreReportedWithStatusAndLocation) {
    Server server;
    server.setRedirect("/a", "/b", 301);
    server.setRedirect("/b", "/c", 307);
    server.setReply("/c", Server::Reply::ok("end"));
    const HttpResponse response = fetch(HttpRequest(server.url("/a")));
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.body, "end");
    ASSERT_EQ(response.redirects.size(), 2);
    EXPECT_EQ(response.redirects[0].statusCode, 301);
    EXPECT_TRUE(response.redirects[0].location.endsWith("/b"));
    EXPECT_EQ(response.redirects[1].statusCode, 307);
    EXPECT_TRUE(response.redirects[1].location.endsWith("/c"));
}

TEST(HttpClientRedirects, APostRedirectedBy302GoesOnAsGetAnd307KeepsThePost) {
    for (const int status : {302, 307}) {
        Server server;
        server.setRedirect("/form", "/done", status);
        server.setReply("/done", Server::Reply::ok("ok"));
        HttpRequest request(server.url("/form"), HttpMethod::Post);
        request.addFormField("a", "1");
        EXPECT_EQ(fetch(request).statusCode, 200);
        ASSERT_EQ(server.requests("/done").size(), 1);
        const Server::Request done = server.requests("/done").front();
        EXPECT_EQ(done.method, status == 302 ? "GET" : "POST");
        EXPECT_EQ(done.body, status == 302 ? QByteArray() : QByteArray("a=1"));
    }
}

TEST(HttpClientRedirects, DeliveredRedirectIsTheAnswer) {
    Server server;
    server.setRedirect("/a", "/b");
    HttpRequest request(server.url("/a"));
    request.redirectRule = RedirectRule::Deliver;
    const HttpResponse response = fetch(request);
    EXPECT_EQ(response.statusCode, 302);
    EXPECT_TRUE(response.headers.value("Location").value_or("").endsWith("/b"));
    EXPECT_TRUE(response.redirects.isEmpty());
    EXPECT_EQ(server.requestCount("/b"), 0);
}

TEST(HttpClientCache, PoliciesOnAChosenCache) {
    QTemporaryDir folder;
    platform::HttpDiskCache cache(folder.path());
    Server server;
    server.setReplies("/list", {Server::Reply::ok("one"), Server::Reply::ok("two")});
    const QUrl key(QStringLiteral("http://key.test/list?x=1"));
    struct Step {
        CachePolicy policy;
        QByteArray body; // empty: a failure
        int sendsAfter;
        bool fromCache;
    };
    const Step steps[] = {
        {CachePolicy::StoredOnly, {}, 0, false},
        {CachePolicy::StoredElseLoad, "one", 1, false},
        {CachePolicy::StoredElseLoad, "one", 1, true},
        {CachePolicy::LoadAndStore, "two", 2, false},
        {CachePolicy::StoredOnly, "two", 2, true},
        {CachePolicy::None, "two", 3, false}, // the last scripted answer repeats
    };
    for (const Step& step : steps) {
        HttpRequest request(server.url("/list"));
        request.cache = &cache;
        request.cachePolicy = step.policy;
        request.cacheKey = key;
        const HttpResponse response = fetch(request);
        EXPECT_EQ(response.body, step.body);
        EXPECT_EQ(response.error.isError(), step.body.isEmpty());
        EXPECT_EQ(response.fromCache, step.fromCache);
        EXPECT_EQ(server.requestCount("/list"), step.sendsAfter);
    }
}

} // namespace httpclientpolicytest
