/*
 * Reads the size of a pixel and the window's width, each with a fallback.
 */
#include "src/store/StoreMetrics.h"

#include "src/app/AppDelegateRoots.h"

#include "platform/views/Screen.h"
#include "platform/views/Window.h"

namespace storemetrics {

double onePixel() {
    const double scale = platform::Screen::mainScreen().scale();
    // A scale of 2 gives 0.5; a scale of zero or less gives 1.
    return scale > 0 ? 1 / scale : 1;
}

double windowWidth() {
    if (const AppDelegateRoots* roots = AppDelegateRoots::current()) {
        if (const platform::Window* window = roots->window()) {
            return window->bounds().width();
        }
    }
    return platform::Screen::mainScreen().bounds().width();
}

} // namespace storemetrics
