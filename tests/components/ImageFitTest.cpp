/*
 * Cuts and scales a banded picture to the pixels a view would show and checks size, scale and the
 * colours at both ends. A table of cases runs through one parameterized test, each pairing a fit
 * with its expected result. Separate tests cover fits that leave the picture untouched, and the
 * cache suffix, which must differ whenever two fits would give different pictures.
 */
#include "platform/components/ImageFit.h"

#include <QtGui/QPainter>

#include <gtest/gtest.h>

namespace imagefittest {

namespace {

using platform::ContentMode;
using platform::Image;
using platform::ImageFit;

// 100 x 40 pixels at scale 1: red in the left tenth, blue in the right tenth, green between,
// stored as the non-premultiplied format pictures decode to.
Image banded() {
    QImage pixels(100, 40, QImage::Format_ARGB32);
    pixels.fill(Qt::green);
    QPainter painter(&pixels);
    painter.fillRect(QRect(0, 0, 10, 40), Qt::red);
    painter.fillRect(QRect(90, 0, 10, 40), Qt::blue);
    // This painter would otherwise live until the function returns, so it is ended before the
    // pixels are passed on.
    painter.end();
    return Image(pixels, 1);
}

// The part is given in fractions of the picture, not in pixels; the default of 0, 0, 1, 1 is the
// whole of it.
ImageFit fitOf(QSizeF box, qreal scale, ContentMode mode, QRectF part = QRectF(0, 0, 1, 1)) {
    ImageFit fit;
    fit.box = box;
    fit.scale = scale;
    fit.mode = mode;
    fit.part = part;
    return fit;
}

// One row of the table below. The name goes into the failure messages, since the rows share one
// test body.
struct FitCase {
    const char* name;
    ImageFit fit;
    QSize pixels;  // of the fitted picture
    QSizeF points; // its size in points
    QColor left;   // its first and last pixel of the middle row
    QColor right;
};

class ImageFitCases : public ::testing::TestWithParam<FitCase> {};

TEST_P(ImageFitCases, CutsAndScalesToTheShownPixels) {
    const FitCase& c = GetParam();
    const Image fitted = c.fit.apply(banded());
    ASSERT_FALSE(fitted.isNull()) << c.name;
    EXPECT_EQ(fitted.qimage().size(), c.pixels) << c.name;
    EXPECT_EQ(fitted.size(), c.points) << c.name;
    EXPECT_EQ(fitted.scale(), c.fit.scale) << c.name;
    const int middle = fitted.qimage().height() / 2;
    // The end pixels tell whether the sides were kept or cut: red and blue if the whole width is
    // there, green if only the middle is.
    EXPECT_EQ(fitted.qimage().pixelColor(0, middle), c.left) << c.name;
    EXPECT_EQ(fitted.qimage().pixelColor(fitted.qimage().width() - 1, middle), c.right) << c.name;
    // A format the paint engine copies straight onto the screen.
    EXPECT_TRUE(fitted.qimage().format() == QImage::Format_ARGB32_Premultiplied ||
                fitted.qimage().format() == QImage::Format_RGB32)
        << c.name;
}

// Boxes are in points and are multiplied by the scale. The part 0.2 to 0.8 takes columns 20 to 79,
// which are all green, and stretches them to 80 pixels. Aspect fit puts 100 x 40 into 100 x 100
// pixels, where the width decides and the height stays 40. Aspect fill must cover 60 x 60, so the
// height grows 1.5 times and the width becomes 150; the overhang is not cut off, so red and blue
// remain.
INSTANTIATE_TEST_SUITE_P(
    Fits, ImageFitCases,
    ::testing::Values(FitCase{"stretched to the box at 2x",
                              fitOf({25, 20}, 2, ContentMode::ScaleToFill), QSize(50, 40),
                              QSizeF(25, 20), Qt::red, Qt::blue},
                      FitCase{"the middle cut away from both sides",
                              fitOf({40, 20}, 2, ContentMode::ScaleToFill, QRectF(0.2, 0, 0.6, 1)),
                              QSize(80, 40), QSizeF(40, 20), Qt::green, Qt::green},
                      FitCase{"fitted whole into a tall box",
                              fitOf({50, 50}, 2, ContentMode::ScaleAspectFit), QSize(100, 40),
                              QSizeF(50, 20), Qt::red, Qt::blue},
                      FitCase{"filling a square box beyond its sides",
                              fitOf({20, 20}, 3, ContentMode::ScaleAspectFill), QSize(150, 60),
                              QSizeF(50, 20), Qt::red, Qt::blue},
                      FitCase{"at its own size", fitOf({100, 40}, 1, ContentMode::ScaleToFill),
                              QSize(100, 40), QSizeF(100, 40), Qt::red, Qt::blue}));

TEST(ImageFitTest, FitsThatScaleNothingLeaveThePictureAsItIs) {
    const Image picture = banded();
    for (const ImageFit& fit :
         {fitOf({}, 2, ContentMode::ScaleToFill), fitOf({20, 20}, 0, ContentMode::ScaleToFill),
          fitOf({20, 20}, 2, ContentMode::Center), fitOf({20, 20}, 2, ContentMode::TopLeft)}) {
        // An empty box, a zero scale and modes that only position a picture give nothing to scale
        // to. The equal cacheKey shows that the very same pixel data comes back, not a copy.
        EXPECT_FALSE(fit.isValid());
        EXPECT_TRUE(fit.cacheSuffix().isEmpty());
        EXPECT_EQ(fit.apply(picture).qimage().cacheKey(), picture.qimage().cacheKey());
    }
    EXPECT_TRUE(fitOf({20, 20}, 2, ContentMode::ScaleToFill).apply(Image()).isNull());
    EXPECT_TRUE(
        fitOf({20, 20}, 2, ContentMode::ScaleToFill, QRectF(2, 2, 1, 1)).apply(picture).isNull())
        << "a part outside the picture leaves nothing";
}

TEST(ImageFitTest, CacheSuffixesTellFitsApart) {
    const ImageFit base = fitOf({20, 30}, 2, ContentMode::ScaleToFill);
    EXPECT_EQ(base.cacheSuffix(), fitOf({20, 30}, 2, ContentMode::ScaleToFill).cacheSuffix());
    // Each of these differs from the base in one property: width, scale, mode and part. Two fits
    // sharing a suffix would get each other's pictures from the cache.
    for (const ImageFit& other :
         {fitOf({21, 30}, 2, ContentMode::ScaleToFill),
          fitOf({20, 30}, 3, ContentMode::ScaleToFill),
          fitOf({20, 30}, 2, ContentMode::ScaleAspectFill),
          fitOf({20, 30}, 2, ContentMode::ScaleToFill, QRectF(0.17, 0, 0.66, 1))}) {
        EXPECT_NE(other.cacheSuffix(), base.cacheSuffix());
    }
}

} // namespace

} // namespace imagefittest
