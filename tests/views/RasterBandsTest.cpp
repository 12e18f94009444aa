#include "platform/views/RasterBands.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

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
        const QRect band = painter.transform().mapRect(painter.clipBoundingRect()).toAlignedRect();
        EXPECT_LE(band.height(), 48);
        for (int y = band.top(); y <= band.bottom(); ++y) {
            ++drawn[size_t(y)];
        }
    });
    EXPECT_EQ(calls, 5);
    for (int y = 0; y < 250; ++y) {
        EXPECT_EQ(drawn[size_t(y)], y >= 20 ? 1 : 0) << "row " << y;
    }
}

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

struct BandedFill {
    const char* name;
    QColor colour;
    qreal opacity;
    QRectF area;
};

class RasterBandsFill : public ::testing::TestWithParam<BandedFill> {};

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

} // namespace

} // namespace rasterbandstest
