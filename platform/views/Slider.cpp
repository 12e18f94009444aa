/*
 * Draws a value in a range as a thumb over two track pieces and turns drags of the thumb back into
 * values. Setters that change colours, pictures or state go through applyLook(), which restyles
 * the part views and ends in layoutParts(); value and range changes need only layoutParts(). The
 * layout asks the overridable rect methods where things go, and hit testing uses the same rects,
 * so drawing and touch agree. A drag runs from beginTracking(), which stores the grab offset and
 * starting value, through continueTracking() to either endTracking() or cancelTracking().
 */
#include "platform/views/Slider.h"

#include "platform/views/GestureRecognizer.h"
#include "platform/views/ImageView.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr double kAnimationSeconds = 0.3;
// The thumb takes touches this far around it.
constexpr qreal kThumbTouchMargin = 10;
// Between an end picture and the track.
constexpr qreal kValueImageGap = 8;

} // namespace

Slider::Slider(const QRectF& frame)
    : Control(frame) {
    // The parts take no touches themselves, so dragging is left to the slider's own tracking
    // methods.
    const auto make = [this] {
        auto* view = new ImageView();
        view->setUserInteractionEnabled(false);
        addSubview(view);
        return view;
    };
    // Creation order is stacking order: the thumb comes last so that it covers the place where the
    // two track pieces meet. All five views must exist before applyLook(), which uses them without
    // checks.
    minimumValueView_ = make();
    maximumValueView_ = make();
    maximumTrack_ = make();
    minimumTrack_ = make();
    thumb_ = make();
    thumb_->setShadowColor(QColor(0, 0, 0));
    // Virtual calls made during construction reach Slider's own versions, so a subclass's rect
    // overrides take effect only from a later layout.
    applyLook();
    layoutParts();
}

Slider::~Slider() = default;

// Matches the whole state value exactly and otherwise falls back to the normal picture. A null
// picture stored for a state counts as unset; with no normal entry the result is null, which
// applyLook() takes as a request for the plain look.
Image Slider::forState(const std::map<unsigned, Image>& images, unsigned state) {
    if (const auto it = images.find(state); it != images.end() && !it->second.isNull()) {
        return it->second;
    }
    const auto normal = images.find(StateNormal);
    return normal != images.end() ? normal->second : Image();
}

// ---- Value ----

void Slider::setValue(float value, bool animated) {
    // std::clamp requires its lower bound not to exceed its upper one; the inner max guarantees
    // that.
    value_ = std::clamp(value, minimum_, std::max(minimum_, maximum_));
    if (animated) {
        // value_ has already changed at this point; only the frames move gradually.
        View::animate(kAnimationSeconds, [this] { layoutParts(); });
    } else {
        layoutParts();
    }
}

// A minimum above the maximum pulls the maximum up with it. With range 0 to 1 and value 0.5, a
// minimum of 5 gives range 5 to 5 and value 5.
void Slider::setMinimumValue(float minimum) {
    minimum_ = minimum;
    maximum_ = std::max(maximum_, minimum_);
    setValue(value_);
}

void Slider::setMaximumValue(float maximum) {
    maximum_ = maximum;
    minimum_ = std::min(minimum_, maximum_);
    setValue(value_);
}

// ---- Look ----

QColor Slider::minimumTrackTintColor() const {
    // An invalid colour means unset. The tint is looked up on each call, which is why
    // tintColorDidChange() has to restyle.
    return minimumTrackTint_.isValid() ? minimumTrackTint_ : tintColor();
}

void Slider::setMinimumTrackTintColor(const QColor& color) {
    minimumTrackTint_ = color;
    applyLook();
}

void Slider::setMaximumTrackTintColor(const QColor& color) {
    maximumTrackTint_ = color;
    applyLook();
}

void Slider::setThumbTintColor(const QColor& color) {
    thumbTint_ = color;
    applyLook();
}

void Slider::setThumbImage(const Image& image, unsigned state) {
    thumbImages_[state] = image;
    applyLook();
}

Image Slider::thumbImageForState(unsigned state) const {
    return forState(thumbImages_, state);
}

void Slider::setMinimumTrackImage(const Image& image, unsigned state) {
    minimumTrackImages_[state] = image;
    applyLook();
}

Image Slider::minimumTrackImageForState(unsigned state) const {
    return forState(minimumTrackImages_, state);
}

void Slider::setMaximumTrackImage(const Image& image, unsigned state) {
    maximumTrackImages_[state] = image;
    applyLook();
}

Image Slider::maximumTrackImageForState(unsigned state) const {
    return forState(maximumTrackImages_, state);
}

void Slider::setMinimumValueImage(const Image& image) {
    minimumValueImage_ = image;
    applyLook();
}

void Slider::setMaximumValueImage(const Image& image) {
    maximumValueImage_ = image;
    applyLook();
}

// Safe to repeat: each branch undoes what the other one shows, since a state change can switch the
// thumb between picture and plain disc. Shadow offset and radius may stay behind because zero
// opacity hides them.
void Slider::applyLook() {
    const unsigned now = state();
    const Image thumbImage = thumbImageForState(now);
    thumb_->setImage(thumbImage);
    if (thumbImage.isNull()) {
        thumb_->setBackgroundColor(thumbTint_);
        thumb_->setCornerRadius(kThumbSize / 2);
        thumb_->setShadowOpacity(0.25);
        thumb_->setShadowOffset(QSizeF(0, 3));
        thumb_->setShadowRadius(3);
        thumb_->setBorderWidth(0.5);
        thumb_->setBorderColor(QColor(0, 0, 0, 25));
    } else {
        thumb_->setBackgroundColor(QColor());
        thumb_->setCornerRadius(0);
        thumb_->setShadowOpacity(0);
        thumb_->setBorderWidth(0);
    }
    const auto styleTrack = [](ImageView* track, const Image& image, const QColor& color) {
        track->setImage(image);
        track->setBackgroundColor(image.isNull() ? color : QColor());
        track->setCornerRadius(image.isNull() ? kTrackHeight / 2 : 0);
    };
    styleTrack(minimumTrack_, minimumTrackImageForState(now), minimumTrackTintColor());
    styleTrack(maximumTrack_, maximumTrackImageForState(now), maximumTrackTint_);
    minimumValueView_->setImage(minimumValueImage_);
    minimumValueView_->setHidden(minimumValueImage_.isNull());
    maximumValueView_->setImage(maximumValueImage_);
    maximumValueView_->setHidden(maximumValueImage_.isNull());
    // Disabled, everything but the thumb fades (the thumb stays opaque over the track).
    const qreal alpha = isEnabled() ? 1 : 0.5;
    for (ImageView* part : {minimumTrack_.data(), maximumTrack_.data(), minimumValueView_.data(),
                            maximumValueView_.data()}) {
        part->setAlpha(alpha);
    }
    // Picture sizes feed the track height, thumb size and track ends, so a new look needs a new
    // layout.
    layoutParts();
}

void Slider::stateDidChange() {
    Control::stateDidChange();
    applyLook();
}

void Slider::tintColorDidChange() {
    Control::tintColorDidChange();
    applyLook();
}

// ---- Geometry ----

QRectF Slider::minimumValueImageRectForBounds(const QRectF& bounds) const {
    const QSizeF size = minimumValueImage_.size();
    return QRectF(bounds.left(), bounds.center().y() - size.height() / 2, size.width(),
                  size.height());
}

QRectF Slider::maximumValueImageRectForBounds(const QRectF& bounds) const {
    const QSizeF size = maximumValueImage_.size();
    return QRectF(bounds.right() - size.width(), bounds.center().y() - size.height() / 2,
                  size.width(), size.height());
}

// End pictures shorten the track. In bounds 200 wide, a 20 wide picture at each end leaves 28 to
// 172. The minimum track's picture sets the height for both pieces.
QRectF Slider::trackRectForBounds(const QRectF& bounds) const {
    qreal left = bounds.left();
    qreal right = bounds.right();
    if (!minimumValueImage_.isNull()) {
        left = minimumValueImageRectForBounds(bounds).right() + kValueImageGap;
    }
    if (!maximumValueImage_.isNull()) {
        right = maximumValueImageRectForBounds(bounds).left() - kValueImageGap;
    }
    qreal height = kTrackHeight;
    const Image image = minimumTrackImageForState(state());
    if (!image.isNull()) {
        height = image.size().height();
    }
    return QRectF(left, bounds.center().y() - height / 2, std::max<qreal>(0, right - left), height);
}

QSizeF Slider::thumbSize() const {
    const Image image = thumbImageForState(state());
    return image.isNull() ? QSizeF(kThumbSize, kThumbSize) : image.size();
}

QRectF Slider::thumbRectForBounds(const QRectF& bounds, const QRectF& trackRect,
                                  float value) const {
    const QSizeF size = thumbSize();
    const float span = maximum_ - minimum_;
    // An empty range puts the thumb at the start instead of dividing by zero.
    const qreal fraction = span > 0 ? std::clamp((value - minimum_) / span, 0.0f, 1.0f) : 0;
    // The thumb travels the track width less its own, keeping it inside the track. On a track from
    // 0 to 200 with a 28 wide thumb, fraction 0.5 gives x 86 and centre 100.
    const qreal x = trackRect.left() + (trackRect.width() - size.width()) * fraction;
    return QRectF(x, bounds.center().y() - size.height() / 2, size.width(), size.height());
}

QSizeF Slider::sizeThatFits(const QSizeF& size) const {
    return QSizeF(size.width() > 0 ? size.width() : bounds().width(),
                  std::max(kHeight, thumbSize().height()));
}

void Slider::layoutParts() {
    const QRectF area = bounds();
    const QRectF track = trackRectForBounds(area);
    const QRectF thumb = thumbRectForBounds(area, track, value_);
    // The filled piece ends under the thumb's centre. Clamping keeps both widths from going
    // negative when the centre falls outside the track, as an overridden thumb rect may cause.
    const qreal split = std::clamp(thumb.center().x(), track.left(), track.right());
    minimumTrack_->setFrame(
        QRectF(track.left(), track.top(), split - track.left(), track.height()));
    maximumTrack_->setFrame(QRectF(split, track.top(), track.right() - split, track.height()));
    thumb_->setFrame(thumb);
    if (!minimumValueImage_.isNull()) {
        minimumValueView_->setFrame(minimumValueImageRectForBounds(area));
    }
    if (!maximumValueImage_.isNull()) {
        maximumValueView_->setFrame(maximumValueImageRectForBounds(area));
    }
}

void Slider::layoutSubviews() {
    Control::layoutSubviews();
    layoutParts();
}

// ---- Tracking ----

float Slider::valueAt(qreal thumbCenterX) const {
    const QRectF track = trackRectForBounds(bounds());
    // Inverse of thumbRectForBounds(), and must change along with it: centre 100 on that 200 wide
    // track gives (100 - 14) / 172 = 0.5.
    const qreal travel = track.width() - thumbSize().width();
    // With no room to travel, every position means the minimum, and the division below is avoided.
    if (travel <= 0) {
        return minimum_;
    }
    const qreal fraction =
        std::clamp((thumbCenterX - track.left() - thumbSize().width() / 2) / travel, 0.0, 1.0);
    return minimum_ + static_cast<float>(fraction) * (maximum_ - minimum_);
}

bool Slider::beginTracking(Touch* touch, Event*) {
    const QPointF point = touch->locationInView(this);
    const QRectF thumb = thumbRectForBounds(bounds(), trackRectForBounds(bounds()), value_);
    if (!thumb
             .adjusted(-kThumbTouchMargin, -kThumbTouchMargin, kThumbTouchMargin, kThumbTouchMargin)
             .contains(point)) {
        return false;
    }
    // Keeps the thumb from jumping to the finger. Grabbed at 105 with its centre at 100, the
    // offset is 5, so a finger at 125 puts the centre at 120.
    grabOffset_ = point.x() - thumb.center().x();
    valueAtTouch_ = value_;
    trackingChanges_.changed(false, true);
    return true;
}

bool Slider::continueTracking(Touch* touch, Event*) {
    const float before = value_;
    setValue(valueAt(touch->locationInView(this).x() - grabOffset_));
    // Compares after clamping, so dragging on past an end sends no further events.
    if (continuous_ && value_ != before) {
        sendActionsForControlEvents(ValueChanged);
    }
    return true;
}

void Slider::endTracking(Touch*, Event*) {
    // A ValueChanged handler may delete the slider; the guarded pointer then turns null and the
    // member access below is skipped.
    const QPointer<Slider> self(this);
    if (!continuous_ && value_ != valueAtTouch_) {
        sendActionsForControlEvents(ValueChanged);
    }
    if (self) {
        trackingChanges_.changed(true, false);
    }
}

void Slider::cancelTracking(Event* event) {
    Control::cancelTracking(event);
    trackingChanges_.changed(true, false);
}

// While the thumb is held, recognisers on other views are refused, so a scrolling ancestor cannot
// take over the drag. The slider's own are left to Control.
bool Slider::gestureRecognizerShouldBegin(GestureRecognizer* recognizer) {
    if (isTracking() && recognizer != nullptr && recognizer->view() != this) {
        return false;
    }
    return Control::gestureRecognizerShouldBegin(recognizer);
}

} // namespace platform
