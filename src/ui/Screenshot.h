#pragma once
// Pictures of a view as shown now, and an image view showing such a picture (the reader flies a
// picture of the reading screen back to the shelf with it).

#include "platform/views/Image.h"

#include <memory>

namespace platform {
class ImageView;
class View;
} // namespace platform

class Screenshot {
public:
    // The view's bounds at the screen's scale, transparency kept.
    static platform::Image screenshot(platform::View& view);
    // The same, opaque, at `scale` pixels per point (0: the screen's scale).
    static platform::Image screenshotWithQuality(platform::View& view, double scale);
    // An image view with the view's frame showing screenshotWithQuality(view, 0).
    static std::unique_ptr<platform::ImageView> screenshotView(platform::View& view);
};
