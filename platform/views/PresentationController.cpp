/*
 * Runs a modal presentation from building its container to taking it down. runPresentation()
 * stores the window, adds the container, the optional dimming layer and the presented view, and
 * animates from startFrame() to the final frame; runDismissal() goes the same way back and removes
 * the views. A tap that ends on the container is queued, reaches tappedOutside() and from there
 * asks the presented controller to dismiss. Subclasses change placement, wrapping and tap answers
 * through the virtual methods. Views are held by QPointer, and animation completions check life_
 * before they touch the controller.
 */
#include "platform/views/PresentationController.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/View.h"

#include <QtCore/QMetaObject>

namespace platform {

namespace {

using Style = ViewController::ModalPresentationStyle;

// The view over the window during a presentation: it takes the touches outside the presented
// view (so nothing behind reacts), except where the presentation lets them through.
class PresentationContainerView : public View {
public:
    // The owner is a plain pointer, so the controller's destructor has to call detach() before it
    // goes away.
    PresentationContainerView(PresentationController* owner, const QRectF& frame)
        : View(frame)
        , owner_(owner) {}

    // The presentation ended: the view only waits to be deleted.
    void detach() { owner_ = nullptr; }

    View* hitTest(const QPointF& point, Event* event) override {
        View* hit = View::hitTest(point, event);
        // Only a touch that no subview took can pass through. Returning null lets the search go on
        // to the views behind the container.
        if (hit == this && owner_ &&
            owner_->passesTouchThrough(convertPointToView(point, nullptr))) {
            return nullptr;
        }
        return hit;
    }

    void touchesEnded(const TouchSet& touches, Event*) override {
        Touch* touch = anyTouch(touches);
        if (owner_ && touch && bounds().contains(touch->locationInView(this))) {
            // The owner may end the presentation, which removes this view: leave the handler
            // first.
            QPointer<PresentationContainerView> guard(this);
            QMetaObject::invokeMethod(
                this,
                [guard] {
                    // Checked again because the call runs later from the event loop: by then the
                    // view may be gone or detached from its owner.
                    if (guard && guard->owner_) {
                        guard->owner_->tappedOutside();
                    }
                },
                Qt::QueuedConnection);
        }
    }
    void touchesBegan(const TouchSet&, Event*) override {}
    void touchesMoved(const TouchSet&, Event*) override {}
    void touchesCancelled(const TouchSet&, Event*) override {}

private:
    PresentationController* owner_;
};

} // namespace

bool PresentationControllerDelegate::presentationControllerShouldDismiss(PresentationController*) {
    return true;
}

void PresentationControllerDelegate::presentationControllerDidDismiss(PresentationController*) {}

PresentationController::PresentationController(ViewController* presented,
                                               ViewController* presenting, Style style)
    : presented_(presented)
    , presenting_(presenting)
    , style_(style) {}

PresentationController::~PresentationController() {
    if (presented_ && presented_->isViewLoaded()) {
        // The controller's view is taken out first so that it does not leave with the container.
        // It may sit deeper than a direct child, as in a popover's panel, or may already have
        // moved elsewhere, hence the descendant test.
        View* view = presented_->view();
        if (container_ && view->isDescendantOfView(container_)) {
            view->removeFromSuperview();
        }
    }
    if (container_) {
        static_cast<PresentationContainerView*>(container_.data())->detach();
        container_->removeFromSuperview();
    }
}

Style PresentationController::effectiveStyle() const {
    // Dimming, removal of the presenter's view and placement all go by this result, so a sheet off
    // the tablet gets no dimming and covers everything.
    if ((style_ == Style::FormSheet || style_ == Style::PageSheet) &&
        !DeviceProfile::current().isPad()) {
        return Style::FullScreen;
    }
    return style_;
}

bool PresentationController::shouldRemovePresentersView() const {
    const Style style = effectiveStyle();
    return style == Style::FullScreen || style == Style::CurrentContext;
}

bool PresentationController::dismissesOnTapOutside() const {
    return effectiveStyle() == Style::SemiModal;
}

bool PresentationController::hasDimming() const {
    const Style style = effectiveStyle();
    return style == Style::FormSheet || style == Style::PageSheet || style == Style::SemiModal;
}

bool PresentationController::fades() const {
    return presented_ && presented_->modalTransitionStyle() ==
                             ViewController::ModalTransitionStyle::CrossDissolve;
}

bool PresentationController::passesTouchThrough(const QPointF&) const {
    return false;
}

View* PresentationController::presentedView() const {
    return presentedView_;
}

View* PresentationController::makePresentedView(View* controllerView) {
    return controllerView;
}

QRectF PresentationController::containerBounds() const {
    if (!window_) {
        return {};
    }
    // The two context styles cover just the presenting controller's view, given in window
    // coordinates, and fall back to the whole window if that view is not loaded. The origin may
    // therefore differ from zero, which is why frame calculations inside the container use only
    // the size.
    const Style style = effectiveStyle();
    if ((style == Style::CurrentContext || style == Style::OverCurrentContext) && presenting_ &&
        presenting_->isViewLoaded()) {
        View* view = presenting_->view();
        return view->convertRectToView(view->bounds(), nullptr);
    }
    return window_->bounds();
}

QRectF PresentationController::frameOfPresentedViewInContainerView() const {
    const QRectF bounds(QPointF(0, 0), containerBounds().size());
    const QSizeF preferred = presented_ ? presented_->preferredContentSize() : QSizeF();
    switch (effectiveStyle()) {
    case Style::FormSheet: {
        const QSizeF size = preferred.isEmpty() ? QSizeF(ViewController::kFormSheetWidth,
                                                         ViewController::kFormSheetHeight)
                                                : preferred;
        QRectF frame(QPointF(0, 0), size.boundedTo(bounds.size()));
        frame.moveCenter(bounds.center());
        return frame;
    }
    case Style::PageSheet: {
        // At most 768 wide, centred and full height: in a container 1024 wide the sheet starts at
        // x = 512 - 384 = 128.
        const qreal width = std::min<qreal>(bounds.width(), 768);
        return QRectF(bounds.center().x() - width / 2, 0, width, bounds.height());
    }
    case Style::SemiModal: {
        // Only the preferred height counts; the width is always the container's. A preferred
        // height of 300 in a container 800 high gives a top of 500, and none gives the lower half.
        const qreal height = preferred.height() > 0 ? std::min(preferred.height(), bounds.height())
                                                    : bounds.height() / 2;
        return QRectF(0, bounds.height() - height, bounds.width(), height);
    }
    default:
        return bounds;
    }
}

QRectF PresentationController::startFrame(const QRectF& end) const {
    if (fades()) {
        return end;
    }
    // Moves the frame down until its top meets the container's lower edge: with a height of 800
    // and a top of 500 it shifts by 300. Used as the start of a presentation and the end of a
    // dismissal.
    return end.translated(0, containerBounds().height() - end.top());
}

void PresentationController::runPresentation(View* window, bool animated,
                                             std::function<void()> done) {
    // Must come first, as containerBounds() is empty without a window. The hook follows before
    // anything is measured, so that changes made there still count. Neither `window` nor the
    // presented controller may be null here.
    window_ = window;
    presentationTransitionWillBegin();
    auto* container = new PresentationContainerView(this, containerBounds());
    container_ = container;
    window->addSubview(container);
    if (hasDimming()) {
        auto* dimming = new View(container->bounds());
        dimming->setBackgroundColor(QColor(0, 0, 0));
        // Leaves touches on the dimmed area to the container, which handles taps outside. The
        // layer is added before the presented view and so lies beneath it.
        dimming->setUserInteractionEnabled(false);
        dimming->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
        container->addSubview(dimming);
        dimming_ = dimming;
    }
    View* shown = makePresentedView(presented_->view());
    presentedView_ = shown;
    container->addSubview(shown);
    const QRectF end = frameOfPresentedViewInContainerView();
    if (!animated) {
        shown->setFrame(end);
        if (dimming_) {
            dimming_->setAlpha(ViewController::kDimmingAlpha);
        }
        presentationTransitionDidEnd(true);
        done();
        return;
    }
    // Sets the starting state at once, even if the caller is itself inside an animation; otherwise
    // this jump would be animated too.
    View::performWithoutAnimation([&] {
        shown->setFrame(startFrame(end));
        shown->setAlpha(fades() ? 0 : 1);
        if (dimming_) {
            dimming_->setAlpha(0);
        }
    });
    QPointer<View> shownGuard(shown);
    QPointer<View> dimmingGuard(dimming_);
    View::animate(
        ViewController::kPresentDuration, 0, AnimationOptions::CurveEaseOut,
        [shownGuard, dimmingGuard, end] {
            if (shownGuard) {
                shownGuard->setFrame(end);
                shownGuard->setAlpha(1);
            }
            if (dimmingGuard) {
                dimmingGuard->setAlpha(ViewController::kDimmingAlpha);
            }
        },
        [this, life = std::weak_ptr<int>(life_), done](bool) {
            // life_ is tested before any member, since the controller may be destroyed while the
            // animation runs. A presentation overtaken by a dismissal does not report its end, but
            // `done` is called in each case.
            if (!life.expired() && !dismissing_) {
                presentationTransitionDidEnd(true);
            }
            done();
        });
}

void PresentationController::runDismissal(bool animated, std::function<void()> done) {
    dismissing_ = true;
    dismissalTransitionWillBegin();
    // Shared by the animated and the immediate path. If the controller is gone, only `done` runs;
    // otherwise the hook comes first, then the tap notice, and `done` last, after which no member
    // is used.
    auto finish = [this, life = std::weak_ptr<int>(life_), done] {
        if (life.expired()) {
            done();
            return;
        }
        if (presented_ && presented_->isViewLoaded()) {
            View* view = presented_->view();
            view->removeFromSuperview();
            // A fade leaves the view at alpha 0, and without a wrapping panel that is the
            // controller's own view; it must be visible if it is shown again.
            view->setAlpha(1);
        }
        if (container_) {
            container_->removeFromSuperview();
        }
        dismissalTransitionDidEnd(true);
        if (dismissedByTap_) {
            didDismissOnTapOutside();
        }
        done();
    };
    View* shown = presentedView_;
    // With nothing left to animate, the cleanup and `done` still run, before this method returns.
    if (!animated || !shown || !container_) {
        finish();
        return;
    }
    // Starts from the view's present frame, and the values are taken now so that the animation
    // block needs no access to the controller.
    const QRectF end = startFrame(shown->frame());
    const bool fade = fades();
    QPointer<View> shownGuard(shown);
    QPointer<View> dimmingGuard(dimming_);
    View::animate(
        ViewController::kPresentDuration, 0, AnimationOptions::CurveEaseIn,
        [shownGuard, dimmingGuard, end, fade] {
            if (shownGuard) {
                shownGuard->setFrame(end);
                if (fade) {
                    shownGuard->setAlpha(0);
                }
            }
            if (dimmingGuard) {
                dimmingGuard->setAlpha(0);
            }
        },
        [finish](bool) { finish(); });
}

void PresentationController::containerViewWillLayoutSubviews() {
    if (!container_ || !presentedView_) {
        return;
    }
    // The container goes first in its own window coordinates; the presented view's frame is then
    // relative to it and comes from the virtual method, so a subclass's placement is kept.
    container_->setFrame(containerBounds());
    presentedView_->setFrame(frameOfPresentedViewInContainerView());
}

bool PresentationController::shouldDismissOnTapOutside() {
    return !delegate_ || delegate_->presentationControllerShouldDismiss(this);
}

void PresentationController::didDismissOnTapOutside() {
    if (delegate_) {
        delegate_->presentationControllerDidDismiss(this);
    }
}

void PresentationController::tappedOutside() {
    // The order matters: the delegate is asked last, so it gets no question about a tap that would
    // be ignored anyway, such as one during the presentation or after a dismissal has begun.
    if (!dismissesOnTapOutside() || dismissing_ || !presented_ || presented_->isBeingPresented() ||
        !shouldDismissOnTapOutside()) {
        return;
    }
    // Set before the dismissal starts, because its final step reads the flag to decide whether the
    // delegate hears of it; dismissals begun in code leave it false.
    dismissedByTap_ = true;
    presented_->dismissViewControllerAnimated(true);
}

} // namespace platform
