/*
 * Both functions snap in device pixels and divide back; at scale 2, 10.2 rounds to 10 and ceils to
 * 10.5.
 */
#include "epub/layout/KXPixelGrid.h"

#include <cmath>

double roundToPixelGrid(double value, double scale) {
    const float product = float(value * scale);
    return double(std::round(product)) / scale;
}

double ceilToPixelGrid(double value, double scale) {
    const float product = float(value * scale);
    return double(std::ceil(product)) / scale;
}
