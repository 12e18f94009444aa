/*
 * Turns a list of values into a scaled line chart with labels on both axes. The largest value
 * picks a rounded scale top, the labels are laid out from it, and then three layers are drawn: a
 * gradient area, an animated line and a circle at each point. The steps share state: the label
 * methods set yLabHeight_ and xLabWidth_, and pointForValue() maps values to positions with them
 * and maxYValue_.
 */
#include "ui/QVLineChart.h"

#include "platform/views/GradientLayer.h"
#include "platform/views/ShapeLayer.h"
#include "ui/QVChartData.h"
#include "ui/QVChartLabel.h"

#include <cmath>

namespace {

constexpr char kZeroText[] = "0H";

// The top of the scale for a leading figure r in (0, 10], and whether its labels can show
// one decimal less; nothing for r outside.
struct ScaleTop {
    double top;
    bool whole;
};
std::optional<ScaleTop> scaleTopFor(double r) {
    if (r <= 0 || r > 10) {
        return std::nullopt;
    }
    // With five labels, tops of 4 and 8 step by 1 and 2, while 2, 6 and 10 step by 0.5, 1.5 and
    // 2.5 and so need one more decimal.
    if (r <= 2)
        return ScaleTop{2, false};
    if (r <= 4)
        return ScaleTop{4, true};
    if (r <= 6)
        return ScaleTop{6, false};
    if (r <= 8)
        return ScaleTop{8, true};
    return ScaleTop{10, false};
}

// A label value d on a scale of magnitude k (unit u = 10^k), as its row of the table reads.
QString scaleText(double d, long k, double u, bool whole) {
    // The unit u belongs to the value times 100, so u = 100000 means label values around a
    // thousand: d = 500 reads 0.5KH.
    if (u > 100000) {
        return QString::asprintf("%.0fKH", d / 1000);
    }
    if (u == 100000) {
        return QString::asprintf(whole ? "%.0fKH" : "%.1fKH", d / 1000);
    }
    // Smaller scales need more decimals. A step of 0.5 makes the first label 0.5H for k = 2 but
    // 0.005H for k = 0.
    switch (k) {
    case 2:
        return QString::asprintf(whole ? "%.0fH" : "%.1fH", d);
    case 1:
        return QString::asprintf(whole ? "%.1fH" : "%.2fH", d);
    case 0:
        return QString::asprintf(whole ? "%.2fH" : "%.3fH", d);
    default: // 3 or 4
        return QString::asprintf("%.0fH", d);
    }
}

void removeLabels(QList<QPointer<QVChartLabel>>& labels) {
    for (const auto& label : labels) {
        // A label destroyed elsewhere leaves a null entry here.
        if (label) {
            label->removeFromSuperview();
        }
    }
    labels.clear();
}

} // namespace

QVLineChart::QVLineChart(const QRectF& frame)
    : platform::View(frame) {}

void QVLineChart::resetChartDataArr(const QVariantList& list) {
    if (!QVChartData::takeOnce(list, chartDataArr_, xDataArr_, yDataArr_)) {
        return;
    }
    setYShaftDatas();
    setYLabs(yShaftDataArr_);
    QStringList xTexts;
    for (const QVariant& x : xDataArr_) {
        xTexts.append(x.toString());
    }
    setXLabs(xTexts);
    // Comes last because the points depend on the scale top and on the label sizes set by the
    // calls above.
    strokeChart();
}

void QVLineChart::setYShaftDatas() {
    setYShaftDataArrWithMaxYValue(QVChartData::maxNumber(yDataArr_));
}

long QVLineChart::getMagnitudeWith(double value) {
    long k = 0;
    // Finds the largest k with 10^k not above the value: 350 gives 2 and 1000 gives 3. Anything
    // below 10, zero and negatives included, gives 0.
    while (std::pow(10.0, double(k + 1)) <= value) {
        ++k;
    }
    return k;
}

void QVLineChart::setYShaftDataArrWithMaxYValue(double maxValue) {
    // Working on 100 times the value keeps k from having to go negative for values down to 0.01.
    // For a maximum of 3.5 and five labels: 350, k = 2, u = 100, r = 3.5, top 4, so maxYValue_ is
    // 4 and the labels read 0H, 1H, 2H, 3H and 4H.
    const long k = getMagnitudeWith(maxValue * 100);
    const double u = std::pow(10.0, double(k));
    const double r = maxValue * 100 / u;
    double step = 0;
    bool whole = false;
    // For an r of 0 or less, step stays 0 and maxYValue_ keeps the value it had.
    if (const auto top = scaleTopFor(r)) {
        maxYValue_ = u * top->top / 100;
        // One label has no steps; it stands alone at the top.
        step = yLabCount_ > 1 ? top->top / double(yLabCount_ - 1) : 0;
        whole = top->whole;
    }
    yShaftDataArr_.clear();
    for (long i = 0; i < yLabCount_; ++i) {
        yShaftDataArr_.append(i == 0 ? QString::fromLatin1(kZeroText)
                                     : scaleText(step * double(i) * u / 100, k, u, whole));
    }
}

void QVLineChart::setYLabs(const QStringList& texts) {
    removeLabels(yLabArr_);
    yLabHeight_ = yLabFontSize_ + 2;
    const auto n = texts.size();
    // Shares the height left over by the labels among the gaps, then adds one label height to get
    // the distance from top to top. With a height of 200, five labels of 12 and an x label row of
    // 20, that is 120 / 4 + 12 = 42, and the last label ends at 180, right above the x labels.
    const double spacing =
        n > 1 ? (chartHeight_ - double(n) * yLabHeight_ - xLabHeight_) / double(n - 1) + yLabHeight_
              : 0;
    for (qsizetype i = 0; i < n; ++i) {
        auto* label =
            new QVChartLabel(QRectF(0, std::trunc(double(i) * spacing), yLabWidth_, yLabHeight_));
        label->setTextAlignment(platform::TextAlignment::Left);
        label->setBackgroundColor(Qt::transparent);
        label->setTextColor(yLabFontColor_);
        label->setFont(platform::systemFont(yLabFontSize_));
        // Texts run from the lowest value up but rows from the top down, so the order is reversed.
        label->setText(texts[n - 1 - i]);
        addSubview(label);
        yLabArr_.append(label);
    }
}

void QVLineChart::setXLabs(const QStringList& texts) {
    const auto n = texts.size();
    // Each value gets an equal column right of the y labels. Label positions are cut to whole
    // points, but this width keeps its fraction for pointForValue().
    xLabWidth_ = n > 0 ? (chartWidth_ - yLabWidth_) / double(n) : 0;
    removeLabels(xLabArr_);
    for (qsizetype i = 0; i < n; ++i) {
        auto* label = new QVChartLabel(QRectF(std::trunc(yLabWidth_ + double(i) * xLabWidth_),
                                              std::trunc(chartHeight_ - xLabHeight_), xLabWidth_,
                                              xLabHeight_));
        label->setTextAlignment(platform::TextAlignment::Center);
        label->setBackgroundColor(Qt::transparent);
        label->setTextColor(xLabFontColor_);
        label->setFont(platform::systemFont(xLabFontSize_));
        label->setText(texts[i]);
        addSubview(label);
        xLabArr_.append(label);
    }
}

// Puts a value in the middle of its column, level with the middle of the matching y label. With a
// height of 200, y labels of 12 and an x label row of 20, the scale top lies at y 6 and zero at 6
// + 168 = 174.
QPointF QVLineChart::pointForValue(qsizetype index, float value) const {
    // A scale top of 0 (no data, or all 0) puts every point on the lowest label.
    const double share = maxYValue_ == 0 ? 0 : value / maxYValue_;
    return QPointF(yLabWidth_ + xLabWidth_ / 2 + double(index) * xLabWidth_,
                   yLabHeight_ / 2 + (1 - share) * (chartHeight_ - yLabHeight_ - xLabHeight_));
}

QPainterPath QVLineChart::quadLinePathWithPoints(const QVariantList& values, int pathType) const {
    QPainterPath path;
    const auto n = values.size();
    if (n == 0) {
        return path;
    }
    if (pathType == PointsPath) {
        for (qsizetype i = 0; i < n; ++i) {
            const QPointF c = pointForValue(i, values[i].toFloat());
            // The arc begins at the circle's right edge, at angle 0. Moving there first keeps
            // arcTo() from drawing a line from the previous circle.
            path.moveTo(c.x() + circleRadius_, c.y());
            path.arcTo(QRectF(c.x() - circleRadius_, c.y() - circleRadius_, 2 * circleRadius_,
                              2 * circleRadius_),
                       0, -360);
        }
        return path;
    }
    const QPointF first = pointForValue(0, values[0].toFloat());
    path.moveTo(first);
    QPointF last = first;
    for (qsizetype i = 1; i < n; ++i) {
        last = pointForValue(i, values[i].toFloat());
        path.lineTo(last);
    }
    // Runs down to the top of the x labels and back below the first point; filling closes the
    // remaining side. One or two values give the same path as LinePath.
    if (pathType == AreaPath && n >= 3) {
        const double base = chartHeight_ - xLabHeight_;
        path.lineTo(last.x(), base);
        path.lineTo(first.x(), base);
    }
    return path;
}

void QVLineChart::strokeChart() {
    // Later subviews lie on top, so the area goes in first and the circles last.
    addboxLayerWithBoxPath(quadLinePathWithPoints(yDataArr_, AreaPath));
    addLineLayerWithLinePath(quadLinePathWithPoints(yDataArr_, LinePath));
    addPiontLayerWithPointPath(quadLinePathWithPoints(yDataArr_, PointsPath));
}

void QVLineChart::addboxLayerWithBoxPath(const QPainterPath& path) {
    auto* area = new platform::GradientLayer(
        QRectF(xLabWidth_ / 2, 0, chartWidth_, chartHeight_ - xLabHeight_));
    area->setColors({chartBgTopColor_, chartBgBottomColor_});
    area->setStartPoint(QPointF(0.5, 0));
    area->setEndPoint(QPointF(0.5, 1));
    // The bounds origin matches the frame's, so the mask's path, in the chart's coordinates,
    // masks the gradient in place.
    area->setBounds(QRectF(xLabWidth_ / 2, 0, chartWidth_, chartHeight_ - xLabHeight_));
    auto* mask = new platform::ShapeLayer(area->bounds());
    // The mask needs the same bounds origin too, or the path would shift sideways by half a
    // column.
    mask->setBounds(area->bounds());
    mask->setPath(path);
    area->setMaskView(mask);
    addSubview(area);
}

void QVLineChart::addLineLayerWithLinePath(const QPainterPath& path) {
    auto* line = new platform::ShapeLayer(QRectF(0, 0, chartWidth_, chartHeight_));
    line->setStrokeColor(chartLineStrokeColor_);
    line->setFillColor(chartLineFillColor_);
    line->setLineWidth(chartLineWidth_);
    // The line starts undrawn and the animation draws it out. The final value of 1, set below,
    // keeps it whole once the animation is over.
    line->setStrokeEnd(0);
    line->setPath(path);
    addSubview(line);
    line->addAnimation(pathAnimation(), QString::fromLatin1(kAnimationKey));
    line->setStrokeEnd(1);
}

void QVLineChart::addPiontLayerWithPointPath(const QPainterPath& path) {
    auto* points = new platform::ShapeLayer(QRectF(0, 0, chartWidth_, chartHeight_));
    points->setStrokeColor(circleStrokeColor_);
    points->setFillColor(circleFillColor_);
    points->setLineWidth(circleLineWidth_);
    points->setPath(path);
    addSubview(points);
}

const platform::LayerAnimation& QVLineChart::pathAnimation() {
    // Built once with the animationTime_ of that moment; later changes to the time do not reach
    // it.
    if (!pathAnimation_) {
        pathAnimation_ = QVChartData::strokeEndAnimation(animationTime_);
    }
    return *pathAnimation_;
}
