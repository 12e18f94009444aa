// The base of the team page's cards and their title view, and the reading-time and
// reading-period cards: sizes per device, the fixed samples, data of the same shape shown
// again (texts follow, charts keep their first data), and missing keys.

#include "src/enterprise/team/TeamReadBookBaseCell.h"
#include "src/enterprise/team/TeamReadBookMovementsCell.h"
#include "src/enterprise/team/TeamReadTimeCell.h"
#include "src/enterprise/team/TeamReadTimeTitleView.h"

#include "tests/enterprise/room/RoomTestSupport.h"

#include <gtest/gtest.h>

namespace teamreadcardstest {

using roomtest::Device;
using roomtest::text;

// The three calls come before the height check, so they also show that a bare base card takes data
// and a hide request without growing. The small phone shares the phone's 44 points; only the
// tablet has 48.
TEST(TeamReadCards, TheBaseCardIsAnEmptyRowOfTheIdiomsHeight) {
    for (const auto& [device, height] :
         {std::pair{"phone", 44.0}, std::pair{"tablet", 48.0}, std::pair{"phone-small", 44.0}}) {
        // Declared before the cell, so the profile is in force while the cell is built and is
        // destroyed after it.
        Device profile(device);
        TeamReadBookBaseCell cell;
        cell.reLoadData();
        cell.resetData({{QStringLiteral("anything"), 1}});
        cell.needHiddenSubViews(true);
        EXPECT_EQ(cell.getHeight(), height) << device;
        EXPECT_EQ(cell.delegate(), nullptr);
    }
}

// The gap belongs to the device, 16 points on phones and 24 on tablets, and not to the text. The
// long title stands between two short ones, so a frame left over from it would show up as a wrong
// gap around "A".
TEST(TeamReadCards, TheOrnamentsKeepTheirGapFromATitleOfAnyLength) {
    const char* titles[] = {"阅读时长", "一个很长很长很长的团队阅读统计标题", "A"};
    for (const auto& [device, gap] : {std::pair{"phone", 16.0}, std::pair{"tablet", 24.0}}) {
        Device profile(device);
        double previousWidth = 0;
        // One view given each title in turn, as a card may retitle its view.
        TeamReadTimeTitleView view;
        view.placeInWidth(600);
        for (const char* title : titles) {
            SCOPED_TRACE(std::string(device) + " " + title);
            view.setTitleLabText(text(title));
            // The title decides the label's width and the label decides where the ornaments go, so
            // the frames are read only after this layout pass.
            view.layoutIfNeeded();
            EXPECT_EQ(view.frame(), QRectF(0, 24, 600, 16));
            const QRectF label = view.titleLab()->frame();
            // The label is centred in the width given to placeInWidth: 600 / 2 = 300.
            EXPECT_NEAR(label.center().x(), 300, 1e-9);
            EXPECT_GT(label.width(), 0);
            const QRectF left = view.leftImageView()->frame();
            const QRectF right = view.rightImageView()->frame();
            EXPECT_EQ(left.size(), QSizeF(31, 11));
            EXPECT_EQ(right.size(), QSizeF(31, 11));
            EXPECT_NEAR(label.left() - left.right(), gap, 1e-9);
            EXPECT_NEAR(right.left() - label.right(), gap, 1e-9);
            // An ornament 11 points high, centred on a line of 16, starts (16 - 11) / 2 = 2.5
            // points below the line's top.
            EXPECT_NEAR(left.top(), label.top() + 2.5, 1e-9);
            EXPECT_EQ(right.top(), left.top());
            // Only the second title, 17 characters long, passes this test. It is compared with the
            // four characters before it; "A" is narrower than its predecessor and must not be
            // compared.
            if (QString::fromUtf8(title).size() > 10) {
                EXPECT_GT(label.width(), previousWidth);
            }
            previousWidth = label.width();
        }
    }
}

// Runs on reLoadData alone, without resetData, so every text and chart value checked here is the
// card's built-in sample. The day text carries a trailing space that is part of the expected
// string.
TEST(TeamReadCards, TheReadingTimeSampleShowsItsWeek) {
    TeamReadTimeCell cell;
    cell.reLoadData();
    TeamReadTimeShowView* row = cell.readTimeInfoView()->timeShowView();
    EXPECT_EQ(row->dayShowLab()->text(), QStringLiteral("240 "));
    EXPECT_EQ(row->dayLab()->text(), text("天"));
    EXPECT_EQ(row->hourShowLab()->text(), QStringLiteral("23"));
    EXPECT_EQ(row->hourLab()->text(), text("时"));
    EXPECT_EQ(row->minutesShowLab()->text(), QStringLiteral("23"));
    EXPECT_EQ(row->minutesLab()->text(), text("分"));
    EXPECT_EQ(cell.readTimeInfoView()->describeLab()->text(),
              text("七日环比下降1天23小时，团队需要多看书哦"));
    EXPECT_EQ(cell.readTimeInfoView()->subTitleLab()->text(), text("本周累计阅读达"));
    EXPECT_EQ(cell.mainTitleView()->titleLab()->text(), text("阅读时长"));
    QStringList days;
    for (const QVariant& day : cell.lineChart()->xDataArr()) {
        days << day.toString();
    }
    EXPECT_EQ(days, (QStringList{"5.1", "5.2", "5.3", "5.4", "5.5", "5.6", "5.7"}));
    EXPECT_EQ(cell.lineChart()->yDataArr().size(), 7);
    EXPECT_DOUBLE_EQ(cell.lineChart()->yDataArr().first().toDouble(), 200.5);
    // The row is the day box's width + 136 wide, centred in the block.
    const double dayWidth = row->dayShowLab()->frame().width();
    // Checked before the width sum, as a day box of zero width would still satisfy "width + 136"
    // while showing nothing.
    EXPECT_GT(dayWidth, 0);
    EXPECT_EQ(row->dayShowLab()->frame().height(), 35);
    EXPECT_DOUBLE_EQ(cell.readTimeInfoView()->timeShowWidth(), dayWidth + 136);
}

// One cell takes all the cases in turn. Each resetData also hands over a one-point chart for
// "6.1", and the chart must still hold the data that reLoadData gave it.
TEST(TeamReadCards, TheReadingTimeShowsWhatItIsGivenAndKeepsItsFirstChart) {
    struct Case {
        const char* label;
        QVariantMap info;
        const char* day;
        const char* hour;
        const char* minutes;
        const char* description;
    };
    // The order matters. "nothing" follows "figures", so its zeros and empty description prove
    // that missing keys clear the old texts. A real is cut, not rounded: 2.9 shows as "2 ". "long
    // day" stays last because the width check after the loop reads the row as that case leaves it.
    const Case cases[] = {
        {"figures",
         {{"day", 3}, {"hour", 4}, {"minutes", 59}, {"description", "x"}},
         "3 ",
         "4",
         "59",
         "x"},
        {"nothing", {}, "0 ", "0", "0", ""},
        {"reals and texts",
         {{"day", 2.9}, {"hour", "7"}, {"minutes", QVariant()}},
         "2 ",
         "7",
         "0",
         ""},
        {"long day", {{"day", 123456}}, "123456 ", "0", "0", ""},
    };
    TeamReadTimeCell cell;
    cell.reLoadData();
    // Taken after reLoadData, since the sample is the first data the chart receives and so the
    // data it keeps.
    const QVariantList firstChart = cell.lineChart()->chartDataArr();
    double shortWidth = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        cell.resetData({{QStringLiteral("info"), c.info},
                        {QStringLiteral("chartDataArr"),
                         QVariantList{QVariantMap{{QStringLiteral("6.1"), 1}}}}});
        TeamReadTimeShowView* row = cell.readTimeInfoView()->timeShowView();
        EXPECT_EQ(row->dayShowLab()->text(), QString::fromUtf8(c.day));
        EXPECT_EQ(row->hourShowLab()->text(), QString::fromUtf8(c.hour));
        EXPECT_EQ(row->minutesShowLab()->text(), QString::fromUtf8(c.minutes));
        EXPECT_EQ(cell.readTimeInfoView()->describeLab()->text(), QString::fromUtf8(c.description));
        EXPECT_EQ(cell.lineChart()->chartDataArr(), firstChart);
        // Remembers the row's width for the one-digit day "3 ", to be compared after the loop with
        // the width for "123456 ".
        if (QLatin1String(c.label) == QLatin1String("figures")) {
            shortWidth = cell.readTimeInfoView()->timeShowWidth();
        }
    }
    // A longer day number widens the row.
    EXPECT_GT(cell.readTimeInfoView()->timeShowWidth(), shortWidth);
}

// The chart width is the panel width less a margin on both sides: 2 x 16 on phones, 2 x 24 on the
// tablet, whose panel is 512 wide. Heights follow from that width, so a changed margin moves every
// figure below.
TEST(TeamReadCards, TheChartsFollowThePanelWidth) {
    struct Case {
        const char* device;
        double readTimeChartWidth;
        double movementsChartWidth;
    };
    const Case cases[] = {
        {"phone", 375 - 32, 375 - 32},
        {"phone-small", 320 - 32, 320 - 32},
        {"tablet", 512 - 48, 512 - 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        Device profile(c.device);
        TeamReadTimeCell readTime;
        EXPECT_DOUBLE_EQ(TeamReadTimeCell::chartWidth(), c.readTimeChartWidth);
        EXPECT_DOUBLE_EQ(readTime.lineChart()->chartWidth(), c.readTimeChartWidth);
        EXPECT_DOUBLE_EQ(readTime.lineChart()->chartHeight(), c.readTimeChartWidth / 2.5);
        // The fixed parts add up to 192 points around the chart. On the phone the chart is 343 /
        // 2.5 = 137.2 high, which makes the card 329.2.
        EXPECT_DOUBLE_EQ(readTime.getHeight(),
                         16 + 24 + 20 + 80 + 20 + c.readTimeChartWidth / 2.5 + 32);

        TeamReadBookMovementsCell movements;
        EXPECT_DOUBLE_EQ(movements.lineChart()->chartWidth(), c.movementsChartWidth);
        EXPECT_DOUBLE_EQ(movements.lineChart()->chartHeight(), c.movementsChartWidth / 4);
        EXPECT_DOUBLE_EQ(movements.getHeight(), c.movementsChartWidth / 4 + 208);
    }
    // A plain number beside the formula above, so that an error shared by the table and the card
    // would still show: 343 / 4 = 85.75, plus 208, is 293.75.
    Device phone("phone");
    EXPECT_DOUBLE_EQ(TeamReadBookMovementsCell().getHeight(), 293.75);
}

// The axis has a label for every second hour and repeats "0" at the end to close the day, which
// gives 13 labels, not 12.
TEST(TeamReadCards, TheReadingPeriodsRunFromZeroRoundToZero) {
    TeamReadBookMovementsCell cell;
    cell.reLoadData();
    EXPECT_EQ(cell.mainTitleView()->titleLab()->text(), text("阅读时段"));
    EXPECT_EQ(cell.describeLab()->text(), text("团队喜欢在18:00-22:00阅读"));
    QVCurveLineChart* chart = cell.lineChart();
    EXPECT_EQ(chart->xDataArr(), (QStringList{"0", "2", "4", "6", "8", "10", "12", "14", "16", "18",
                                              "20", "22", "0"}));
    // Every value lies within 0 to 120, the largest at "22".
    qsizetype peak = 0;
    // Finds the index of the largest value. The strict comparison keeps the first of equal values,
    // and the same index then serves the labels and the drawn points, which run in parallel.
    for (qsizetype i = 0; i < chart->yDataArr().size(); ++i) {
        const double value = chart->yDataArr()[i].toDouble();
        EXPECT_GE(value, 0);
        EXPECT_LE(value, 120);
        if (value > chart->yDataArr()[peak].toDouble()) {
            peak = i;
        }
    }
    EXPECT_EQ(chart->xDataArr()[peak], QStringLiteral("22"));
    // The y axis points down, so the largest value is drawn at 0, the top edge.
    EXPECT_DOUBLE_EQ(chart->points()[peak].y(), 0);
    // Fatal on failure, because the next two checks go through this pointer.
    ASSERT_TRUE(chart->periodTimeView());
    EXPECT_TRUE(chart->periodTimeView()->viewWithTag(312));
    EXPECT_FALSE(chart->periodTimeView()->viewWithTag(313));

    // Later data: the description follows, the curve stays.
    const QList<QPointF> points = chart->points();
    for (const QVariantMap& data :
         {QVariantMap{{QStringLiteral("description"), QStringLiteral("later")},
                      {QStringLiteral("chartDataArr"),
                       QVariantList{QVariantMap{{QStringLiteral("1"), 5}}}}},
          QVariantMap{}}) {
        cell.resetData(data);
        // For the empty map the expected text is empty too, as a missing key reads as an invalid
        // QVariant, so the former "later" must be gone after the second round.
        EXPECT_EQ(cell.describeLab()->text(), data.value(QStringLiteral("description")).toString());
        EXPECT_EQ(chart->points(), points);
        EXPECT_EQ(chart->xDataArr().size(), 13);
    }
}

} // namespace teamreadcardstest
