/*
 * Shows one page at a time through the platform's page curl and feeds it neighbours from three
 * slots. loadPageView puts a page view into the controller of its slot and shows the one whose
 * offset equals totalOffset_, so resetContentPageOffset has to run before the pages of a new
 * position are loaded. A turn comes either from move(), which picks the neighbouring slot itself,
 * or from a finger, for which the curl asks the data source methods. Both end in notifyNextPage or
 * notifyPreviousPage.
 */
#include "src/controller/bookshelf/read/RXEpubPageViewController.h"

#include "platform/views/PanGestureRecognizer.h"
#include "platform/views/TapGestureRecognizer.h"
#include "platform/views/View.h"

#include <cmath>
#include <utility>
#include <vector>

RXEpubPageViewController::RXEpubPageViewController(EpubContentViewManager* epubDelegate)
    : PageViewController(TransitionStyle::PageCurl, NavigationOrientation::Horizontal)
    , EpubContentViewContainer(epubDelegate) {
    setDataSource(this);
    setDelegate(this);
}

// The curl loses its callbacks first. keeper_ is destroyed after this body and takes the
// controllers it owns with it, so the page views must be out of them by then; a controller whose
// view was never loaded holds none.
RXEpubPageViewController::~RXEpubPageViewController() {
    setDataSource(nullptr);
    setDelegate(nullptr);
    for (const QPointer<platform::ViewController>& holder : made_) {
        if (holder && holder->isViewLoaded()) {
            letGoOfPages(holder->view()->subviews(), holder->view());
        }
    }
}

void RXEpubPageViewController::loadView() {
    PageViewController::loadView();
    // The reading screen's tap zones turn pages, not the curl's edges.
    if (platform::TapGestureRecognizer* tap = tapGestureRecognizer()) {
        tap->setEnabled(false);
    }
    // Routes the curl's pan through gestureRecognizerShouldBegin below.
    panGestureRecognizer()->setDelegate(this);
}

bool RXEpubPageViewController::gestureRecognizerShouldBegin(
    platform::GestureRecognizer* recognizer) {
    auto* pan = qobject_cast<platform::PanGestureRecognizer*>(recognizer);
    if (!pan) {
        return true;
    }
    // A velocity of (300, 100) starts the curl, (100, 300) does not, and an exact diagonal is
    // refused too.
    const QPointF velocity = pan->velocityInView(view());
    return std::abs(velocity.x()) > std::abs(velocity.y());
}

// An index outside 0 to 2 gives nullptr, so callers may step past either end; a slot whose
// controller was deleted also reads as nullptr.
platform::ViewController* RXEpubPageViewController::contentViewController(int slot) const {
    return slot >= 0 && slot < int(contentVCs_.size()) ? contentVCs_[std::size_t(slot)].data()
                                                       : nullptr;
}

int RXEpubPageViewController::indexOfViewController(
    const platform::ViewController* controller) const {
    // Empty slots hold null as well, so a null argument would match the first of them.
    if (!controller) {
        return kNoSlot;
    }
    for (std::size_t i = 0; i < contentVCs_.size(); ++i) {
        if (contentVCs_[i] == controller) {
            return int(i);
        }
    }
    return kNoSlot;
}

// Gives kNoSlot when nothing is on show, and also when the shown controller has lost its slot
// through removePageView.
int RXEpubPageViewController::shownSlot() const {
    const std::vector<platform::ViewController*> shown = viewControllers();
    return shown.empty() ? kNoSlot : indexOfViewController(shown.front());
}

void RXEpubPageViewController::loadPageView(platform::View* pageView, int offset) {
    if (!pageView) {
        return;
    }
    const int slot = slotOfOffset(offset);
    // A slot that already has a controller keeps it; the reference lets a new one be stored
    // straight into the slot.
    QPointer<platform::ViewController>& holder = contentVCs_[std::size_t(slot)];
    if (!holder) {
        holder = freeController();
    }
    QRectF frame = pageView->frame();
    // The page now lies in its holder's coordinates, so whatever x it had elsewhere is dropped
    // while y and size stay.
    frame.moveLeft(0);
    pageView->setFrame(frame);
    holder->view()->addSubview(pageView);
    // Only the page at the current offset goes on show, without animation; the others wait in
    // their slots until a turn asks for them.
    if (offset == totalOffset_) {
        setViewControllers({holder.data()}, NavigationDirection::Forward, false);
    }
}

void RXEpubPageViewController::removePageView(platform::View* pageView) {
    if (!pageView) {
        return;
    }
    // The slot is recognised by the page's superview, so this has to happen before the page is
    // detached. The controller itself stays in made_ for freeController to hand out again.
    for (QPointer<platform::ViewController>& holder : contentVCs_) {
        if (holder && holder->isViewLoaded() && pageView->superview() == holder->view()) {
            holder = nullptr;
        }
    }
    pageView->removeFromSuperview();
}

platform::ViewController* RXEpubPageViewController::freeController() {
    // Having no slot is not enough: a controller can lose its slot while the curl still shows it,
    // which the parent test catches.
    for (const QPointer<platform::ViewController>& controller : made_) {
        if (controller && indexOfViewController(controller) == kNoSlot &&
            controller->parentViewController() != this) {
            // Pages a slot left behind go back to the screen before the controller serves again.
            letGoOfPages(controller->view()->subviews(), controller->view());
            return controller;
        }
    }
    // keeper_ owns the new controller; made_ only watches it.
    auto* controller = new platform::ViewController(&keeper_);
    made_.emplace_back(controller);
    return controller;
}

void RXEpubPageViewController::resetContentPageOffset(int offset) {
    totalOffset_ = offset;
}

void RXEpubPageViewController::selectingStateChanged(bool selecting) {
    // Without a data source a finger finds no neighbour to turn to. move() takes its target from
    // the slots and is not affected.
    setDataSource(selecting ? nullptr : this);
}

void RXEpubPageViewController::moveForwardAnimated(bool animated, MoveCompletion completion) {
    move(1, animated, std::move(completion));
}

void RXEpubPageViewController::moveBackwardAnimated(bool animated, MoveCompletion completion) {
    move(-1, animated, std::move(completion));
}

void RXEpubPageViewController::move(int step, bool animated, MoveCompletion completion) {
    // One turn at a time: the curl would cut the running one short and report it from inside
    // this one.
    if (isTurning()) {
        return;
    }
    // A refused move returns without a notification and without calling the completion. From slot
    // 1 a step of 1 leads to slot 2; from slot 2 it asks for slot 3, which contentViewController
    // answers with nullptr.
    const int from = shownSlot();
    if (from == kNoSlot) {
        return;
    }
    platform::ViewController* to = contentViewController(from + step);
    if (!to) {
        return;
    }
    // The turn may finish after this object is gone; then neither the notification nor the
    // completion runs.
    QPointer<RXEpubPageViewController> guard(this);
    setViewControllers({to}, step > 0 ? NavigationDirection::Forward : NavigationDirection::Reverse,
                       animated, [guard, step, completion = std::move(completion)](bool) {
                           if (!guard) {
                               return;
                           }
                           if (step > 0) {
                               guard->notifyNextPage();
                           } else {
                               guard->notifyPreviousPage();
                           }
                           if (completion) {
                               completion();
                           }
                       });
}

platform::ViewController*
RXEpubPageViewController::pageViewControllerViewControllerBefore(platform::PageViewController*,
                                                                 platform::ViewController* page) {
    const int slot = indexOfViewController(page);
    return slot == kNoSlot || slot == 0 ? nullptr : contentViewController(slot - 1);
}

platform::ViewController*
RXEpubPageViewController::pageViewControllerViewControllerAfter(platform::PageViewController*,
                                                                platform::ViewController* page) {
    const int slot = indexOfViewController(page);
    // kNoSlot is INT_MAX, so it must be ruled out before 1 is added, or the sum would overflow.
    return slot == kNoSlot || slot == 2 ? nullptr : contentViewController(slot + 1);
}

void RXEpubPageViewController::pageViewControllerDidFinishAnimating(
    platform::PageViewController*, bool, const std::vector<platform::ViewController*>& previous,
    bool completed) {
    if (!completed || previous.empty()) {
        return;
    }
    // The direction is read from the slots: from 1 to 2 is a next page, from 1 to 0 a previous
    // one. A turn that fell back, or one with a controller in no slot, reports nothing.
    const int before = indexOfViewController(previous.front());
    const int now = shownSlot();
    if (before == kNoSlot || now == kNoSlot) {
        return;
    }
    if (now > before) {
        notifyNextPage();
    } else if (now < before) {
        notifyPreviousPage();
    }
}
