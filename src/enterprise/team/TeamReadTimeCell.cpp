/*
 * Assembles a title, a summary block and a line chart into one card and feeds the last two from a
 * single dictionary. The constructor creates and styles the views without data; reLoadData()
 * passes the sample through resetData(), which splits it between summary and chart. The chart's
 * size comes from the slide panel and not from the cell, so getHeight() can answer before any
 * layout. Height and layout add up the same gaps separately and have to be changed together.
 */
#include "src/enterprise/team/TeamReadTimeCell.h"

#include "src/ui/ListCellStyle.h"
#include "src/util/ObjectForKeyReturnNil.h"
#include "src/util/QEBConstants.h"

namespace teamreadtimecell {

constexpr double kLabelHeight = 25;
constexpr double kLabelFontSize = 10;
constexpr double kYLabelWidth = 40;
constexpr long kYLabelCount = 5;
constexpr double kLineWidth = 2;
constexpr double kCircleRadius = 4;
constexpr double kCircleLineWidth = 2;
constexpr double kAnimationSeconds = 1;

constexpr char kSampleDescription[] = "七日环比下降1天23小时，团队需要多看书哦";

} // namespace teamreadtimecell

TeamReadTimeCell::TeamReadTimeCell(CellStyle style, const QString& reuseIdentifier)
    : TeamReadBookBaseCell(style, reuseIdentifier) {
    using namespace teamreadtimecell;
    platform::View* content = contentView();
    auto* title = new TeamReadTimeTitleView();
    title->setBackgroundColor(Qt::transparent);
    title->setTitleLabText(QString::fromUtf8(kTitle));
    content->addSubview(title);
    mainTitleView_ = title;

    auto* info = new TeamReadTimeInfoView();
    info->setBackgroundColor(Qt::transparent);
    content->addSubview(info);
    readTimeInfoView_ = info;

    // The chart gets its final size and its whole style here, ahead of resetData(), because the
    // first data it receives is the data it keeps.
    auto* chart = new QVLineChart(QRectF(0, 0, chartWidth(), chartHeight()));
    chart->setBackgroundColor(Qt::transparent);
    chart->setChartWidth(chartWidth());
    chart->setChartHeight(chartHeight());
    chart->setXLabHeight(kLabelHeight);
    chart->setXLabFontSize(kLabelFontSize);
    chart->setXLabFontColor(kAxisColor);
    chart->setYLabWidth(kYLabelWidth);
    chart->setYLabFontSize(kLabelFontSize);
    chart->setYLabFontColor(kAxisColor);
    chart->setYLabCount(kYLabelCount);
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

TeamReadTimeCell::~TeamReadTimeCell() = default;

// A panel 375 wide gives 343, and 137.2 for chartHeight(); on a tablet 768 gives 720 and 288.
double TeamReadTimeCell::chartWidth() {
    return QEBConstants::slidePageWidth() - (ListCellStyle::isPad() ? 48 : 32);
}

double TeamReadTimeCell::chartHeight() {
    return chartWidth() / kChartAspect;
}

QVariantMap TeamReadTimeCell::sampleData() {
    const QVariantMap info{
        {QStringLiteral("day"), 240},
        {QStringLiteral("hour"), 23},
        {QStringLiteral("minutes"), 23},
        {QStringLiteral("description"), QString::fromUtf8(teamreadtimecell::kSampleDescription)}};
    // A list of one-entry maps, label to hours, keeps the points in order. A single QVariantMap
    // would sort them by label as text, putting "5.10" before "5.2", and could not hold the same
    // label twice.
    const QVariantList chart{
        QVariantMap{{QStringLiteral("5.1"), 200.5}}, QVariantMap{{QStringLiteral("5.2"), 180}},
        QVariantMap{{QStringLiteral("5.3"), 500}},   QVariantMap{{QStringLiteral("5.4"), 205}},
        QVariantMap{{QStringLiteral("5.5"), 408}},   QVariantMap{{QStringLiteral("5.6"), 164}},
        QVariantMap{{QStringLiteral("5.7"), 670}}};
    return {{QStringLiteral("info"), info}, {QStringLiteral("chartDataArr"), chart}};
}

void TeamReadTimeCell::reLoadData() {
    resetData(sampleData());
}

void TeamReadTimeCell::resetData(const QVariantMap& data) {
    // A part that is missing or of another type converts to an empty map or list, so the summary
    // then shows zeros and no comment line instead of keeping its old texts.
    readTimeInfoView_->setDataDic(
        ObjectForKeyReturnNil::objectForKeyNotNull(data, QStringLiteral("info")).toMap());
    lineChart_->resetChartDataArr(
        ObjectForKeyReturnNil::objectForKeyNotNull(data, QStringLiteral("chartDataArr")).toList());
}

double TeamReadTimeCell::getHeight() const {
    // With a chart 137.2 high this is the title's height plus 24 + 20 + 80 + 20 + 137.2 + 32 =
    // 313.2. It fits the layout as long as placeInWidth() leaves the title's bottom at kTitleTop
    // plus that height.
    return TeamReadTimeTitleView::teamReadTimeTitleViewHeight() + kTitleTop + kGap +
           TeamReadTimeInfoView::teamReadTimeInfoViewHeight() + kGap + chartHeight() + kBottom;
}

// The flag is ignored, so this call hides none of the card's views.
void TeamReadTimeCell::needHiddenSubViews(bool) {}

void TeamReadTimeCell::layoutSubviews() {
    TeamReadBookBaseCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    mainTitleView_->placeInWidth(width);
    const QRectF info(0, mainTitleView_->frame().bottom() + kGap, width,
                      TeamReadTimeInfoView::teamReadTimeInfoViewHeight());
    readTimeInfoView_->setFrame(info);
    // The chart is centred at its own width and not stretched: in content as wide as the panel, 16
    // points stay free on either side, 24 on a tablet.
    lineChart_->setFrame(
        QRectF((width - chartWidth()) / 2, info.bottom() + kGap, chartWidth(), chartHeight()));
}
