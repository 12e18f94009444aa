/*
 * Checks the HTTP cache from two sides: through the shared client against a loopback server, and
 * directly on a cache object opened over a temporary folder. In the client cases the server's
 * request count is the second witness: a reply taken from the cache leaves it unchanged, so the
 * count and fromCache have to agree. Those cases work on the shared cache, whose folder lies under
 * the app's caches path, while the direct case builds its own instances and leaves the shared one
 * alone.
 */
#include "platform/net/HttpDiskCache.h"

#include "platform/core/Paths.h"
#include "platform/net/HttpClient.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace httpdiskcachetest {

using platform::HttpClient;
using platform::HttpDiskCache;
using platform::HttpRequest;
using platform::HttpResponse;
using Server = testsupport::LoopbackHttpServer;

namespace {

// Turns the asynchronous send into a blocking call: the callback fills the optional and the wait
// ends once it holds a value. If the wait gives up, the check fails and an empty response comes
// back, so the caller's own checks still run.
HttpResponse fetch(const QUrl& url, bool useCache) {
    HttpRequest request(url);
    request.useCache = useCache;
    std::optional<HttpResponse> response;
    HttpClient::shared().send(request, [&](const HttpResponse& r) { response = r; });
    EXPECT_TRUE(testsupport::waitUntil([&] { return response.has_value(); }));
    return response.value_or(HttpResponse{});
}

bool holdsFiles(const QString& folder) {
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext();
}

} // namespace

TEST(HttpDiskCache, GetThatAsksForTheCacheIsAnsweredFromItTheSecondTime) {
    Server server;
    server.setReply(
        "/cover.jpg",
        Server::Reply::ok("jpeg bytes", "image/jpeg").header("Cache-Control", "max-age=3600"));
    const QUrl url = server.url("/cover.jpg");

    const HttpResponse first = fetch(url, true);
    EXPECT_EQ(first.body, "jpeg bytes");
    EXPECT_FALSE(first.fromCache);

    const HttpResponse second = fetch(url, true);
    EXPECT_EQ(second.statusCode, 200);
    EXPECT_EQ(second.body, "jpeg bytes");
    EXPECT_TRUE(second.fromCache);
    EXPECT_EQ(second.headers.valueOr("Content-Type"), "image/jpeg");
    EXPECT_EQ(server.requestCount("/cover.jpg"), 1);

    // Requests that do not ask for the cache always go to the server.
    EXPECT_FALSE(fetch(url, false).fromCache);
    EXPECT_EQ(server.requestCount("/cover.jpg"), 2);

    EXPECT_TRUE(HttpDiskCache::shared().cacheDirectory().startsWith(platform::Paths::caches()));
    EXPECT_TRUE(holdsFiles(HttpDiskCache::shared().cacheDirectory()));
}

TEST(HttpDiskCache, RepliesFetchedWithoutTheCacheAreNotStored) {
    Server server;
    server.setReply("/list", Server::Reply::ok("[1,2]").header("Cache-Control", "max-age=3600"));
    fetch(server.url("/list"), false);
    const HttpResponse cached = fetch(server.url("/list"), true);
    EXPECT_FALSE(cached.fromCache);
    EXPECT_EQ(server.requestCount("/list"), 2);
}

TEST(HttpDiskCache, StoresReadsAndRemovesBytesByUrl) {
    QTemporaryDir dir;
    const QUrl a(QStringLiteral("https://img.example.com/a.png"));
    const QUrl b(QStringLiteral("https://img.example.com/b.png"));
    // The length is passed because the bytes end in two zeros: without it the constructor would
    // stop at the first zero and keep 8 of the 10 bytes.
    const QByteArray image("\x89PNG\r\n\x1a\n\0\0", 10);
    {
        HttpDiskCache cache(dir.path());
        EXPECT_FALSE(cache.storedData(a).has_value());
        ASSERT_TRUE(cache.storeData(a, image));
        ASSERT_TRUE(cache.storeData(b, "first"));
        ASSERT_TRUE(cache.storeData(b, "second")); // replaces
        EXPECT_EQ(cache.storedData(a), image);
        EXPECT_EQ(cache.storedData(b), QByteArray("second"));
        EXPECT_TRUE(cache.removeData(b));
        EXPECT_FALSE(cache.storedData(b).has_value());
        // The result tells whether there was an entry to remove, so a second removal gives false.
        EXPECT_FALSE(cache.removeData(b));
    }
    // The first instance is destroyed by now, so what this one finds can only come from the
    // folder, the removal of b included.
    HttpDiskCache reopened(dir.path());
    EXPECT_EQ(reopened.storedData(a), image);
    EXPECT_FALSE(reopened.storedData(b).has_value());
}

} // namespace httpdiskcachetest
