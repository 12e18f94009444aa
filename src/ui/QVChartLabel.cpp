/*
 * The constructor sets the label's whole look once, after the base class has taken the frame.
 */
#include "ui/QVChartLabel.h"

QVChartLabel::QVChartLabel(const QRectF& frame)
    : platform::Label(frame) {
    setFont(platform::boldSystemFont(10));
    setBackgroundColor(Qt::transparent);
    setTextAlignment(platform::TextAlignment::Center);
    setUserInteractionEnabled(true);
    setAdjustsFontSizeToFitWidth(true);
    setNumberOfLines(0);
}
