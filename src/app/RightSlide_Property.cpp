/*
 * Stores and hands out what a host needs for its slide-in panel: the navigation controller, the
 * mask, the page, the animation flag and the observer, all kept in the host's RightSlideState.
 * Reading never creates that state, while the generate functions build their object on first use
 * and return the same one until it is cleared. The state records panel and mask through weak
 * pointers, and a panel is kept alive by being made a child of the state. Gestures on the mask
 * lead back to RXRightSlide, which hides the panel.
 */
#include "app/RightSlide_Property.h"

#include "app/RXRightSlide.h"
#include "app/RightSlideState.h"
#include "app/SlideNaviController.h"
#include "ui/PopupNavigationBar.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/SwipeGestureRecognizer.h"
#include "platform/views/TapGestureRecognizer.h"
#include "platform/views/View.h"
#include "platform/views/ViewController.h"

using platform::NavigationController;
using platform::View;
using platform::ViewController;

NavigationController* RightSlide_Property::slideNaviVC(const ViewController& host) {
    const RightSlideState* state = RightSlideState::of(host, false);
    return state ? state->slideNaviVC.data() : nullptr;
}

NavigationController* RightSlide_Property::generateNaviVC(ViewController& host) {
    // A second call before the panel is cleared returns the existing one, with its parent and drag
    // setting untouched.
    if (NavigationController* existing = slideNaviVC(host)) {
        return existing;
    }
    auto* panel = new SlideNaviController(NavigationController::barOfClass<PopupNavigationBar>());
    panel->setSlideParentVC(&host);
    // Dragging back is on for phones and off for tablets.
    panel->setCanDragBack(!platform::DeviceProfile::current().isPad());
    setSlideNaviVC(host, panel);
    return panel;
}

void RightSlide_Property::setSlideNaviVC(ViewController& host, NavigationController* navigation) {
    RightSlideState* state = RightSlideState::of(host, true);
    // Setting the current panel again must stop here, because the clearing below would otherwise
    // free the very panel being set.
    if (state->slideNaviVC == navigation) {
        return;
    }
    clearNaviVC(host);
    // A panel without a parent is adopted by the state and goes with the host. One that already
    // has a parent stays with it, and clearNaviVC later leaves its deletion to that owner.
    if (navigation && !navigation->parent()) {
        navigation->setParent(state);
    }
    state->slideNaviVC = navigation;
}

void RightSlide_Property::clearNaviVC(ViewController& host) {
    RightSlideState* state = RightSlideState::of(host, false);
    if (!state || !state->slideNaviVC) {
        return;
    }
    // The local copy is needed because the stored pointer is cleared first, so from here on the
    // host already answers that it has no panel.
    NavigationController* panel = state->slideNaviVC;
    state->slideNaviVC.clear();
    // A panel that was never shown has no view to take down, and the check avoids asking for one.
    if (panel->isViewLoaded()) {
        panel->view()->removeFromSuperview();
    }
    if (panel->parent() == state) {
        // Freed on the next turn, as the platform frees a controller nobody holds: the caller
        // may still be inside one of the panel's own calls.
        panel->setParent(nullptr);
        // The panel is also the context of the queued call, so the call is dropped if something
        // deletes the panel earlier. Having no parent now, it is not deleted along with the state
        // either, and this call remains responsible for it.
        QMetaObject::invokeMethod(
            panel, [panel] { delete panel; }, Qt::QueuedConnection);
    }
}

View* RightSlide_Property::slideMaskView(const ViewController& host) {
    const RightSlideState* state = RightSlideState::of(host, false);
    return state ? state->slideMaskView.data() : nullptr;
}

View* RightSlide_Property::generateMaskView(ViewController& host) {
    RightSlideState* state = RightSlideState::of(host, true);
    if (state->slideMaskView) {
        return state->slideMaskView;
    }
    // The size is taken from the host's view once, when the mask is made; the caller still has to
    // place the mask in a view.
    auto* mask = new View(host.view()->bounds());
    mask->setBackgroundColor(QColor::fromRgbF(0, 0, 0, kMaskAlpha));
    // The handler holds the host weakly, so a gesture arriving after the host is gone does
    // nothing. Tap and right swipe share this handler and close the panel alike.
    QPointer<ViewController> target(&host);
    const auto close = [target](platform::GestureRecognizer*) {
        if (target) {
            onTapOnMaskView(*target);
        }
    };
    auto* tap = new platform::TapGestureRecognizer;
    tap->addTarget(&host, close);
    mask->addGestureRecognizer(tap);
    auto* swipe = new platform::SwipeGestureRecognizer;
    swipe->setDirection(platform::SwipeGestureRecognizer::Right);
    swipe->addTarget(&host, close);
    mask->addGestureRecognizer(swipe);
    state->slideMaskView = mask;
    return mask;
}

void RightSlide_Property::clearMaskView(ViewController& host) {
    RightSlideState* state = RightSlideState::of(host, false);
    if (!state || !state->slideMaskView) {
        return;
    }
    View* mask = state->slideMaskView;
    state->slideMaskView.clear();
    mask->removeFromSuperview();
}

ViewController* RightSlide_Property::slideVC(const ViewController& host) {
    const RightSlideState* state = RightSlideState::of(host, false);
    return state ? state->slideVC.data() : nullptr;
}

void RightSlide_Property::setSlideVC(ViewController& host, ViewController* page) {
    // State is made only to store a real page; clearing the page of a host that never had a state
    // leaves it without one.
    RightSlideState* state = RightSlideState::of(host, page != nullptr);
    if (state && state->slideVC != page) {
        state->slideVC = page;
    }
}

bool RightSlide_Property::isAnimating(const ViewController& host) {
    const RightSlideState* state = RightSlideState::of(host, false);
    return state && state->isAnimating.value_or(false);
}

void RightSlide_Property::setIsAnimating(ViewController& host, bool animating) {
    RightSlideState* state = RightSlideState::of(host, animating);
    if (state) {
        // Not animating is stored as an empty value, which isAnimating reads as false, the same
        // answer as for a host without state.
        state->isAnimating = animating ? std::optional<bool>(true) : std::nullopt;
    }
}

ViewController* RightSlide_Property::rsObserver(const ViewController& host) {
    RightSlideState* state = RightSlideState::of(host, false);
    if (!state) {
        return nullptr;
    }
    // The lock covers fetching the container and reading its object, matching the setter. The
    // answer is null when the observer has gone or is not a view controller.
    const std::lock_guard<std::mutex> guard(state->lock);
    return state->rsObserver ? qobject_cast<ViewController*>(state->rsObserver->object()) : nullptr;
}

void RightSlide_Property::setRsObserver(ViewController& host, ViewController* observer) {
    RightSlideState* state = RightSlideState::of(host, observer != nullptr);
    if (!state) {
        return;
    }
    const std::lock_guard<std::mutex> guard(state->lock);
    // Wrapping keeps the reference weak, so being an observer does not prolong a controller's
    // life.
    state->rsObserver = observer ? WeakObjectContainer::wrapObject(observer) : nullptr;
}

void RightSlide_Property::onTapOnMaskView(ViewController& host) {
    RXRightSlide::hideSlideVCAnimated(host, true);
}
