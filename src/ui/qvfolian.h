#pragma once
// Cropping pictures in bitmap pixels, the middle part of a wide cover, and the watermark added
// to pictures the reader shares to the messaging platform.

#include "platform/views/Image.h"

#include <QtCore/QRectF>

class qvfolian {
public:
    static constexpr const char* kWaterMarkImageName = "qvfolian_water_mark";

    // That part of the bitmap (pixels), at scale 1.
    static platform::Image imageCroppedToRect(const platform::Image& image, const QRectF& rect);
    // Watermark in the bottom-right corner, at its own pixel size, on a canvas of the picture's
    // pixel size at scale 1.
    static platform::Image imageByAddingQVFolianWaterMark(const platform::Image& image);
};

// The middle of the picture: the share `rate` of the width dropped on each side.
platform::Image imageCroppedByLRRate(const platform::Image& image, double rate);
