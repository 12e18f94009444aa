#pragma once
// Slide-in panels, the host side: any controller reveals a page and hides its panel through
// these, whatever the device. On a phone inside a navigation controller the page is pushed; on
// a tablet (or without a navigation controller) the page slides in as a panel of its own
// navigation controller above a dimming mask, from the right edge or the left, over the host.
// The host is the selected tab's controller of the tablet root, or the calling controller when
// it is presented full screen (on a phone: the calling controller itself).

#include <QtCore/QRectF>

#include <functional>

namespace platform {
class NavigationController;
class ViewController;
} // namespace platform

class RXRightSlide {
public:
    using Completion = std::function<void()>;

    static constexpr double kSlideDuration = 0.3;
    static constexpr qreal kLegacyStatusBarHeight = 20;
    static constexpr int kTopInsetFromSystemVersion = 7;

    // `fromLeft` yes: the panel enters from the left edge. The completion runs only when a
    // panel slides in (not for a push on a phone, nor a push inside an open panel).
    static void revealSlideVC(platform::ViewController& controller, platform::ViewController* page,
                              bool fromLeft = false, Completion completion = {});
    static void revealSlideVC(platform::ViewController& controller, platform::ViewController* page,
                              Completion completion);
    // Closes the panel of this controller's host (on a phone: pops to the root).
    static void hideSlideVCAnimated(platform::ViewController& controller, bool animated,
                                    Completion completion = {});
    // The page last revealed on this controller's host.
    static platform::ViewController* currentRevealVC(platform::ViewController& controller);
    // The controller's own answer when it is a RightSlideDelegate; else yes on a tablet.
    static bool needCloseBtn(const platform::ViewController& controller);
    // Animates the host's panel to `newWidth`, keeping its right edge when it entered from the
    // right. `oldWidth` is not used.
    static void willChangeSlideWidth(platform::ViewController& controller, double newWidth,
                                     double oldWidth);
    // The host a reveal or hide from `controller` acts on.
    static platform::ViewController* _slideParentVC(platform::ViewController& controller);
    // The controller itself when it is a navigation controller, else its navigation controller.
    static platform::NavigationController*
    wrapperNavigationController(platform::ViewController& controller);

private:
    // On a tablet, the progress HUD is centred over `rect` of `panel`'s superview.
    static void centreHudOver(platform::ViewController& panel, const QRectF& rect);
    static void resetHudOffset();
};
