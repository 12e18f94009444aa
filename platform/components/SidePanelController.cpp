/*
 * Keeps one root view on top of up to two hidden side panels and opens a panel by sliding the root
 * aside. The state is open_, offset_ and animating_: rootFrame() and panelFrame() turn the first
 * two into frames, and animating_ holds off pushes, pops, drags and layout during a slide. Once a
 * slide open ends, a Catcher is laid over the root; its touches lead to dragged() or
 * popViewControllerAnimated(). Closing without animation goes through finishPop(), which is also
 * used when the root or an open panel is replaced.
 */
#include "platform/components/SidePanelController.h"

#include "platform/views/Screen.h"
#include "platform/views/Touch.h"
#include "platform/views/View.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Movement below this counts as a tap on the visible strip.
constexpr qreal kTapSlop = 6;

} // namespace

void SidePanelControllerDelegate::sidePanelControllerWillPushController(SidePanelController*,
                                                                        ViewController*) {}
void SidePanelControllerDelegate::sidePanelControllerDidPushController(SidePanelController*,
                                                                       ViewController*) {}
void SidePanelControllerDelegate::sidePanelControllerWillPopToController(SidePanelController*,
                                                                         ViewController*) {}
void SidePanelControllerDelegate::sidePanelControllerDidPopToController(SidePanelController*,
                                                                        ViewController*,
                                                                        ViewController*) {}

// Lies over the root view while a panel is open: takes the taps and drags that close it, so
// the root's own content is not touched meanwhile.
class SidePanelController::Catcher : public View {
public:
    Catcher(const QRectF& frame, SidePanelController* owner)
        : View(frame)
        , owner_(owner) {}

    void touchesBegan(const TouchSet& touches, Event*) override {
        if (const Touch* touch = anyTouch(touches)) {
            // Positions are taken with no view given rather than relative to the catcher, because
            // dragged() moves the catcher along with the finger and distances in its own
            // coordinates would shrink as it moves.
            start_ = touch->locationInView(nullptr);
            moved_ = false;
        }
    }
    void touchesMoved(const TouchSet& touches, Event*) override {
        const Touch* touch = anyTouch(touches);
        if (!touch || !owner_) {
            return;
        }
        const qreal dx = touch->locationInView(nullptr).x() - start_.x();
        // Stays true once set: a finger that goes 10 points out and comes back is still a drag,
        // not a tap.
        moved_ = moved_ || std::abs(dx) > kTapSlop;
        if (moved_) {
            owner_->dragged(dx, false);
        }
    }
    void touchesEnded(const TouchSet& touches, Event*) override {
        const Touch* touch = anyTouch(touches);
        if (!touch || !owner_) {
            return;
        }
        const qreal dx = touch->locationInView(nullptr).x() - start_.x();
        // The distance is checked again here because the last stretch may arrive with the end of
        // the touch, without a move before it.
        if (!moved_ && std::abs(dx) <= kTapSlop) {
            if (owner_->options() & OptionTapToClose) {
                owner_->popViewControllerAnimated(true);
            }
            return;
        }
        owner_->dragged(dx, true);
    }
    void touchesCancelled(const TouchSet&, Event*) override {
        if (owner_ && moved_) {
            // A cancelled drag ends as if the finger had returned to its start, so the root view
            // slides back to its open place.
            owner_->dragged(0, true);
        }
    }

private:
    QPointer<SidePanelController> owner_;
    QPointF start_;
    bool moved_ = false;
};

SidePanelController::SidePanelController(ViewController* rootViewController, QObject* parent)
    : ViewController(parent) {
    setRootViewController(rootViewController);
}

SidePanelController::~SidePanelController() = default;

SidePanelController*
SidePanelController::revealSideViewController(const ViewController* controller) {
    // Starts with the controller itself and climbs through the parents, so with nested containers
    // the nearest one is returned.
    for (const ViewController* c = controller; c; c = c->parentViewController()) {
        if (auto* container = qobject_cast<SidePanelController*>(const_cast<ViewController*>(c))) {
            return container;
        }
    }
    return nullptr;
}

// Gives the slot itself, for writing. Side::None would land on the left slot, so callers rule it
// out beforehand.
QPointer<ViewController>& SidePanelController::slot(Side side) {
    return side == Side::Right ? right_ : left_;
}

ViewController* SidePanelController::controllerForSide(Side side) const {
    switch (side) {
    case Side::Left:
        return left_;
    case Side::Right:
        return right_;
    default:
        return nullptr;
    }
}

void SidePanelController::setRootViewController(ViewController* controller) {
    if (controller == root_) {
        return;
    }
    // The open panel is closed while root_ is still the old root, so that the old root's view gets
    // its full frame back and the delegate is told of the right controller.
    if (open_ != Side::None) {
        finishPop(controllerForSide(open_), {});
    }
    if (root_) {
        // Leaving runs in a fixed order: the child is told first, then its view goes, then the
        // parent link. Joining mirrors it, with the parent link first and the notice last.
        root_->willMoveToParentViewController(nullptr);
        if (root_->isViewLoaded()) {
            root_->view()->removeFromSuperview();
        }
        root_->removeFromParentViewController();
    }
    root_ = controller;
    if (!controller) {
        return;
    }
    addChildViewController(controller);
    // Without a loaded view there is nothing to place yet; loadView() adds the root's view later.
    if (isViewLoaded()) {
        View* rootView = controller->view();
        rootView->setFrame(view()->bounds());
        rootView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
        view()->addSubview(rootView);
    }
    controller->didMoveToParentViewController(this);
}

void SidePanelController::setOptions(unsigned options) {
    options_ = options;
    // The layout pass leads to placeRoot(), which applies a changed resize bit to an open panel.
    // The shadow bit is read when a panel is opened, the tap and pan bits when a touch comes in.
    if (isViewLoaded()) {
        view()->setNeedsLayout();
    }
}

void SidePanelController::loadView() {
    // The controller's own kind of view, which tells it around each layout pass: that is
    // where the root is placed (and where subclasses lay out beside it).
    ViewController::loadView();
    View* container = view();
    container->setAutoresizingMask(View::AutoresizingNone);
    container->setBackgroundColor(QColor(0, 0, 0));
    // Panels loaded ahead go in hidden at the bottom of the stack, and the root is added after
    // them so that it covers them.
    for (ViewController* panel : {controllerForSide(Side::Left), controllerForSide(Side::Right)}) {
        if (panel) {
            View* panelView = panel->view();
            panelView->setHidden(true);
            container->insertSubview(panelView, 0);
        }
    }
    if (root_) {
        View* rootView = root_->view();
        rootView->setFrame(container->bounds());
        rootView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
        container->addSubview(rootView);
    }
}

// Moves the root without resizing it, so that `offset` points stay in view. At width 320 and
// offset 60 the left panel puts the root at x = 260, leaving its left 60 points visible; the right
// panel puts it at x = -260, leaving its right 60.
QRectF SidePanelController::rootFrame(Side side, qreal offset) {
    const QRectF bounds = view()->bounds();
    switch (side) {
    case Side::Left:
        return bounds.translated(bounds.width() - offset, 0);
    case Side::Right:
        return bounds.translated(-(bounds.width() - offset), 0);
    default:
        return bounds;
    }
}

// With the resize bit, width 320 and offset 60, the left panel spans x 0 to 260 and the right one
// 60 to 320. Without it the panel fills the container and the root covers part of it. An offset
// larger than the container gives width 0, not a negative one.
QRectF SidePanelController::panelFrame(Side side, qreal offset) {
    const QRectF bounds = view()->bounds();
    if (!(options_ & OptionResizeSideView) || side == Side::None) {
        return bounds;
    }
    const qreal width = std::max<qreal>(0, bounds.width() - offset);
    return side == Side::Left
               ? QRectF(bounds.left(), bounds.top(), width, bounds.height())
               : QRectF(bounds.left() + offset, bounds.top(), width, bounds.height());
}

// Puts the root, the catcher and the open panel where open_ and offset_ say. With nothing open the
// root simply fills the container.
void SidePanelController::placeRoot() {
    if (!root_ || !isViewLoaded()) {
        return;
    }
    const QRectF frame = rootFrame(open_, offset_);
    root_->view()->setFrame(frame);
    if (catcher_) {
        catcher_->setFrame(frame);
    }
    if (ViewController* panel = controllerForSide(open_)) {
        panel->view()->setFrame(panelFrame(open_, offset_));
    }
}

void SidePanelController::viewDidLayoutSubviews() {
    ViewController::viewDidLayoutSubviews();
    // During a slide the root's frame belongs to the animation; placing it here would make it
    // jump.
    if (!animating_) {
        placeRoot();
    }
}

// A panel that is loaded but closed is left out, so only controllers with something on screen are
// listed. A closing panel stays in until its slide ends, as open_ is reset only then.
std::vector<ViewController*> SidePanelController::childrenForAppearance() const {
    std::vector<ViewController*> children;
    if (root_) {
        children.push_back(root_);
    }
    if (ViewController* panel = controllerForSide(open_)) {
        children.push_back(panel);
    }
    return children;
}

void SidePanelController::preloadViewController(ViewController* controller, Side side) {
    if (side == Side::None || !controller || controllerForSide(side) == controller) {
        return;
    }
    // The previous controller leaves the slot first, closing at once if it was open. Only then is
    // the slot free to take the new one.
    unloadViewControllerForSide(side);
    slot(side) = controller;
    addChildViewController(controller);
    if (isViewLoaded()) {
        View* panelView = controller->view();
        panelView->setHidden(true);
        // Offset 0 gives the full container size for either side; the real frame is set when the
        // panel is opened.
        panelView->setFrame(panelFrame(side, 0));
        view()->insertSubview(panelView, 0);
    }
    controller->didMoveToParentViewController(this);
}

void SidePanelController::unloadViewControllerForSide(Side side) {
    ViewController* controller = controllerForSide(side);
    if (!controller) {
        return;
    }
    // Closing comes first because it hides the panel's view and reports its disappearance, which
    // has to happen while it is still a child.
    if (open_ == side) {
        finishPop(controller, {});
    }
    controller->willMoveToParentViewController(nullptr);
    if (controller->isViewLoaded()) {
        controller->view()->removeFromSuperview();
    }
    controller->removeFromParentViewController();
    slot(side) = nullptr;
}

void SidePanelController::pushOldViewControllerOnDirection(Side side, qreal offset, bool animated,
                                                           Completion completion) {
    if (ViewController* controller = controllerForSide(side)) {
        pushViewController(controller, side, offset, animated, std::move(completion));
    }
}

void SidePanelController::pushViewController(ViewController* controller, Side side, qreal offset,
                                             bool animated, Completion completion) {
    // A refused push returns with no delegate call and without running the completion.
    if (!controller || side == Side::None || animating_ || !root_) {
        return;
    }
    loadViewIfNeeded();
    if (open_ != Side::None) {
        // The same panel is already open, so only the offset changes: the root moves at once,
        // whatever `animated` says, and the delegate hears nothing.
        if (open_ == side && controllerForSide(side) == controller) {
            offset_ = offset;
            placeRoot();
            if (completion) {
                completion();
            }
            return;
        }
        finishPop(controllerForSide(open_), {});
    }
    // Makes the controller a child and fills the slot; it does nothing if the controller is
    // already there.
    preloadViewController(controller, side);
    if (delegate_) {
        delegate_->sidePanelControllerWillPushController(this, controller);
    }
    // Set before the slide, so that the side and offset already read as open while it runs.
    open_ = side;
    offset_ = offset;
    View* panelView = controller->view();
    panelView->setFrame(panelFrame(side, offset));
    panelView->setHidden(false);
    // Right below the root, so that the panel also lies above the one kept in the other slot.
    view()->insertSubviewBelow(panelView, root_->view());
    View* rootView = root_->view();
    if (options_ & OptionShowShadows) {
        rootView->setShadowColor(QColor(0, 0, 0));
        rootView->setShadowOpacity(0.5);
        rootView->setShadowRadius(5);
        rootView->setShadowOffset(QSizeF(0, 0));
    }
    const bool shown = appearanceState() == AppearanceState::Appeared ||
                       appearanceState() == AppearanceState::Appearing;
    // Appearance calls are passed on only if the container itself is showing. The answer is kept
    // in `shown` and reused in `done`, so that each begin is matched by an end even if the
    // container's state changes meanwhile.
    if (shown) {
        controller->beginAppearanceTransition(true, animated);
    }
    QPointer<SidePanelController> self(this);
    QPointer<ViewController> pushed(controller);
    // Shared by both paths: the animation calls it at the end, the immediate path calls it
    // directly. The guarded pointers matter because the container or the panel may be gone by the
    // time a slide finishes.
    const auto done = [self, pushed, shown, completion = std::move(completion)](bool) {
        if (!self) {
            return;
        }
        self->animating_ = false;
        // The catcher is added only now, at the root's resting place, so it takes no touches
        // during the slide.
        if (self->open_ != Side::None && self->root_) {
            auto* catcher = new Catcher(self->rootFrame(self->open_, self->offset_), self.data());
            self->view()->addSubview(catcher);
            self->catcher_ = catcher;
        }
        if (pushed && shown) {
            pushed->endAppearanceTransition();
        }
        if (self->delegate_ && pushed) {
            self->delegate_->sidePanelControllerDidPushController(self, pushed);
        }
        if (completion) {
            completion();
        }
    };
    const QRectF target = rootFrame(side, offset);
    if (animated) {
        // Raised before the animation starts and lowered in `done`; until then other pushes and
        // pops return early.
        animating_ = true;
        QPointer<View> moving(rootView);
        View::animate(
            kAnimationDuration, 0, AnimationOptions::CurveEaseOut,
            [moving, target] {
                if (moving) {
                    moving->setFrame(target);
                }
            },
            done);
    } else {
        rootView->setFrame(target);
        done(true);
    }
}

void SidePanelController::popViewControllerAnimated(bool animated, Completion completion) {
    if (animating_) {
        return;
    }
    ViewController* popped = controllerForSide(open_);
    // Nothing to close counts as closed already, so the completion runs at once and the delegate
    // is not called.
    if (open_ == Side::None || !root_) {
        if (completion) {
            completion();
        }
        return;
    }
    if (!animated) {
        finishPop(popped, std::move(completion));
        return;
    }
    if (delegate_) {
        delegate_->sidePanelControllerWillPopToController(this, root_);
    }
    // The catcher goes before the slide starts, since the animation moves only the root's view.
    if (catcher_) {
        delete catcher_.data();
    }
    const bool shown = appearanceState() == AppearanceState::Appeared ||
                       appearanceState() == AppearanceState::Appearing;
    if (popped && shown) {
        popped->beginAppearanceTransition(false, true);
    }
    animating_ = true;
    QPointer<SidePanelController> self(this);
    QPointer<ViewController> closing(popped);
    QPointer<View> moving(root_->view());
    const QRectF target = view()->bounds();
    View::animate(
        kAnimationDuration, 0, AnimationOptions::CurveEaseOut,
        [moving, target] {
            if (moving) {
                moving->setFrame(target);
            }
        },
        [self, closing, shown, completion = std::move(completion)](bool) {
            if (!self) {
                return;
            }
            self->animating_ = false;
            if (closing && shown) {
                closing->endAppearanceTransition();
            }
            // Reset only after the slide, so until then the closing panel still counts as open for
            // sideOfOpenedController() and childrenForAppearance().
            self->open_ = Side::None;
            self->offset_ = 0;
            // Hidden rather than removed: the controller keeps its slot and can be opened again
            // with its state.
            if (closing && closing->isViewLoaded()) {
                closing->view()->setHidden(true);
            }
            if (self->root_) {
                self->root_->view()->setShadowOpacity(0);
            }
            if (self->delegate_) {
                self->delegate_->sidePanelControllerDidPopToController(self, self->root_, closing);
            }
            if (completion) {
                completion();
            }
        });
}

// Closes at once: the same reports as an animated close.
void SidePanelController::finishPop(ViewController* popped, Completion completion) {
    if (delegate_) {
        delegate_->sidePanelControllerWillPopToController(this, root_);
    }
    if (catcher_) {
        delete catcher_.data();
    }
    const bool shown = appearanceState() == AppearanceState::Appeared ||
                       appearanceState() == AppearanceState::Appearing;
    if (popped && shown) {
        popped->beginAppearanceTransition(false, false);
    }
    // The state is cleared before the last delegate call and the completion, so code run from them
    // sees a closed container and may open a panel again.
    open_ = Side::None;
    offset_ = 0;
    if (root_ && root_->isViewLoaded()) {
        root_->view()->setFrame(view()->bounds());
        root_->view()->setShadowOpacity(0);
    }
    if (popped && popped->isViewLoaded()) {
        popped->view()->setHidden(true);
    }
    if (popped && shown) {
        popped->endAppearanceTransition();
    }
    if (delegate_) {
        delegate_->sidePanelControllerDidPopToController(this, root_, popped);
    }
    if (completion) {
        completion();
    }
}

// Works from the distance since the touch began, not from step to step, so each call places the
// root afresh from its open frame.
void SidePanelController::dragged(qreal dx, bool ended) {
    if (open_ == Side::None || animating_ || !root_ || !(options_ & OptionPanToClose)) {
        return;
    }
    const QRectF open = rootFrame(open_, offset_);
    const QRectF closed = view()->bounds();
    // For a left panel at width 320 and offset 60 the root rests at 260, so travel is -260; for a
    // right panel it is +260. The clamp holds the movement between the open place and the closed
    // one, so dragging further open has no effect.
    const qreal travel = closed.left() - open.left(); // signed: the way back
    const qreal moved =
        travel > 0 ? std::clamp<qreal>(dx, 0, travel) : std::clamp<qreal>(dx, travel, 0);
    if (!ended) {
        root_->view()->setFrame(open.translated(moved, 0));
        if (catcher_) {
            catcher_->setFrame(open.translated(moved, 0));
        }
        return;
    }
    // Both values have the same sign, so the ratio runs from 0 to 1. With a travel of -260,
    // letting go at -100 gives 0.38 and closes, while -80 gives 0.31 and slides back. An offset
    // equal to the full width makes travel 0, which must not be divided by.
    if (travel != 0 && moved / travel > 1.0 / 3) {
        popViewControllerAnimated(true);
        return;
    }
    QPointer<View> moving(root_->view());
    QPointer<View> catcher(catcher_);
    // The panel stays open, so open_ and offset_ are left alone and the delegate is not told.
    View::animate(kAnimationDuration, [moving, catcher, open] {
        if (moving) {
            moving->setFrame(open);
        }
        if (catcher) {
            catcher->setFrame(open);
        }
    });
}

} // namespace platform
