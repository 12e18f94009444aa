/*
 * Lays two counts and their captions over a pie chart and serves as that chart's data source and
 * delegate. The setters store the values or the colour first and then call reloadData, since the
 * chart gets them through the slice methods; a changed field without a reload would leave the
 * drawn ring behind.
 */
#include "src/community/experience/ReadChartView.h"

#include "src/util/QEBConstants.h"

namespace readchartview {

const QColor kCaptionGrey(165, 165, 165);
const QColor kEmptyGrey(242, 242, 242);

platform::Label* makeLabel(platform::View* parent, const QRectF& frame, qreal size) {
    auto* label = new platform::Label(frame);
    label->setFont(platform::systemFont(size));
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setBackgroundColor(Qt::transparent);
    parent->addSubview(label);
    return label;
}

} // namespace readchartview

ReadChartView::ReadChartView(const QRectF& frame)
    : View(frame)
    , rightColor_(QEBConstants::themeMainColor()) {
    using namespace readchartview;
    setBackgroundColor(Qt::transparent);
    chartView_ = new PieChartView(QRectF(0, 0, 120, 120));
    chartView_->setBackgroundColor(Qt::transparent);
    chartView_->setDatasource(this);
    chartView_->setDelegate(this);
    addSubview(chartView_);
    // The labels form two columns 48 wide, 12 to 60 and 60 to 108, centred on the 120 wide chart.
    // The captions start at 42 + 18 + 2 = 62, two below the counts.
    leftCountLb_ = makeLabel(this, QRectF(12, 42, 48, 18), 18);
    leftCountLb_->setTextColor(kCaptionGrey);
    leftTitleLb_ = makeLabel(this, QRectF(12, 42 + 18 + 2, 48, 10), 10);
    leftTitleLb_->setTextColor(kCaptionGrey);
    rightCountLb_ = makeLabel(this, QRectF(60, 42, 48, 18), 18);
    rightTitleLb_ = makeLabel(this, QRectF(60, 42 + 18 + 2, 48, 10), 10);
    // Comes last because it uses the right-hand labels and the chart, which must exist by then.
    setRightColor(rightColor_);
}

ReadChartView::~ReadChartView() {
    // The chart was given this view as data source and delegate, so both links are cut before the
    // view goes; the pointer is null if the chart was destroyed earlier.
    if (chartView_) {
        chartView_->setDatasource(nullptr);
        chartView_->setDelegate(nullptr);
    }
}

void ReadChartView::setLeftCount(qint64 leftCount, qint64 rightCount) {
    leftCountLb_->setText(QString::number(leftCount));
    rightCountLb_->setText(QString::number(rightCount));
    chartLeftValue_ = static_cast<double>(leftCount);
    chartRightValue_ = static_cast<double>(rightCount);
    chartView_->reloadData();
}

void ReadChartView::setLeftTitle(const QString& leftTitle, const QString& rightTitle) {
    leftTitleLb_->setText(leftTitle);
    rightTitleLb_->setText(rightTitle);
}

void ReadChartView::setRightColor(const QColor& color) {
    rightColor_ = color;
    rightCountLb_->setTextColor(color);
    rightTitleLb_->setTextColor(color);
    chartView_->reloadData();
}

long ReadChartView::numberOfSlicesInPieChartView(PieChartView*) {
    return 2;
}

// For counts 30 and 10, slice 0 gets 10 and slice 1 gets 30. For 0 and 0 they get 0 and 1, so the
// values never add up to zero.
double ReadChartView::valueForSliceAtIndex(PieChartView*, unsigned long index) {
    if (index == 0) {
        return chartRightValue_;
    }
    // The grey slice is the whole left count; a ring without counts is all grey.
    return chartLeftValue_ <= 0 && chartRightValue_ <= 0 ? 1 : chartLeftValue_;
}

QColor ReadChartView::colorForSliceAtIndex(PieChartView*, unsigned long index) {
    return index == 0 ? rightColor_ : readchartview::kEmptyGrey;
}
