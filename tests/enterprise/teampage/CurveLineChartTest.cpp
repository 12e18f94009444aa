// The curve chart and its reading-period selector, built offscreen: where the points stand,
// the curve never leaving the height range of each segment, the gradient reaching below the
// plot, data taken once, the slots, the marker and the pop-up moved by taps, and the
// degenerate data that must draw without NaN.

#include "src/enterprise/team/QVCurveLineChart.h"
#include "src/enterprise/team/TeamReadBookPeriodTimeView.h"
#include "src/ui/QVPopShowView.h"

#include "platform/views/Button.h"
#include "platform/views/GradientLayer.h"
#include "platform/views/Label.h"
#include "platform/views/ShapeLayer.h"

#include "tests/enterprise/room/RoomTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace curvelinecharttest {

using roomtest::settle;
using roomtest::text;

// The view is built 300 wide and 80 + 77 = 157 high, the plot taking the upper 80. Expected
// positions follow from these numbers: three values give slots 100 wide with their middles at 50,
// 150 and 250.
constexpr double kWidth = 300;
constexpr double kHeight = 80;
constexpr double kBottomMargin = 77;

// Each pair becomes a dictionary of its own, because the order of the list is the order of the
// slots. One QVariantMap holding all pairs would sort them by title.
QVariantList entries(const QList<std::pair<QString, QVariant>>& slots) {
    QVariantList list;
    for (const auto& [title, value] : slots) {
        list.append(QVariantMap{{title, value}});
    }
    return list;
}

// Titles run 0, 2, 4 and so on, twice the index, so from the second slot on a title cannot be
// mistaken for the index of its slot.
QVariantList values(const QList<double>& numbers) {
    QVariantList list;
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        list.append(QVariantMap{{QString::number(i * 2), numbers[i]}});
    }
    return list;
}

// Sizes, colours and radii go in before the data: a chart keeps the first data set that gave it
// values, so handing over data again would not place the points anew. The layout pass at the end
// completes the chart before a test reads it.
std::unique_ptr<QVCurveLineChart> chart(const QVariantList& data) {
    auto made = std::make_unique<QVCurveLineChart>(QRectF(0, 0, kWidth, kHeight + kBottomMargin));
    made->setChartWidth(kWidth);
    made->setChartHeight(kHeight);
    made->setChartBottomMargin(kBottomMargin);
    made->setChartLineWidth(2);
    made->setChartLineStrokeColor(QColor(58, 161, 255));
    made->setChartLineFillColor(Qt::transparent);
    made->setCircleRadius(4);
    made->setCircleLineWidth(2);
    made->setCircleStrokeColor(Qt::white);
    made->setCircleFillColor(QColor(58, 161, 255));
    made->setChartBgTopColor(QColor(205, 235, 254));
    made->setChartBgBottomColor(Qt::white);
    made->setAnimationTime(1);
    made->resetChartDataArr(data);
    made->layoutIfNeeded();
    return made;
}

// Checks control points as well as end points, since elementAt() returns both. An empty path
// counts as finite, so the callers check the points separately.
bool finite(const QPainterPath& path) {
    for (int i = 0; i < path.elementCount(); ++i) {
        if (!std::isfinite(path.elementAt(i).x) || !std::isfinite(path.elementAt(i).y)) {
            return false;
        }
    }
    return true;
}

// A missing line layer, or one of another type, gives an empty path instead of a null dereference.
// The element count or the bounds checked afterwards then show the failure.
QPainterPath curveOf(const QVCurveLineChart& made) {
    auto* line = qobject_cast<platform::ShapeLayer*>(made.lineLayer());
    return line ? line->path() : QPainterPath();
}

TEST(CurveLineChart, PlacesEachValueInTheMiddleOfItsSlotScaledToTheLargest) {
    struct Case {
        const char* label;
        QList<double> numbers;
        QList<QPointF> points;
    };
    // x is (i + 0.5) * 300 / count and y is 80 * (1 - value / largest). In the last case 10 of 40
    // gives 80 * 0.75 = 60, the peak gives 0 and 20 gives 40. With all values zero the largest is
    // 0 too, yet the points must stand on the bottom edge at 80 instead of becoming NaN.
    const Case cases[] = {
        {"one value", {5}, {{150, 0}}},
        {"three", {0, 50, 100}, {{50, 80}, {150, 40}, {250, 0}}},
        {"all zero", {0, 0}, {{75, 80}, {225, 80}}},
        {"peak in the middle", {10, 40, 20}, {{50, 60}, {150, 0}, {250, 40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto made = chart(values(c.numbers));
        ASSERT_EQ(made->points().size(), c.points.size());
        EXPECT_DOUBLE_EQ(made->xIndexWidth(), kWidth / double(c.numbers.size()));
        for (qsizetype i = 0; i < c.points.size(); ++i) {
            EXPECT_NEAR(made->points()[i].x(), c.points[i].x(), 1e-9) << i;
            EXPECT_NEAR(made->points()[i].y(), c.points[i].y(), 1e-9) << i;
        }
        // Points may be right while the path between them is not, so the path is checked for NaN
        // and infinity on its own.
        EXPECT_TRUE(finite(curveOf(*made)));
    }
}

// The only value is also the largest, so 42 stands at height 0, in the middle at x = 150. The
// lead-in and lead-out carry that height to both edges, which makes the bounding box 300 wide and
// without height.
TEST(CurveLineChart, OneValueIsALevelLineAcrossThePlot) {
    const auto made = chart(values({42}));
    const QRectF box = curveOf(*made).boundingRect();
    EXPECT_DOUBLE_EQ(box.left(), 0);
    EXPECT_DOUBLE_EQ(box.right(), kWidth);
    EXPECT_DOUBLE_EQ(box.top(), 0);
    EXPECT_DOUBLE_EQ(box.height(), 0);
}

TEST(CurveLineChart, TheCurveNeverLeavesTheHeightRangeOfItsSegment) {
    // The series cover a peak, equal neighbours followed by a rise, full swings between bottom and
    // top, an irregular run and a line that is level throughout.
    const QList<QList<double>> series{
        {10, 40, 20}, {5, 5, 5, 30}, {0, 120, 0, 120}, {3, 1, 4, 1, 5, 9, 2, 6}, {7, 7}};
    for (const QList<double>& numbers : series) {
        SCOPED_TRACE(::testing::PrintToString(numbers));
        const auto made = chart(values(numbers));
        const QPainterPath path = curveOf(*made);
        const QList<QPointF>& points = made->points();
        // The lead-in (move and line), six elements per segment (two quadratic halves, each
        // three cubic elements), the lead-out line.
        ASSERT_EQ(path.elementCount(), 2 + 6 * (points.size() - 1) + 1);
        // Element 0 is the move to the left edge at the height of the first point, and the last
        // element is the line to the right edge at the height of the last one. Three values make 2
        // + 12 + 1 = 15 elements.
        EXPECT_DOUBLE_EQ(path.elementAt(0).y, points.first().y());
        EXPECT_DOUBLE_EQ(path.elementAt(0).x, 0);
        EXPECT_DOUBLE_EQ(path.elementAt(path.elementCount() - 1).x, kWidth);
        EXPECT_DOUBLE_EQ(path.elementAt(path.elementCount() - 1).y, points.last().y());
        for (qsizetype s = 0; s + 1 < points.size(); ++s) {
            // y grows downwards, so low is the smaller coordinate and thus the higher place on
            // screen. Only the range between the two matters here.
            const double low = std::min(points[s].y(), points[s + 1].y());
            const double high = std::max(points[s].y(), points[s + 1].y());
            // Segment s owns the elements from 2 + 6s up to 7 + 6s, so segment 1 has 8 to 13.
            // Control points are tested along with end points: a Bezier curve stays inside the
            // hull of its control points, so bounding them bounds every point drawn between.
            for (int e = 2 + int(s) * 6; e < 2 + int(s + 1) * 6; ++e) {
                EXPECT_GE(path.elementAt(e).y, low - 1e-9) << "segment " << s << " element " << e;
                EXPECT_LE(path.elementAt(e).y, high + 1e-9) << "segment " << s << " element " << e;
            }
            // An exact comparison is enough, because equal values go through the same arithmetic
            // and come out as the same height.
            if (low == high) {
                // Equal neighbours: a straight level stretch.
                for (int e = 2 + int(s) * 6; e < 2 + int(s + 1) * 6; ++e) {
                    EXPECT_DOUBLE_EQ(path.elementAt(e).y, low);
                }
            }
        }
    }
}

TEST(CurveLineChart, ControlPointsLieLevelWithTheirEnd) {
    // The control point has the middle x of both ends and the y of the second: (0, 10) and (10,
    // 30) give (5, 30). The order of the arguments therefore matters. The last pair runs from
    // right to left and gives (0, 7.5).
    const std::pair<QPointF, QPointF> cases[] = {
        {{0, 10}, {10, 30}}, {{0, 30}, {10, 10}}, {{0, 20}, {10, 20}}, {{5, 0}, {-5, 7.5}}};
    for (const auto& [a, b] : cases) {
        const QPointF c = QVCurveLineChart::controlPoint(a, b);
        EXPECT_DOUBLE_EQ(c.x(), (a.x() + b.x()) / 2);
        EXPECT_DOUBLE_EQ(c.y(), b.y());
    }
}

TEST(CurveLineChart, ZeroLiesOnTheBottomEdgeAndTheGradientReachesThirtyBelow) {
    // The largest value is 60, so 0 stands at 80, the bottom edge of the plot, and 30 halfway up
    // at 40.
    const auto made = chart(values({0, 60, 30}));
    EXPECT_DOUBLE_EQ(made->points()[0].y(), kHeight);
    auto* gradient = qobject_cast<platform::GradientLayer*>(made->boxLayer());
    ASSERT_TRUE(gradient);
    EXPECT_EQ(gradient->frame(), QRectF(0, 0, kWidth, kHeight + 30));
    EXPECT_EQ(gradient->colors(), (QList<QColor>{QColor(205, 235, 254), QColor(Qt::white)}));
    // The mask cuts the gradient to the area under the curve. Its region must span the full width
    // and go down to 110, the lower edge of the gradient's frame, or the colour would stop short
    // of it.
    auto* mask = qobject_cast<platform::ShapeLayer*>(gradient->maskView());
    ASSERT_TRUE(mask);
    const QRectF region = mask->path().boundingRect();
    EXPECT_DOUBLE_EQ(region.bottom(), kHeight + 30);
    EXPECT_DOUBLE_EQ(region.left(), 0);
    EXPECT_DOUBLE_EQ(region.right(), kWidth);
    // The curve lies over the gradient and draws itself in from its start.
    auto* line = qobject_cast<platform::ShapeLayer*>(made->lineLayer());
    ASSERT_TRUE(line);
    // The end value is already 1 while the animation plays, so the whole curve stays visible once
    // the animation is gone.
    EXPECT_DOUBLE_EQ(line->strokeEnd(), 1);
    const auto keys = line->animationKeys();
    EXPECT_NE(std::find(keys.begin(), keys.end(), QString::fromLatin1("strokeEndAnimation")),
              keys.end());
    // Subviews are listed from back to front, so the earlier place of the gradient means that the
    // line is painted over it.
    const auto views = made->subviews();
    EXPECT_LT(std::find(views.begin(), views.end(), gradient),
              std::find(views.begin(), views.end(), line));
}

TEST(CurveLineChart, ASecondDataSetChangesNothing) {
    const auto made = chart(values({1, 2, 3}));
    // A copy is taken, not a reference, so that the comparison below is with the points as they
    // were before the second call.
    const QList<QPointF> points = made->points();
    const std::size_t views = made->subviews().size();
    // Five values would give five slots of 60. Titles, raw data and points must all stay at three,
    // and the unchanged number of subviews shows that no second set of layers was stacked on the
    // first.
    made->resetChartDataArr(values({9, 9, 9, 9, 9}));
    EXPECT_EQ(made->points(), points);
    EXPECT_EQ(made->xDataArr().size(), 3);
    EXPECT_EQ(made->chartDataArr().size(), 3);
    EXPECT_EQ(made->subviews().size(), views);
}

TEST(CurveLineChart, AnEntryThatIsNoDictionaryGetsNoSlot) {
    // The stray string goes between the two dictionaries, so the value 8 is entry 2 of the raw
    // data but must become slot 1.
    QVariantList data = values({4, 8});
    data.insert(1, QStringLiteral("stray"));
    const auto made = chart(data);
    // The raw list keeps the stray entry while titles and points skip it. An index into
    // chartDataArr() is therefore not an index into points() or a slot number once the data holds
    // such an entry.
    EXPECT_EQ(made->chartDataArr().size(), 3);
    EXPECT_EQ(made->xDataArr(), (QStringList{QStringLiteral("0"), QStringLiteral("2")}));
    EXPECT_EQ(made->points().size(), 2);
    TeamReadBookPeriodTimeView* selector = made->periodTimeView();
    ASSERT_TRUE(selector);
    // Slot buttons carry the tag 300 + slot, counted without gaps: two usable entries give 300 and
    // 301, although the second one came third in the list.
    EXPECT_TRUE(selector->viewWithTag(300));
    EXPECT_TRUE(selector->viewWithTag(301));
    EXPECT_FALSE(selector->viewWithTag(302));
}

TEST(CurveLineChart, NoValuesDrawNothingAndMakeNoSlot) {
    // A list without dictionaries must end up like an empty one, with no selector and neither
    // layer.
    for (const QVariantList& data : {QVariantList(), QVariantList{QStringLiteral("x"), 3}}) {
        const auto made = chart(data);
        EXPECT_TRUE(made->points().isEmpty());
        EXPECT_FALSE(made->periodTimeView());
        EXPECT_FALSE(made->lineLayer());
        EXPECT_FALSE(made->boxLayer());
        // A tap can be sent even though there is no slot, and it must return without making a
        // marker.
        made->tapTimeIndex(0);
        EXPECT_FALSE(made->pointView());
    }
    // An empty list leaves the chart free to take data later.
    const auto later = chart({});
    // The empty list did not use up the one chance to set data, so this first real value still
    // gets its point.
    later->resetChartDataArr(values({2}));
    EXPECT_EQ(later->points().size(), 1);
}

TEST(CurveLineChart, TapsMoveOneMarkerAndOnePopUp) {
    const auto made = chart(entries(
        {{QStringLiteral("0"), 12.9}, {QStringLiteral("2"), 40}, {QStringLiteral("4"), 0}}));
    // Outside the slots nothing appears.
    for (const qint64 index : {qint64(3), qint64(4), qint64(-1)}) {
        made->tapTimeIndex(index);
        EXPECT_FALSE(made->pointView()) << index;
        EXPECT_FALSE(made->popShowView()) << index;
    }
    // The pop-up shows the whole part of the value, so 12.9 reads as 12 and is not rounded to 13.
    struct Tap {
        qint64 index;
        const char* pop;
    };
    // The slots are visited out of order, first, last, then middle, so that the marker has to move
    // both ways.
    for (const Tap& tap : {Tap{0, "12本次"}, Tap{2, "0本次"}, Tap{1, "40本次"}}) {
        SCOPED_TRACE(tap.index);
        // Through the slot's button, as a touch would.
        auto* button = qobject_cast<platform::Button*>(
            made->periodTimeView()->viewWithTag(300 + int(tap.index)));
        ASSERT_TRUE(button);
        // The selector works out the slot from the button and passes it to the chart as its
        // delegate, which runs the same path as a finger does.
        made->periodTimeView()->tapBtn(button);
        const QPointF point = made->points()[tap.index];
        ASSERT_TRUE(made->pointView());
        // A radius of 4 makes an 8 by 8 frame centred on the point. Slot 2 holds 0 and stands at
        // (250, 80), so its marker frame starts at (246, 76).
        EXPECT_EQ(made->pointView()->frame(), QRectF(point.x() - 4, point.y() - 4, 8, 8));
        ASSERT_TRUE(made->popShowView());
        EXPECT_EQ(made->popShowView()->textLab()->text(), text(tap.pop));
        // Beside the point: to its right where the chart has room, else to its left.
        const QRectF box = made->popShowView()->frame();
        EXPECT_TRUE(box.left() >= point.x() || box.right() <= point.x());
        EXPECT_GE(box.left(), 0);
        EXPECT_LE(box.right(), kWidth + 1e-9);
        int markers = 0;
        int pops = 0;
        // The marker is counted by identity and the pop-ups by type, so a pop-up left behind by an
        // earlier tap would raise the count to 2.
        for (platform::View* view : made->subviews()) {
            markers += view == made->pointView() ? 1 : 0;
            pops += qobject_cast<QVPopShowView*>(view) ? 1 : 0;
        }
        EXPECT_EQ(markers, 1);
        EXPECT_EQ(pops, 1);
        EXPECT_EQ(made->popShowView()->frame().height(), 23);
    }
}

TEST(PeriodSelector, ShadesTheNightSlotsByIndex) {
    // With 13 slots both shaded groups are complete, with 5 only slots 0 to 2 exist, and with 15
    // the slots 13 and 14 come after the second group and must stay clear.
    for (const int count : {13, 5, 15}) {
        SCOPED_TRACE(count);
        QStringList titles;
        for (int i = 0; i < count; ++i) {
            titles << QString::number(i);
        }
        TeamReadBookPeriodTimeView selector(QRectF(0, 0, 390, 187), titles, 110);
        int labels = 0;
        for (platform::View* view : selector.subviews()) {
            auto* label = qobject_cast<platform::Label*>(view);
            if (!label) {
                continue;
            }
            // The titles are the indices themselves, so the text tells which slot a label belongs
            // to, whatever its place among the subviews.
            const int i = label->text().toInt();
            ++labels;
            const bool night = i <= 2 || (i >= 10 && i <= 12);
            EXPECT_EQ(label->backgroundColor(),
                      night ? QColor(245, 247, 250) : QColor(Qt::transparent))
                << i;
            // The slot width is 30 for 13 slots, 78 for 5 and 26 for 15. Labels fill the lowest 58
            // of the height, from 129 down, while buttons take the full 187, so a tap above the
            // label counts too.
            const double g = 390.0 / count;
            EXPECT_EQ(label->frame(), QRectF(g * i, 187 - 58, g, 58)) << i;
            auto* button = qobject_cast<platform::Button*>(selector.viewWithTag(300 + i));
            ASSERT_TRUE(button) << i;
            EXPECT_EQ(button->frame(), QRectF(g * i, 0, g, 187)) << i;
        }
        EXPECT_EQ(labels, count);
    }
}

// Keeps the slots in the order they were reported, so a test can check order and number together.
class Recorder : public TeamReadBookPeriodTimeViewDelegate {
public:
    void tapTimeIndex(qint64 index) override { taps.append(index); }
    QList<qint64> taps;
};

TEST(PeriodSelector, TellsItsDelegateTheSlotAndNothingWithoutOne) {
    TeamReadBookPeriodTimeView selector(QRectF(0, 0, 260, 120),
                                        QStringList{QStringLiteral("0"), QStringLiteral("2"),
                                                    QStringLiteral("4"), QStringLiteral("6")},
                                        40);
    auto* third = qobject_cast<platform::Button*>(selector.viewWithTag(302));
    ASSERT_TRUE(third);
    // No delegate is set yet, so this tap must pass without a crash and must not be delivered
    // later.
    selector.tapBtn(third);
    Recorder recorder;
    selector.setDelegate(&recorder);
    selector.tapBtn(third);
    selector.tapBtn(qobject_cast<platform::Button*>(selector.viewWithTag(300)));
    EXPECT_EQ(recorder.taps, (QList<qint64>{2, 0}));
    // The recorder was declared after the selector and is destroyed before it. Clearing the
    // delegate leaves no pointer to a dead object, and the tap that follows must not be recorded.
    selector.setDelegate(nullptr);
    selector.tapBtn(third);
    EXPECT_EQ(recorder.taps.size(), 2);
}

TEST(PeriodSelector, IconsAndRuleFollowTheSizeButSlotsKeepTheirFrames) {
    TeamReadBookPeriodTimeView selector(QRectF(0, 0, 260, 120),
                                        QStringList{QStringLiteral("0"), QStringLiteral("2"),
                                                    QStringLiteral("4"), QStringLiteral("6")},
                                        40);
    selector.setNeedsLayout();
    selector.layoutIfNeeded();
    // Four slots over 260 are 65 wide. A 9 wide icon centred in the first starts at 28, and its
    // mirror image in the last at 260 - 28 - 9 = 223. The constructor's last argument, 40, is the
    // top of all three icons.
    EXPECT_EQ(selector.leftImageView()->frame(), QRectF((65 - 9) / 2.0, 40, 9, 9));
    EXPECT_EQ(selector.rightImageView()->frame(), QRectF(260 - (65 - 9) / 2.0 - 9, 40, 9, 9));
    EXPECT_EQ(selector.middleImageView()->frame(), QRectF(130 - 4.5, 40, 9, 9));
    EXPECT_EQ(selector.lineView()->frame(), QRectF(0, 58, 260, 1));
    // Layout moves only the icons and the rule to the new width. The slots were placed at
    // construction, so the fourth stays at 3 * 65 = 195 and does not grow to 100.
    selector.setFrame(QRectF(0, 0, 400, 120));
    selector.layoutIfNeeded();
    EXPECT_EQ(selector.lineView()->frame().width(), 400);
    EXPECT_EQ(selector.middleImageView()->frame().center().x(), 200);
    EXPECT_EQ(selector.viewWithTag(303)->frame(), QRectF(195, 0, 65, 120));
    // No titles: no slot and nothing divided by zero.
    TeamReadBookPeriodTimeView empty(QRectF(0, 0, 260, 120), {}, 40);
    // The layout is forced, because the icon positions depend on the slot width, and dividing by a
    // count of zero would make them infinite.
    empty.setNeedsLayout();
    empty.layoutIfNeeded();
    EXPECT_FALSE(empty.viewWithTag(300));
    EXPECT_TRUE(std::isfinite(empty.leftImageView()->frame().x()));
}

} // namespace curvelinecharttest
