/*
 * Resolves the host a controller acts on, then pushes the page on a navigation controller or
 * slides it in as a panel over a mask. The panel, its page, the mask, the observer and the
 * animating flag are stored per host through RightSlide_Property, and that is how separate calls
 * find the same panel again. The flag stops a second slide from starting while one runs, and the
 * end handlers clear it. The observer is told before a reveal and both before and after a hide. On
 * a tablet the default HUD offset can follow the panel, and a completed hide resets it.
 */
#include "app/RXRightSlide.h"

#include "app/ChildVCDirection.h"
#include "app/RXRightSlideChild.h"
#include "app/RightSlideDelegate.h"
#include "app/RightSlideObserver.h"
#include "app/RightSlide_Property.h"
#include "ui/RXLayout.h"
#include "util/QEBConstants.h"

#include "platform/components/ProgressHud.h"
#include "platform/components/VerticalTabBarController.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/AnimationOptions.h"
#include "platform/views/Application.h"
#include "platform/views/NavigationBar.h"
#include "platform/views/NavigationController.h"
#include "platform/views/TabBarController.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"

#include <algorithm>

using platform::NavigationController;
using platform::View;
using platform::ViewController;

namespace {

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

// Gives null when no observer is stored or when the stored controller does not implement
// RightSlideObserver, so callers check the result.
RightSlideObserver* observerOf(const ViewController& host) {
    return dynamic_cast<RightSlideObserver*>(RightSlide_Property::rsObserver(host));
}

// The selected tab's controller of the tablet root in the key window, when there is one.
ViewController* selectedTabOfRoot() {
    platform::Window* window = platform::Application::shared().keyWindow();
    ViewController* root = window ? window->rootViewController() : nullptr;
    if (auto* tabs = qobject_cast<platform::TabBarController*>(root)) {
        return tabs->selectedViewController();
    }
    if (auto* tabs = qobject_cast<platform::VerticalTabBarController*>(root)) {
        return tabs->selectedViewController();
    }
    return nullptr;
}

// Version "9.3.1" gives 9. Text that is not a number gives 0, which counts as older than any
// version compared with here.
int majorSystemVersion() {
    return platform::DeviceProfile::current()
        .systemVersion()
        .section(QLatin1Char('.'), 0, 0)
        .toInt();
}

// The top inset of a panel: none on a phone of system 7 or later, else the status bar's
// height when the host covers the whole screen.
qreal panelTopInset(ViewController& host) {
    const platform::DeviceProfile device = platform::DeviceProfile::current();
    if (!device.isPad() && majorSystemVersion() >= RXRightSlide::kTopInsetFromSystemVersion) {
        return 0;
    }
    if (host.view()->frame().height() < device.screenSize().height()) {
        return 0;
    }
    // Taking the smaller side gives the bar's thickness even if the rectangle is turned: 1024 by
    // 20 and 20 by 1024 both give 20. A hidden bar of size zero still gives 20.
    const QRectF bar = device.statusBarFrame();
    return std::max(std::min(bar.height(), bar.width()), RXRightSlide::kLegacyStatusBarHeight);
}

const platform::AnimationOptions kEaseOut(platform::AnimationOptions::CurveEaseOut);

} // namespace

void RXRightSlide::revealSlideVC(ViewController& controller, ViewController* page,
                                 Completion completion) {
    revealSlideVC(controller, page, false, std::move(completion));
}

void RXRightSlide::revealSlideVC(ViewController& controller, ViewController* page, bool fromLeft,
                                 Completion completion) {
    if (!page) {
        return;
    }
    ViewController* host = _slideParentVC(controller);
    NavigationController* wrapper = wrapperNavigationController(*host);
    // A phone pushes the page on the navigation it is in.
    if (wrapper && !isPad()) {
        if (RightSlideObserver* observer = observerOf(*host)) {
            observer->onWillRevealSlideVC(page);
        }
        wrapper->pushViewController(page, true);
        return;
    }
    // The page remembers its host, so a later call from inside the panel can find it in
    // _slideParentVC.
    RXRightSlideChild::setSlideParentVC(*page, host);
    auto* pageNavigation = qobject_cast<NavigationController*>(page);
    // A navigation controller cannot be pushed on another one, so the open panel is dropped and
    // the page becomes the new panel below.
    if (RightSlide_Property::slideNaviVC(*host) && pageNavigation) {
        RightSlide_Property::clearNaviVC(*host);
        RightSlide_Property::setSlideVC(*host, nullptr);
    }
    // A first slide stores its page only when it ends, so a second reveal during that slide skips
    // this branch and stops at the animating check. Once the panel is open, another page is pushed
    // inside it and becomes the stored page.
    if (NavigationController* open = RightSlide_Property::slideNaviVC(*host);
        open && RightSlide_Property::slideVC(*host)) {
        if (page != RightSlide_Property::slideVC(*host)) {
            RightSlide_Property::setSlideVC(*host, page);
            open->pushViewController(page, true);
            RightSlide_Property::setIsAnimating(*host, false);
            return;
        }
    }
    if (RightSlide_Property::isAnimating(*host)) {
        return;
    }
    RightSlide_Property::setIsAnimating(*host, true);
    // The caller has to be stored before observerOf is asked below, or it would not hear of its
    // own reveal.
    RightSlide_Property::setRsObserver(*host, &controller);
    View* mask = RightSlide_Property::slideMaskView(*host);
    if (!mask) {
        mask = RightSlide_Property::generateMaskView(*host);
    }
    NavigationController* panel = pageNavigation;
    if (panel) {
        RightSlide_Property::setSlideNaviVC(*host, panel);
    } else {
        panel = RightSlide_Property::generateNaviVC(*host);
    }
    // The side is kept on the panel, where hiding and changing the width read it later.
    ChildVCDirection::setSlideDirection(*panel, fromLeft);
    if (RightSlideObserver* observer = observerOf(*host)) {
        observer->onWillRevealSlideVC(page);
    }
    mask->setAlpha(0);

    NavigationController* hostNavigation = host->navigationController();
    // The host's view lies below a visible navigation bar, while the panel covers the bar too. A
    // host 704 high under a bar of 44 gives 748; with a top inset of 20 the panel starts at 20 and
    // is 728 high.
    qreal hostHeight = host->view()->frame().height();
    if (hostNavigation && !hostNavigation->isNavigationBarHidden()) {
        hostHeight += hostNavigation->navigationBar()->frame().height();
    }
    const qreal top = panelTopInset(*host);
    const qreal width = QEBConstants::slidePageWidth();
    // When the page is itself the panel it must not be placed inside itself.
    if (panel != page) {
        panel->setViewControllers({page});
    }
    const qreal hostWidth = host->view()->bounds().width();
    // For a host 1024 wide and a panel of 600, the panel moves from 1024 to 424 on the right, or
    // from -600 to 0 on the left.
    const qreal startX = fromLeft ? -width : hostWidth;
    const qreal endX = fromLeft ? 0 : hostWidth - width;
    View* panelView = panel->view();
    panelView->setFrame(QRectF(startX, top, width, hostHeight - top));
    // The navigation controller's view is used when there is one, so that the mask and panel also
    // cover its bar. The mask is added first and therefore lies under the panel.
    ViewController* container = hostNavigation ? hostNavigation : host;
    container->view()->addSubview(mask);
    container->view()->addSubview(panelView);
    mask->setFrame(container->view()->bounds());
    panel->beginAppearanceTransition(true, true);

    // The controllers may be deleted during the slide, so the end handler checks these before
    // using them.
    QPointer<ViewController> hostGuard(host);
    QPointer<NavigationController> panelGuard(panel);
    QPointer<ViewController> pageGuard(page);
    QPointer<View> maskGuard(mask);
    View::animate(
        kSlideDuration, 0, kEaseOut,
        [panelView, maskGuard, endX] {
            RXLayout::resetOriginX(*panelView, endX);
            if (maskGuard) {
                maskGuard->setAlpha(1);
            }
        },
        [hostGuard, panelGuard, pageGuard, completion](bool) {
            // Ends the transition begun before the slide, even when the host is already gone.
            if (panelGuard) {
                panelGuard->endAppearanceTransition();
            }
            if (!hostGuard) {
                return;
            }
            RightSlide_Property::setSlideVC(*hostGuard, pageGuard);
            RightSlide_Property::setIsAnimating(*hostGuard, false);
            if (isPad() && panelGuard && RXRightSlideChild::adjustHudOffset(*panelGuard)) {
                centreHudOver(*panelGuard, panelGuard->view()->frame());
            }
            if (completion) {
                completion();
            }
        });
}

void RXRightSlide::hideSlideVCAnimated(ViewController& controller, bool animated,
                                       Completion completion) {
    ViewController* host = nullptr;
    // A controller on screen is resolved as in a reveal. One that is off screen but has a revealed
    // page stored on it is itself the host.
    if (controller.isViewLoaded() && controller.view()->window()) {
        host = _slideParentVC(controller);
    } else {
        host = RightSlide_Property::slideVC(controller) ? &controller : _slideParentVC(controller);
    }
    NavigationController* wrapper = wrapperNavigationController(*host);
    RightSlideObserver* observer = observerOf(*host);
    if (observer) {
        observer->onWillHideSlideVC(RightSlide_Property::slideVC(*host));
    }
    NavigationController* panel = RightSlide_Property::slideNaviVC(*host);
    // Without a panel the pages were pushed, so closing means popping to the root. Completion and
    // observer are called at once, without waiting for the pop's animation, and the observer gets
    // the controller now on top.
    if (!panel) {
        if (wrapper) {
            wrapper->popToRootViewControllerAnimated(animated);
        }
        if (completion) {
            completion();
        }
        if (observer) {
            observer->onDidHideSlideVC(wrapper ? wrapper->topViewController() : nullptr);
        }
        RightSlide_Property::setRsObserver(*host, nullptr);
        resetHudOffset();
        return;
    }
    if (RightSlide_Property::isAnimating(*host)) {
        return;
    }
    RightSlide_Property::setIsAnimating(*host, true);
    View* panelView = panel->view();
    // A panel 600 wide that came from the left leaves to -600; one from the right leaves to the
    // host's width.
    const qreal endX = ChildVCDirection::slideDirection(*panel) ? -panelView->bounds().width()
                                                                : host->view()->bounds().width();
    QPointer<ViewController> hostGuard(host);
    QPointer<ViewController> callerGuard(&controller);
    QPointer<View> maskGuard(RightSlide_Property::slideMaskView(*host));
    const auto slideOut = [panelView, maskGuard, endX] {
        RXLayout::resetOriginX(*panelView, endX);
        if (maskGuard) {
            maskGuard->setAlpha(0);
        }
    };
    panel->beginAppearanceTransition(false, animated);
    QPointer<NavigationController> panelGuard(panel);
    // Shared by the animated and the immediate close, so both clear the state in the same order.
    const auto finish = [hostGuard, callerGuard, panelGuard, completion](bool) {
        if (panelGuard) {
            panelGuard->endAppearanceTransition();
        }
        if (!hostGuard) {
            return;
        }
        ViewController& host = *hostGuard;
        // Held weakly because clearing the panel may delete the page; the observer then gets null.
        QPointer<ViewController> shown(RightSlide_Property::slideVC(host));
        RightSlide_Property::clearNaviVC(host);
        RightSlide_Property::clearMaskView(host);
        if (completion) {
            completion();
        }
        // The observer is read from the host, so it can be cleared only after this call. The
        // animating flag is also still set here and in the completion, so a reveal from either
        // that needs a new panel returns without opening one.
        if (RightSlideObserver* observer = observerOf(host)) {
            observer->onDidHideSlideVC(shown);
        }
        RightSlide_Property::setSlideVC(host, nullptr);
        RightSlide_Property::setRsObserver(host, nullptr);
        RightSlide_Property::setIsAnimating(host, false);
        resetHudOffset();
    };
    if (animated) {
        View::animate(kSlideDuration, 0, kEaseOut, slideOut, finish);
    } else {
        // Moves the panel to its end position and cleans up before the call returns.
        slideOut();
        finish(true);
    }
}

ViewController* RXRightSlide::currentRevealVC(ViewController& controller) {
    // A panel's first slide stores the page at its end, and a push on a phone does not store one.
    return RightSlide_Property::slideVC(*_slideParentVC(controller));
}

bool RXRightSlide::needCloseBtn(const ViewController& controller) {
    if (const auto* host = dynamic_cast<const RightSlideDelegate*>(&controller)) {
        return host->needCloseBtn();
    }
    return RightSlideDelegate().needCloseBtn();
}

void RXRightSlide::willChangeSlideWidth(ViewController& controller, double newWidth, double) {
    ViewController* host = _slideParentVC(controller);
    NavigationController* panel = RightSlide_Property::slideNaviVC(*host);
    if (!panel) {
        return;
    }
    const QRectF frame = panel->view()->frame();
    // With a host 1024 wide, a new width of 700 puts a right panel at x 324; a left panel keeps
    // its x and grows to the right.
    const qreal x = ChildVCDirection::slideDirection(*panel)
                        ? frame.x()
                        : host->view()->bounds().width() - newWidth;
    const QRectF target(x, frame.y(), newWidth, frame.height());
    // The HUD is centred over the target frame, since the panel has not moved yet.
    if (isPad()) {
        centreHudOver(*panel, target);
    }
    QPointer<View> panelView(panel->view());
    View::animate(kSlideDuration, 0, kEaseOut, [panelView, target] {
        if (panelView) {
            panelView->setFrame(target);
        }
    });
}

ViewController* RXRightSlide::_slideParentVC(ViewController& controller) {
    ViewController* candidate = &controller;
    if (isPad()) {
        if (ViewController* selected = selectedTabOfRoot()) {
            candidate = selected;
        } else if (ViewController* panelHost = RXRightSlideChild::slideParentVC(controller)) {
            // Without the tablet's tab root, a page inside a panel acts on the panel's host (a
            // controller presented full screen), so its pages are pushed inside that panel.
            candidate = panelHost;
        }
    }
    // Checked last so that it overrides the selected tab: a full screen controller covers the
    // tabs, and a panel on the tab would open beneath it.
    if (controller.presentingViewController() &&
        controller.modalPresentationStyle() == ViewController::ModalPresentationStyle::FullScreen) {
        return &controller;
    }
    return candidate;
}

NavigationController* RXRightSlide::wrapperNavigationController(ViewController& controller) {
    if (auto* navigation = qobject_cast<NavigationController*>(&controller)) {
        return navigation;
    }
    return controller.navigationController();
}

void RXRightSlide::centreHudOver(ViewController& panel, const QRectF& rect) {
    View* holder = panel.view()->superview();
    platform::Window* window = platform::Application::shared().keyWindow();
    if (!holder || !window) {
        return;
    }
    const QRectF inWindow = holder->convertRectToView(rect, nullptr);
    platform::ProgressHud::Style style = platform::ProgressHud::defaultStyle();
    // In a window 1024 wide, a panel of 600 at x 424 has its centre at 724, so the offset is 724 -
    // 512 = 212. The vertical offset stays 0.
    style.offsetFromCenter = QPointF(inWindow.center().x() - window->frame().width() / 2, 0);
    platform::ProgressHud::setDefaultStyle(style);
}

void RXRightSlide::resetHudOffset() {
    // The current style is read, changed and written back, so its other settings are kept.
    platform::ProgressHud::Style style = platform::ProgressHud::defaultStyle();
    style.offsetFromCenter = QPointF();
    platform::ProgressHud::setDefaultStyle(style);
}
