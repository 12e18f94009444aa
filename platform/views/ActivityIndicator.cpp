/*
 * Shows a spinner as a single child view that paints fading spokes, with a repeating stepped
 * animation on that child's rotation supplying the motion. Starting and stopping add and remove
 * the animation under one key. Changes of colour, style or state go through a common refresh,
 * which sets visibility and asks the child to repaint. The child reads style and colour from its
 * owner as it paints, so it keeps no copy that could go stale.
 */
#include "platform/views/ActivityIndicator.h"

#include "platform/views/Animation.h"

#include <QtGui/QPainter>

#include <cmath>
#include <numbers>

namespace platform {

namespace {

const QString kSpinKey = QStringLiteral("spin");
const QString kRotation = QStringLiteral("transform.rotation.z");
const QColor kGray(120, 120, 128);

} // namespace

// The spokes; turned by a discrete rotation, so the brightest spoke steps round.
class ActivityIndicator::Wheel : public View {
public:
    explicit Wheel(ActivityIndicator* owner)
        : owner_(owner) {
        setUserInteractionEnabled(false);
    }

protected:
    void draw(QPainter& painter, const QRectF&) override {
        const QRectF area = bounds();
        const qreal radius = std::min(area.width(), area.height()) / 2;
        const bool large = owner_->style() == Style::WhiteLarge;
        const qreal width = large ? 3.5 : 2;
        const QColor base = owner_->color();
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(area.center());
        for (int i = 0; i < kSpokes; ++i) {
            QColor color = base;
            // Spoke 0 is the brightest; the others fade behind it.
            color.setAlphaF(base.alphaF() * (1.0 - 0.75 * i / kSpokes));
            painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
            // The line stops half a pen width short of the edge to leave room for its round cap.
            // In a 20-point wheel with pen 2 it runs from -5 to -9 and the cap reaches -10.
            painter.drawLine(QPointF(0, -radius * 0.5), QPointF(0, -radius + width / 2));
            painter.rotate(-360.0 / kSpokes);
        }
        painter.restore();
    }

private:
    ActivityIndicator* owner_;
};

ActivityIndicator::ActivityIndicator(Style style)
    : ActivityIndicator(QRectF(QPointF(0, 0), sizeForStyle(style)), style) {}

// The wheel must be stored before layoutSubviews runs, which uses it without a test. Calling that
// directly gives the wheel its frame at once.
ActivityIndicator::ActivityIndicator(const QRectF& frame, Style style)
    : View(frame)
    , style_(style) {
    setUserInteractionEnabled(false);
    auto* wheel = new Wheel(this);
    addSubview(wheel);
    wheel_ = wheel;
    refresh();
    layoutSubviews();
}

ActivityIndicator::~ActivityIndicator() = default;

QSizeF ActivityIndicator::sizeForStyle(Style style) {
    return style == Style::WhiteLarge ? QSizeF(37, 37) : QSizeF(20, 20);
}

QSizeF ActivityIndicator::sizeThatFits(const QSizeF&) const {
    return sizeForStyle(style_);
}

void ActivityIndicator::setStyle(Style style) {
    style_ = style;
    // The wheel's size depends on the style, so a repaint alone would leave its old frame.
    setNeedsLayout();
    refresh();
}

// An invalid colour means none was set, so passing QColor() to setColor brings back the style's
// own.
QColor ActivityIndicator::color() const {
    if (color_.isValid()) {
        return color_;
    }
    return style_ == Style::Gray ? kGray : QColor(Qt::white);
}

void ActivityIndicator::setColor(const QColor& color) {
    color_ = color;
    refresh();
}

void ActivityIndicator::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    refresh();
}

void ActivityIndicator::startAnimating() {
    // A second start is ignored, so the running turn is not begun afresh.
    if (animating_) {
        return;
    }
    animating_ = true;
    LayerAnimation spin = LayerAnimation::keyframe(kRotation);
    // The end is included, so the values run from 0 to a full turn, which looks the same as 0.
    for (int i = 0; i <= kSpokes; ++i) {
        spin.values.push_back(2 * std::numbers::pi * i / kSpokes);
    }
    spin.discrete = true;
    spin.duration = kTurnSeconds;
    spin.repeatCount = LayerAnimation::kRepeatForever;
    wheel_->addAnimation(spin, kSpinKey);
    refresh();
}

void ActivityIndicator::stopAnimating() {
    if (!animating_) {
        return;
    }
    animating_ = false;
    wheel_->removeAnimation(kSpinKey);
    refresh();
}

int ActivityIndicator::currentStep() const {
    const qreal angle = wheel_->presentationValue(kRotation).toDouble();
    const int step = static_cast<int>(std::lround(angle / (2 * std::numbers::pi) * kSpokes));
    // A full turn rounds to kSpokes and wraps to 0; adding kSpokes before the second remainder
    // brings a negative step into range, so -1 becomes kSpokes - 1.
    return ((step % kSpokes) + kSpokes) % kSpokes;
}

void ActivityIndicator::refresh() {
    setHidden(hidesWhenStopped_ && !animating_);
    if (wheel_) {
        wheel_->setNeedsDisplay();
    }
}

// The wheel keeps its style's size and is centred, whatever the bounds: a 37-point wheel in 100 by
// 50 sits at (31.5, 6.5).
void ActivityIndicator::layoutSubviews() {
    View::layoutSubviews();
    const QSizeF size = sizeForStyle(style_);
    const QPointF center = bounds().center();
    wheel_->setFrame(QRectF(center.x() - size.width() / 2, center.y() - size.height() / 2,
                            size.width(), size.height()));
}

} // namespace platform
