/*
 * Feeds a pie chart with one slice per category and sets a caption over its middle. The view is
 * the chart's data source and delegate: updateViewWithColors stores the lists and asks for a
 * reload, and the chart's questions are then answered from those lists. The three slice methods
 * share showsEmptyRing(), so they agree on when a single grey slice stands in.
 */
#include "src/community/experience/CategoryChartView.h"

namespace categorychartview {

const QColor kEmptyGrey(242, 242, 242);
const QColor kTitleDark(51, 51, 51);

} // namespace categorychartview

CategoryChartView::CategoryChartView(const QRectF& frame)
    : View(frame) {
    setBackgroundColor(Qt::transparent);
    chartView_ = new PieChartView(QRectF(0, 0, 240, 240));
    chartView_->setBackgroundColor(Qt::transparent);
    chartView_->setDatasource(this);
    chartView_->setDelegate(this);
    addSubview(chartView_);
    titleLb_ = new platform::Label(QRectF(0, 0, 240, 16));
    titleLb_->setFont(platform::systemFont(16));
    titleLb_->setTextColor(categorychartview::kTitleDark);
    titleLb_->setTextAlignment(platform::TextAlignment::Center);
    titleLb_->setBackgroundColor(Qt::transparent);
    titleLb_->setText(QString::fromUtf8(kTitle));
    // The chart's centre is (120, 120), so the 16 high caption spans 112 to 128.
    titleLb_->setCenter(chartView_->center());
    addSubview(titleLb_);
}

// The chart was given `this` as a plain pointer and may outlive this destructor, so both links are
// cut. The QPointer is null if the chart went first.
CategoryChartView::~CategoryChartView() {
    if (chartView_) {
        chartView_->setDatasource(nullptr);
        chartView_->setDelegate(nullptr);
    }
}

void CategoryChartView::updateViewWithColors(const QList<QColor>& colors,
                                             const QList<ReadCategory>& categorys) {
    // Both lists must be in place before the reload, since the slice methods read them.
    chartColors_ = colors;
    categorys_ = categorys;
    chartView_->reloadData();
}

// Negative counts are taken as 0, so counts of −2 and 3 sum to 3 and cannot cancel real books out.
bool CategoryChartView::showsEmptyRing() const {
    qint64 sum = 0;
    for (const ReadCategory& category : categorys_) {
        sum += std::max<qint64>(category.count, 0);
    }
    return sum == 0;
}

long CategoryChartView::numberOfSlicesInPieChartView(PieChartView*) {
    return showsEmptyRing() ? 1 : categorys_.size();
}

// The lone grey slice needs a value above 0 to fill the ring; 1 is the whole of a total of 1.
double CategoryChartView::valueForSliceAtIndex(PieChartView*, unsigned long index) {
    if (showsEmptyRing() || index >= static_cast<unsigned long>(categorys_.size())) {
        return 1;
    }
    return static_cast<double>(
        std::max<qint64>(categorys_[static_cast<qsizetype>(index)].count, 0));
}

// Slices beyond the end of the colour list are grey too.
QColor CategoryChartView::colorForSliceAtIndex(PieChartView*, unsigned long index) {
    if (showsEmptyRing() || index >= static_cast<unsigned long>(chartColors_.size())) {
        return categorychartview::kEmptyGrey;
    }
    return chartColors_[static_cast<qsizetype>(index)];
}
