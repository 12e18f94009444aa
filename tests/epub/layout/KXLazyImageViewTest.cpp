/*
 * Runs image views against a local HTTP server and checks what they show, what they tell their
 * delegate and how often they ask the server. A view begins to load when it is put into a
 * superview, so its URL and delegate are set first. Replies arrive through the event loop and
 * timeouts run on the test clock, so a test either waits for a condition or moves the clock
 * itself. The image cache is shared by all views and has to be emptied between tests.
 */
#include "epub/layout/KXLazyImageView.h"

#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QBuffer>
#include <QtCore/QPointer>

#include <gtest/gtest.h>

namespace kxlazyimageviewtest {

namespace {

// Encodes a plain red picture as PNG in memory. The tests compare its size alone, so each picks a
// size that tells its picture from the view's initial 10 by 10.
QByteArray pngOfSize(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray data;
    QBuffer buffer(&data);
    // The buffer writes straight into data, and QImage can save to it once it is open for writing.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// Keeps the reported sizes in order, so a test can check how many reports came as well as their
// values. An empty list means that the delegate has heard nothing yet.
class SizeRecorder : public KXLazyImageViewDelegate {
public:
    void lazyImageViewDidChangeImageSize(KXLazyImageView*, const QSizeF& size) override {
        sizes.append(size);
    }
    QList<QSizeF> sizes;
};

// The cache belongs to the class, not to a view, and outlives each test. It is cleared on both
// sides so that a picture left by an earlier test can't replace a download, nor one from here
// reach later tests.
class KXLazyImageViewTest : public testing::Test {
protected:
    void SetUp() override { KXLazyImageView::clearImageCache(); }
    void TearDown() override { KXLazyImageView::clearImageCache(); }

    // A view for the URL, put into a superview (which starts the download).
    KXLazyImageView* showView(const QUrl& url, SizeRecorder* recorder) {
        auto* view = new KXLazyImageView(QRectF(0, 0, 10, 10));
        // URL and delegate must be in place before addSubview, which starts the load. The recorder
        // may be null, as in the cancel test.
        view->setUrl(url);
        view->setDelegate(recorder);
        container.addSubview(view);
        return view;
    }

    // Members are destroyed in reverse order, so the container goes first and the server is still
    // there while it does.
    testsupport::LoopbackHttpServer server;
    platform::View container{QRectF(0, 0, 320, 480)};
};

} // namespace

// Follows one picture from download to cache, then shows it again from the cache.
TEST_F(KXLazyImageViewTest, DownloadsShowsAndCachesThePicture) {
    server.setReply(QStringLiteral("/cover.png"),
                    testsupport::LoopbackHttpServer::Reply::ok(pngOfSize({30, 20}), "image/png"));
    SizeRecorder recorder;
    KXLazyImageView* view = showView(server.url(QStringLiteral("/cover.png")), &recorder);
    EXPECT_TRUE(view->isLoading());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !view->image().isNull(); }));
    EXPECT_FALSE(view->isLoading());
    EXPECT_EQ(view->image().qimage().size(), QSize(30, 20));
    EXPECT_EQ(view->fullSize(), QSizeF(30, 20));
    // The view started at 10 by 10 and has taken the size of the picture.
    EXPECT_EQ(view->bounds().size(), QSizeF(30, 20));
    EXPECT_EQ(recorder.sizes, (QList<QSizeF>{QSizeF(30, 20)}));
    EXPECT_FALSE(
        KXLazyImageView::cachedImageForURL(server.url(QStringLiteral("/cover.png"))).isNull());

    // A second view of the same picture needs no download; its delegate hears on the next turn.
    SizeRecorder second;
    KXLazyImageView* again = showView(server.url(QStringLiteral("/cover.png")), &second);
    EXPECT_FALSE(again->isLoading());
    EXPECT_FALSE(again->image().isNull());
    // A cached picture is there as soon as the view has a superview, but the report is put off. It
    // comes only after the due timers and pending events below have run.
    EXPECT_TRUE(second.sizes.isEmpty());
    testsupport::testClock().runDue();
    testsupport::processEvents();
    EXPECT_EQ(second.sizes, (QList<QSizeF>{QSizeF(30, 20)}));
    // The count covers both views: the first made the single request.
    EXPECT_EQ(server.requestCount(QStringLiteral("/cover.png")), 1);
}

// The request itself succeeds here, but its body can't be decoded as a picture. Loading must still
// end, with no report and no second request.
TEST_F(KXLazyImageViewTest, NonImageAnswerLeavesTheViewEmpty) {
    server.setReply(QStringLiteral("/page"),
                    testsupport::LoopbackHttpServer::Reply::ok("<html>no</html>", "text/html"));
    SizeRecorder recorder;
    KXLazyImageView* view = showView(server.url(QStringLiteral("/page")), &recorder);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !view->isLoading(); }));
    // Gives a report that is still queued the chance to arrive, so that the empty list below means
    // something.
    testsupport::processEvents();
    EXPECT_TRUE(view->image().isNull());
    EXPECT_TRUE(recorder.sizes.isEmpty());
    EXPECT_EQ(server.requestCount(QStringLiteral("/page")), 1);
}

TEST_F(KXLazyImageViewTest, FailedDownloadsLeaveTheViewEmpty) {
    server.setReply(QStringLiteral("/missing.png"),
                    testsupport::LoopbackHttpServer::Reply::withStatus(404));
    SizeRecorder recorder;
    KXLazyImageView* view = showView(server.url(QStringLiteral("/missing.png")), &recorder);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !view->isLoading(); }));
    EXPECT_TRUE(view->image().isNull());
    EXPECT_TRUE(recorder.sizes.isEmpty());
}

TEST_F(KXLazyImageViewTest, ASilentServerTimesOut) {
    testsupport::LoopbackHttpServer::Reply held =
        testsupport::LoopbackHttpServer::Reply::ok(pngOfSize({4, 4}), "image/png");
    held.hold = true;
    server.setReply(QStringLiteral("/slow.png"), held);
    SizeRecorder recorder;
    KXLazyImageView* view = showView(server.url(QStringLiteral("/slow.png")), &recorder);
    // Once the server holds the request, the view is waiting for the answer alone, and moving the
    // clock tests just that wait.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }));
    // Stops one millisecond short of the limit, where the view must still be loading. The single
    // millisecond after it ends the load, which pins the limit exactly.
    testsupport::testClock().advance(KXLazyImageView::kTimeoutMs - 1);
    EXPECT_TRUE(view->isLoading());
    testsupport::testClock().advance(1);
    EXPECT_FALSE(view->isLoading());
    // The picture now arrives too late and must not appear in a view that has given up.
    server.releaseHeld();
    testsupport::processEvents();
    EXPECT_TRUE(view->image().isNull());
}

TEST_F(KXLazyImageViewTest, CancelStopsTheDownload) {
    testsupport::LoopbackHttpServer::Reply held =
        testsupport::LoopbackHttpServer::Reply::ok(pngOfSize({4, 4}), "image/png");
    held.hold = true;
    server.setReply(QStringLiteral("/held.png"), held);
    KXLazyImageView* view = showView(server.url(QStringLiteral("/held.png")), nullptr);
    EXPECT_TRUE(view->isLoading());
    view->cancelLoading();
    EXPECT_FALSE(view->isLoading());
    // The answer is let go after the cancel, to show that it no longer reaches the view.
    server.releaseHeld();
    testsupport::processEvents();
    EXPECT_TRUE(view->image().isNull());
}

TEST_F(KXLazyImageViewTest, ProgressiveDownloadShowsTheFullSizeEarly) {
    const QByteArray png = pngOfSize({40, 30});
    server.setReply(QStringLiteral("/big.png"),
                    testsupport::LoopbackHttpServer::Reply::ok(png, "image/png"));
    SizeRecorder recorder;
    // Built by hand because showView puts the view into the container at once, and the progressive
    // setting is made before loading starts.
    auto* view = new KXLazyImageView(QRectF(0, 0, 10, 10));
    view->setShouldShowProgressiveDownload(true);
    view->setUrl(server.url(QStringLiteral("/big.png")));
    view->setDelegate(&recorder);
    container.addSubview(view);
    // Waits for the first report, not for the end of the download. The image must have its full 40
    // by 30 size by then. More than one report may come, so only the last is compared.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !recorder.sizes.isEmpty(); }));
    EXPECT_EQ(view->image().qimage().size(), QSize(40, 30));
    EXPECT_EQ(recorder.sizes.last(), QSizeF(40, 30));
}

} // namespace kxlazyimageviewtest
