/*
 * Draws a list of values as one ring of coloured arcs and uncovers it with an animated mask.
 * strokeChart() drives the work: it turns the values into cumulative end fractions, replaces the
 * previous ring with a fresh view and layer, adds one arc per item, then masks that layer and
 * animates the mask. Each arc runs from the preceding item's end to its own, so the fractions must
 * be ready before the arcs are made. The centre labels are independent of this and stay hidden
 * until setTitle() is called.
 */
#include "ui/QVPieChart.h"

#include "platform/components/ConstraintMaker.h"
#include "platform/views/Label.h"
#include "platform/views/ShapeLayer.h"
#include "ui/QVChartData.h"

namespace {

constexpr qreal kLabelInset = 10;
constexpr qreal kTitleHeight = 16;
constexpr qreal kDescriptionGap = 10;
constexpr qreal kDescriptionHeight = 10;

// A full circle about `center`, from 3 o'clock clockwise round to 3 o'clock again.
QPainterPath clockwiseCircle(const QPointF& center, qreal radius) {
    const QRectF box(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
    QPainterPath path;
    // Moves to the arc's start first; otherwise arcTo() would join the path's origin to the circle
    // with a straight line, which would be stroked too.
    path.arcMoveTo(box, 0);
    path.arcTo(box, 0, -360); // negative sweeps run clockwise on screen
    return path;
}

} // namespace

QVPieChart::QVPieChart(const QRectF& frame)
    : platform::View(frame) {
    // Both radii are taken from the frame given here and do not follow a later resize: a width of
    // 200 gives 100 and 80. With the default empty frame they stay 0 until the caller sets them.
    outerCircleRadius_ = frame.width() / 2;
    innerCircleRadius_ = frame.width() / 5 * 2;

    titleLable_ = new platform::Label();
    titleLable_->setTextColor(QColor::fromRgbF(0.2, 0.2, 0.2));
    titleLable_->setTextAlignment(platform::TextAlignment::Center);
    titleLable_->setFont(platform::boldSystemFont(16));
    titleLable_->setHidden(true);
    addSubview(titleLable_);
    platform::ConstraintMaker::makeConstraints(
        *titleLable_, [this](platform::ConstraintMaker& make) {
            make.center().equalTo(*this);
            make.left().equalToSuperview().offset(kLabelInset);
            make.right().equalToSuperview().offset(-kLabelInset);
            make.height().equalTo(kTitleHeight);
        });

    descriptionLable_ = new platform::Label();
    descriptionLable_->setTextColor(QColor(165, 165, 165));
    descriptionLable_->setTextAlignment(platform::TextAlignment::Center);
    descriptionLable_->setFont(platform::systemFont(10));
    descriptionLable_->setHidden(true);
    addSubview(descriptionLable_);
    platform::ConstraintMaker::makeConstraints(*descriptionLable_, [this](platform::ConstraintMaker&
                                                                              make) {
        make.top().equalTo(*titleLable_, platform::LayoutAttribute::Bottom).offset(kDescriptionGap);
        make.left().right().equalTo(*titleLable_);
        make.height().equalTo(kDescriptionHeight);
    });
}

QVPieChart::~QVPieChart() = default;

void QVPieChart::layoutSubviews() {
    platform::LayoutConstraint::layoutSubviews(*this);
}

void QVPieChart::setTitle(const QString& title, const QString& description) {
    titleLable_->setHidden(false);
    descriptionLable_->setHidden(false);
    titleLable_->setText(title);
    descriptionLable_->setText(description);
}

void QVPieChart::strokeChart() {
    loadDefault();

    if (pieLayerView_) {
        pieLayerView_->removeFromSuperview();
    }
    pieLayerView_ = new platform::View(bounds());
    addSubview(pieLayerView_);
    pieLayer_ = new platform::ShapeLayer(pieLayerView_->bounds());
    pieLayer_->setFillColor(QColor());
    pieLayerView_->addSubview(pieLayer_);

    const double width = outerCircleRadius_ - innerCircleRadius_;
    // A stroke spreads evenly to both sides of its path, so the arcs follow the ring's middle
    // line: radii 100 and 80 give a line width of 20 at radius 90.
    const double radius = innerCircleRadius_ + width / 2;
    for (qsizetype i = 0; i < qsizetype(dataArr_.size()); ++i) {
        pieLayer_->addSubview(newCircleLayer(radius, width, Qt::transparent, dataArr_[i]->color(),
                                             startPercentageForItemAtIndex(i),
                                             endPercentageForItemAtIndex(i)));
    }
    // The mask must be in place first, because the animation is added to the mask view.
    maskChart();
    addAnimationIfNeeded();
}

std::shared_ptr<QVPieChartDataItem> QVPieChart::dataItemForIndex(qsizetype index) const {
    return index >= 0 && index < qsizetype(dataArr_.size()) ? dataArr_[index] : nullptr;
}

double QVPieChart::startPercentageForItemAtIndex(qsizetype index) const {
    return index == 0 ? 0 : endPercentageForItemAtIndex(index - 1);
}

double QVPieChart::endPercentageForItemAtIndex(qsizetype index) const {
    // An index outside the list yields 0, which also covers a list not yet filled.
    return index >= 0 && index < endPercentages_.size() ? float(endPercentages_[index]) : 0;
}

// Overwrites whatever setEndPercentages() stored. Values 1, 1 and 2 give the ends 0.25, 0.5 and 1;
// both sums add the same floats in the same order, so with a non-zero total the last end is 1.
// Items must not be null.
void QVPieChart::loadDefault() {
    float total = 0;
    for (const auto& item : dataArr_) {
        total += float(item->value());
    }
    QList<double> ends;
    const auto n = qsizetype(dataArr_.size());
    float running = 0;
    for (qsizetype i = 0; i < n; ++i) {
        running += float(dataArr_[i]->value());
        // All zeros: equal shares rather than a division by zero.
        ends.append(total == 0 ? double(i + 1) / double(n) : running / total);
    }
    endPercentages_ = ends;
}

void QVPieChart::maskChart() {
    const double width = outerCircleRadius_ - innerCircleRadius_;
    // Same radius and width as the ring, over the full 0 to 1, so the completed mask covers all
    // the arcs.
    pieLayer_->setMaskView(
        newCircleLayer(innerCircleRadius_ + width / 2, width, Qt::transparent, Qt::black, 0, 1));
}

void QVPieChart::addAnimationIfNeeded() {
    pieLayer_->maskView()->addAnimation(QVChartData::strokeEndAnimation(duration_),
                                        QString::fromLatin1(kAnimationKey));
}

platform::ShapeLayer* QVPieChart::newCircleLayer(double radius, double borderWidth,
                                                 const QColor& fillColor, const QColor& borderColor,
                                                 double startPercentage,
                                                 double endPercentage) const {
    auto* layer = new platform::ShapeLayer(bounds());
    layer->setPath(clockwiseCircle(bounds().center(), radius));
    layer->setFillColor(fillColor);
    layer->setStrokeColor(borderColor);
    layer->setStrokeStart(startPercentage);
    layer->setStrokeEnd(endPercentage);
    layer->setLineWidth(borderWidth);
    return layer;
}
