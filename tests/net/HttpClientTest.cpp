#include "platform/net/HttpClient.h"

#include "tests/support/ClosedPort.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace httpclienttest {

using platform::HttpClient;
using platform::HttpMethod;
using platform::HttpRequest;
using platform::HttpResponse;
using platform::TransportError;
using Server = testsupport::LoopbackHttpServer;
using Kind = TransportError::Kind;

namespace {

// Answers in the order they arrive.
struct Answers {
    std::vector<HttpResponse> list;
    HttpClient::Callback add() {
        return [this](const HttpResponse& r) { list.push_back(r); };
    }
    bool waitFor(size_t n) {
        return testsupport::waitUntil([&] { return list.size() >= n; });
    }
};

HttpResponse fetch(HttpRequest request) {
    Answers answers;
    HttpClient::shared().send(std::move(request), answers.add());
    EXPECT_TRUE(answers.waitFor(1));
    return answers.list.empty() ? HttpResponse{} : answers.list.front();
}

// Puts the shared client's queue width back when a test that narrows it ends.
struct WidthGuard {
    ~WidthGuard() {
        HttpClient::shared().setMaxConcurrentRequests(HttpClient::kDefaultMaxConcurrentRequests);
    }
};

// Pumps events for a short, bounded while to show that something does NOT happen.
void settle() {
    testsupport::waitUntil([] { return false; }, 100);
}

Server::Reply held(const QByteArray& body = "late") {
    Server::Reply reply = Server::Reply::ok(body);
    reply.hold = true;
    return reply;
}

Server::Reply droppedAfter(int bytes) {
    Server::Reply reply = Server::Reply::ok("0123456789");
    reply.dropAfterBodyBytes = bytes;
    return reply;
}

} // namespace

TEST(HttpClient, GetAnswersStatusHeadersBodyAndCarriesHeaders) {
    Server server;
    server.setReply("/hello", Server::Reply::ok("hi there").header("X-Thing", "value"));
    HttpClient::shared().setUserAgent("ZORovo/1.0 (test)");

    HttpRequest request(server.url("/hello?a=1"));
    request.headers.set("X-Custom", "42");
    const HttpResponse response = fetch(request);

    EXPECT_TRUE(response.isSuccess());
    EXPECT_FALSE(response.error.isError());
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.body, "hi there");
    EXPECT_EQ(response.headers.valueOr("x-thing"), "value");
    EXPECT_EQ(response.headers.valueOr("CONTENT-TYPE"), "text/plain");
    EXPECT_EQ(response.url, server.url("/hello?a=1"));
    EXPECT_EQ(response.attempts, 1);

    ASSERT_EQ(server.requests().size(), 1);
    const Server::Request seen = server.requests().front();
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.target, "/hello?a=1");
    EXPECT_EQ(seen.header("User-Agent"), "ZORovo/1.0 (test)");
    EXPECT_EQ(seen.header("X-Custom"), "42");
}

TEST(HttpClient, RequestUserAgentWinsOverTheClients) {
    Server server;
    server.setReply("/ua", Server::Reply::ok("ok"));
    HttpClient::shared().setUserAgent("client-agent");
    HttpRequest request(server.url("/ua"));
    request.headers.set("user-agent", "own-agent");
    fetch(request);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().front().header("User-Agent"), "own-agent");
}

TEST(HttpClient, PostsFormFieldsExactly) {
    Server server;
    server.setReply("/form", Server::Reply::ok("done"));
    HttpRequest request(server.url("/form"), HttpMethod::Post);
    request.addFormField("name", "a b&c=d")
        .addFormField("text", "书 ✓")
        .addFormField("plus", "1+1");
    EXPECT_TRUE(fetch(request).isSuccess());

    ASSERT_EQ(server.requests().size(), 1);
    const Server::Request seen = server.requests().front();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_EQ(seen.body, "name=a%20b%26c%3Dd&text=%E4%B9%A6%20%E2%9C%93&plus=1%2B1");
    const QList<QPair<QString, QString>> expected = {
        {"name", "a b&c=d"}, {"text", "书 ✓"}, {"plus", "1+1"}};
    EXPECT_EQ(seen.formFields(), expected);
}

TEST(HttpClient, FormFieldsOfAGetJoinTheQuery) {
    Server server;
    server.setReply("/search", Server::Reply::ok("found"));
    HttpRequest request(server.url("/search?page=2"));
    request.addFormField("q", "war & peace");
    fetch(request);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().front().target, "/search?page=2&q=war%20%26%20peace");
    EXPECT_TRUE(server.requests().front().body.isEmpty());
}

TEST(HttpClient, PostsMultipartFieldsDataAndFilesExactly) {
    QTemporaryDir dir;
    const QString path = dir.filePath("book.epub");
    const QByteArray fileBytes("PK\x03\x04 file body\r\n--not-a-boundary\r\n", 37);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(fileBytes);
    }
    const QByteArray binary("\x00\x01\r\n\xff", 5);

    Server server;
    server.setReply("/upload", Server::Reply::ok("stored"));
    HttpRequest request(server.url("/upload"), HttpMethod::Post);
    request.addMultipartField("title", "Dream of the Red Chamber 红楼梦")
        .addMultipartData("cover", "cover.jpg", "image/jpeg", binary)
        .addMultipartFile("book", path, "红楼梦.epub", "application/epub+zip");
    EXPECT_TRUE(fetch(request).isSuccess());

    ASSERT_EQ(server.requests().size(), 1);
    const Server::Request seen = server.requests().front();
    EXPECT_TRUE(seen.header("Content-Type").startsWith("multipart/form-data; boundary="));
    EXPECT_EQ(seen.header("Content-Length").toLongLong(), seen.body.size());
    const std::vector<Server::Part> parts = seen.multipartParts();
    ASSERT_EQ(parts.size(), 3u);

    struct Expected {
        QByteArray name, fileName, contentType, data;
        bool hasFileName;
    };
    const Expected expected[] = {
        {"title", "", "", "Dream of the Red Chamber 红楼梦", false},
        {"cover", "cover.jpg", "image/jpeg", binary, true},
        {"book", "红楼梦.epub", "application/epub+zip", fileBytes, true},
    };
    for (size_t i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(parts[i].name, expected[i].name);
        EXPECT_EQ(parts[i].hasFileName, expected[i].hasFileName);
        EXPECT_EQ(parts[i].fileName, expected[i].fileName);
        EXPECT_EQ(parts[i].contentType, expected[i].contentType);
        EXPECT_EQ(parts[i].data, expected[i].data);
    }
}

TEST(HttpClient, MultipartFileThatCannotBeReadFailsWithoutSending) {
    Server server;
    server.setReply("/upload", Server::Reply::ok("stored"));
    HttpRequest request(server.url("/upload"), HttpMethod::Post);
    request.addMultipartFile("book", "/nonexistent/book.epub", "book.epub", "application/epub+zip");
    const HttpResponse response = fetch(request);
    EXPECT_EQ(response.error.kind, Kind::Other);
    EXPECT_TRUE(response.error.message.contains("/nonexistent/book.epub"));
    EXPECT_EQ(response.statusCode, 0);
    EXPECT_EQ(server.requests().size(), 0);
}

TEST(HttpClient, SendsEachMethodWithItsBody) {
    struct Case {
        HttpMethod method;
        QByteArray name;
        QByteArray body;
        QByteArray contentType;
        QByteArray answered; // what the response body holds
    };
    const Case cases[] = {
        {HttpMethod::Post, "POST", R"({"a":1})", "application/json", "reply"},
        {HttpMethod::Put, "PUT", "raw\0bytes", "application/octet-stream", "reply"},
        {HttpMethod::Delete, "DELETE", "", "", "reply"},
        {HttpMethod::Delete, "DELETE", "ids=1,2", "text/plain", "reply"},
        {HttpMethod::Head, "HEAD", "", "", ""},
    };
    Server server;
    server.setReply("/thing", Server::Reply::ok("reply"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " " + c.body.toStdString());
        HttpRequest request(server.url("/thing"), c.method);
        if (!c.body.isEmpty()) {
            request.setRawBody(c.body, c.contentType);
        }
        const HttpResponse response = fetch(request);
        EXPECT_EQ(response.statusCode, 200);
        EXPECT_EQ(response.body, c.answered);
        const Server::Request seen = server.requests().back();
        EXPECT_EQ(seen.method, c.name);
        EXPECT_EQ(seen.body, c.body);
        EXPECT_EQ(seen.header("Content-Type"), c.contentType);
    }
}

TEST(HttpClient, ErrorStatusIsAnAnswerAndIsNeverRetried) {
    const int statuses[] = {400, 401, 403, 404, 416, 500, 503};
    for (const int status : statuses) {
        SCOPED_TRACE(status);
        Server server;
        server.setReply("/fail", Server::Reply::withStatus(status, "{\"code\":7}"));
        HttpRequest request(server.url("/fail"));
        request.maxAttempts = 3;
        const HttpResponse response = fetch(request);
        EXPECT_EQ(response.statusCode, status);
        EXPECT_EQ(response.error.kind, Kind::None);
        EXPECT_TRUE(response.isHttpError());
        EXPECT_FALSE(response.isSuccess());
        EXPECT_EQ(response.body, "{\"code\":7}");
        EXPECT_EQ(server.requestCount("/fail"), 1);
    }
}

TEST(HttpClient, FollowsRedirectsToTheFinalUrl) {
    Server server;
    server.setRedirect("/old", "/new");
    server.setReply("/new", Server::Reply::ok("moved here"));
    const HttpResponse response = fetch(HttpRequest(server.url("/old")));
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.body, "moved here");
    EXPECT_EQ(response.url, server.url("/new"));
}

TEST(HttpClient, RefusedConnectionIsATransportErrorRetriedUpToMaxAttempts) {
    const testsupport::ClosedPort closed;
    ASSERT_NE(closed.port(), 0);
    HttpRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(closed.port())));
    request.maxAttempts = 2;
    const HttpResponse response = fetch(request);
    EXPECT_EQ(response.error.kind, Kind::ConnectionFailed);
    EXPECT_FALSE(response.error.message.isEmpty());
    EXPECT_EQ(response.statusCode, 0);
    EXPECT_EQ(response.attempts, 2);
}

TEST(HttpClient, DroppedConnectionIsRetriedUpToMaxAttemptsThenFails) {
    for (const int maxAttempts : {1, 3}) {
        SCOPED_TRACE(maxAttempts);
        Server server;
        server.setReply("/flaky", droppedAfter(4));
        HttpRequest request(server.url("/flaky"));
        request.maxAttempts = maxAttempts;
        const HttpResponse response = fetch(request);
        EXPECT_EQ(response.error.kind, Kind::ConnectionFailed);
        EXPECT_FALSE(response.isSuccess());
        EXPECT_EQ(response.attempts, maxAttempts);
        EXPECT_EQ(server.requestCount("/flaky"), maxAttempts);
    }
}

TEST(HttpClient, RetrySucceedsAfterDroppedConnections) {
    Server server;
    server.setReplies("/flaky", {droppedAfter(2), droppedAfter(0), Server::Reply::ok("at last")});
    HttpRequest request(server.url("/flaky"));
    request.maxAttempts = 3;
    const HttpResponse response = fetch(request);
    EXPECT_TRUE(response.isSuccess());
    EXPECT_EQ(response.body, "at last");
    EXPECT_EQ(response.attempts, 3);
    EXPECT_EQ(server.requestCount("/flaky"), 3);
}

TEST(HttpClient, ConnectionClosedWithoutAnswerFailsAsConnectionFailed) {
    Server server;
    Server::Reply silent;
    silent.dropBeforeReply = true;
    server.setReply("/silent", silent);
    const HttpResponse response = fetch(HttpRequest(server.url("/silent")));
    EXPECT_EQ(response.error.kind, Kind::ConnectionFailed);
    EXPECT_EQ(response.attempts, 1);
    // Qt itself sends once more when a connection closes before any answer.
    EXPECT_GE(server.requestCount("/silent"), 1);
}

TEST(HttpClient, TimesOutOnThePlatformClock) {
    Server server;
    server.setReply("/slow", held());
    HttpRequest request(server.url("/slow"));
    request.timeoutSeconds = 5;
    Answers answers;
    HttpClient::shared().send(request, answers.add());
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }));

    testsupport::testClock().advance(4999);
    settle();
    EXPECT_TRUE(answers.list.empty());

    testsupport::testClock().advance(1);
    ASSERT_TRUE(answers.waitFor(1));
    EXPECT_EQ(answers.list[0].error.kind, Kind::TimedOut);
    EXPECT_EQ(answers.list[0].statusCode, 0);
}

TEST(HttpClient, TimedOutAttemptsAreRetried) {
    Server server;
    server.setReply("/slow", held());
    HttpRequest request(server.url("/slow"));
    request.timeoutSeconds = 2;
    request.maxAttempts = 2;
    Answers answers;
    HttpClient::shared().send(request, answers.add());
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }));
    testsupport::testClock().advance(2000);
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.requestCount("/slow") == 2; }));
    EXPECT_TRUE(answers.list.empty());
    testsupport::testClock().advance(2000);
    ASSERT_TRUE(answers.waitFor(1));
    EXPECT_EQ(answers.list[0].error.kind, Kind::TimedOut);
    EXPECT_EQ(answers.list[0].attempts, 2);
}

TEST(HttpClient, CancelByIdNeverCallsBack) {
    Server server;
    server.setReply("/slow", held());
    HttpClient& client = HttpClient::shared();
    bool called = false;
    const auto id =
        client.send(HttpRequest(server.url("/slow")), [&](const HttpResponse&) { called = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }));
    client.cancel(id);
    EXPECT_EQ(client.runningCount(), 0);
    // The connection goes away with the request.
    EXPECT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 0; }));
    server.releaseHeld();
    testsupport::testClock().advance(120'000);
    settle();
    EXPECT_FALSE(called);

    // The client goes on working.
    server.setReply("/slow", Server::Reply::ok("now"));
    EXPECT_EQ(fetch(HttpRequest(server.url("/slow"))).body, "now");
}

TEST(HttpClient, CancelOfAQueuedRequestNeverSendsIt) {
    Server server;
    server.setReply("/first", held("first"));
    server.setReply("/second", Server::Reply::ok("second"));
    HttpClient& client = HttpClient::shared();
    const WidthGuard restoreWidth;
    client.setMaxConcurrentRequests(1);
    Answers answers;
    client.send(HttpRequest(server.url("/first")), answers.add());
    const auto second = client.send(HttpRequest(server.url("/second")), answers.add());
    EXPECT_EQ(client.queuedCount(), 1);
    client.cancel(second);
    EXPECT_EQ(client.queuedCount(), 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }));
    server.releaseHeld();
    ASSERT_TRUE(answers.waitFor(1));
    settle();
    ASSERT_EQ(answers.list.size(), 1u);
    EXPECT_EQ(answers.list[0].body, "first");
    EXPECT_EQ(server.requestCount("/second"), 0);
}

TEST(HttpClient, CancelAllEndsOnlyThatOwnersRequests) {
    Server server;
    server.setReply("/slow", held());
    HttpClient& client = HttpClient::shared();
    QObject screen;
    QObject other;
    std::vector<QByteArray> answeredFor;
    for (QObject* owner : {&screen, &screen, &other}) {
        HttpRequest request(server.url("/slow"));
        request.owner = owner;
        const QByteArray name = owner == &screen ? "screen" : "other";
        client.send(request, [&, name](const HttpResponse&) { answeredFor.push_back(name); });
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 3; }));
    client.cancelAll(&screen);
    EXPECT_EQ(client.runningCount(), 1);
    server.releaseHeld();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !answeredFor.empty(); }));
    settle();
    EXPECT_EQ(answeredFor, std::vector<QByteArray>{"other"});
}

TEST(HttpClient, DestroyedOwnerCancelsItsRequests) {
    Server server;
    server.setReply("/slow", held());
    HttpClient& client = HttpClient::shared();
    const WidthGuard restoreWidth;
    client.setMaxConcurrentRequests(1);
    auto owner = std::make_unique<QObject>();
    bool called = false;
    for (int i = 0; i < 2; ++i) { // one running, one queued
        HttpRequest request(server.url("/slow"));
        request.owner = owner.get();
        client.send(request, [&](const HttpResponse&) { called = true; });
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }));
    owner.reset();
    EXPECT_EQ(client.runningCount(), 0);
    EXPECT_EQ(client.queuedCount(), 0);
    server.releaseHeld();
    settle();
    EXPECT_FALSE(called);
    EXPECT_EQ(server.requestCount("/slow"), 1);
}

TEST(HttpClient, QueueRunsAtMostTheWidthInOrderSent) {
    Server server;
    HttpClient& client = HttpClient::shared();
    const WidthGuard restoreWidth;
    client.setMaxConcurrentRequests(2);
    Answers answers;
    for (int i = 0; i < 5; ++i) {
        const QString path = QStringLiteral("/q%1").arg(i);
        server.setReply(path, held(path.toUtf8()));
        client.send(HttpRequest(server.url(path)), answers.add());
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 2; }));
    settle();
    EXPECT_EQ(server.heldCount(), 2);
    EXPECT_EQ(client.runningCount(), 2);
    EXPECT_EQ(client.queuedCount(), 3);

    // Each answer lets exactly the next one in line go out.
    const QList<QByteArray> sent = {"/q0", "/q1", "/q2", "/q3", "/q4"};
    for (int released = 1; released <= 5; ++released) {
        server.releaseHeld(1);
        ASSERT_TRUE(answers.waitFor(released));
        const int expectedSeen = std::min(5, released + 2);
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return server.requests().size() == expectedSeen &&
                   server.heldCount() == std::min(2, 5 - released);
        }));
        QList<QByteArray> seen;
        for (const Server::Request& r : server.requests()) {
            seen.append(r.target);
        }
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, sent.mid(0, expectedSeen));
    }
    EXPECT_EQ(server.maxInFlight(), 2);
}

TEST(HttpClient, SendFromAWorkerThreadCallsBackOnTheMainThread) {
    Server server;
    server.setReply("/w", Server::Reply::ok("from worker"));
    std::atomic<QThread*> callbackThread{nullptr};
    std::atomic<bool> done{false};
    const QUrl url = server.url("/w");
    std::thread worker([&] {
        HttpClient::shared().send(HttpRequest(url), [&](const HttpResponse& r) {
            EXPECT_EQ(r.body, "from worker");
            callbackThread = QThread::currentThread();
            done = true;
        });
    });
    worker.join();
    ASSERT_TRUE(testsupport::waitUntil([&] { return done.load(); }));
    EXPECT_EQ(callbackThread.load(), QCoreApplication::instance()->thread());
}

TEST(HttpClient, SendAndWaitBlocksAWorkerThreadUntilTheAnswer) {
    Server server;
    server.setReply("/sync", Server::Reply::ok("synchronous"));
    const QUrl url = server.url("/sync");
    std::atomic<bool> done{false};
    HttpResponse response;
    std::thread worker([&] {
        response = HttpClient::shared().sendAndWait(HttpRequest(url));
        done = true;
    });
    const bool finished = testsupport::waitUntil([&] { return done.load(); });
    worker.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.body, "synchronous");
}

TEST(HttpClient, AWorkerWaitingWhenTheClientGoesIsAnsweredWithACancel) {
    Server server;
    server.setReply("/slow", held());
    auto client = std::make_unique<HttpClient>();
    std::atomic<bool> done{false};
    HttpResponse response;
    std::thread worker([&, url = server.url("/slow")] {
        response = client->sendAndWait(HttpRequest(url));
        done = true;
    });
    const bool heldThere = testsupport::waitUntil([&] { return server.heldCount() == 1; });
    // As at the app's end: the client goes while the worker waits for its answer.
    client.reset();
    const bool finished = testsupport::waitUntil([&] { return done.load(); });
    server.releaseHeld();
    worker.join();
    ASSERT_TRUE(heldThere);
    ASSERT_TRUE(finished);
    EXPECT_EQ(response.error.kind, Kind::Cancelled);
}

TEST(HttpClient, SendAndWaitOnTheMainThreadRunsALocalLoop) {
    Server server;
    server.setReply("/sync", Server::Reply::ok("synchronous"));
    const HttpResponse response =
        HttpClient::shared().sendAndWait(HttpRequest(server.url("/sync")));
    EXPECT_EQ(response.body, "synchronous");
}

TEST(HttpClient, SendAndWaitReportsACancel) {
    Server server;
    server.setReply("/slow", held());
    QObject owner;
    HttpRequest request(server.url("/slow"));
    request.owner = &owner;
    std::atomic<bool> done{false};
    HttpResponse response;
    std::thread worker([&] {
        response = HttpClient::shared().sendAndWait(request);
        done = true;
    });
    const bool heldThere = testsupport::waitUntil([&] { return server.heldCount() == 1; });
    HttpClient::shared().cancelAll(&owner);
    const bool finished = testsupport::waitUntil([&] { return done.load(); });
    if (!finished) {
        server.releaseHeld();
    }
    worker.join();
    ASSERT_TRUE(heldThere);
    ASSERT_TRUE(finished);
    EXPECT_EQ(response.error.kind, Kind::Cancelled);
}

TEST(HttpClient, TlsToAPlainServerFailsAsTls) {
    Server server;
    QUrl url = server.url("/secure");
    url.setScheme("https");
    const HttpResponse response = fetch(HttpRequest(url));
    EXPECT_EQ(response.error.kind, Kind::Tls) << response.error.message.toStdString();
    EXPECT_EQ(response.statusCode, 0);
}

} // namespace httpclienttest
