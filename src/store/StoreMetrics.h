#pragma once
// The store cells' sizes that differ between phone and tablet, asked anew at each layout, and
// the few measures of the screen they read.

#include "src/ui/ListCellStyle.h"

namespace storemetrics {

inline double byIdiom(double phone, double tablet) {
    return ListCellStyle::isPad() ? tablet : phone;
}

// The side margin of store rows and title rows: 16, 24 on a tablet.
inline double margin() {
    return byIdiom(16, 24);
}

// The share of a cover's picture hidden at each side.
inline constexpr double kCoverCropRate = 0.17;

// One pixel of the main screen, in points.
double onePixel();
// The width of the app's window (the main screen's before the window exists).
double windowWidth();

} // namespace storemetrics
