/*
 * Turns a list of data into bar layers and answers touches on them. resetChartDataArr splits the
 * data, finds the scale top and draws at once, so size, colours and animation time must be set
 * before it. strokeChart leaves the top centre of each bar in points_, which both hit testing and
 * the bubble's position rely on afterwards.
 */
#include "ui/QVBarChart.h"

#include "platform/views/ShapeLayer.h"
#include "ui/QVChartData.h"
#include "ui/QVPopShowView.h"

#include <cmath>

namespace {
constexpr qreal kPopHeight = 27;
constexpr qreal kPopFontSize = 12;
const QColor kPopColor = QColor::fromRgbF(0, 0.6, 1);
} // namespace

QVBarChart::QVBarChart(const QRectF& frame)
    : platform::View(frame) {}

void QVBarChart::resetChartDataArr(const QVariantList& list) {
    if (!QVChartData::takeOnce(list, chartDataArr_, xDataArr_, yDataArr_)) {
        return;
    }
    points_.clear();
    setMaxYValue();
    strokeChart();
}

void QVBarChart::setMaxYValue() {
    maxYValue_ = QVChartData::maxNumber(yDataArr_);
}

void QVBarChart::strokeChart() {
    const auto n = yDataArr_.size();
    // Without data the divisor below would be -1 and the widths negative.
    if (n == 0) {
        points_.clear();
        return;
    }
    // n bars of two units and n - 1 gaps of one make 3n - 1 units. For 3 bars in a width of 80 the
    // gap is 10, the bar 20, and the centres lie at 10, 40 and 70.
    xBarMargin_ = chartWidth_ / double(3 * n - 1);
    xBarWidth_ = 2 * xBarMargin_;
    QList<QPointF> points;
    for (qsizetype i = 0; i < n; ++i) {
        const float value = yDataArr_[i].toFloat();
        // A scale top of 0 (no data, or all 0) leaves the bars at height 0.
        const double share = maxYValue_ == 0 ? 0 : value / maxYValue_;
        points.append(QPointF(xBarWidth_ / 2 + double(i) * (xBarWidth_ + xBarMargin_),
                              chartHeight_ * (1 - share)));
    }
    points_ = points;
    addBarLayerWithPoints(points_);
}

void QVBarChart::addBarLayerWithPoints(const QList<QPointF>& points) {
    for (const QPointF& top : points) {
        auto* bar = new platform::ShapeLayer(QRectF(0, 0, chartWidth_, chartHeight_));
        QPainterPath path;
        path.moveTo(top.x(), chartHeight_);
        path.lineTo(top);
        bar->setPath(path);
        bar->setStrokeColor(chartStrokeColor_);
        bar->setFillColor(chartFillColor_);
        bar->setLineWidth(xBarWidth_);
        // The stroke starts hidden, and the end value is set after the animation is added, so the
        // bar stays drawn when the animation is over.
        bar->setStrokeEnd(0);
        addSubview(bar);
        bar->addAnimation(pathAnimation(), QString::fromLatin1(kAnimationKey));
        bar->setStrokeEnd(1);
    }
}

// Built on first use and shared by the bars, so the duration is fixed from then on.
const platform::LayerAnimation& QVBarChart::pathAnimation() {
    if (!pathAnimation_) {
        pathAnimation_ = QVChartData::strokeEndAnimation(animationTime_);
    }
    return *pathAnimation_;
}

long QVBarChart::getTouchesIndexWithTouchesPoint(const QPointF& point) const {
    const double x = point.x();
    for (qsizetype i = 0; i < points_.size(); ++i) {
        const double center = points_[i].x();
        // The gap before a bar counts as part of it: with centres 10 and 40, bar 1 answers from 20
        // to 50. At exactly 20 bar 0 wins, being tested first.
        const double left = i == 0 ? 0 : center - xBarWidth_ / 2 - xBarMargin_;
        if (x >= left && x <= center + xBarWidth_ / 2) {
            return long(i);
        }
    }
    return -1;
}

void QVBarChart::tapChartBarAtIndex(long index) {
    if (index < 0 || index >= points_.size() || index >= yDataArr_.size()) {
        return;
    }
    if (!popShowView_) {
        popShowView_ = new QVPopShowView(QRectF(0, 0, xBarWidth_, kPopHeight));
        popShowView_->setTextColor(kPopColor);
        popShowView_->setTextLabFontSize(kPopFontSize);
        popShowView_->setLineStrokeColor(kPopColor);
        popShowView_->setLineFillColor(Qt::white);
        popShowView_->setDrawType(QVPopShowView::Above);
    }
    // Taken out and added again, so it stands in front of the bars.
    if (popShowView_->superview()) {
        // Releasing the returned owner keeps the bubble alive for the addSubview below.
        popShowView_->takeFromSuperview().release();
    }
    addSubview(popShowView_);
    const auto whole = static_cast<long long>(std::trunc(yDataArr_[index].toDouble()));
    // value() yields an empty label when there are fewer x data than bars.
    const QString text = QString::fromUtf8(kPopTextFormat)
                             .arg(xDataArr_.value(index).toString(), QString::number(whole));
    popShowView_->setPopPoint(points_[index], text, this);
}

void QVBarChart::touchesBegan(const platform::TouchSet& touches, platform::Event* /*event*/) {
    if (!touches.empty()) {
        tapChartBarAtIndex(getTouchesIndexWithTouchesPoint(touches.front()->locationInView(this)));
    }
}
