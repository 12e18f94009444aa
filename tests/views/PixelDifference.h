#pragma once
// Comparing drawn pictures where two ways of drawing may round a level apart.

#include <QtGui/QImage>

#include <algorithm>
#include <cstdlib>

namespace pixeldifference {

// The largest difference of a colour channel between two pictures of one size.
inline int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

} // namespace pixeldifference
