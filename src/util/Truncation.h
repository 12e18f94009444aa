#pragma once
// Cutting reals to integers the way C casts them (towards zero), without the undefined
// behaviour of values past the 64-bit range: those are held at its ends, and NaN gives 0.

#include <QtCore/QtGlobal>

#include <cmath>
#include <limits>

inline qint64 truncatedToInt64(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    constexpr double kLimit = 9.2233720368547758e18; // 2^63
    if (value >= kLimit) {
        return std::numeric_limits<qint64>::max();
    }
    if (value <= -kLimit) {
        return std::numeric_limits<qint64>::min();
    }
    return qint64(value);
}
