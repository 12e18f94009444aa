#include "platform/views/PageCurlView.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <cmath>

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

} // namespace
