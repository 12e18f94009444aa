/*
 * Drives an image zoom view with injected touches and direct calls in a shown window, and checks
 * both what appears and what the delegate is asked or told. Each test builds a Scene, shows the
 * thumbnail's picture or tries to, and lets pending work run before it reads frames and flags. The
 * Recorder is the delegate for the whole scene: a test sets its answers before showing and reads
 * the calls it collected afterwards. The media test also starts a loopback HTTP server, whose
 * replies reach the zoom view through the URL the Recorder hands out.
 */
#include "platform/components/ImageZoomView.h"

#include "platform/views/EventInjector.h"
#include "platform/views/Window.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/views/ViewControllerTestSupport.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace imagezoomviewtest {

namespace {

using controllertest::settle;
using platform::Image;
using platform::ImageView;
using platform::ImageZoomView;

Image picture(const QColor& color, QSize size) {
    QImage pixels(size, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so the fill has to come before the image is
    // wrapped.
    pixels.fill(color);
    return Image(pixels, 1);
}

// Saves through a QBuffer that writes straight into bytes, so the array holds the whole file once
// save returns. The format is named because a buffer has no file suffix to derive it from.
QByteArray pngBytes(const QColor& color, QSize size) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture(color, size).qimage().save(&buffer, "PNG");
    return bytes;
}

// Answers the delegate's questions from plain fields and keeps what it is told. Left untouched, it
// offers no final frame, no parent controller and an empty media URL, so the zoom view falls back
// on its own choices.
struct Recorder : platform::ImageZoomViewDelegate {
    std::vector<ImageView*> willShow;
    std::vector<Image> saved;
    std::vector<Image> shared;
    std::optional<QRectF> finalFrame;
    platform::ViewController* parent = nullptr;
    QUrl media;
    Image replacement;

    // A null replacement hands the question to the base class, so tests that leave it unset get
    // the default picture. The qualified name keeps the call from coming back to this override.
    Image imageZoomViewImageForView(ImageZoomView* zoom, ImageView* view) override {
        return replacement.isNull() ? ImageZoomViewDelegate::imageZoomViewImageForView(zoom, view)
                                    : replacement;
    }
    std::optional<QRectF> imageZoomViewFinalFrameForView(ImageZoomView*, ImageView*) override {
        return finalFrame;
    }
    platform::ViewController* imageZoomViewParentViewController(ImageZoomView*) override {
        return parent;
    }
    QUrl imageZoomViewMediaURLForView(ImageZoomView*, ImageView*) override { return media; }
    void imageZoomViewWillShow(ImageZoomView*, ImageView* view) override {
        willShow.push_back(view);
    }
    void imageZoomViewSaveImage(ImageZoomView*, const Image& image) override {
        saved.push_back(image);
    }
    void imageZoomViewShareImage(ImageZoomView*, const Image& image) override {
        shared.push_back(image);
    }
};

// A shown window with one 100 × 50 picture at (20, 100).
struct Scene {
    // Members are destroyed in reverse order, so zoom goes first, while the recorder it points to
    // and the window still exist. Keep this order when adding members.
    platform::Window window;
    // The picture is 200 by 100 and the view is 100 by 50. Both are twice as wide as high, which
    // is why the fitted height is expected to be half the width.
    ImageView* thumbnail = new ImageView(picture(Qt::red, QSize(200, 100)));
    Recorder recorder;
    ImageZoomView zoom{&recorder};

    Scene() {
        window.makeKeyAndVisible();
        thumbnail->setFrame(QRectF(20, 100, 100, 50));
        window.addSubview(thumbnail);
        settle();
    }
};

} // namespace

TEST(ImageZoomView, ATapOnAnInstalledImageGrowsItToFitTheScreenAndATapShrinksItBack) {
    Scene scene;
    // Checked before installing, so the true below can only come from installOnImageView.
    EXPECT_FALSE(scene.thumbnail->isUserInteractionEnabled());
    scene.zoom.installOnImageView(scene.thumbnail);
    EXPECT_TRUE(scene.thumbnail->isUserInteractionEnabled());
    EXPECT_TRUE(scene.zoom.isInstalledOnImageView(scene.thumbnail));

    platform::EventInjector touches(&scene.window);
    touches.tapView(scene.thumbnail);
    // Runs the pending events without settling, because the check of the presentation frame needs
    // the picture still at its starting place.
    testsupport::processEvents();
    ASSERT_TRUE(scene.zoom.isShowing());
    EXPECT_EQ(scene.recorder.willShow, std::vector<ImageView*>{scene.thumbnail});
    EXPECT_EQ(scene.zoom.contentView()->superview(), &scene.window);
    EXPECT_EQ(scene.zoom.contentView()->frame(), scene.window.bounds());
    // It starts on the thumbnail and rests fitted to the screen's width, centred.
    EXPECT_EQ(scene.zoom.zoomedImageView()->presentationFrame(), QRectF(20, 100, 100, 50));
    settle();
    const qreal width = scene.window.bounds().width();
    // In a window of 400 by 800, for example, the picture would be 400 by 200 and rest at (0,
    // 300), since (800 - 200) / 2 = 300.
    const QRectF expected(0, (scene.window.bounds().height() - width / 2) / 2, width, width / 2);
    EXPECT_EQ(scene.zoom.finalFrame(), expected);
    EXPECT_EQ(scene.zoom.zoomedImageView()->frame(), expected);

    touches.tap(scene.window.bounds().center());
    settle();
    EXPECT_FALSE(scene.zoom.isShowing());
    // Dismissal has to take the content view out of the window. A child other than the thumbnail
    // turns the flag false, and it stays false for the rest of the loop.
    bool contentLeft = true;
    for (platform::View* child : scene.window.subviews()) {
        contentLeft = contentLeft && child == scene.thumbnail;
    }
    EXPECT_TRUE(contentLeft);
}

TEST(ImageZoomView, TheDelegateGivesPictureFinalFrameAndScreen) {
    Scene scene;
    auto* parent = new controllertest::LoggingController(QStringLiteral("parent"), nullptr);
    parent->view()->setFrame(QRectF(0, 0, 300, 300));
    scene.window.addSubview(parent->view());
    scene.recorder.parent = parent;
    // 50 by 60 fits neither the square replacement nor the 2:1 thumbnail, so the check passes only
    // if the delegate's frame is taken as it is.
    scene.recorder.finalFrame = QRectF(10, 10, 50, 60);
    scene.recorder.replacement = picture(Qt::blue, QSize(10, 10));
    scene.zoom.setElasticAnimation(false);
    ASSERT_TRUE(scene.zoom.showFromImageView(scene.thumbnail));
    settle();
    EXPECT_EQ(scene.zoom.contentView()->superview(), parent->view());
    EXPECT_EQ(scene.zoom.zoomedImageView()->frame(), QRectF(10, 10, 50, 60));
    EXPECT_EQ(scene.zoom.zoomedImageView()->image(), scene.recorder.replacement);
    // Only one showing at a time.
    EXPECT_FALSE(scene.zoom.showFromImageView(scene.thumbnail));
    // With false the dismissal takes effect at once, as the next line reads the state without
    // settling. It comes before the delete because the content view sits inside the parent's view.
    scene.zoom.dismiss(false);
    EXPECT_FALSE(scene.zoom.isShowing());
    delete parent;
}

TEST(ImageZoomView, SaveAndShareHandTheShownPictureToTheDelegate) {
    Scene scene;
    ASSERT_TRUE(scene.zoom.showFromImageView(scene.thumbnail, false));
    settle();
    platform::EventInjector touches(&scene.window);
    touches.tapView(scene.zoom.saveButton());
    // Settling here lets the first press finish before the second button is touched.
    settle();
    touches.tapView(scene.zoom.shareButton());
    settle();
    ASSERT_EQ(scene.recorder.saved.size(), 1u);
    ASSERT_EQ(scene.recorder.shared.size(), 1u);
    // No replacement is set, so the picture shown, and therefore the one handed over, is the
    // thumbnail's own.
    EXPECT_EQ(scene.recorder.saved.front(), scene.thumbnail->image());
    EXPECT_EQ(scene.recorder.shared.front(), scene.thumbnail->image());
    EXPECT_TRUE(scene.zoom.isShowing());
}

TEST(ImageZoomView, NothingShowsWithoutAPictureOrOffScreenOrOnceUninstalled) {
    Scene scene;
    // In the window but without a picture, so the missing picture is the only ground for refusal.
    // The detached view below is the reverse: it has a picture but no window.
    auto* empty = new ImageView(QRectF(0, 0, 10, 10));
    scene.window.addSubview(empty);
    EXPECT_FALSE(scene.zoom.showFromImageView(empty));
    ImageView detached(picture(Qt::red, QSize(4, 4)));
    EXPECT_FALSE(scene.zoom.showFromImageView(&detached));
    // Refused calls must return before the delegate is told that something will show.
    EXPECT_TRUE(scene.recorder.willShow.empty());

    scene.zoom.installOnImageView(scene.thumbnail);
    scene.zoom.uninstallFromImageView(scene.thumbnail);
    EXPECT_FALSE(scene.zoom.isInstalledOnImageView(scene.thumbnail));
    platform::EventInjector touches(&scene.window);
    touches.tapView(scene.thumbnail);
    settle();
    EXPECT_FALSE(scene.zoom.isShowing());
}

TEST(ImageZoomView, DoubleTapZoomsInAndBackOut) {
    Scene scene;
    ASSERT_TRUE(scene.zoom.showFromImageView(scene.thumbnail, false));
    settle();
    scene.zoom.handleDoubleTap(QPointF(50, 25));
    settle();
    // Only a lower bound is checked, so the exact zoom factor may change without breaking the
    // test.
    EXPECT_GT(scene.zoom.scrollView()->zoomScale(), 1.5);
    scene.zoom.handleDoubleTap(QPointF(50, 25));
    settle();
    // The scale is compared with a tolerance because it is a computed floating-point value.
    EXPECT_NEAR(scene.zoom.scrollView()->zoomScale(), 1.0, 1e-6);
    EXPECT_EQ(scene.zoom.zoomedImageView()->frame(), scene.zoom.finalFrame());
}

TEST(ImageZoomView, AMediaPictureReplacesTheShownOneAndAFailedOneLeavesIt) {
    // Declared before the scene, so it outlives the zoom view that loads from it.
    testsupport::LoopbackHttpServer server;
    // The served picture is 400 by 200 against the thumbnail's 200 by 100, so its size alone tells
    // when the swap has happened.
    server.setReply(QStringLiteral("/big.png"),
                    testsupport::LoopbackHttpServer::Reply::ok(pngBytes(Qt::green, QSize(400, 200)),
                                                               "image/png"));
    server.setReply(QStringLiteral("/missing.png"),
                    testsupport::LoopbackHttpServer::Reply::withStatus(404));
    Scene scene;
    scene.recorder.media = server.url(QStringLiteral("/big.png"));
    ASSERT_TRUE(scene.zoom.showFromImageView(scene.thumbnail, false));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return scene.zoom.zoomedImageView()->image().size() == QSizeF(400, 200); }));
    // Needed before the second half, since showFromImageView returns false while something is
    // already showing.
    scene.zoom.dismiss(false);

    scene.recorder.media = server.url(QStringLiteral("/missing.png"));
    ASSERT_TRUE(scene.zoom.showFromImageView(scene.thumbnail, false));
    // Waits until the server has seen the request. Without this, an unchanged picture could just
    // mean that no load was tried.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return server.requestCount(QStringLiteral("/missing.png")) > 0; }));
    // Long enough for the answer to arrive and be turned down.
    testsupport::waitUntil([] { return false; }, 300);
    EXPECT_EQ(scene.zoom.zoomedImageView()->image(), scene.thumbnail->image());
}

} // namespace imagezoomviewtest
