/*
 * Checks the line chart's scale, labels, points and layers against numbers worked out by hand. The
 * helpers build a chart of fixed size and turn plain numbers into day-labelled entries, so the
 * expected frames follow from a few constants. A test configures the chart, hands it data through
 * resetChartDataArr and reads the results straight away, without a window. The scale test skips
 * the data and passes just a largest value.
 */
#include "ui/QVLineChart.h"

#include "platform/views/GradientLayer.h"
#include "platform/views/ShapeLayer.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/QVChartLabel.h"

#include <gtest/gtest.h>

namespace qvlinecharttest {

namespace {

// Each value becomes a map with a single key, so {1, 3.2} gives 1日 with 1 and 2日 with 3.2.
// Counting the days keeps the labels distinct when values repeat.
QVariantList data(const std::vector<double>& values) {
    QVariantList list;
    int day = 1;
    for (const double value : values) {
        list.append(QVariantMap{{QStringLiteral("%1日").arg(day++), value}});
    }
    return list;
}

// The sizes go in before the data, because the chart lays itself out on receiving data and takes
// it once. They leave 320 - 40 = 280 across for the columns and 200 - 20 = 180 above the x labels.
std::unique_ptr<QVLineChart> lineChart(long yLabels) {
    auto chart = std::make_unique<QVLineChart>(QRectF(0, 0, 320, 200));
    chart->setChartWidth(320);
    chart->setChartHeight(200);
    chart->setXLabHeight(20);
    chart->setXLabFontSize(10);
    chart->setYLabCount(yLabels);
    chart->setYLabWidth(40);
    chart->setYLabFontSize(10);
    chart->setChartLineWidth(2);
    chart->setChartLineStrokeColor(Qt::blue);
    chart->setChartLineFillColor(Qt::transparent);
    chart->setCircleRadius(3);
    chart->setCircleLineWidth(1);
    chart->setChartBgTopColor(Qt::cyan);
    chart->setChartBgBottomColor(Qt::white);
    chart->setAnimationTime(1);
    return chart;
}

// The entries are guarded pointers that turn null when a label is destroyed, so the chart must
// still be alive here.
QStringList labelTexts(const QList<QPointer<QVChartLabel>>& labels) {
    QStringList texts;
    for (const auto& label : labels) {
        texts.append(label->text());
    }
    return texts;
}

// Looks at direct subviews only and keeps their order, which is how the callers tell the line from
// the points. A layer's mask is not found this way.
template <class T>
std::vector<T*> layers(const QVLineChart& chart) {
    std::vector<T*> found;
    for (platform::View* view : chart.subviews()) {
        if (auto* layer = qobject_cast<T*>(view)) {
            found.push_back(layer);
        }
    }
    return found;
}

TEST(QVLineChartTest, ScaleTopsAndLabels) {
    struct Case {
        double largest;
        long count;
        double top;
        QStringList texts; // lowest first
    };
    // In these cases the step is the largest value divided by count - 1, rounded up to one leading
    // digit: 45 over 2 gaps is 22.5, which becomes 30 and puts the top at 60. From 1000 up the
    // labels switch to K.
    const Case cases[] = {
        {3.2, 5, 4, {"0H", "1H", "2H", "3H", "4H"}},
        {0.05, 4, 0.06, {"0H", "0.020H", "0.040H", "0.060H"}},
        {1500, 5, 2000, {"0H", "0.5KH", "1.0KH", "1.5KH", "2.0KH"}},
        {7, 3, 8, {"0H", "4H", "8H"}},
        {45, 3, 60, {"0H", "30H", "60H"}},
        {900000, 3, 1000000, {"0H", "500KH", "1000KH"}},
        {0, 3, 0, {"0H", "0.000H", "0.000H"}},
    };
    for (const Case& c : cases) {
        auto chart = lineChart(c.count);
        chart->setYShaftDataArrWithMaxYValue(float(c.largest));
        // The tolerance scales with the top, as the input passes through float. For the zero case
        // it is zero too, so the top must be exactly 0.
        EXPECT_NEAR(chart->maxYValue(), c.top, c.top * 1e-6) << c.largest;
        EXPECT_EQ(chart->yShaftDataArr(), c.texts) << c.largest;
    }
}

TEST(QVLineChartTest, Magnitudes) {
    // The result is the power of ten of the leading digit, changing exactly at 10, 100 and 1000.
    // Zero, which has no logarithm, and the negative value give 0.
    const std::pair<double, long> cases[] = {{0, 0},   {9.99, 0}, {10, 1},     {99, 1}, {100, 2},
                                             {999, 2}, {1000, 3}, {150000, 5}, {-5, 0}};
    for (const auto& [value, k] : cases) {
        EXPECT_EQ(QVLineChart::getMagnitudeWith(value), k) << value;
    }
}

TEST(QVLineChartTest, LabelsAndPoints) {
    auto chart = lineChart(5);
    chart->resetChartDataArr(data({1, 3.2, 2, 0}));
    EXPECT_EQ(chart->yLabHeight(), 12);
    // Four columns share the 280 beside the y labels: 280 / 4 = 70.
    EXPECT_EQ(chart->xLabWidth(), 70);
    // Highest value at the top: rows (200 - 5 x 12 - 20) / 4 + 12 = 42 apart.
    EXPECT_EQ(labelTexts(chart->yLabArr()), (QStringList{"4H", "3H", "2H", "1H", "0H"}));
    for (qsizetype i = 0; i < chart->yLabArr().size(); ++i) {
        EXPECT_EQ(chart->yLabArr()[i]->frame(), QRectF(0, 42 * i, 40, 12));
        EXPECT_EQ(chart->yLabArr()[i]->textAlignment(), platform::TextAlignment::Left);
    }
    EXPECT_EQ(labelTexts(chart->xLabArr()), (QStringList{"1日", "2日", "3日", "4日"}));
    EXPECT_EQ(chart->xLabArr()[1]->frame(), QRectF(110, 180, 70, 20));
    // 0 on the centre of the lowest label, the top on the centre of the highest.
    EXPECT_EQ(chart->pointForValue(0, 0), QPointF(75, 174));
    // Column 3 starts at 40 + 3 x 70 = 250 and its middle lies 35 further on. The highest label
    // spans 0 to 12, so its centre is at 6.
    EXPECT_EQ(chart->pointForValue(3, 4), QPointF(285, 6));

    const auto shapes = layers<platform::ShapeLayer>(*chart);
    ASSERT_EQ(shapes.size(), 2u); // the line and the points
    EXPECT_EQ(shapes[0]->strokeEnd(), 1);
    EXPECT_EQ(shapes[0]->animationKeys(),
              std::vector<QString>{QString::fromLatin1(QVLineChart::kAnimationKey)});
    EXPECT_FALSE(shapes[1]->hasAnimations());
    const auto areas = layers<platform::GradientLayer>(*chart);
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0]->frame(), QRectF(35, 0, 320, 180));
    // The bounds start at the same 35 as the frame, so a path inside the layer can use the chart's
    // own coordinates without shifting.
    EXPECT_EQ(areas[0]->bounds().topLeft(), QPointF(35, 0));
    auto* mask = qobject_cast<platform::ShapeLayer*>(areas[0]->maskView());
    ASSERT_NE(mask, nullptr);
    // Under the line, down to the x labels and back.
    const QPainterPath area = mask->path();
    // Four data points plus the two bottom corners checked below.
    EXPECT_EQ(area.elementCount(), 6);
    EXPECT_EQ(QPointF(area.elementAt(4)), QPointF(285, 180));
    EXPECT_EQ(QPointF(area.elementAt(5)), QPointF(75, 180));
}

TEST(QVLineChartTest, FewPointsDrawNoArea) {
    for (const std::vector<double>& values : {std::vector<double>{1, 2}, std::vector<double>{5}}) {
        auto chart = lineChart(3);
        chart->resetChartDataArr(data(values));
        // Below three points the area is the line itself, which encloses nothing.
        const QPainterPath line = chart->quadLinePathWithPoints(chart->yDataArr(), 0);
        // A move to the first point and one line for each further point; a single value leaves
        // just the move.
        EXPECT_EQ(line.elementCount(), int(values.size()));
        // The second argument picks the shape: 0 the line, 1 the circles, 2 the area.
        EXPECT_EQ(chart->quadLinePathWithPoints(chart->yDataArr(), 2), line);
        QRectF around;
        for (size_t i = 0; i < values.size(); ++i) {
            const QPointF c = chart->pointForValue(qsizetype(i), float(values[i]));
            // A circle of radius 3 fills a 6 x 6 square around its point, so the union of the
            // squares is the box of the whole path.
            around |= QRectF(c.x() - 3, c.y() - 3, 6, 6);
        }
        const QRectF circles = chart->quadLinePathWithPoints(chart->yDataArr(), 1).boundingRect();
        EXPECT_NEAR(circles.left(), around.left(), 1e-6);
        EXPECT_NEAR(circles.top(), around.top(), 1e-6);
        EXPECT_NEAR(circles.right(), around.right(), 1e-6);
        EXPECT_NEAR(circles.bottom(), around.bottom(), 1e-6);
    }
}

TEST(QVLineChartTest, AllZeroPutsThePointsOnTheLowestLabel) {
    auto chart = lineChart(3);
    chart->resetChartDataArr(data({0, 0, 0}));
    EXPECT_EQ(chart->maxYValue(), 0);
    for (qsizetype i = 0; i < 3; ++i) {
        // With a top of 0 there is no scale to divide by, yet the points must land at 174, the
        // centre of the lowest label.
        EXPECT_EQ(chart->pointForValue(i, 0).y(), 200 - 20 - 12 / 2.0);
    }
}

TEST(QVLineChartTest, ASingleYLabelStandsAtTheTop) {
    // One label leaves no gap between labels, so neither a step nor a row distance can come from
    // dividing by count - 1.
    auto chart = lineChart(1);
    chart->resetChartDataArr(data({3, 4}));
    ASSERT_EQ(chart->yLabArr().size(), 1);
    EXPECT_EQ(chart->yLabArr()[0]->text(), QStringLiteral("0H"));
    EXPECT_EQ(chart->yLabArr()[0]->frame().y(), 0);
}

TEST(QVLineChartTest, TakesItsDataOnce) {
    auto chart = lineChart(5);
    chart->resetChartDataArr(data({1, 2, 3}));
    const auto views = chart->subviews().size();
    const QStringList texts = chart->yShaftDataArr();
    // The second set differs in both length and size, so taking it even partly would change the
    // view count, the scale texts or the three x entries.
    chart->resetChartDataArr(data({100, 200}));
    EXPECT_EQ(chart->subviews().size(), views);
    EXPECT_EQ(chart->yShaftDataArr(), texts);
    EXPECT_EQ(chart->xDataArr().size(), 3);
}

} // namespace

} // namespace qvlinecharttest
