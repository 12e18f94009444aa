#pragma once
// The axis charts take their data as a list of one-entry dictionaries: the key is the x datum
// (shown as the x label) and the value the y datum (a number).

#include "platform/views/Animation.h"

#include <QtCore/QVariantList>

struct QVChartData {
    QVariantList x;
    QVariantList y;

    // Elements that are not dictionaries are skipped. Of a dictionary with several entries the
    // first key is taken together with its own value.
    static QVChartData split(const QVariantList& list);
    // A chart takes its data once: while `kept` is empty it becomes `list` and the x and y
    // data are split from it; true then, false (nothing changed) when data was kept already.
    static bool takeOnce(const QVariantList& list, QVariantList& kept, QVariantList& x,
                         QVariantList& y);
    // The largest y datum that is a number, read as a 32-bit float; 0 when there is none.
    static float maxNumber(const QVariantList& values);
    // The charts' drawing animation: "strokeEnd" from 0 to 1 over `seconds`, easing in and out.
    static platform::LayerAnimation strokeEndAnimation(double seconds);
};
