/*
 * Loads pictures by URL from a local HTTP server and checks where each answer comes from: memory,
 * disk or network. A memory hit answers inside load(), which then returns 0; the other answers
 * arrive through the event loop, so tests wait for them with Answers. Replies the server holds
 * back keep a download running while a test shares, cancels or destroys things around it. Request
 * counts on the server show whether a download really happened. Fitted loads follow the same path
 * but keep the cut and scaled picture in memory under a key of its own.
 */
#include "platform/components/ImageLoader.h"

#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace imageloadertest {

namespace {

using platform::Image;
using platform::ImageCache;
using platform::ImageCacheSource;
using platform::ImageLoader;
using platform::ImageLoadOption;
using platform::ImageLoadResult;
using Server = testsupport::LoopbackHttpServer;

// PNG loses nothing, so colours can be compared exactly after the trip through server and cache.
QByteArray png(const QColor& color) {
    return Image::filled(color, QSizeF(4, 4)).pngData();
}

// Collects answers in the order they arrive. The completions made by add() point back at this
// object, so it must stay in place until they have run or been cancelled.
struct Answers {
    std::vector<ImageLoadResult> list;
    ImageLoader::Completion add() {
        return [this](const ImageLoadResult& r) { list.push_back(r); };
    }
    // Counts the answers since the object was made, not since the last wait, so a test that loads
    // three times waits for 1, 2 and then 3.
    bool waitFor(size_t n) {
        return testsupport::waitUntil([&] { return list.size() >= n; });
    }
};

// Pumps events for a short, bounded while to show that something does NOT happen.
void settle() {
    testsupport::waitUntil([] { return false; }, 100);
}

// Members are destroyed in reverse order, so the loader goes before the cache it refers to, and
// the server goes last.
class ImageLoaderTest : public ::testing::Test {
protected:
    Server server;
    ImageCache cache{QStringLiteral("loader")};
    ImageLoader loader{cache};
};

TEST_F(ImageLoaderTest, DownloadsThenAnswersFromMemoryThenDisk) {
    server.setReply(QStringLiteral("/a.png"), Server::Reply::ok(png(Qt::red), "image/png"));
    const QUrl url = server.url(QStringLiteral("/a.png"));

    Answers answers;
    // A token other than 0 means the answer is still to come and can be cancelled.
    EXPECT_NE(loader.load(url, 0, answers.add()), 0u);
    ASSERT_TRUE(answers.waitFor(1));
    EXPECT_TRUE(answers.list[0].isSuccess());
    EXPECT_EQ(answers.list[0].source, ImageCacheSource::Network);
    EXPECT_EQ(answers.list[0].url, url);
    EXPECT_EQ(answers.list[0].image.qimage().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_TRUE(cache.diskImageExists(ImageLoader::cacheKeyForUrl(url)));

    // From memory: answered inside the call.
    EXPECT_EQ(loader.load(url, 0, answers.add()), 0u);
    ASSERT_EQ(answers.list.size(), 2u);
    EXPECT_EQ(answers.list[1].source, ImageCacheSource::Memory);

    // From disk after the memory is cleared; no new request either way.
    cache.clearMemory();
    loader.load(url, 0, answers.add());
    ASSERT_TRUE(answers.waitFor(3));
    EXPECT_EQ(answers.list[2].source, ImageCacheSource::Disk);
    // Three answers so far, but one request: the second and third came from the cache.
    EXPECT_EQ(server.requestCount(QStringLiteral("/a.png")), 1);

    // Asked to refresh, it downloads again.
    loader.load(url, unsigned(ImageLoadOption::RefreshCached), answers.add());
    ASSERT_TRUE(answers.waitFor(4));
    EXPECT_EQ(answers.list[3].source, ImageCacheSource::Network);
    EXPECT_EQ(server.requestCount(QStringLiteral("/a.png")), 2);
}

TEST_F(ImageLoaderTest, FailuresAnswerWithoutPictureAndAreRemembered) {
    // Three ways to fail: an HTTP error status, a successful reply whose body is no picture, and a
    // connection dropped before any reply.
    server.setReply(QStringLiteral("/missing.png"), Server::Reply::withStatus(404, "no"));
    server.setReply(QStringLiteral("/text"), Server::Reply::ok("not a picture"));
    Server::Reply dropped;
    dropped.dropBeforeReply = true;
    server.setReply(QStringLiteral("/dropped"), dropped);

    for (const QString& path :
         {QStringLiteral("/missing.png"), QStringLiteral("/text"), QStringLiteral("/dropped")}) {
        SCOPED_TRACE(path.toStdString());
        const QUrl url = server.url(path);
        Answers answers;
        loader.load(url, 0, answers.add());
        ASSERT_TRUE(answers.waitFor(1));
        EXPECT_FALSE(answers.list[0].isSuccess());
        EXPECT_FALSE(answers.list[0].errorMessage.isEmpty());
        EXPECT_TRUE(loader.isFailedUrl(url));
        // Later checks compare with this count instead of a fixed 1, so they do not depend on how
        // many requests one failed load makes.
        const int requests = server.requestCount(path);

        // Not tried again...
        loader.load(url, 0, answers.add());
        ASSERT_TRUE(answers.waitFor(2));
        EXPECT_FALSE(answers.list[1].isSuccess());
        EXPECT_EQ(server.requestCount(path), requests);
        // ...unless asked.
        loader.load(url, unsigned(ImageLoadOption::RetryFailed), answers.add());
        ASSERT_TRUE(answers.waitFor(3));
        EXPECT_GT(server.requestCount(path), requests);
    }
    EXPECT_FALSE(cache.diskCount() > 0);
}

TEST_F(ImageLoaderTest, RetriedUrlThatSucceedsIsNoLongerFailed) {
    // The replies are handed out in order: the first request gets status 500, the second the
    // picture.
    server.setReplies(QStringLiteral("/flaky.png"),
                      {Server::Reply::withStatus(500), Server::Reply::ok(png(Qt::blue))});
    const QUrl url = server.url(QStringLiteral("/flaky.png"));
    Answers answers;
    loader.load(url, 0, answers.add());
    ASSERT_TRUE(answers.waitFor(1));
    // A plain load would be answered from the remembered failure without a request, so the retry
    // has to be asked for.
    loader.load(url, unsigned(ImageLoadOption::RetryFailed), answers.add());
    ASSERT_TRUE(answers.waitFor(2));
    EXPECT_TRUE(answers.list[1].isSuccess());
    EXPECT_FALSE(loader.isFailedUrl(url));
}

TEST_F(ImageLoaderTest, InvalidUrlsFailLaterNotInsideTheCall) {
    for (const QUrl& url : {QUrl(), QUrl(QStringLiteral("http://[bad"))}) {
        Answers answers;
        loader.load(url, 0, answers.add());
        // Even an error known at once is not reported inside the call, so the caller has the token
        // before its completion runs.
        EXPECT_TRUE(answers.list.empty());
        ASSERT_TRUE(answers.waitFor(1));
        EXPECT_FALSE(answers.list[0].isSuccess());
    }
}

TEST_F(ImageLoaderTest, FileUrlsAreReadFromDisk) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.png"));
    ASSERT_TRUE(Image::filled(Qt::green, QSizeF(3, 3)).qimage().save(path));
    Answers answers;
    loader.load(QUrl::fromLocalFile(path), 0, answers.add());
    loader.load(QUrl::fromLocalFile(dir.filePath(QStringLiteral("absent.png"))), 0, answers.add());
    ASSERT_TRUE(answers.waitFor(2));
    // Relies on the answers coming in the order of the loads: the existing file first, the absent
    // one second.
    EXPECT_TRUE(answers.list[0].isSuccess());
    EXPECT_FALSE(answers.list[1].isSuccess());
}

TEST_F(ImageLoaderTest, LoadsOfOneUrlShareADownload) {
    Server::Reply reply = Server::Reply::ok(png(Qt::red));
    // The held reply keeps the download unfinished until releaseHeld(), so both loads are certain
    // to be waiting when it ends.
    reply.hold = true;
    server.setReply(QStringLiteral("/shared.png"), reply);
    const QUrl url = server.url(QStringLiteral("/shared.png"));
    Answers answers;
    loader.load(url, 0, answers.add());
    loader.load(url, 0, answers.add());
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }));
    server.releaseHeld();
    ASSERT_TRUE(answers.waitFor(2));
    EXPECT_EQ(server.requestCount(QStringLiteral("/shared.png")), 1);
    EXPECT_TRUE(answers.list[0].isSuccess() && answers.list[1].isSuccess());
}

TEST_F(ImageLoaderTest, CancelDropsTheCompletionAndTheUnwantedDownload) {
    Server::Reply reply = Server::Reply::ok(png(Qt::red));
    reply.hold = true;
    server.setReply(QStringLiteral("/slow.png"), reply);
    const QUrl url = server.url(QStringLiteral("/slow.png"));

    Answers kept;
    Answers cancelled;
    const ImageLoader::Token first = loader.load(url, 0, cancelled.add());
    loader.load(url, 0, kept.add());
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }));
    // Only the first waiter leaves. The download goes on because the second still wants it, and
    // that one gets its answer.
    loader.cancel(first);
    server.releaseHeld();
    ASSERT_TRUE(kept.waitFor(1));
    EXPECT_TRUE(cancelled.list.empty());

    // The last waiter gone, the download itself ends.
    const QUrl other = server.url(QStringLiteral("/slow.png?again"));
    const ImageLoader::Token only = loader.load(other, 0, cancelled.add());
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }));
    EXPECT_EQ(loader.runningCount(), 1);
    loader.cancel(only);
    // Read right after cancel() with no events pumped, so the download must leave the count within
    // that call.
    EXPECT_EQ(loader.runningCount(), 0);
    server.releaseHeld();
    settle();
    EXPECT_TRUE(cancelled.list.empty());

    // An answer from disk that is cancelled before it arrives never comes.
    cache.clearMemory();
    const ImageLoader::Token fromDisk = loader.load(url, 0, cancelled.add());
    loader.cancel(fromDisk);
    settle();
    EXPECT_TRUE(cancelled.list.empty());
}

TEST_F(ImageLoaderTest, LowPriorityLoadsStartAfterNormalOnes) {
    // With a single slot the first download blocks the others, so the order in which they leave
    // the queue becomes visible.
    loader.setMaxConcurrentDownloads(1);
    Server::Reply first = Server::Reply::ok(png(Qt::red));
    first.hold = true;
    server.setReply(QStringLiteral("/first.png"), first);
    server.setReply(QStringLiteral("/low.png"), Server::Reply::ok(png(Qt::green)));
    server.setReply(QStringLiteral("/normal.png"), Server::Reply::ok(png(Qt::blue)));

    Answers answers;
    loader.load(server.url(QStringLiteral("/first.png")), 0, answers.add());
    loader.load(server.url(QStringLiteral("/low.png")), unsigned(ImageLoadOption::LowPriority),
                answers.add());
    loader.load(server.url(QStringLiteral("/normal.png")), 0, answers.add());
    // The low priority load was asked for before the normal one, so a plain first come, first
    // served queue would start it first.
    EXPECT_EQ(loader.queuedCount(), 2);
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }));
    server.releaseHeld();
    ASSERT_TRUE(answers.waitFor(3));
    // The server lists requests as they arrived: first, normal, low.
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[1].path(), QByteArray("/normal.png"));
    EXPECT_EQ(requests[2].path(), QByteArray("/low.png"));
}

TEST_F(ImageLoaderTest, MemoryOnlyOptionKeepsThePictureOffDisk) {
    server.setReply(QStringLiteral("/m.png"), Server::Reply::ok(png(Qt::red)));
    const QUrl url = server.url(QStringLiteral("/m.png"));
    Answers answers;
    loader.load(url, unsigned(ImageLoadOption::CacheMemoryOnly), answers.add());
    ASSERT_TRUE(answers.waitFor(1));
    EXPECT_TRUE(answers.list[0].isSuccess());
    EXPECT_FALSE(cache.diskImageExists(ImageLoader::cacheKeyForUrl(url)));
    EXPECT_FALSE(cache.imageFromMemoryCache(ImageLoader::cacheKeyForUrl(url)).isNull());
}

TEST_F(ImageLoaderTest, LoaderDestroyedWhileLoadingAnswersNothing) {
    Server::Reply reply = Server::Reply::ok(png(Qt::red));
    reply.hold = true;
    server.setReply(QStringLiteral("/late.png"), reply);
    Answers answers;
    // A loader of its own, because the fixture's cannot be destroyed early. It shares the
    // fixture's cache, which outlives it.
    auto shortLived = std::make_unique<ImageLoader>(cache);
    shortLived->load(server.url(QStringLiteral("/late.png")), 0, answers.add());
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }));
    // An invalid URL is answered later, so at the reset there is both a running download and a
    // waiting answer, and neither may reach the completion.
    shortLived->load(QUrl(), 0, answers.add()); // its answer is still queued
    shortLived.reset();
    server.releaseHeld();
    settle();
    EXPECT_TRUE(answers.list.empty());
}

// A cover shown 10 x 12 points at 2x with a fifth cut from either side.
platform::ImageFit coverFit() {
    platform::ImageFit fit;
    fit.box = QSizeF(10, 12);
    fit.scale = 2;
    // Of 50 columns this keeps the middle 30, from 10 to 39, which are the green ones in
    // bandedPng().
    fit.part = QRectF(0.2, 0, 0.6, 1);
    return fit;
}

// 50 x 60 pixels: red in the left fifth, green in the middle, blue in the right fifth.
QByteArray bandedPng() {
    QImage pixels(50, 60, QImage::Format_ARGB32);
    pixels.fill(Qt::green);
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 10; ++x) {
            pixels.setPixelColor(x, y, Qt::red);
            // Mirrors the red column: x from 0 to 9 paints columns 49 down to 40.
            pixels.setPixelColor(49 - x, y, Qt::blue);
        }
    }
    return Image(pixels).pngData();
}

// The ASSERT returns from this helper only, so after a failure the calling test still goes on.
void expectFitted(const ImageLoadResult& result) {
    ASSERT_TRUE(result.isSuccess());
    // 10 x 12 points at scale 2 are 20 x 24 pixels. Opposite corners are checked below, so red or
    // blue left on either side would show.
    EXPECT_EQ(result.image.qimage().size(), QSize(20, 24));
    EXPECT_EQ(result.image.scale(), 2);
    EXPECT_EQ(result.image.qimage().pixelColor(0, 0), QColor(Qt::green)) << "the sides cut";
    EXPECT_EQ(result.image.qimage().pixelColor(19, 23), QColor(Qt::green));
}

TEST_F(ImageLoaderTest, FittedLoadsAnswerThePictureAsShownAndKeepOnlyThatInMemory) {
    server.setReply(QStringLiteral("/cover.png"), Server::Reply::ok(bandedPng(), "image/png"));
    const QUrl url = server.url(QStringLiteral("/cover.png"));
    const QString key = ImageLoader::cacheKeyForUrl(url);
    const platform::ImageFit fit = coverFit();

    Answers answers;
    loader.load(url, 0, answers.add(), fit);
    ASSERT_TRUE(answers.waitFor(1));
    EXPECT_EQ(answers.list[0].source, ImageCacheSource::Network);
    expectFitted(answers.list[0]);
    EXPECT_TRUE(cache.diskImageExists(key)) << "the disk keeps the picture as downloaded";
    // The whole picture is not kept in memory, since no load has asked for it yet. The fitted one
    // lies under the same key with the suffix of its fit added.
    EXPECT_TRUE(cache.imageFromMemoryCache(key).isNull());
    EXPECT_FALSE(cache.imageFromMemoryCache(key + fit.cacheSuffix()).isNull());
    EXPECT_EQ(loader.pendingCount(), 0);

    // Again: from memory, inside the call.
    EXPECT_EQ(loader.load(url, 0, answers.add(), fit), 0u);
    ASSERT_EQ(answers.list.size(), 2u);
    EXPECT_EQ(answers.list[1].source, ImageCacheSource::Memory);
    expectFitted(answers.list[1]);

    // From disk, fitted where it is read.
    cache.clearMemory();
    loader.load(url, 0, answers.add(), fit);
    // A read from disk counts as pending too, until its answer is delivered.
    EXPECT_EQ(loader.pendingCount(), 1);
    ASSERT_TRUE(answers.waitFor(3));
    EXPECT_EQ(answers.list[2].source, ImageCacheSource::Disk);
    expectFitted(answers.list[2]);

    // Without a fit the whole picture comes, from disk.
    loader.load(url, 0, answers.add());
    ASSERT_TRUE(answers.waitFor(4));
    // This size proves that the disk still holds the uncut picture although only fitted loads came
    // before. The load also leaves the whole picture in memory, which the next step needs.
    EXPECT_EQ(answers.list[3].image.qimage().size(), QSize(50, 60));
    EXPECT_EQ(server.requestCount(QStringLiteral("/cover.png")), 1);

    // The whole picture in memory is fitted at once for a view that fits it.
    cache.removeImage(key + fit.cacheSuffix(), false);
    EXPECT_EQ(loader.load(url, 0, answers.add(), fit), 0u);
    ASSERT_EQ(answers.list.size(), 5u);
    expectFitted(answers.list[4]);
}

TEST_F(ImageLoaderTest, OneDownloadAnswersEachWaiterAsItsViewShowsIt) {
    Server::Reply reply = Server::Reply::ok(bandedPng(), "image/png");
    reply.hold = true;
    server.setReply(QStringLiteral("/shared.png"), reply);
    const QUrl url = server.url(QStringLiteral("/shared.png"));
    Answers fitted;
    Answers whole;
    loader.load(url, 0, fitted.add(), coverFit());
    loader.load(url, 0, whole.add());
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }));
    // Two waiters with different fits still count as one pending load, because the download is
    // shared and the fitting is done for each waiter.
    EXPECT_EQ(loader.pendingCount(), 1);
    server.releaseHeld();
    // Each waiter has its own list, so the test does not depend on which of them is answered
    // first.
    ASSERT_TRUE(fitted.waitFor(1));
    ASSERT_TRUE(whole.waitFor(1));
    expectFitted(fitted.list[0]);
    EXPECT_EQ(whole.list[0].image.qimage().size(), QSize(50, 60));
    EXPECT_EQ(server.requestCount(QStringLiteral("/shared.png")), 1);
    EXPECT_FALSE(cache.imageFromMemoryCache(ImageLoader::cacheKeyForUrl(url)).isNull())
        << "a load without a fit keeps the whole picture";
}

} // namespace

} // namespace imageloadertest
