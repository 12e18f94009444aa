/*
 * Checks a ring chart from its data to its pixels: the running shares computed from the item
 * values, the stroke range of each segment layer, and the mask animation that uncovers the ring. A
 * case gives the chart its items with setDataArr, then calls strokeChart, and only then reads
 * shares or layers. Pixel cases go on to move the test clock, take a snapshot at scale 1 and
 * sample it with colourAt.
 */
#include "ui/QVPieChart.h"

#include "platform/views/Label.h"
#include "platform/views/ShapeLayer.h"
#include "platform/views/Snapshot.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace qvpiecharttest {

namespace {

using Items = std::vector<std::shared_ptr<QVPieChartDataItem>>;

// Colours go by position and repeat after four, so {1, 1, 2} is red, green, blue and a fifth item
// would be red again. The pixel checks rely on this order.
Items itemsOf(std::initializer_list<double> values) {
    static const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    Items items;
    int i = 0;
    for (const double value : values) {
        items.push_back(QVPieChartDataItem::dataItemWithValue(value, colours[i++ % 4]));
    }
    return items;
}

// Keeps the order of the subviews, which the cases match index by index with the data items. A
// subview of another class would appear as a null entry.
std::vector<platform::ShapeLayer*> segments(const QVPieChart& chart) {
    std::vector<platform::ShapeLayer*> layers;
    for (platform::View* view : chart.pieLayer()->subviews()) {
        layers.push_back(qobject_cast<platform::ShapeLayer*>(view));
    }
    return layers;
}

// The colour drawn at `radius` from the centre of a 200 x 200 chart, `degrees` clockwise from
// 3 o'clock.
QColor colourAt(const QImage& image, qreal radius, qreal degrees) {
    // Image y grows downwards, so a growing angle runs clockwise. Radius 90 at 45 degrees gives
    // 100 + 63.6 on both axes, hence pixel (163, 163).
    const qreal a = degrees * std::numbers::pi / 180;
    return image.pixelColor(int(100 + radius * std::cos(a)), int(100 + radius * std::sin(a)));
}

TEST(QVPieChartTest, EndsAreRunningSharesOfTheTotal) {
    struct Case {
        const char* what;
        std::initializer_list<double> values;
        std::vector<double> ends;
    };
    // An end is the sum so far over the total: 1, 1, 2 gives 1/4, 2/4 and 4/4. Four zeros have no
    // total to divide by, so each item gets a quarter.
    const Case cases[] = {
        {"1, 1, 2", {1, 1, 2}, {0.25, 0.5, 1}},
        {"all zero: equal shares", {0, 0, 0, 0}, {0.25, 0.5, 0.75, 1}},
        {"one item", {7}, {1}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        QVPieChart chart(QRectF(0, 0, 200, 200));
        chart.setDataArr(itemsOf(c.values));
        chart.strokeChart();
        // Both sizes are asserted, not just expected, because the loop below indexes the shares
        // and the layers by the expected count.
        ASSERT_EQ(chart.endPercentages().size(), qsizetype(c.ends.size())) << c.what;
        const auto layers = segments(chart);
        ASSERT_EQ(layers.size(), c.ends.size()) << c.what;
        for (size_t i = 0; i < c.ends.size(); ++i) {
            EXPECT_NEAR(chart.endPercentageForItemAtIndex(i), c.ends[i], 1e-6) << c.what;
            // A segment starts where the one before it ends, so the ring has no gaps or overlaps.
            const double start = i == 0 ? 0 : c.ends[i - 1];
            EXPECT_NEAR(chart.startPercentageForItemAtIndex(i), start, 1e-6) << c.what;
            EXPECT_NEAR(layers[i]->strokeStart(), start, 1e-6) << c.what;
            EXPECT_NEAR(layers[i]->strokeEnd(), c.ends[i], 1e-6) << c.what;
        }
        // The mask and its animation come even without segments.
        ASSERT_NE(chart.pieLayer()->maskView(), nullptr) << c.what;
        EXPECT_EQ(chart.pieLayer()->maskView()->animationKeys(),
                  std::vector<QString>{QString::fromLatin1(QVPieChart::kAnimationKey)})
            << c.what;
    }
}

TEST(QVPieChartTest, DefaultRingAndItsSegmentsClockwiseFromThreeOClock) {
    auto window = uitest::keyWindow();
    auto* chart = new QVPieChart(QRectF(0, 0, 200, 200));
    window->addSubview(chart);
    EXPECT_EQ(chart->outerCircleRadius(), 100);
    EXPECT_EQ(chart->innerCircleRadius(), 80);
    EXPECT_EQ(chart->duration(), 1);
    EXPECT_EQ(chart->blankPercentage(), 2);
    chart->setDataArr(itemsOf({1, 1, 2}));
    chart->strokeChart();
    for (platform::ShapeLayer* layer : segments(*chart)) {
        // The stroke fills the ring from radius 80 to 100, so it is 20 wide along a circle of
        // radius 90, which spans 10 to 190. Each layer's path is that whole circle; strokeStart
        // and strokeEnd cut out its share.
        EXPECT_EQ(layer->lineWidth(), 20);
        const QRectF around = layer->path().boundingRect(); // radius 90
        EXPECT_NEAR(around.left(), 10, 1e-6);
        EXPECT_NEAR(around.top(), 10, 1e-6);
        EXPECT_NEAR(around.width(), 180, 1e-6);
        EXPECT_NEAR(around.height(), 180, 1e-6);
    }

    // At the start the mask hides the ring; it has drawn it whole after `duration`.
    QImage image = platform::Snapshot::image(*chart, 1).qimage();
    EXPECT_EQ(colourAt(image, 90, 45).alpha(), 0);
    uitest::advance(1000);
    EXPECT_TRUE(chart->pieLayer()->maskView()->animationKeys().empty());
    image = platform::Snapshot::image(*chart, 1).qimage();
    EXPECT_EQ(colourAt(image, 90, 45), QColor(Qt::red));    // 3 to 6 o'clock
    EXPECT_EQ(colourAt(image, 90, 135), QColor(Qt::green)); // 6 to 9 o'clock
    EXPECT_EQ(colourAt(image, 90, 225), QColor(Qt::blue));  // 9 back to 3 o'clock
    EXPECT_EQ(colourAt(image, 90, 315), QColor(Qt::blue));
    EXPECT_EQ(colourAt(image, 70, 45).alpha(), 0); // inside the ring
}

TEST(QVPieChartTest, HalfwayTheMaskHasRevealedTheFirstHalf) {
    QVPieChart chart(QRectF(0, 0, 200, 200));
    chart.setDataArr(itemsOf({1, 1}));
    // With 2 s in all, the 1000 ms below are half the animation. The mask has then reached 180
    // degrees: red at 60 shows, while green at 300 is still covered.
    chart.setDuration(2);
    chart.strokeChart();
    uitest::advance(1000); // ease-in-ease-out is at one half halfway
    const QImage image = platform::Snapshot::image(chart, 1).qimage();
    EXPECT_EQ(colourAt(image, 90, 60), QColor(Qt::red));
    EXPECT_EQ(colourAt(image, 90, 300).alpha(), 0);
}

TEST(QVPieChartTest, StrokingAgainReplacesTheSegments) {
    QVPieChart chart(QRectF(0, 0, 200, 200));
    chart.setDataArr(itemsOf({1, 2, 3}));
    chart.strokeChart();
    // A QPointer turns null if the second stroke deletes the old view, so the check below accepts
    // a view that was deleted or merely detached.
    const QPointer<platform::View> first = chart.pieLayerView();
    chart.setDataArr(itemsOf({5, 5}));
    chart.strokeChart();
    EXPECT_NE(chart.pieLayerView(), first.data());
    EXPECT_TRUE(first.isNull() || first->superview() == nullptr);
    // The centre labels are subviews as well and are left out of the count; a leftover layer view
    // would make it 2.
    int layerViews = 0;
    for (platform::View* view : chart.subviews()) {
        layerViews += qobject_cast<platform::Label*>(view) ? 0 : 1;
    }
    EXPECT_EQ(layerViews, 1);
    EXPECT_EQ(segments(chart).size(), 2u);
}

TEST(QVPieChartTest, CentreLabelsShowOnceGivenAndFollowTheChart) {
    auto window = uitest::keyWindow();
    auto* chart = new QVPieChart(QRectF(0, 0, 200, 200));
    window->addSubview(chart);
    EXPECT_TRUE(chart->titleLable()->isHidden());
    EXPECT_TRUE(chart->descriptionLable()->isHidden());
    chart->setTitle(QStringLiteral("12本"), QStringLiteral("共读"));
    EXPECT_FALSE(chart->titleLable()->isHidden());
    EXPECT_EQ(chart->descriptionLable()->text(), QStringLiteral("共读"));
    chart->layoutIfNeeded();
    // The labels leave 10 points at each side. The title, 16 high, is centred on the middle at
    // 100, so it starts at 92; the description follows 10 below its bottom, at 118. At 300 points
    // the middle is 150 and the title starts at 142.
    EXPECT_EQ(chart->titleLable()->frame(), QRectF(10, 92, 180, 16));
    EXPECT_EQ(chart->descriptionLable()->frame(), QRectF(10, 118, 180, 10));
    chart->setFrame(QRectF(0, 0, 300, 300));
    chart->layoutIfNeeded();
    EXPECT_EQ(chart->titleLable()->frame(), QRectF(10, 142, 280, 16));
}

} // namespace

} // namespace qvpiecharttest
