/*
 * Builds, fills and places a card with three statistic boxes, a column of three counts and a bar
 * chart. The constructor creates the subviews with their fixed texts and colours. reLoadData hands
 * sampleData to resetData, which spreads one map over the boxes, the count labels and the chart,
 * so both must use the same keys. layoutSubviews stacks the parts downwards from the title, and
 * getHeight adds up the same gaps; a change to one of the two has to be made in the other.
 */
#include "src/enterprise/team/TeamReadBookSenseCell.h"

#include "src/data/ServerValue.h"
#include "src/store/StoreMetrics.h"
#include "src/util/PrintfFormat.h"
#include "src/util/QEBConstants.h"

#include <algorithm>

namespace {

constexpr double kSenseBoxesGap = 20;
constexpr double kSenseInfoGap = 32;
// Width and height of the info column, and also the width chartWidth() leaves free for it. The
// height equals kChartHeight, which is why getHeight can count the chart alone for this part of
// the card.
constexpr double kSenseInfoSize = 100;
constexpr double kSenseLastWeekHeight = 10;
constexpr double kSenseCountFirstGap = 14;
constexpr double kSenseCountGap = 10;
constexpr double kSenseCountHeight = 14;
constexpr double kSenseDayGap = 8;
const QSizeF kSenseDay(60, 9);
constexpr double kSenseBottom = 32;

const QColor kSenseGrey(153, 153, 153);
const QColor kSenseCountColor(32, 32, 32);
const QColor kSenseBarColor(238, 238, 238);

// One bar of the sample chart: sampleData turns the title into the key of a one-entry map and the
// number into its value.
struct SenseDay {
    const char* title;
    int value;
};

// Last week's sample days.
const SenseDay kSenseSampleDays[] = {{"星期一", 45}, {"星期二", 60},  {"星期三", 38},
                                     {"星期四", 82}, {"星期五", 100}, {"星期六", 70},
                                     {"星期日", 20}};
constexpr qint64 kSenseSampleCount = 112;
// Fractions, not per cent: the box multiplies them by 100, so 0.09 reads 9.00%, and -0.0995 reads
// 9.95% beside the down sign.
constexpr double kSenseSampleShares[] = {0.09, 0.099, -0.0995};
constexpr qint64 kSenseSampleWeekCount = 123;

// The new label has no parent yet. The caller must add it to a view, because the QPointer members
// only watch it and do not own it.
platform::Label* senseLabel(double fontSize, const QColor& color,
                            platform::TextAlignment alignment = platform::TextAlignment::Left) {
    auto* label = new platform::Label();
    label->setBackgroundColor(Qt::transparent);
    label->setFont(platform::systemFont(fontSize));
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    return label;
}

// Reads the name as Latin-1, which is enough for the ASCII keys; the Chinese texts have to go
// through fromUtf8 instead.
QString senseKey(const char* name) {
    return QString::fromLatin1(name);
}

} // namespace

TeamReadBookSenseCell::TeamReadBookSenseCell(CellStyle style, const QString& reuseIdentifier)
    : TeamReadBookBaseCell(style, reuseIdentifier) {
    platform::View* content = contentView();
    auto* title = new TeamReadTimeTitleView();
    title->setBackgroundColor(Qt::transparent);
    title->setTitleLabText(QString::fromUtf8(kTitle));
    content->addSubview(title);
    mainTitleView_ = title;

    auto* boxes = new platform::View();
    boxes->setBackgroundColor(Qt::transparent);
    content->addSubview(boxes);
    senseViewContainer_ = boxes;
    const char* titles[] = {kReviewsTitle, kChatsTitle, kNotesTitle};
    // Addresses of the members, so that the loop can fill them. The order must match titles and
    // the Position values Left 0, Middle 1 and Right 2, since one index serves all three.
    QPointer<TeamReadBookSenseView>* slots[] = {&leftSenseView_, &middleSenseView_,
                                                &rightSenseView_};
    for (int position = 0; position < 3; ++position) {
        auto* box = new TeamReadBookSenseView(QRectF(), QString::fromUtf8(titles[position]));
        box->setPositionType(position);
        boxes->addSubview(box);
        *slots[position] = box;
    }

    auto* info = new platform::View();
    info->setBackgroundColor(Qt::transparent);
    content->addSubview(info);
    leftInfoViewContainer_ = info;
    leftTitleLab_ = senseLabel(10, kSenseGrey);
    leftTitleLab_->setText(QString::fromUtf8(kLastWeekTitle));
    info->addSubview(leftTitleLab_);
    for (QPointer<platform::Label>* count :
         {&bookReviewCountLab_, &commentsCountLab_, &notesCountLab_}) {
        *count = senseLabel(14, kSenseCountColor);
        info->addSubview(*count);
    }

    // The chart's size depends on the page width and not on the cell's, so it is known before the
    // first layout; layoutSubviews later uses the same width and height.
    auto* chart = new QVBarChart(QRectF(0, 0, chartWidth(), kChartHeight));
    chart->setChartWidth(chartWidth());
    chart->setChartHeight(kChartHeight);
    chart->setChartStrokeColor(kSenseBarColor);
    chart->setChartFillColor(Qt::transparent);
    chart->setAnimationTime(1);
    content->addSubview(chart);
    barChart_ = chart;
    firstDayLab_ = senseLabel(9, kSenseGrey);
    lastDayLab_ = senseLabel(9, kSenseGrey, platform::TextAlignment::Right);
    content->addSubview(firstDayLab_);
    content->addSubview(lastDayLab_);
}

TeamReadBookSenseCell::~TeamReadBookSenseCell() = default;

double TeamReadBookSenseCell::margin() {
    return storemetrics::byIdiom(16, 24);
}

double TeamReadBookSenseCell::chartWidth() {
    // The three margins are those left of the info column, between it and the chart, and right of
    // the chart. A page of 375 with a margin of 16 gives 375 - 48 - 100 = 227; a page too narrow
    // for that gives 0.
    return std::max(0.0, QEBConstants::slidePageWidth() - 3 * margin() - kSenseInfoSize);
}

QVariantMap TeamReadBookSenseCell::sampleData() {
    QVariantList boxes;
    for (const double share : kSenseSampleShares) {
        boxes.append(QVariantMap{{senseKey(TeamReadBookSenseView::kCountKey), kSenseSampleCount},
                                 {senseKey(TeamReadBookSenseView::kPercentageKey), share}});
    }
    QVariantList days;
    // Each day is a map of its own inside a list. A single QVariantMap would sort the days by
    // title and lose the order of the week.
    for (const SenseDay& day : kSenseSampleDays) {
        days.append(QVariantMap{{QString::fromUtf8(day.title), day.value}});
    }
    return {
        {senseKey(kTotalDataKey), boxes},
        {senseKey(kWeakDataKey), QVariantMap{{senseKey(kBookReviewCountKey), kSenseSampleWeekCount},
                                             {senseKey(kCommentsCountKey), kSenseSampleWeekCount},
                                             {senseKey(kNotesCountKey), kSenseSampleWeekCount}}},
        {senseKey(kWeakChartDataKey), days}};
}

void TeamReadBookSenseCell::reLoadData() {
    resetData(sampleData());
}

void TeamReadBookSenseCell::resetData(const QVariantMap& data) {
    const QVariant total = ServerValue::at(data, senseKey(kTotalDataKey));
    // Only a real QVariantList counts. A QStringList, which toList() would convert, is treated as
    // no entries, so the boxes stay as they are.
    const QVariantList entries =
        total.typeId() == QMetaType::QVariantList ? total.toList() : QVariantList();
    // An entry's position picks its box, from left to right; a fourth entry and those after it are
    // ignored.
    TeamReadBookSenseView* boxes[] = {leftSenseView_, middleSenseView_, rightSenseView_};
    // Boxes without an entry (and entries that are no box) keep what they showed.
    for (qsizetype i = 0; i < std::min<qsizetype>(entries.size(), 3); ++i) {
        if (entries.at(i).typeId() == QMetaType::QVariantMap) {
            boxes[i]->setDataInfo(entries.at(i).toMap());
        }
    }
    firstDayLab_->setText(QString::fromUtf8(kFirstDay));
    lastDayLab_->setText(QString::fromUtf8(kLastDay));

    // A value that is no map becomes an empty one here. Unlike the boxes, the three count labels
    // are rewritten on every call, so they do not keep earlier numbers.
    const QVariantMap week = ServerValue::at(data, senseKey(kWeakDataKey)).toMap();
    const auto count = [&week](const char* name) {
        return ServerValue::toInt64(ServerValue::at(week, senseKey(name)));
    };
    bookReviewCountLab_->setText(
        PrintfFormat::format(kBookReviewFormat, {count(kBookReviewCountKey)}));
    commentsCountLab_->setText(PrintfFormat::format(kCommentsFormat, {count(kCommentsCountKey)}));
    notesCountLab_->setText(PrintfFormat::format(kNotesFormat, {count(kNotesCountKey)}));

    // The chart takes only its first data: later sets leave the bars as they are.
    barChart_->resetChartDataArr(ServerValue::at(data, senseKey(kWeakChartDataKey)).toList());
}

// Below the title the parts add up to 20 + 88 + 32 + 100 + 8 + 9 + 32 = 289; the title's height
// and its top margin come on top of that.
double TeamReadBookSenseCell::getHeight() const {
    return TeamReadTimeTitleView::teamReadTimeTitleViewHeight() +
           TeamReadTimeTitleView::kTopInCell + kSenseBoxesGap +
           TeamReadBookSenseView::teamReadBookSenseViewHeight() + kSenseInfoGap + kChartHeight +
           kSenseDayGap + kSenseDay.height() + kSenseBottom;
}

void TeamReadBookSenseCell::layoutSubviews() {
    TeamReadBookBaseCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    const double m = margin();
    mainTitleView_->placeInWidth(width);
    const double boxHeight = TeamReadBookSenseView::teamReadBookSenseViewHeight();
    const QRectF boxes(m, mainTitleView_->frame().bottom() + kSenseBoxesGap,
                       std::max(0.0, width - 2 * m), boxHeight);
    senseViewContainer_->setFrame(boxes);
    // Taken from the page width, while the container follows the content view. The three boxes
    // fill the container exactly when both widths are equal: 375 with a margin of 16 gives 343 /
    // 3, about 114.3 each.
    const double boxWidth = (QEBConstants::slidePageWidth() - 2 * m) / 3;
    TeamReadBookSenseView* row[] = {leftSenseView_, middleSenseView_, rightSenseView_};
    for (int i = 0; i < 3; ++i) {
        row[i]->setFrame(QRectF(i * boxWidth, 0, boxWidth, boxHeight));
    }

    const QRectF info(m, boxes.bottom() + kSenseInfoGap, kSenseInfoSize, kSenseInfoSize);
    leftInfoViewContainer_->setFrame(info);
    leftTitleLab_->setFrame(QRectF(0, 0, info.width(), kSenseLastWeekHeight));
    // The counts start at 24, 48 and 72 inside the column, and the last ends at 86, within its
    // height of 100.
    double top = kSenseLastWeekHeight + kSenseCountFirstGap;
    for (platform::Label* count :
         {bookReviewCountLab_.data(), commentsCountLab_.data(), notesCountLab_.data()}) {
        count->setFrame(QRectF(0, top, info.width(), kSenseCountHeight));
        top += kSenseCountHeight + kSenseCountGap;
    }

    const QRectF chart(info.right() + m, info.top(), chartWidth(), kChartHeight);
    barChart_->setFrame(chart);
    firstDayLab_->setFrame(QRectF(QPointF(chart.left(), chart.bottom() + kSenseDayGap), kSenseDay));
    // The frame ends at the chart's right edge and the label is right-aligned, so the text
    // finishes flush with the chart.
    lastDayLab_->setFrame(QRectF(
        QPointF(chart.right() - kSenseDay.width(), chart.bottom() + kSenseDayGap), kSenseDay));
}
