#pragma once
// The slide-in panel state that every controller can carry as a host: the panel's navigation
// controller, the dimming mask under it, the page last revealed, whether a slide runs, and the
// controller to tell about the panel's life. The values live beside the controller (a hidden
// child object that goes with it) and are absent until set. Main thread; the observer is read
// and written under the host's own lock.

#include <QtCore/QPointer>

namespace platform {
class NavigationController;
class View;
class ViewController;
} // namespace platform

class RightSlide_Property {
public:
    // The dimming colour of the mask: white 0 at alpha 0.5.
    static constexpr double kMaskAlpha = 0.5;

    static platform::NavigationController* slideNaviVC(const platform::ViewController& host);
    // Makes the panel's navigation controller (a SlideNaviController over `host`, drag-back on
    // except on a tablet) when there is none; answers the panel.
    static platform::NavigationController* generateNaviVC(platform::ViewController& host);
    // The host keeps `navigation` as its panel (and holds it).
    static void setSlideNaviVC(platform::ViewController& host,
                               platform::NavigationController* navigation);
    // Forgets the panel; one the host held alone goes with it.
    static void clearNaviVC(platform::ViewController& host);

    static platform::View* slideMaskView(const platform::ViewController& host);
    // The mask over the host's view bounds, tap or swipe right on it closes the panel.
    static platform::View* generateMaskView(platform::ViewController& host);
    static void clearMaskView(platform::ViewController& host);

    static platform::ViewController* slideVC(const platform::ViewController& host);
    // Stores only a page other than the stored one.
    static void setSlideVC(platform::ViewController& host, platform::ViewController* page);

    static bool isAnimating(const platform::ViewController& host);
    static void setIsAnimating(platform::ViewController& host, bool animating);

    static platform::ViewController* rsObserver(const platform::ViewController& host);
    static void setRsObserver(platform::ViewController& host, platform::ViewController* observer);

    // The mask's gesture action: the panel slides out.
    static void onTapOnMaskView(platform::ViewController& host);
};
