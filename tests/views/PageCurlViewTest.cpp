#include "platform/views/PageCurlView.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace pagecurlviewtest {

namespace {

using platform::PageCurlView;

constexpr qreal kWidth = 300;
constexpr qreal kHeight = 400;

QImage filled(const QColor& color) {
    QImage image(int(kWidth), int(kHeight), QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

QImage rendered(PageCurlView& curl) {
    QImage out(int(kWidth), int(kHeight), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::black);
    QPainter painter(&out);
    curl.render(painter);
    return out;
}

struct AngleCase {
    const char* name;
    QPointF grab;
    QPointF point;
};

void PrintTo(const AngleCase& c, std::ostream* os) {
    *os << c.name;
}

class PageCurlAngleTest : public ::testing::TestWithParam<AngleCase> {};

TEST_P(PageCurlAngleTest, TheFoldLiesAcrossTheWayTheGrabbedPointMoved) {
    const AngleCase& c = GetParam();
    PageCurlView curl(QRectF(0, 0, kWidth, kHeight));
    curl.setGrabPoint(c.grab);
    curl.setCurlPoint(c.point);
    const QLineF fold = curl.foldLine();
    ASSERT_FALSE(fold.isNull());
    const QLineF pulled(c.point, c.grab);
    // Perpendicular to the pull, whatever its angle.
    const qreal cosine =
        (fold.dx() * pulled.dx() + fold.dy() * pulled.dy()) / (fold.length() * pulled.length());
    EXPECT_NEAR(cosine, 0, 1e-9);
    // Between the grabbed point and where it is now, nearer to the grab point by the curl.
    const QPointF middle = (c.grab + c.point) / 2;
    const qreal side =
        (fold.dx() * (middle.y() - fold.y1()) - fold.dy() * (middle.x() - fold.x1()));
    const qreal grabSide =
        (fold.dx() * (c.grab.y() - fold.y1()) - fold.dy() * (c.grab.x() - fold.x1()));
    EXPECT_GT(side * grabSide, -1e-6) << "the axis lies past the middle, towards the grab point";
    EXPECT_GT(curl.curlRadius(), 0);
    // Its ends lie on the sheet's edges.
    for (const QPointF& end : {fold.p1(), fold.p2()}) {
        EXPECT_GE(end.x(), -1e-6);
        EXPECT_LE(end.x(), kWidth + 1e-6);
        EXPECT_GE(end.y(), -1e-6);
        EXPECT_LE(end.y(), kHeight + 1e-6);
        const bool onEdge = std::abs(end.x()) < 1e-6 || std::abs(end.x() - kWidth) < 1e-6 ||
                            std::abs(end.y()) < 1e-6 || std::abs(end.y() - kHeight) < 1e-6;
        EXPECT_TRUE(onEdge);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Angles, PageCurlAngleTest,
    ::testing::Values(AngleCase{"BottomCornerUpAndLeft", {kWidth, kHeight}, {180, 300}},
                      AngleCase{"BottomCornerStraightLeft", {kWidth, kHeight}, {150, kHeight}},
                      AngleCase{"TopCornerDownAndLeft", {kWidth, 0}, {200, 60}},
                      AngleCase{"EdgeMiddleLeft", {kWidth, kHeight / 2}, {120, kHeight / 2}},
                      AngleCase{"BottomCornerSteeplyUp", {kWidth, kHeight}, {200, 260}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PageCurlViewTest, TheAngleFollowsTheGrabbedPoint) {
    PageCurlView curl(QRectF(0, 0, kWidth, kHeight));
    curl.setGrabPoint(QPointF(kWidth, kHeight));
    curl.setCurlPoint(QPointF(200, kHeight));
    const QLineF straight = curl.foldLine();
    EXPECT_NEAR(straight.dx(), 0, 1e-9) << "pulled straight left, the fold is upright";
    curl.setCurlPoint(QPointF(200, kHeight - 60));
    const QLineF tilted = curl.foldLine();
    EXPECT_GT(std::abs(tilted.dx()), 1) << "pulled up as well, the fold leans";
}

TEST(PageCurlViewTest, ThePaperDoesNotTearFromTheSpine) {
    PageCurlView curl(QRectF(0, 0, kWidth, kHeight));
    curl.setGrabPoint(QPointF(kWidth, kHeight));
    // Far beyond where the corner can reach.
    curl.setCurlPoint(QPointF(-900, -400));
    const QLineF fold = curl.foldLine();
    ASSERT_FALSE(fold.isNull());
    EXPECT_GE(std::min(fold.x1(), fold.x2()), -1e-6) << "the fold stays on the sheet";
}

TEST(PageCurlViewTest, FlatAtBothEnds) {
    PageCurlView curl(QRectF(0, 0, kWidth, kHeight));
    curl.setPage(filled(QColor(0, 0, 255)));
    EXPECT_TRUE(curl.foldLine().isNull());
    EXPECT_DOUBLE_EQ(curl.foldX(), kWidth);
    EXPECT_EQ(rendered(curl).pixelColor(int(kWidth) - 2, 10), QColor(0, 0, 255));
    curl.setCurlProgress(1);
    EXPECT_DOUBLE_EQ(curl.curlProgress(), 1);
    EXPECT_NEAR(curl.curlRadius(), 0, 1e-9) << "a turned page lies flat";
    EXPECT_EQ(rendered(curl).pixelColor(int(kWidth) / 2, int(kHeight) / 2), QColor(0, 0, 0))
        << "turned away over the spine, out of the sheet";
}

TEST(PageCurlViewTest, ASpreadShowsTheNextPageOnTheBack) {
    // A sheet on the right half of a spread, turned most of the way over.
    PageCurlView curl(QRectF(0, 0, 2 * kWidth, kHeight));
    curl.setSheetRect(QRectF(kWidth, 0, kWidth, kHeight));
    curl.setPage(filled(QColor(255, 0, 0)));
    curl.setBackPage(filled(QColor(0, 255, 0)));
    curl.setUnderPage(filled(QColor(0, 0, 255)));
    curl.setOppositePage(filled(QColor(255, 255, 0)));
    curl.setCurlProgress(0.8);
    QImage out(int(2 * kWidth), int(kHeight), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::black);
    QPainter painter(&out);
    curl.render(painter);
    painter.end();
    EXPECT_EQ(out.pixelColor(int(kWidth * 1.9), 200), QColor(0, 0, 255)) << "the page beneath";
    EXPECT_EQ(out.pixelColor(int(kWidth * 0.8), 200), QColor(0, 255, 0))
        << "the back, landing over the left page";
    EXPECT_EQ(out.pixelColor(10, 200), QColor(255, 255, 0)) << "the left page not yet covered";
}

// A small page, so that gradient() changes by levels enough from one pixel to the next to show
// a pixel out of place.
constexpr qreal kSmallWidth = 40;
constexpr qreal kSmallHeight = 50;
// Levels of red a pixel across and of green a pixel down in gradient().
constexpr qreal kStep = 2.5;

// A picture whose red grows across and green down, at `scale` pixels a point: where a pixel of
// it shows is read back from its colour.
QImage gradient(const QSizeF& size, qreal scale) {
    QImage image((size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, qRgb(int(x * kStep), int(y * kStep), 90));
        }
    }
    image.setDevicePixelRatio(scale);
    return image;
}

// The level of gradient() a `step` a pixel at pixel coordinate `at`, between the two nearest
// pixels' levels.
qreal between(qreal at, qreal step) {
    const qreal left = std::floor(at - 0.5);
    const qreal share = at - 0.5 - left;
    return std::floor(left * step) * (1 - share) + std::floor((left + 1) * step) * share;
}

class PageCurlScaleTest : public ::testing::TestWithParam<qreal> {};

TEST_P(PageCurlScaleTest, TheTurnedPartShowsTheBackMirroredAboutTheFold) {
    // The right page of a spread pulled by its bottom corner up and to the left: the part
    // turned over lies beyond the fold, mirrored about it, showing the next page, which reads
    // mirrored about the spine.
    const qreal scale = GetParam();
    const QSizeF page(kSmallWidth, kSmallHeight);
    PageCurlView curl(QRectF(0, 0, 2 * kSmallWidth, kSmallHeight));
    const QRectF sheet(kSmallWidth, 0, kSmallWidth, kSmallHeight);
    curl.setSheetRect(sheet);
    curl.setPage(filled(QColor(255, 0, 0)));
    curl.setBackPage(gradient(page, scale));
    curl.setUnderPage(filled(QColor(0, 0, 255)));
    curl.setOppositePage(filled(QColor(255, 255, 0)));
    const QPointF grab = sheet.bottomRight();
    const QPointF now(kSmallWidth + 6, kSmallHeight - 18);
    curl.setGrabPoint(grab);
    curl.setCurlPoint(now);

    QImage out((QSizeF(2 * kSmallWidth, kSmallHeight) * scale).toSize(),
               QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::black);
    QPainter painter(&out);
    painter.scale(scale, scale);
    curl.render(painter);
    painter.end();

    const QPointF axis = curl.foldLine().p1();
    const QPointF d = (grab - now) / QLineF(now, grab).length();
    const qreal halfTurn = M_PI * curl.curlRadius();
    int checked = 0;
    for (int py = 0; py < out.height(); ++py) {
        for (int px = 0; px < out.width(); ++px) {
            const QPointF p((px + 0.5) / scale, (py + 0.5) / scale);
            const qreal u = (p - axis).x() * d.x() + (p - axis).y() * d.y();
            // The sheet point lying here once turned over, and the back's pixel showing it.
            const QPointF q = p + d * (halfTurn - 2 * u);
            if (u > -1 || !sheet.adjusted(1, 1, -1, -1).contains(q)) {
                continue;
            }
            const QPointF pixel = QPointF(2 * kSmallWidth - q.x(), q.y()) * scale;
            const QColor shown = out.pixelColor(px, py);
            ASSERT_NEAR(shown.red(), between(pixel.x(), kStep), 1.5) << px << "," << py;
            ASSERT_NEAR(shown.green(), between(pixel.y(), kStep), 1.5) << px << "," << py;
            ASSERT_EQ(shown.blue(), 90) << px << "," << py;
            ++checked;
        }
    }
    EXPECT_GT(checked, 100 * scale * scale);
    // Opaque pages make an opaque spread, shading and shadows included.
    for (int py = 0; py < out.height(); ++py) {
        for (int px = 0; px < out.width(); ++px) {
            ASSERT_EQ(qAlpha(out.pixel(px, py)), 255) << px << "," << py;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, PageCurlScaleTest, ::testing::Values(1.0, 2.0));

TEST(PageCurlViewTest, ShadedAlongTheFoldAndShadowedBeyondIt) {
    // Pulled straight from the middle of the edge: an upright fold.
    PageCurlView curl(QRectF(0, 0, kWidth, kHeight));
    curl.setPage(filled(QColor(255, 0, 0)));
    curl.setBackPage(filled(QColor(0, 255, 0)));
    curl.setUnderPage(filled(QColor(0, 0, 255)));
    curl.setGrabPoint(QPointF(kWidth, kHeight / 2));
    curl.setCurlPoint(QPointF(kWidth / 2, kHeight / 2));
    const qreal axis = curl.foldX();
    const qreal r = curl.curlRadius();
    ASSERT_GT(r, 10);
    const QImage out = rendered(curl);
    const int y = int(kHeight) / 3;
    // Where the cylinder turns away from the light its back is darker than flat paper.
    const QColor rim = out.pixelColor(int(axis + r) - 2, y);

    EXPECT_LT(rim.green(), 215);
    EXPECT_GT(rim.green(), 120);
    EXPECT_EQ(rim.alpha(), 255) << "shaded paper stays opaque";
    // The page beneath: darkened just past the cylinder, untouched far from it.
    const QColor nearFold = out.pixelColor(int(axis + r) + 3, y);
    const QColor farAway = out.pixelColor(int(kWidth) - 3, y);
    EXPECT_EQ(farAway, QColor(0, 0, 255));
    EXPECT_LT(nearFold.blue(), 200);
    EXPECT_EQ(nearFold.red(), 0);
}

TEST(PageCurlViewTest, AOneSidedPageShowsItsPrintWashedOutOnTheBack) {
    PageCurlView curl(QRectF(0, 0, kWidth, kHeight));
    curl.setPage(filled(QColor(40, 40, 40)));
    curl.setGrabPoint(QPointF(kWidth, kHeight / 2));
    curl.setCurlPoint(QPointF(kWidth / 3, kHeight / 2));
    const qreal axis = curl.foldX();
    const QImage out = rendered(curl);
    // Just before the fold, inside the part turned over.
    const QColor back = out.pixelColor(int(axis) - 10, int(kHeight) / 2);
    EXPECT_GT(back.red(), 190);
    EXPECT_LT(back.red(), 240);
    EXPECT_EQ(back.red(), back.blue());
}

TEST(PageCurlViewTest, DrawnAlikeStraightIntoAPictureAndThroughAFrame) {
    // A picture of another pixel format is drawn through a frame of the curl's own; both ways
    // give the same pixels. The page's picture is smaller than the sheet and stretched.
    PageCurlView curl(QRectF(0, 0, kWidth, kHeight));
    curl.setPage(gradient(QSizeF(kSmallWidth, kSmallHeight), 2));
    curl.setUnderPage(filled(QColor(0, 0, 255)));
    curl.setGrabPoint(QPointF(kWidth, kHeight));
    curl.setCurlPoint(QPointF(kWidth / 3, kHeight * 0.7));
    const QImage straight = rendered(curl);
    QImage other(straight.size(), QImage::Format_RGB888);
    other.fill(Qt::black);
    QPainter painter(&other);
    curl.render(painter);
    painter.end();
    int differing = 0;
    for (int y = 0; y < other.height(); ++y) {
        for (int x = 0; x < other.width(); ++x) {
            const QRgb a = straight.pixel(x, y);
            const QRgb b = other.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > 1 || std::abs(qGreen(a) - qGreen(b)) > 1 ||
                std::abs(qBlue(a) - qBlue(b)) > 1) {
                ++differing;
            }
        }
    }
    EXPECT_EQ(differing, 0);
}

} // namespace

} // namespace pagecurlviewtest
