/*
 * Builds a title, a centred description and a curve chart, then feeds the last two from one
 * dictionary. The constructor sets the chart's size and look before any data arrives; reLoadData
 * passes the sample through resetData, the same path other data takes. The static size methods
 * serve the constructor, layoutSubviews and getHeight alike, which keeps the plot, its frame and
 * the row's height in agreement.
 */
#include "src/enterprise/team/TeamReadBookMovementsCell.h"

#include "src/ui/ListCellStyle.h"
#include "src/util/ObjectForKeyReturnNil.h"
#include "src/util/QEBConstants.h"

namespace teamreadbookmovementscell {

constexpr double kLineWidth = 2;
constexpr double kCircleRadius = 4;
constexpr double kCircleLineWidth = 2;
constexpr double kAnimationSeconds = 1;
constexpr double kDescribeFontSize = 12;

} // namespace teamreadbookmovementscell

TeamReadBookMovementsCell::TeamReadBookMovementsCell(CellStyle style,
                                                     const QString& reuseIdentifier)
    : TeamReadBookBaseCell(style, reuseIdentifier) {
    using namespace teamreadbookmovementscell;
    platform::View* content = contentView();
    auto* title = new TeamReadTimeTitleView();
    title->setBackgroundColor(Qt::transparent);
    title->setTitleLabText(QString::fromUtf8(kTitle));
    content->addSubview(title);
    mainTitleView_ = title;

    auto* describe = new platform::Label();
    describe->setFont(platform::systemFont(kDescribeFontSize));
    describe->setTextColor(kDescribeColor);
    describe->setTextAlignment(platform::TextAlignment::Center);
    describe->setBackgroundColor(Qt::transparent);
    content->addSubview(describe);
    describeLab_ = describe;

    // The view is taller than the plot by the bottom margin, where the period selector goes; the
    // plot's own height is set separately below.
    auto* chart =
        new QVCurveLineChart(QRectF(0, 0, chartWidth(), chartHeight() + kChartBottomMargin));
    chart->setBackgroundColor(Qt::transparent);
    chart->setChartWidth(chartWidth());
    chart->setChartHeight(chartHeight());
    chart->setChartBottomMargin(kChartBottomMargin);
    chart->setChartLineWidth(kLineWidth);
    chart->setChartLineStrokeColor(kLineColor);
    chart->setChartLineFillColor(Qt::transparent);
    chart->setCircleRadius(kCircleRadius);
    chart->setCircleLineWidth(kCircleLineWidth);
    chart->setCircleStrokeColor(Qt::white);
    chart->setCircleFillColor(kLineColor);
    chart->setChartBgTopColor(kGradientTopColor);
    chart->setChartBgBottomColor(Qt::white);
    chart->setAnimationTime(kAnimationSeconds);
    content->addSubview(chart);
    lineChart_ = chart;
}

TeamReadBookMovementsCell::~TeamReadBookMovementsCell() = default;

double TeamReadBookMovementsCell::sideMargin() {
    return ListCellStyle::isPad() ? 24 : 16;
}

double TeamReadBookMovementsCell::chartWidth() {
    // Measured from the slide panel and not from the content view, so the size is known in the
    // constructor, before any layout.
    return QEBConstants::slidePageWidth() - 2 * sideMargin();
}

double TeamReadBookMovementsCell::chartHeight() {
    // On a phone with a panel 375 wide, the plot is 375 - 2 * 16 = 343 wide and 85.75 high.
    return chartWidth() * 0.25;
}

QVariantMap TeamReadBookMovementsCell::sampleData() {
    static const std::pair<const char*, int> kSlots[] = {
        {"0", 16},  {"2", 6},   {"4", 3},   {"6", 10},   {"8", 34},   {"10", 42}, {"12", 58},
        {"14", 40}, {"16", 46}, {"18", 88}, {"20", 104}, {"22", 120}, {"0", 30}};
    QVariantList chart;
    for (const auto& [title, value] : kSlots) {
        // Each slot is its own one-entry map in a list because "0" occurs twice and order matters:
        // a single QVariantMap would merge the two and sort "10" before "2".
        chart.append(QVariantMap{{QString::fromLatin1(title), value}});
    }
    return {{QStringLiteral("description"), QString::fromUtf8(kSampleDescription)},
            {QStringLiteral("chartDataArr"), chart}};
}

void TeamReadBookMovementsCell::reLoadData() {
    resetData(sampleData());
}

void TeamReadBookMovementsCell::resetData(const QVariantMap& data) {
    describeLab_->setText(
        ObjectForKeyReturnNil::objectForKeyNotNull(data, QStringLiteral("description")).toString());
    lineChart_->resetChartDataArr(
        ObjectForKeyReturnNil::objectForKeyNotNull(data, QStringLiteral("chartDataArr")).toList());
}

double TeamReadBookMovementsCell::getHeight() const {
    // The constants add up to 192, so a plot 85.75 high makes the row 277.75 plus the title's
    // height. A gap changed in layoutSubviews has to change here too.
    return TeamReadTimeTitleView::teamReadTimeTitleViewHeight() + kTitleTop + kDescribeGap +
           kDescribeHeight + kChartGap + chartHeight() + kChartBottomMargin + kBottom;
}

// There is nothing to hide, since the title is set in the constructor and reLoadData has its
// sample at once.
void TeamReadBookMovementsCell::needHiddenSubViews(bool) {}

void TeamReadBookMovementsCell::layoutSubviews() {
    TeamReadBookBaseCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    mainTitleView_->placeInWidth(width);
    const double margin = sideMargin();
    const QRectF describe(margin, mainTitleView_->frame().bottom() + kDescribeGap,
                          std::max(0.0, width - 2 * margin), kDescribeHeight);
    describeLab_->setFrame(describe);
    // The chart keeps its fixed width and is centred: in a content view 375 wide, a 343 plot
    // starts at 16, level with the description.
    lineChart_->setFrame(QRectF((width - chartWidth()) / 2, describe.bottom() + kChartGap,
                                chartWidth(), chartHeight() + kChartBottomMargin));
}
