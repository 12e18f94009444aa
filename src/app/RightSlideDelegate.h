#pragma once
// What a controller answers as the host of slide-in panels beyond the shared operations of
// RXRightSlide: whether its panel pages show a close item. The reading screens answer yes on
// every device.

#include "platform/core/DeviceProfile.h"

class RightSlideDelegate {
public:
    virtual ~RightSlideDelegate() = default;
    // Yes on a tablet.
    virtual bool needCloseBtn() const { return platform::DeviceProfile::current().isPad(); }
};
