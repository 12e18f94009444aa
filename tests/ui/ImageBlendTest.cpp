/*
 * Checks colour-mode and destination-in compositing pixel by pixel against values worked out by
 * hand. The colour formula is first tried on single pixels from a table, then through a painter
 * with a transform, a mask and an empty canvas, and then directly on an image whose own alpha
 * limits the fill. The red-on-grey result (255, 74, 74) from the table comes back in the painter
 * and fill tests, so a change to the formula shows up in several tests at once.
 */
#include "platform/views/ImageBlend.h"

#include <QtGui/QPainter>

#include <gtest/gtest.h>

namespace imageblendtest {

namespace {

using platform::BlendMode;
using platform::ImageBlend;

// Lets each channel differ by one step, since the expected values are rounded: 0.28851 x 255 =
// 73.57 is listed as 74, while code that truncates would give 73.
void expectNear(QRgb actual, QRgb expected) {
    EXPECT_NEAR(qRed(actual), qRed(expected), 1);
    EXPECT_NEAR(qGreen(actual), qGreen(expected), 1);
    EXPECT_NEAR(qBlue(actual), qBlue(expected), 1);
    EXPECT_NEAR(qAlpha(actual), qAlpha(expected), 1);
}

// Hand-computed from the compositing formulas: Lum = 0.3 R + 0.59 G + 0.11 B, SetLum moves the
// source to the backdrop's luminosity and ClipColor pulls it back into range.
// Red on grey 128: lum(grey) = 0.50196; red + 0.20196 = (1.20196, 0.20196, 0.20196), clipped
// towards 0.50196 by (1 - 0.50196) / (1.20196 - 0.50196) = 0.71149 gives (1, 0.28851, 0.28851).
struct ColorCase {
    const char* name;
    QRgb backdrop;
    QRgb source; // premultiplied
    QRgb expected;
};

// The half-transparent case mixes the opaque result (255, 74, 74) with the backdrop by the
// source's alpha, 128 / 255 = 0.502: red is 0.502 x 255 + 0.498 x 128 = 192, green and blue are
// 0.502 x 74 + 0.498 x 128 = 101.
const ColorCase kColorCases[] = {
    {"red on grey takes the grey's luminosity", qRgba(128, 128, 128, 255), qRgba(255, 0, 0, 255),
     qRgba(255, 74, 74, 255)},
    {"half-transparent red mixes with the backdrop", qRgba(128, 128, 128, 255),
     qRgba(128, 0, 0, 128), qRgba(192, 101, 101, 255)},
    // Grey source over blue: lum(blue) = 0.11, grey moves down to 0.11 everywhere.
    {"grey on blue is a dark grey", qRgba(0, 0, 255, 255), qRgba(128, 128, 128, 255),
     qRgba(28, 28, 28, 255)},
    {"a transparent source leaves the backdrop", qRgba(10, 20, 30, 255), qRgba(0, 0, 0, 0),
     qRgba(10, 20, 30, 255)},
    {"over nothing the source stays", qRgba(0, 0, 0, 0), qRgba(40, 80, 120, 255),
     qRgba(40, 80, 120, 255)},
};

TEST(ImageBlendTest, ColorModeMatchesHandComputedPixels) {
    for (const auto& c : kColorCases) {
        SCOPED_TRACE(c.name);
        expectNear(ImageBlend::blendColorPixel(c.backdrop, c.source), c.expected);
    }
}

TEST(ImageBlendTest, FillAndDrawInColorModeThroughThePainter) {
    QImage canvas(4, 4, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(QColor(128, 128, 128));
    {
        QPainter painter(&canvas);
        // Only the left half, through the painter's transform.
        painter.scale(2, 2);
        // Doubled by the scale, this 1 x 2 rectangle covers columns 0 and 1 and rows 0 to 3, so
        // (1, 3) is its last pixel and (2, 0) the first one to its right.
        ImageBlend::fillRect(painter, QRectF(0, 0, 1, 2), Qt::red, BlendMode::Color);
    }
    expectNear(canvas.pixel(0, 0), qRgba(255, 74, 74, 255));
    expectNear(canvas.pixel(1, 3), qRgba(255, 74, 74, 255));
    expectNear(canvas.pixel(2, 0), qRgba(128, 128, 128, 255));

    // A mask limits the fill to where it is opaque.
    QImage maskPixels(2, 1, QImage::Format_ARGB32_Premultiplied);
    maskPixels.setPixel(0, 0, qRgba(0, 0, 0, 0));
    maskPixels.setPixel(1, 0, qRgba(255, 255, 255, 255));
    QImage masked(2, 1, QImage::Format_ARGB32_Premultiplied);
    masked.fill(QColor(128, 128, 128));
    {
        QPainter painter(&masked);
        ImageBlend::fillRect(painter, QRectF(0, 0, 2, 1), Qt::red, BlendMode::Color,
                             platform::Image(maskPixels));
    }
    expectNear(masked.pixel(0, 0), qRgba(128, 128, 128, 255));
    expectNear(masked.pixel(1, 0), qRgba(255, 74, 74, 255));

    // Drawing a picture in colour mode onto nothing copies it.
    QImage empty(2, 2, QImage::Format_ARGB32_Premultiplied);
    empty.fill(Qt::transparent);
    {
        QPainter painter(&empty);
        ImageBlend::drawImage(painter, platform::Image::filled(QColor(40, 80, 120), QSizeF(2, 2)),
                              QRectF(0, 0, 2, 2), BlendMode::Color);
    }
    expectNear(empty.pixel(1, 1), qRgba(40, 80, 120, 255));
}

// The image is its own mask here: the rectangle spans pixels 0 and 1, but pixel 1 is transparent
// and must stay exactly so, while pixel 2 is opaque and spared only by the rectangle.
TEST(ImageBlendTest, ColorFillWithinTheImagesOwnAlpha) {
    QImage canvas(3, 1, QImage::Format_ARGB32_Premultiplied);
    canvas.setPixel(0, 0, qRgba(128, 128, 128, 255));
    canvas.setPixel(1, 0, qRgba(0, 0, 0, 0));
    canvas.setPixel(2, 0, qRgba(128, 128, 128, 255));
    ImageBlend::fillColorWithinAlpha(canvas, QRect(0, 0, 2, 1), Qt::red);
    expectNear(canvas.pixel(0, 0), qRgba(255, 74, 74, 255));
    EXPECT_EQ(canvas.pixel(1, 0), qRgba(0, 0, 0, 0)) << "outside the mask nothing is drawn";
    expectNear(canvas.pixel(2, 0), qRgba(128, 128, 128, 255)); // outside the rectangle
}

// Only the alpha of the drawn image counts: blue stays blue under the opaque white pixel and
// vanishes under the transparent one.
TEST(ImageBlendTest, DestinationInKeepsTheBackdropWhereTheImageIs) {
    QImage canvas(2, 1, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::blue);
    QImage shape(2, 1, QImage::Format_ARGB32_Premultiplied);
    shape.setPixel(0, 0, qRgba(255, 255, 255, 255));
    shape.setPixel(1, 0, qRgba(0, 0, 0, 0));
    {
        QPainter painter(&canvas);
        ImageBlend::drawImage(painter, platform::Image(shape), QRectF(0, 0, 2, 1),
                              BlendMode::DestinationIn);
    }
    expectNear(canvas.pixel(0, 0), qRgba(0, 0, 255, 255));
    EXPECT_EQ(qAlpha(canvas.pixel(1, 0)), 0);
}

} // namespace

} // namespace imageblendtest
