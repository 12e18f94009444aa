/*
 * Checks that drawing in horizontal bands leaves the same result as drawing in one go. Some tests
 * count the callbacks and read the clip that the band drawing sets on the painter; others paint
 * one canvas in bands and one directly, then compare them pixel by pixel. Translucent colours
 * matter in those comparisons, as a row painted twice would blend twice and differ.
 */
#include "platform/views/RasterBands.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace rasterbandstest {

namespace {

using platform::RasterBands;

TEST(RasterBandsTest, BandsCoverTheVisibleRowsOnceEach) {
    QImage picture(100, 250, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    painter.scale(2, 2);
    std::vector<int> drawn(250, 0);
    int calls = 0;
    // 10 to 110 points tall: device rows 20 to 219, the rest of the area outside the picture.
    RasterBands::draw(painter, QRectF(0, 10, 50, 200), 48, [&] {
        ++calls;
        // The clip is reported in the painter's own coordinates, so it is mapped through the scale
        // to find the device rows of this band.
        const QRect band = painter.transform().mapRect(painter.clipBoundingRect()).toAlignedRect();
        EXPECT_LE(band.height(), 48);
        for (int y = band.top(); y <= band.bottom(); ++y) {
            ++drawn[size_t(y)];
        }
    });
    // The area starts at device row 20 and runs past the picture's last row, 249. That leaves 230
    // rows: four bands of 48 and one of 38.
    EXPECT_EQ(calls, 5);
    for (int y = 0; y < 250; ++y) {
        EXPECT_EQ(drawn[size_t(y)], y >= 20 ? 1 : 0) << "row " << y;
    }
}

// Thirty rows fit within one band of 48. The turned area is 100 tall, so there it is the rotation,
// not the height, that rules out bands: after a turn, its edges no longer run along device rows.
TEST(RasterBandsTest, ShortAreasAndTurnedPaintersDrawOnceUnclipped) {
    QImage picture(100, 100, QImage::Format_ARGB32_Premultiplied);
    for (const bool turned : {false, true}) {
        QPainter painter(&picture);
        if (turned) {
            painter.rotate(10);
        }
        int calls = 0;
        RasterBands::draw(painter, turned ? QRectF(0, 0, 50, 100) : QRectF(0, 0, 50, 30), 48, [&] {
            ++calls;
            EXPECT_FALSE(painter.hasClipping());
        });
        EXPECT_EQ(calls, 1) << (turned ? "turned" : "short");
    }
}

// One fill to be painted both ways. The area is in points and the painter doubles it, so a height
// of 140 covers 280 device rows.
struct BandedFill {
    const char* name;
    QColor colour;
    qreal opacity;
    QRectF area;
};

class RasterBandsFill : public ::testing::TestWithParam<BandedFill> {};

// Both canvases get the same background, scale and opacity, so the way of filling is the only
// difference between them.
TEST_P(RasterBandsFill, GivesThePixelsOfOneFill) {
    const BandedFill& c = GetParam();
    const auto paint = [&c](bool banded) {
        QImage picture(120, 300, QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor(10, 200, 30));
        QPainter painter(&picture);
        painter.scale(2, 2);
        painter.setOpacity(c.opacity);
        if (banded) {
            RasterBands::fill(painter, c.area, c.colour);
        } else {
            painter.fillRect(c.area, c.colour);
        }
        return picture;
    };
    EXPECT_EQ(paint(true), paint(false)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Fills, RasterBandsFill,
                         ::testing::Values(BandedFill{"opaque", Qt::blue, 1, QRectF(5, 5, 50, 140)},
                                           BandedFill{"faded", Qt::blue, 0.4,
                                                      QRectF(5, 5, 50, 140)},
                                           BandedFill{"translucent colour", QColor(0, 0, 255, 90),
                                                      1, QRectF(5, 5, 50, 140)},
                                           BandedFill{"on half pixels", QColor(255, 0, 0, 200), 0.7,
                                                      QRectF(5.25, 5.25, 50.5, 139.5)}));

// A picture laid on in bands gives the pixels of one drawing of it, on pixel for pixel, in
// every case of clip, opacity and place; and leaves the painter's smoothing as it was.
struct BandedPicture {
    const char* name;
    // In pixels; the painter is not scaled here, so a picture pixel meets a canvas pixel.
    QSize size;
    QPoint at;
    qreal opacity;
    bool translucent;
    // Clips the painter (device coordinates), or nothing.
    std::function<void(QPainter&)> clip;
};

class RasterBandsPicture : public ::testing::TestWithParam<BandedPicture> {};

// Rows and columns of colours, half see-through when asked: a band drawn from the wrong rows
// shows.
QImage stripedPicture(const QSize& size, bool translucent) {
    // Red steps by 7 from one row to the next and green by 5 from column to column, so a shift by
    // a single row or column changes the colours.
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QColor colour((y * 7) % 256, (x * 5) % 256, (x + y) % 256,
                                translucent ? 140 : 255);
            picture.setPixelColor(x, y, colour);
        }
    }
    return picture;
}

// Paints the same picture in bands and in one call, under the same clip and opacity, and expects
// equal canvases.
TEST_P(RasterBandsPicture, GivesThePixelsOfOneDrawing) {
    const BandedPicture& c = GetParam();
    const QImage picture = stripedPicture(c.size, c.translucent);
    const auto paint = [&](bool banded) {
        QImage canvas(160, 400, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(QColor(10, 200, 30));
        QPainter painter(&canvas);
        // Smoothing is switched on first, so that the check after the banded drawing can tell
        // whether it was put back.
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.setOpacity(c.opacity);
        // An empty function converts to false, which leaves the painter unclipped.
        if (c.clip) {
            c.clip(painter);
        }
        if (banded) {
            RasterBands::drawImage(painter, c.at, picture);
            EXPECT_TRUE(painter.testRenderHint(QPainter::SmoothPixmapTransform));
        } else {
            painter.drawImage(c.at, picture);
        }
        return canvas;
    };
    EXPECT_EQ(paint(true), paint(false)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, RasterBandsPicture,
    ::testing::Values(
        BandedPicture{"short", QSize(100, 40), QPoint(10, 20), 1, false, {}},
        BandedPicture{"tall", QSize(100, 300), QPoint(10, 20), 1, false, {}},
        BandedPicture{"translucent and faded", QSize(100, 300), QPoint(10, 20), 0.6, true, {}},
        BandedPicture{"above and below the device", QSize(90, 500), QPoint(30, -50), 1, true, {}},
        BandedPicture{"a clip rectangle within", QSize(100, 300), QPoint(10, 20), 1, true,
                      [](QPainter& painter) { painter.setClipRect(QRect(20, 95, 60, 130)); }},
        BandedPicture{"a rounded clip", QSize(100, 300), QPoint(10, 20), 0.8, true,
                      [](QPainter& painter) {
                          QPainterPath round;
                          round.addRoundedRect(QRectF(10.5, 20, 100, 300), 24, 24);
                          painter.setClipPath(round);
                      }}));

TEST(RasterBandsTest, APictureOfTwoPixelsAPointIsLaidPixelForPixelFromItsOwnMemory) {
    // A "@2x" picture carries a pixel ratio of 2; laid on in device pixels it covers its whole
    // pixel size, read where its pixels lie rather than from a copy made in every frame.
    QImage picture = stripedPicture(QSize(90, 150), true);
    // A deep copy taken before the ratio is set: the same pixels at ratio 1, in memory of its own.
    const QImage unit = picture.copy();
    picture.setDevicePixelRatio(2);
    const QImage read = RasterBands::atUnitRatio(picture);
    EXPECT_EQ(read.devicePixelRatio(), 1);
    // Equal addresses prove that no pixels were copied; constBits, unlike bits, does not detach
    // the image and so cannot spoil the comparison.
    EXPECT_EQ(read.constBits(), picture.constBits());
    EXPECT_EQ(read, unit);
    const auto paint = [](const QImage& image) {
        QImage canvas(120, 200, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(QColor(10, 200, 30));
        QPainter painter(&canvas);
        RasterBands::drawImage(painter, QPoint(7, 11), image);
        return canvas;
    };
    // Drawn directly, a ratio of 2 would shrink the picture to 45 by 75; here both must cover 90
    // by 150 pixels.
    EXPECT_EQ(paint(picture), paint(unit));
    // The caller's picture keeps its own ratio.
    EXPECT_EQ(picture.devicePixelRatio(), 2);
}

} // namespace

} // namespace rasterbandstest
