/*
 * Builds the switch from two subviews, a track and a thumb, and sets their places and tints in one
 * layout routine that the setters, the layout pass and the drag share. While a finger drags, only
 * the look changes; the stored state is settled when tracking ends, and a cancel returns the look
 * to it.
 */
#include "platform/views/Switch.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr qreal kThumbSize = 27;
constexpr qreal kThumbInset = 2;
constexpr qreal kBorderWidth = 1.5;
constexpr double kToggleSeconds = 0.25;
// A finger that moves this far drags the thumb instead of tapping.
constexpr qreal kDragThreshold = 3;

} // namespace

Switch::Switch(const QRectF& frame)
    : Control(QRectF(frame.topLeft(), QSizeF(kWidth, kHeight))) {
    auto* track = new View(QRectF(0, 0, kWidth, kHeight));
    track->setCornerRadius(kHeight / 2);
    track->setBorderWidth(kBorderWidth);
    // Neither part takes touches, which leaves them to the control itself.
    track->setUserInteractionEnabled(false);
    addSubview(track);
    track_ = track;

    auto* thumb = new View(QRectF(kThumbInset, kThumbInset, kThumbSize, kThumbSize));
    thumb->setCornerRadius(kThumbSize / 2);
    thumb->setShadowColor(QColor(0, 0, 0));
    thumb->setShadowOpacity(0.25);
    thumb->setShadowOffset(QSizeF(0, 3));
    thumb->setShadowRadius(3);
    thumb->setBorderWidth(0.5);
    thumb->setBorderColor(QColor(0, 0, 0, 25));
    thumb->setUserInteractionEnabled(false);
    addSubview(thumb);
    thumb_ = thumb;
    layoutParts(false);
}

Switch::~Switch() = default;

qreal Switch::thumbXFor(bool on) const {
    // The thumb's left edge: 2 when off, 51 - 2 - 27 = 22 when on.
    return on ? kWidth - kThumbInset - kThumbSize : kThumbInset;
}

void Switch::layoutParts(bool showOn, std::optional<qreal> thumbX) {
    if (!track_ || !thumb_) {
        return;
    }
    track_->setFrame(QRectF(0, 0, kWidth, kHeight));
    track_->setBackgroundColor(showOn ? onTintColor_ : QColor(Qt::white));
    track_->setBorderColor(showOn ? onTintColor_ : offBorderColor_);
    thumb_->setBackgroundColor(thumbTintColor_);
    thumb_->setFrame(
        QRectF(thumbX.value_or(thumbXFor(showOn)), kThumbInset, kThumbSize, kThumbSize));
}

void Switch::setOn(bool on, bool animated) {
    // The state changes at once even when animated; only the parts take the 0.25 s.
    on_ = on;
    if (animated) {
        View::animate(kToggleSeconds, [this, on] { layoutParts(on); });
    } else {
        layoutParts(on);
    }
}

void Switch::setOnTintColor(const QColor& color) {
    onTintColor_ = color;
    layoutParts(on_);
}

void Switch::setThumbTintColor(const QColor& color) {
    thumbTintColor_ = color;
    layoutParts(on_);
}

void Switch::setOffBorderColor(const QColor& color) {
    offBorderColor_ = color;
    layoutParts(on_);
}

QRectF Switch::thumbFrame() const {
    return thumb_ ? thumb_->presentationFrame() : QRectF();
}

QSizeF Switch::sizeThatFits(const QSizeF&) const {
    return QSizeF(kWidth, kHeight);
}

void Switch::layoutSubviews() {
    Control::layoutSubviews();
    // During tracking the parts are left alone, or a layout pass would snap a dragged thumb back
    // to the stored side.
    if (!isTracking()) {
        layoutParts(on_);
    }
}

bool Switch::beginTracking(Touch* touch, Event*) {
    touchStartX_ = touch->locationInView(this).x();
    // Movement is added to the thumb's own starting place, so the thumb does not jump to the
    // finger.
    thumbStartX_ = thumb_ ? thumb_->frame().x() : thumbXFor(on_);
    dragged_ = false;
    return true;
}

bool Switch::continueTracking(Touch* touch, Event*) {
    const qreal dx = touch->locationInView(this).x() - touchStartX_;
    // Once the finger has gone 3 points the touch stays a drag, even if the finger comes back.
    if (!dragged_ && std::abs(dx) < kDragThreshold) {
        return true;
    }
    dragged_ = true;
    const qreal x = std::clamp(thumbStartX_ + dx, thumbXFor(false), thumbXFor(true));
    // The track changes colour past the halfway mark, 12. From 2, a move of 15 gives x 17, shown
    // as on while the stored state is still off.
    layoutParts(x > (thumbXFor(false) + thumbXFor(true)) / 2, x);
    return true;
}

void Switch::endTracking(Touch* touch, Event*) {
    bool wanted = on_;
    if (dragged_ && thumb_) {
        // A drag goes by the thumb's centre: at x 17 it is 30.5, beyond the middle at 25.5, so on.
        // Without a drag, lifting inside flips the state and lifting outside keeps it.
        wanted = thumb_->frame().center().x() > kWidth / 2;
    } else if (isInsideForTracking(touch->locationInView(this))) {
        wanted = !on_;
    }
    const bool changed = wanted != on_;
    // Called even without a change, to slide a dragged thumb to its side. It comes before the
    // action, so that receivers read the new state.
    setOn(wanted, true);
    if (changed) {
        sendActionsForControlEvents(ValueChanged);
    }
}

void Switch::cancelTracking(Event*) {
    setOn(on_, true);
}

} // namespace platform
