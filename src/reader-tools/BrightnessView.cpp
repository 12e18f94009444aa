/*
 * Sets up a black view that ignores touches and optionally records a minimum brightness.
 */
#include "reader-tools/BrightnessView.h"

BrightnessView::BrightnessView(const QRectF& frame)
    : View(frame) {
    setBackgroundColor(Qt::black);
    setUserInteractionEnabled(false);
}

BrightnessView::BrightnessView(const QRectF& frame, float minBrightness)
    : BrightnessView(frame) {
    minBrightness_ = minBrightness;
}
