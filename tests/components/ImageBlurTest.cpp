/*
 * Blurs and tints small generated pictures and checks single pixels of what comes back. The
 * synchronous call is tried on a black and white picture, on a partly transparent one and with
 * input that should change nothing. The last test covers the asynchronous call, whose answer
 * arrives through the event loop, so it pumps events until the callback has run or a time limit
 * passes.
 */
#include "platform/components/ImageBlur.h"

#include "tests/support/TestEnvironment.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace imageblurtest {

namespace {

using platform::Image;
using platform::ImageBlur;

// Left half black, right half white, 40 x 20 pixels at `scale`.
Image halves(qreal scale = 1) {
    QImage pixels(40, 20, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::white);
    // The temporary painter is destroyed at the end of this statement, so painting is over before
    // the pixels are handed to the Image.
    QPainter(&pixels).fillRect(0, 0, 20, 20, Qt::black);
    return Image(pixels, scale);
}

TEST(ImageBlurTest, SoftensEdgesAndKeepsSizeAndScale) {
    const Image sharp = halves(2);
    const Image soft = ImageBlur::blurred(sharp, {2, 3, QColor()});
    ASSERT_FALSE(soft.isNull());
    EXPECT_EQ(soft.qimage().size(), sharp.qimage().size());
    EXPECT_DOUBLE_EQ(soft.scale(), 2);
    // Column 20 is the first white one, so the blur mixes black into it. Columns 0 and 39 lie 20
    // pixels from the nearest other colour and keep their exact values.
    const int atEdge = qGray(soft.qimage().pixel(20, 10));
    EXPECT_GT(atEdge, 60);
    EXPECT_LT(atEdge, 200);
    EXPECT_EQ(qGray(soft.qimage().pixel(0, 10)), 0) << "far from the edge stays black";
    EXPECT_EQ(qGray(soft.qimage().pixel(39, 10)), 255);
}

TEST(ImageBlurTest, NoRadiusNoTintAndNullPicturesChangeNothing) {
    const Image sharp = halves();
    const Image same = ImageBlur::blurred(sharp, {0, 3, QColor()});
    // QImage finds pictures of different formats unequal, so both sides are converted before they
    // are compared.
    EXPECT_EQ(same.qimage().convertToFormat(QImage::Format_ARGB32),
              sharp.qimage().convertToFormat(QImage::Format_ARGB32));
    EXPECT_TRUE(ImageBlur::blurred(Image(), {5, 3, QColor()}).isNull());
    // More passes than the picture is wide still answer a picture of the same size.
    const Image wide = ImageBlur::blurred(sharp, {100, 0, QColor()});
    EXPECT_EQ(wide.qimage().size(), sharp.qimage().size());
}

TEST(ImageBlurTest, TintLiesOverThePictureButNotItsTransparentParts) {
    QImage pixels(10, 10, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    QPainter(&pixels).fillRect(0, 0, 5, 10, Qt::white);
    const Image tinted = ImageBlur::blurred(Image(pixels), {0, 1, QColor(255, 0, 0, 128)});
    const QColor covered = tinted.qimage().pixelColor(2, 5);
    EXPECT_EQ(covered.red(), 255);
    // Red at alpha 128 over white leaves 255 * (1 - 128 / 255) = 127 of the green.
    EXPECT_NEAR(covered.green(), 127, 2);
    EXPECT_EQ(tinted.qimage().pixelColor(8, 5).alpha(), 0);
}

TEST(ImageBlurTest, AsyncBlurAnswersOnTheMainThreadUnlessItsContextWentAway) {
    Image answer;
    bool onMain = false;
    ImageBlur::blurAsync(halves(), {2, 2, QColor()}, [&](const Image& image) {
        answer = image;
        onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return !answer.isNull(); }));
    EXPECT_TRUE(onMain);

    bool called = false;
    auto context = std::make_unique<QObject>();
    ImageBlur::blurAsync(
        halves(), {2, 2, QColor()}, [&](const Image&) { called = true; }, context.get());
    // The context goes before the test pumps events again, so an answer queued for the main thread
    // finds it gone.
    context.reset();
    bool done = false;
    ImageBlur::blurAsync(halves(), {1, 1, QColor()}, [&](const Image&) { done = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
    // Give the cancelled blur time to finish on its worker too.
    testsupport::waitUntil([] { return false; }, 300);
    EXPECT_FALSE(called);
}

} // namespace

} // namespace imageblurtest
