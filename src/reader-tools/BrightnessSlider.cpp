/*
 * Draws a brightness slider as a gradient layer beneath the control's own track, which is made
 * transparent. The layer is fitted to the track on creation and again whenever the bounds change
 * size, while its colours come only from updateWithHSVColor.
 */
#include "reader-tools/BrightnessSlider.h"

BrightnessSlider::BrightnessSlider(const QRectF& frame, double brightness)
    : Slider(frame) {
    colorLayer_ = new platform::GradientLayer();
    colorLayer_->setStartPoint(QPointF(0, 0.5));
    colorLayer_->setEndPoint(QPointF(1, 0.5));
    colorLayer_->setCornerRadius(kTrackCornerRadius);
    colorLayer_->setClipsToBounds(true);
    colorLayer_->setUserInteractionEnabled(false);
    insertSubview(colorLayer_, 0);

    setMinimumTrackTintColor(Qt::transparent);
    setMaximumTrackTintColor(Qt::transparent);
    setBackgroundColor(Qt::transparent);
    setMinimumValue(0);
    setMaximumValue(1);
    // The value is the inverse of the brightness: 0.8 puts the thumb at 0.2.
    setValue(float(1.0 - brightness), false);
    layoutColorLayer();
}

void BrightnessSlider::layoutColorLayer() {
    const QRectF box = bounds();
    laidOutSize_ = box.size();
    const QRectF track = trackRectForBounds(box);
    const QRectF thumb = thumbRectForBounds(box, track, 0);
    if (track.width() <= 0) {
        return;
    }
    performWithoutAnimation([&] {
        colorLayer_->setBounds(QRectF(0, 0, track.width(), kTrackHeight));
        // With a 200-wide track in a 200-wide box and a 28-wide thumb, a is 28 / 200 * 0.5 = 0.07,
        // which is 14 points in: the thumb's centre at the left end.
        colorLayer_->setPosition(box.center());
        // The colours run between the thumb's centres at the two ends.
        const qreal a = (track.width() - (box.width() - thumb.width())) / track.width() * 0.5;
        colorLayer_->setLocations({a, 1 - a});
    });
}

void BrightnessSlider::layoutSubviews() {
    Slider::layoutSubviews();
    // A slider made before its final width gets its gradient laid out again.
    if (bounds().size() != laidOutSize_) {
        layoutColorLayer();
    }
}

void BrightnessSlider::updateWithHSVColor(const HSVColor& hsv, bool updateBrightness) {
    performWithoutAnimation([&] {
        colorLayer_->setColors(
            {HSVColor{hsv.h, hsv.s, 1}.color(), HSVColor{hsv.h, hsv.s, 0}.color()});
    });
    // Without the flag the thumb stays put.
    if (updateBrightness) {
        setValue(float(1.0 - hsv.v), true);
    }
}
