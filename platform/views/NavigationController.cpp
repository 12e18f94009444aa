/*
 * Keeps a stack of controllers and shows its top one below or under a navigation bar, sliding
 * between the old and new top. The stack operations work out the new list and hand it to
 * transitionTo(), which replaces stack_, starts the appearance calls and the slide, and leaves the
 * rest to finishTransition(). The drag from the left edge builds the same Transition record in
 * onInteractivePop() but leaves stack_ alone until it completes. While transition_ is set,
 * layoutBar() keeps its hands off the content views and childrenForAppearance() returns nothing. A
 * new operation must therefore settle the running one before it reads the stack.
 */
#include "platform/views/NavigationController.h"

#include "platform/views/Application.h"
#include "platform/views/NavigationBar.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/PanGestureRecognizer.h"
#include "platform/views/TabBarController.h"
#include "platform/views/View.h"

#include <algorithm>

namespace platform {

namespace {

// How far the controller underneath sits to the left while the top one slides over it.
constexpr qreal kUnderlapFactor = 0.3;

// Compares pointers only, so it is safe to ask about an address without touching the controller
// behind it.
bool contains(const std::vector<ViewController*>& list, const ViewController* controller) {
    return std::find(list.begin(), list.end(), controller) != list.end();
}

} // namespace

// The drag-back gesture: a pan that only starts at the left edge, and only while there is a
// controller to go back to.
class InteractivePopRecognizer : public PanGestureRecognizer {
public:
    explicit InteractivePopRecognizer(NavigationController* navigation)
        : PanGestureRecognizer(navigation)
        , navigation_(navigation) {
        setMaximumNumberOfTouches(1);
    }

protected:
    // The base class sees the touch first, so its state is settled before the edge test. Failing
    // here, at touch down, turns the pan away before it can begin. The limit itself still counts:
    // with an edge width of 30, a touch at x = 30 may start the drag and one at x = 31 may not.
    void touchesBegan(const TouchSet& touches, Event* event) override {
        PanGestureRecognizer::touchesBegan(touches, event);
        Touch* touch = anyTouch(touches);
        if (state() != State::Possible || !touch || !navigation_) {
            return;
        }
        const QPointF at = touch->locationInView(navigation_->view());
        if (at.x() > NavigationController::kInteractivePopEdgeWidth ||
            !navigation_->canBeginInteractivePop()) {
            setState(State::Failed);
        }
    }

private:
    // Guarded because touchesBegan() reads the controller again at a later time, when it may be
    // gone.
    QPointer<NavigationController> navigation_;
};

// What finishTransition() needs to settle or undo a change. The controllers are held by QPointer
// because callbacks and event loop turns lie between start and finish, so one deleted meanwhile
// reads as null.
struct NavigationController::Transition {
    std::vector<QPointer<ViewController>> before;
    std::vector<QPointer<ViewController>> after;
    QPointer<ViewController> from;
    QPointer<ViewController> to;
    bool animated = false;
    // Set for the edge drag. stack_ then still equals `before` while the transition runs, whereas
    // for the other operations it already equals `after`.
    bool interactive = false;
    // Whether appearance calls were begun for this change; finishTransition() must end exactly
    // those that were begun, so the answer is stored once at the start.
    bool appearance = false;
    int direction = 0;
};

void NavigationControllerDelegate::navigationControllerWillShowViewController(NavigationController*,
                                                                              ViewController*,
                                                                              bool) {}

void NavigationControllerDelegate::navigationControllerDidShowViewController(NavigationController*,
                                                                             ViewController*,
                                                                             bool) {}

NavigationController::NavigationController(ViewController* root, QObject* parent)
    : NavigationController(root, BarFactory(), parent) {}

NavigationController::NavigationController(ViewController* root, BarFactory barFactory,
                                           QObject* parent)
    : ViewController(parent)
    , barFactory_(std::move(barFactory)) {
    // The root joins without a transition: nothing is on screen yet, so the parent calls run
    // straight through and no delegate is told.
    if (root) {
        addChildViewController(root);
        stack_.emplace_back(root);
        root->didMoveToParentViewController(this);
    }
}

NavigationController::~NavigationController() = default;

// Leaves out controllers that were deleted while in the stack, so callers get live pointers in
// order from root to top.
std::vector<ViewController*> NavigationController::viewControllers() const {
    std::vector<ViewController*> list;
    for (const auto& controller : stack_) {
        if (controller) {
            list.push_back(controller);
        }
    }
    return list;
}

ViewController* NavigationController::topViewController() const {
    const auto list = viewControllers();
    return list.empty() ? nullptr : list.back();
}

ViewController* NavigationController::visibleViewController() const {
    ViewController* top = topViewController();
    if (ViewController* presented = presentedViewController()) {
        return presented;
    }
    return top;
}

// The bar is made in loadView(), so asking for it forces the view to load.
NavigationBar* NavigationController::navigationBar() {
    loadViewIfNeeded();
    return bar_;
}

PanGestureRecognizer* NavigationController::interactivePopGestureRecognizer() {
    loadViewIfNeeded();
    return popRecognizer_;
}

// The bar goes in before the content, because the content is inserted relative to it and must lie
// below it. Frames are not final here; layoutBar() sets them on the layout pass.
void NavigationController::loadView() {
    ViewController::loadView();
    const QRectF barFrame(0, 0, view()->bounds().width(), NavigationBar::kHeight);
    NavigationBar* bar = barFactory_ ? barFactory_(barFrame) : nullptr;
    if (!bar) {
        bar = new NavigationBar(barFrame);
    }
    // A tap during a transition is dropped. popViewControllerAnimated() would otherwise finish the
    // running slide and pop one controller more, so a quick double tap would go back two pages.
    // The call is virtual, so a subclass's override also handles the back button.
    bar->setBackAction([this] {
        if (!transition_) {
            popViewControllerAnimated(true);
        }
    });
    view()->addSubview(bar);
    bar_ = bar;
    auto* recognizer = new InteractivePopRecognizer(this);
    recognizer->addTarget(this, [this](GestureRecognizer* r) { onInteractivePop(r); });
    view()->addGestureRecognizer(recognizer);
    popRecognizer_ = recognizer;
    updateBarItems();
    if (ViewController* top = topViewController()) {
        View* content = top->view();
        content->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
        view()->insertSubviewBelow(content, bar);
    }
    view()->setNeedsLayout();
}

// Empty during a transition because transitionTo(), onInteractivePop() and finishTransition() send
// the appearance calls to both controllers themselves; listing the top here as well would let it
// be told twice.
std::vector<ViewController*> NavigationController::childrenForAppearance() const {
    ViewController* top = topViewController();
    if (!top || transition_) {
        return {};
    }
    return {top};
}

unsigned NavigationController::supportedInterfaceOrientations() const {
    ViewController* top = topViewController();
    return top ? top->supportedInterfaceOrientations()
               : ViewController::supportedInterfaceOrientations();
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    barHidden_ = hidden;
    // Before the view loads it is enough to store the flag, since layoutBar() reads it on the
    // first layout.
    if (!isViewLoaded()) {
        return;
    }
    if (animated) {
        View::animate(kTransitionDuration / 1.5, [this] { layoutBar(); });
    } else {
        layoutBar();
    }
}

// With bounds of 320 x 480 and an opaque bar 64 high, a controller that does not extend under
// opaque bars gets (0, 64, 320, 416). With a translucent bar and EdgeTop among its extended edges
// it gets the full bounds. A hidden bar or a null controller also gives the full bounds, and an
// unloaded view an empty rectangle.
QRectF NavigationController::contentFrameFor(ViewController* controller) const {
    if (!isViewLoaded()) {
        return {};
    }
    const QRectF b = view_->bounds();
    qreal top = b.top();
    if (!barHidden_ && bar_ && controller) {
        const bool underBar =
            (controller->edgesForExtendedLayout() & EdgeTop) &&
            (bar_->isTranslucent() || controller->extendedLayoutIncludesOpaqueBars());
        if (!underBar) {
            top += bar_->preferredHeight();
        }
    }
    return QRectF(b.left(), top, b.width(), b.bottom() - top);
}

void NavigationController::layoutBar() {
    if (!bar_) {
        return;
    }
    const Application& application = Application::shared();
    const qreal statusHeight = application.statusBarFrame().height();
    const qreal topInWindow = view_->convertPointToView(view_->bounds().topLeft(), nullptr).y();
    // Pads the bar's content by the part of the status bar that overlaps this view. With a status
    // bar 20 high, a view starting at window y = 0 gets 20, at y = 8 gets 12, and at y = 20 or
    // lower down gets 0. The max() keeps a view that starts above the window from getting more
    // than 20.
    bar_->setContentTopInset(
        topInWindow < statusHeight ? statusHeight - std::max<qreal>(0, topInWindow) : 0);
    const QRectF b = view_->bounds();
    const qreal height = bar_->preferredHeight();
    // A hidden bar is parked one bar height above the top edge, so changing the flag inside an
    // animation slides it in or out.
    bar_->setFrame(QRectF(b.left(), barHidden_ ? b.top() - height : b.top(), b.width(), height));
    // The bar stays visible while a transition runs; finishTransition() applies the hidden flag at
    // the end.
    bar_->setHidden(barHidden_ && !transition_);
    // During a transition the content frames belong to the slide or the drag, and setting the
    // resting frame here would make the view jump.
    if (ViewController* top = topViewController(); top && !transition_ && top->isViewLoaded()) {
        top->view()->setFrame(contentFrameFor(top));
    }
}

void NavigationController::viewDidLayoutSubviews() {
    layoutBar();
}

void NavigationController::updateBarItems() {
    if (!bar_) {
        return;
    }
    std::vector<NavigationItem*> items;
    for (ViewController* controller : viewControllers()) {
        items.push_back(controller->navigationItem());
    }
    bar_->setItems(items);
}

// Must run after stack_ has changed, since the bar items and the tab bar are brought up to date
// from it. transitionTo() calls it at the start of the slide, but a completed drag calls it at the
// end, when its stack changes.
void NavigationController::stackDidChange() {
    updateBarItems();
    if (TabBarController* tabs = tabBarController()) {
        tabs->updateTabBarHidden();
    }
    if (isViewLoaded()) {
        view_->setNeedsLayout();
    }
}

bool NavigationController::pushViewController(ViewController* controller, bool animated) {
    // A running push or pop is completed at once, while a running drag is undone. This comes
    // before the checks below because a controller on its way out keeps its parent until
    // finishTransition() removes it, and would be refused.
    if (transition_) {
        finishTransition(!transition_->interactive);
    }
    auto list = viewControllers();
    // Besides the cases named in the header, a controller that is being presented and another
    // navigation controller are refused. On refusal the stack is as it was, but a transition that
    // was running has still been finished.
    if (!controller || contains(list, controller) || controller->parentViewController() ||
        controller->presentingViewController() || qobject_cast<NavigationController*>(controller)) {
        return false;
    }
    list.push_back(controller);
    transitionTo(list, animated, 1);
    return true;
}

ViewController* NavigationController::popViewControllerAnimated(bool animated) {
    if (transition_) {
        finishTransition(!transition_->interactive);
    }
    auto list = viewControllers();
    if (list.size() < 2) {
        return nullptr;
    }
    // With animation the popped controller has left stack_ on return but stays a child until the
    // slide ends. Without animation it has already been removed from its parent when the caller
    // gets it.
    ViewController* popped = list.back();
    list.pop_back();
    transitionTo(list, animated, -1);
    return popped;
}

std::vector<ViewController*> NavigationController::popToRootViewControllerAnimated(bool animated) {
    const auto list = viewControllers();
    return list.empty() ? std::vector<ViewController*>{}
                        : popToViewController(list.front(), animated);
}

std::vector<ViewController*> NavigationController::popToViewController(ViewController* controller,
                                                                       bool animated) {
    if (transition_) {
        finishTransition(!transition_->interactive);
    }
    auto list = viewControllers();
    const auto it = std::find(list.begin(), list.end(), controller);
    // Nothing lies above a controller that is already on top, so that case returns an empty list
    // just like an unknown controller.
    if (it == list.end() || it + 1 == list.end()) {
        return {};
    }
    // Copied before the erase. With the stack A, B, C, D and a pop to B, this returns C, D in
    // stack order and leaves A, B.
    std::vector<ViewController*> popped(it + 1, list.end());
    list.erase(it + 1, list.end());
    transitionTo(list, animated, -1);
    return popped;
}

void NavigationController::setViewControllers(const std::vector<ViewController*>& controllers,
                                              bool animated) {
    if (transition_) {
        finishTransition(!transition_->interactive);
    }
    std::vector<ViewController*> next;
    // Nulls, repeats, navigation controllers and children of another parent are dropped silently,
    // and the first of two equal entries keeps its place. If nothing remains the stack is left
    // unchanged, because transitionTo() needs a top to show.
    for (ViewController* controller : controllers) {
        if (controller && !contains(next, controller) &&
            !qobject_cast<NavigationController*>(controller) &&
            (!controller->parentViewController() || controller->parentViewController() == this)) {
            next.push_back(controller);
        }
    }
    if (next.empty()) {
        return;
    }
    const auto before = viewControllers();
    // Going to a controller that was already in the stack looks like a pop, anything else like a
    // push. From A, B, C the list A, B slides back and the list A, D slides forward.
    const int direction = contains(before, next.back()) ? -1 : 1;
    transitionTo(next, animated, direction);
}

// Callers must have finished the previous transition and must pass a non-empty `next`. Order
// matters throughout: parent calls, then appearance, then the delegate, then views, then the
// slide.
void NavigationController::transitionTo(std::vector<ViewController*> next, bool animated,
                                        int direction) {
    const auto before = viewControllers();
    ViewController* from = before.empty() ? nullptr : before.back();
    ViewController* to = next.back();
    auto transition = std::make_unique<Transition>();
    transition->before.assign(before.begin(), before.end());
    transition->after.assign(next.begin(), next.end());
    transition->from = from;
    transition->to = to;
    transition->direction = direction;
    // Animation needs a loaded view and two different controllers; the slide code below relies on
    // this when it uses `from` without a null check.
    transition->animated = animated && isViewLoaded() && from && from != to;
    transition->appearance = isViewLoaded() && (appearanceState() == AppearanceState::Appeared ||
                                                appearanceState() == AppearanceState::Appearing);

    for (ViewController* controller : next) {
        if (!contains(before, controller)) {
            addChildViewController(controller);
        }
    }
    // The new stack is in place before the shown controller loads, so a page setting up its
    // bar items when it loads sees itself in the stack.
    stack_.assign(next.begin(), next.end());
    if (isViewLoaded()) {
        to->loadViewIfNeeded();
    }
    // Departing controllers are told now but removed from their parent in finishTransition(),
    // since the old top must stay on screen for the slide.
    for (ViewController* controller : before) {
        if (!contains(next, controller)) {
            controller->movingFromParent_ = true;
            controller->willMoveToParentViewController(nullptr);
        }
    }
    // Set before the appearance and delegate calls, so code running in them sees isTransitioning()
    // as true.
    transition_ = std::move(transition);

    if (from != to) {
        if (transition_->appearance) {
            if (from) {
                from->beginAppearanceTransition(false, transition_->animated);
            }
            to->beginAppearanceTransition(true, transition_->animated);
        }
        if (delegate_) {
            delegate_->navigationControllerWillShowViewController(this, to, transition_->animated);
        }
        if (isViewLoaded()) {
            View* content = to->view();
            content->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
            const QRectF end = contentFrameFor(to);
            // A pushed view goes directly below the bar and so covers the old one. A popped-to
            // view goes beneath the old one, which then slides off it.
            if (direction > 0 || !from || !from->isViewLoaded()) {
                view_->insertSubviewBelow(content, bar_);
            } else {
                view_->insertSubviewBelow(content, from->view());
            }
            content->setFrame(end);
        }
    }
    stackDidChange();

    // Without animation everything is settled before the caller gets control back, including the
    // delegate's didShow call.
    if (!transition_->animated) {
        finishTransition(true);
        return;
    }
    const qreal width = view_->bounds().width();
    View* fromView = from->view();
    View* toView = to->view();
    const QRectF toEnd = toView->frame();
    const QRectF fromStart = fromView->frame();
    // Puts the incoming view at its starting place at once, so that the animation has somewhere to
    // start from. At width 320 a push brings it from x = 320 to 0 while the old view moves to -96;
    // a pop brings it from -96 to 0 while the old view moves to 320.
    View::performWithoutAnimation([&] {
        toView->setFrame(toEnd.translated(direction > 0 ? width : -width * kUnderlapFactor, 0));
    });
    // Identifies this transition to the completion handler and is compared, not dereferenced. If
    // another operation has finished this one early, transition_ holds something else or nothing,
    // and the late handler must not end the newer transition.
    Transition* const running = transition_.get();
    QPointer<View> fromGuard(fromView);
    QPointer<View> toGuard(toView);
    View::animate(
        kTransitionDuration, 0, AnimationOptions::CurveEaseInOut,
        [=] {
            if (toGuard) {
                toGuard->setFrame(toEnd);
            }
            if (fromGuard) {
                fromGuard->setFrame(
                    fromStart.translated(direction > 0 ? -width * kUnderlapFactor : width, 0));
            }
        },
        [this, running, guard = QPointer<NavigationController>(this)](bool) {
            // The guard is tested first, because transition_ can be read only while the controller
            // exists.
            if (guard && transition_.get() == running) {
                finishTransition(true);
            }
        });
}

void NavigationController::finishTransition(bool completed) {
    // Taken out of the member first, so that a nested call returns at once and a layout pass
    // during the callbacks treats the stack as settled. The record itself lives until the end of
    // this function.
    std::unique_ptr<Transition> transition = std::move(transition_);
    if (!transition) {
        return;
    }
    ViewController* from = transition->from;
    ViewController* to = transition->to;
    // Reached only for a drag, as the other transitions finish with true. stack_ was not changed
    // and no parent calls were made, so just the appearance calls and views need reversing; the
    // delegate gets no didShow.
    if (!completed) {
        // The drag went back: the top stays, the one underneath leaves the screen again.
        if (transition->appearance) {
            // Both controllers were halfway through the opposite change, so each is turned round
            // with a new begin before the two end calls below.
            if (from) {
                from->beginAppearanceTransition(true, true);
            }
            if (to) {
                to->beginAppearanceTransition(false, true);
            }
        }
        if (to && to->isViewLoaded()) {
            to->view()->removeFromSuperview();
        }
        if (from && from->isViewLoaded()) {
            from->view()->setFrame(contentFrameFor(from));
        }
        if (transition->appearance) {
            if (to) {
                to->endAppearanceTransition();
            }
            if (from) {
                from->endAppearanceTransition();
            }
        }
        if (bar_) {
            bar_->setHidden(barHidden_);
        }
        return;
    }
    // The drag held back the stack change and the parent call until now, so that one which is
    // given up leaves no trace in either.
    if (transition->interactive) {
        stack_ = transition->after;
        if (from) {
            from->movingFromParent_ = true;
            from->willMoveToParentViewController(nullptr);
        }
    }
    // A view that a callback has moved to another place is left there. Otherwise its frame is
    // reset after removal, since the slide has left it beyond the right edge.
    if (from && from != to && from->isViewLoaded() && from->view()->isDescendantOfView(view_)) {
        from->view()->removeFromSuperview();
        from->view()->setFrame(contentFrameFor(from));
    }
    // Worked out afresh because layoutBar() skipped the content during the transition, so a resize
    // or a bar change in that time has not reached this view.
    if (to && to->isViewLoaded() && isViewLoaded()) {
        to->view()->setFrame(contentFrameFor(to));
    }
    if (transition->appearance && from != to) {
        if (from) {
            from->endAppearanceTransition();
        }
        if (to) {
            to->endAppearanceTransition();
        }
    }
    // Read after the appearance calls, whose handlers may have changed the stack again. Comparing
    // with this list keeps a controller that was put back from being removed below.
    const auto now = viewControllers();
    for (const auto& controller : transition->after) {
        if (controller && std::find(transition->before.begin(), transition->before.end(),
                                    controller) == transition->before.end()) {
            controller->didMoveToParentViewController(this);
            controller->movingToParent_ = false;
        }
    }
    for (const auto& controller : transition->before) {
        if (controller && !contains(now, controller)) {
            controller->removeFromParentViewController();
            controller->movingFromParent_ = false;
        }
    }
    // The other transitions did this when they started; for a drag the bar and tab bar still show
    // the old stack up to here.
    if (transition->interactive) {
        stackDidChange();
    }
    if (bar_) {
        bar_->setHidden(barHidden_);
    }
    if (delegate_ && to && from != to) {
        delegate_->navigationControllerDidShowViewController(this, to, transition->animated);
    }
    if (from != to) {
        setNeedsStatusBarAppearanceUpdate();
    }
}

// Asked twice for a drag, at touch down and again when the pan begins, because a push or pop may
// start between the two.
bool NavigationController::canBeginInteractivePop() const {
    return stack_.size() > 1 && !transition_ && isViewLoaded() && popRecognizer_ &&
           popRecognizer_->isEnabled();
}

void NavigationController::onInteractivePop(GestureRecognizer* recognizer) {
    auto* pan = static_cast<PanGestureRecognizer*>(recognizer);
    // At least 1, since the drag distance is divided by it.
    const qreal width = std::max<qreal>(1, view_->bounds().width());
    switch (pan->state()) {
    case GestureRecognizer::State::Began: {
        if (!canBeginInteractivePop()) {
            return;
        }
        // With the stack A, B, C the drag goes from C to B, and `after` is A, B.
        // canBeginInteractivePop() has made sure there is more than one entry.
        const auto list = viewControllers();
        auto transition = std::make_unique<Transition>();
        transition->before.assign(list.begin(), list.end());
        transition->after.assign(list.begin(), list.end() - 1);
        transition->from = list.back();
        transition->to = list[list.size() - 2];
        transition->animated = true;
        transition->interactive = true;
        transition->direction = -1;
        transition->appearance = appearanceState() == AppearanceState::Appeared;
        transition_ = std::move(transition);
        ViewController* from = transition_->from;
        ViewController* to = transition_->to;
        if (transition_->appearance) {
            from->beginAppearanceTransition(false, true);
            to->beginAppearanceTransition(true, true);
        }
        if (delegate_) {
            delegate_->navigationControllerWillShowViewController(this, to, true);
        }
        View* toView = to->view();
        toView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
        view_->insertSubviewBelow(toView, from->view());
        // Starts where an animated pop would start, at -96 for a width of 320.
        toView->setFrame(contentFrameFor(to).translated(-width * kUnderlapFactor, 0));
        return;
    }
    case GestureRecognizer::State::Changed: {
        // Ignores the rest of a drag whose transition another operation has already finished,
        // although the finger is still moving.
        if (!transition_ || !transition_->interactive) {
            return;
        }
        // Dragging 80 points across a width of 320 gives 0.25: the top view sits at x = 80 and the
        // one underneath at -96 * 0.75 = -72. Moving left of the starting point counts as 0, so
        // the top view does not leave its place to the left.
        const qreal progress = std::clamp(pan->translationInView(view_).x() / width, 0.0, 1.0);
        if (transition_->from) {
            transition_->from->view()->setFrame(
                contentFrameFor(transition_->from).translated(progress * width, 0));
        }
        if (transition_->to) {
            transition_->to->view()->setFrame(
                contentFrameFor(transition_->to)
                    .translated(-width * kUnderlapFactor * (1 - progress), 0));
        }
        return;
    }
    case GestureRecognizer::State::Ended:
    case GestureRecognizer::State::Cancelled: {
        if (!transition_ || !transition_->interactive) {
            return;
        }
        const qreal progress = std::clamp(pan->translationInView(view_).x() / width, 0.0, 1.0);
        const qreal velocity = pan->velocityInView(view_).x();
        // A cancelled gesture goes back whatever its distance or speed. A lifted finger completes
        // the pop past half the width, or on a fast fling to the right from a shorter distance.
        const bool complete =
            pan->state() == GestureRecognizer::State::Ended &&
            (progress > kInteractivePopThreshold || velocity > kInteractivePopFlingVelocity);
        Transition* const running = transition_.get();
        QPointer<View> fromView = transition_->from ? transition_->from->view() : nullptr;
        QPointer<View> toView = transition_->to ? transition_->to->view() : nullptr;
        const QRectF fromFrame = contentFrameFor(transition_->from);
        const QRectF toFrame = contentFrameFor(transition_->to);
        // The time shrinks with the distance left. Released at progress 0.4, a fling of 600
        // completes in 0.35 * 0.6 = 0.21 seconds, while a slow release returns in 0.35 * 0.4 =
        // 0.14.
        View::animate(
            kTransitionDuration * (complete ? 1 - progress : progress), 0,
            AnimationOptions::CurveEaseOut,
            [=] {
                if (fromView) {
                    fromView->setFrame(complete ? fromFrame.translated(width, 0) : fromFrame);
                }
                if (toView) {
                    toView->setFrame(complete ? toFrame
                                              : toFrame.translated(-width * kUnderlapFactor, 0));
                }
            },
            [this, running, complete, guard = QPointer<NavigationController>(this)](bool) {
                // The same check as in transitionTo(): the transition may have been finished by
                // another operation during this last stretch.
                if (guard && transition_.get() == running) {
                    finishTransition(complete);
                }
            });
        return;
    }
    default:
        return;
    }
}

} // namespace platform
