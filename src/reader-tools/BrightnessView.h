#pragma once
// A plain black view that lets every touch through to what lies below, holding a brightness
// and the least brightness it was made for. It does not change its own alpha from them.

#include "platform/views/View.h"

class BrightnessView : public platform::View {
    Q_OBJECT

public:
    explicit BrightnessView(const QRectF& frame = QRectF());
    BrightnessView(const QRectF& frame, float minBrightness);

    float minBrightness() const { return minBrightness_; }
    float brightness() const { return brightness_; }
    void setBrightness(float brightness) { brightness_ = brightness; }

private:
    float minBrightness_ = 0;
    float brightness_ = 0;
};
