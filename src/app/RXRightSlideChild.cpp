/*
 * Stores a weak link from a page to the host of its panel in the page's RightSlideState, under
 * that state's lock, and builds the page's left bar item from this link and the navigation stack.
 * The link must be set before setupCloseOrBackBarButtonItem runs, because the close item is chosen
 * only when a host is found. The handlers of both items act on the page as it is at the tap, and
 * closeSlideVC picks the way out.
 */
#include "app/RXRightSlideChild.h"

#include "app/RXRightSlide.h"
#include "app/RightSlideChild.h"
#include "app/RightSlideState.h"
#include "ui/NaviBarItem.h"

#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/ViewController.h"

using platform::ViewController;

ViewController* RXRightSlideChild::slideParentVC(const ViewController& page) {
    RightSlideState* state = RightSlideState::of(page, false);
    if (!state) {
        return nullptr;
    }
    const std::lock_guard<std::mutex> guard(state->lock);
    // qobject_cast passes a null object on as null, so an emptied container reads the same as no
    // host.
    return state->slideParentVC ? qobject_cast<ViewController*>(state->slideParentVC->object())
                                : nullptr;
}

void RXRightSlideChild::setSlideParentVC(ViewController& page, ViewController* host) {
    // The flag is true only when there is a host to store; without a state, clearing has nothing
    // to drop.
    RightSlideState* state = RightSlideState::of(page, host != nullptr);
    if (!state) {
        return;
    }
    const std::lock_guard<std::mutex> guard(state->lock);
    state->slideParentVC = host ? WeakObjectContainer::wrapObject(host) : nullptr;
}

double RXRightSlideChild::requireWidth(const ViewController& page) {
    // A page of another class is answered by a default-constructed RightSlideChild, which keeps
    // the defaults in that class alone.
    if (const auto* child = dynamic_cast<const RightSlideChild*>(&page)) {
        return child->requireWidth();
    }
    return RightSlideChild().requireWidth();
}

bool RXRightSlideChild::adjustHudOffset(const ViewController& page) {
    if (const auto* child = dynamic_cast<const RightSlideChild*>(&page)) {
        return child->adjustHudOffset();
    }
    return RightSlideChild().adjustHudOffset();
}

void RXRightSlideChild::setupCloseOrBackBarButtonItem(ViewController& page) {
    platform::NavigationController* navigation = page.navigationController();
    // The items can outlive the page, so their handlers hold a QPointer, which turns null when the
    // page is destroyed.
    QPointer<ViewController> target(&page);
    if (navigation && navigation->viewControllers().size() >= 2) {
        page.navigationItem()->setLeftBarButtonItem(
            NaviBarItem::backItemWithTarget(&page, [target](auto*, auto*) {
                if (target) {
                    onTapBackItem(*target);
                }
            }));
        return;
    }
    ViewController* host = slideParentVC(page);
    if (host && RXRightSlide::needCloseBtn(*host)) {
        page.navigationItem()->setLeftBarButtonItem(
            NaviBarItem::closeItemWithTarget(&page, [target](auto*, auto*) {
                if (target) {
                    closeSlideVC(*target);
                }
            }));
    }
}

void RXRightSlideChild::onTapBackItem(ViewController& page) {
    platform::NavigationController* navigation = page.navigationController();
    // The stack is read again at the tap, since it may have changed after the item was made.
    if (!navigation || navigation->viewControllers().size() == 1) {
        closeSlideVC(page);
        return;
    }
    navigation->popViewControllerAnimated(true);
}

void RXRightSlideChild::closeSlideVC(ViewController& page) {
    // slideParentVC has released the state's lock by the time it returns, so hiding the panel may
    // set or clear the link without a deadlock.
    if (ViewController* host = slideParentVC(page)) {
        RXRightSlide::hideSlideVCAnimated(*host, true);
    } else if (page.presentingViewController()) {
        page.dismissViewControllerAnimated(true);
    } else if (platform::NavigationController* navigation = page.navigationController()) {
        navigation->popToRootViewControllerAnimated(true);
    }
}
