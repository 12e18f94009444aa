#pragma once
// An axis label of the line chart: bold 10-point text, centred, shrinking to fit its width,
// on any number of lines, over a clear background; it takes touches.

#include "platform/views/Label.h"

class QVChartLabel : public platform::Label {
    Q_OBJECT

public:
    explicit QVChartLabel(const QRectF& frame = QRectF());
};
