/*
 * Refreshes both parts of the slider's track from a single colour setter.
 */
#include "reader-tools/VNSlider.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "ui/FlatUI.h"

VNSlider::VNSlider(const QRectF& frame)
    : Slider(frame) {}

void VNSlider::setMinimumTrackTintColor(const QColor& color) {
    Slider::setMinimumTrackTintColor(color);
    // The fill colour is read once per call, so the unfilled track keeps it until this setter runs
    // again.
    const QColor fill =
        ReaderManager::sharedManager().colorWithKey(ReaderManager::ReaderColorKeyFill);
    setMaximumTrackImage(FlatUI::imageWithColorWidth(fill, kTrackImageSide), StateNormal);
}
