#pragma once
// The reader's slider: the filled track takes the colour it is given (the owner binds it to
// the accent), and with it the unfilled track takes the reader's fill colour of that moment,
// so both parts follow the theme through one binding.

#include "platform/views/Slider.h"

class VNSlider : public platform::Slider {
    Q_OBJECT

public:
    // The side of the square picture the unfilled track is drawn from.
    static constexpr qreal kTrackImageSide = 2;

    explicit VNSlider(const QRectF& frame = QRectF());

    // The filled track in `color`, the unfilled one in the reader's fill colour now.
    void setMinimumTrackTintColor(const QColor& color) override;
};
