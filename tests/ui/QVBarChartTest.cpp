/*
 * Checks how a bar chart turns a list of small dictionaries into bar positions, touch ranges and a
 * bubble that shows a value. Each test starts from barChart(), which sets size, animation time and
 * colour before it hands over the data, because the chart builds its bars when the data arrives
 * and ignores later lists. All tests but the last share the same five values, whose positions can
 * be worked out by hand for a plot of 280 by 150.
 */
#include "ui/QVBarChart.h"

#include "platform/views/EventInjector.h"
#include "platform/views/Label.h"
#include "platform/views/ShapeLayer.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/QVPopShowView.h"

#include <gtest/gtest.h>

namespace qvbarcharttest {

namespace {

QVariantList data(std::initializer_list<std::pair<const char*, QVariant>> entries) {
    QVariantList list;
    for (const auto& [key, value] : entries) {
        // Each pair becomes a dictionary of its own. A single QVariantMap would sort the keys, and
        // the order of the bars would be lost.
        list.append(QVariantMap{{QString::fromUtf8(key), value}});
    }
    return list;
}

QVBarChart* barChart(platform::View& parent, const QVariantList& list) {
    // The view is wider than the plot, so touches right of the last bar reach it.
    auto* chart = new QVBarChart(QRectF(0, 0, 300, 150));
    chart->setChartWidth(280);
    chart->setChartHeight(150);
    chart->setAnimationTime(0.5);
    chart->setChartStrokeColor(Qt::blue);
    parent.addSubview(chart);
    chart->resetChartDataArr(list);
    return chart;
}

// The largest value, 40, sets the scale. 12.7 shows how a fraction is handled, and 0 gives a bar
// without height.
const QVariantList kFive =
    data({{"一月", 10}, {"二月", 20}, {"三月", 12.7}, {"四月", 40}, {"五月", 0}});

TEST(QVBarChartTest, FiveBarsInTwoHundredEightyPoints) {
    auto window = uitest::keyWindow();
    QVBarChart* chart = barChart(*window, kFive);
    EXPECT_EQ(chart->xBarMargin(), 20);
    EXPECT_EQ(chart->xBarWidth(), 40);
    EXPECT_EQ(chart->maxYValue(), 40);
    // Five bars of 40 and four gaps of 20 fill 280, so the centres lie 60 apart from x 20. The
    // height is 150 * (1 - value / 40): 10 gives 112.5, 20 gives 75, 40 reaches the top at 0 and 0
    // stays at the bottom.
    const QList<QPointF> tops{
        {20, 112.5}, {80, 75}, {140, 150 * (1 - 12.7f / 40)}, {200, 0}, {260, 150}};
    ASSERT_EQ(chart->points().size(), tops.size());
    for (qsizetype i = 0; i < tops.size(); ++i) {
        EXPECT_NEAR(chart->points()[i].x(), tops[i].x(), 1e-9);
        // The tolerance is wider for y because 12.7f is a float, which carries fewer digits than
        // the qreal it is compared with.
        EXPECT_NEAR(chart->points()[i].y(), tops[i].y(), 1e-4);
    }
    // Each bar grows from the bottom: stroke end 1 under a growth animation.
    int bars = 0;
    for (platform::View* view : chart->subviews()) {
        if (auto* bar = qobject_cast<platform::ShapeLayer*>(view)) {
            EXPECT_EQ(bar->strokeEnd(), 1);
            EXPECT_EQ(bar->lineWidth(), 40);
            EXPECT_EQ(bar->animationKeys(),
                      std::vector<QString>{QString::fromLatin1(QVBarChart::kAnimationKey)});
            // The layer's own value is already 1, while the value on screen is still at the
            // animation's start.
            EXPECT_NEAR(bar->presentationValue(QStringLiteral("strokeEnd")).toDouble(), 0, 1e-9);
            ++bars;
        }
    }
    EXPECT_EQ(bars, 5);
    // 500 milliseconds is the whole animation time of 0.5 seconds set in barChart().
    uitest::advance(500);
    EXPECT_FALSE(chart->subviews().front()->hasAnimations());
}

TEST(QVBarChartTest, TouchRangesOfTheBars) {
    auto window = uitest::keyWindow();
    QVBarChart* chart = barChart(*window, kFive);
    // Bar i covers x from 60i to 60i + 40, and its right edge still counts as its own. The gap
    // after it goes to the next bar: 40 gives 0, but 40.5 gives 1. Left of 0 and right of 280
    // there is no bar, so the result is -1.
    const std::pair<qreal, long> cases[] = {
        {-0.5, -1}, {0, 0},   {40, 0},    {40.5, 1}, {100, 1},
        {100.5, 2}, {160, 2}, {220.5, 4}, {280, 4},  {280.5, -1},
    };
    for (const auto& [x, index] : cases) {
        EXPECT_EQ(chart->getTouchesIndexWithTouchesPoint(QPointF(x, 10)), index) << "x " << x;
    }
}

TEST(QVBarChartTest, TappingABarShowsItsValueAboveIt) {
    auto window = uitest::keyWindow();
    QVBarChart* chart = barChart(*window, kFive);
    EXPECT_EQ(chart->popShowView(), nullptr);
    // x 150 falls in the range of the third bar, which runs from just past 100 up to 160.
    platform::EventInjector(window.get())
        .tap(chart->convertPointToView(QPointF(150, 140), nullptr));
    QVPopShowView* pop = chart->popShowView();
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->superview(), chart);
    EXPECT_EQ(pop->textLab()->text(), QStringLiteral("三月  12条")); // 12.7 shows as 12
    EXPECT_EQ(pop->drawType(), QVPopShowView::Above);
    EXPECT_EQ(pop->frame().height(), 27);
    EXPECT_EQ(pop->frame().bottom(), chart->points()[2].y());
    EXPECT_EQ(pop->popPoint(), chart->points()[2]);

    // The same bubble moves to the next bar and stays in front of the bars.
    chart->tapChartBarAtIndex(3);
    EXPECT_EQ(chart->popShowView(), pop);
    EXPECT_EQ(chart->subviews().back(), pop);
    EXPECT_EQ(pop->textLab()->text(), QStringLiteral("四月  40条"));

    // A touch beside the bars, or an index without a bar, leaves it where it is.
    const QRectF before = pop->frame();
    chart->tapChartBarAtIndex(-1);
    // The five bars have indexes 0 to 4, so 5 is the first one past the end.
    chart->tapChartBarAtIndex(5);
    platform::EventInjector(window.get())
        .tap(chart->convertPointToView(QPointF(290, 140), nullptr));
    EXPECT_EQ(pop->frame(), before);
}

TEST(QVBarChartTest, TakesItsDataOnce) {
    auto window = uitest::keyWindow();
    QVBarChart* chart = barChart(*window, kFive);
    const auto views = chart->subviews().size();
    chart->resetChartDataArr(data({{"x", 1}}));
    EXPECT_EQ(chart->chartDataArr(), kFive);
    EXPECT_EQ(chart->points().size(), 5);
    EXPECT_EQ(chart->subviews().size(), views);
}

TEST(QVBarChartTest, DataEntriesAndScaleTopOfZero) {
    auto window = uitest::keyWindow();
    // Non-dictionaries are skipped; a dictionary of several entries gives its first key with
    // that key's own value; a scale top of 0 leaves every bar at height 0.
    QVariantList list{QStringLiteral("skip"),
                      QVariantMap{{QStringLiteral("b"), 0}, {QStringLiteral("a"), 0.0}}, 7,
                      QVariantMap{{QStringLiteral("c"), QStringLiteral("n/a")}}};
    QVBarChart* chart = barChart(*window, list);
    // QVariantMap keeps its keys sorted, so "a" comes first although "b" was listed first.
    EXPECT_EQ(chart->xDataArr(), (QVariantList{QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_EQ(chart->yDataArr(), (QVariantList{0.0, QStringLiteral("n/a")}));
    // The text value is kept in the data but does not raise the maximum. With a maximum of 0 a
    // plain value / maximum would divide by zero; the tops are expected at 150, the bottom of the
    // plot.
    EXPECT_EQ(chart->maxYValue(), 0);
    for (const QPointF& top : chart->points()) {
        EXPECT_EQ(top.y(), 150);
    }
}

} // namespace

} // namespace qvbarcharttest
