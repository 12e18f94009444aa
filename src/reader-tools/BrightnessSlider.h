#pragma once
// A slider for the brightness of a picked colour: its track is a gradient from the colour at
// full brightness (left) to black (right). The value runs the other way round: value 0 at the
// left end is brightness 1.

#include "platform/views/GradientLayer.h"
#include "platform/views/Slider.h"
#include "reader-tools/HSVColor.h"

#include <QtCore/QPointer>

class BrightnessSlider : public platform::Slider {
    Q_OBJECT

public:
    static constexpr qreal kTrackHeight = 8;
    static constexpr qreal kTrackCornerRadius = 4;

    explicit BrightnessSlider(const QRectF& frame = QRectF(), double brightness = 1);

    platform::GradientLayer* colorLayer() const { return colorLayer_; }
    double brightness() const { return 1.0 - double(value()); }

    // Recolours the track for the colour's hue and saturation; with `updateBrightness` the
    // thumb also moves (animated) to the colour's brightness.
    void updateWithHSVColor(const HSVColor& hsv, bool updateBrightness);
    // Sizes the gradient to the track and puts its ends under the thumb's centre at either end.
    void layoutColorLayer();

protected:
    void layoutSubviews() override;

private:
    QPointer<platform::GradientLayer> colorLayer_;
    QSizeF laidOutSize_;
};
