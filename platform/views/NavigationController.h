#pragma once
// A stack of controllers with a navigation bar: push, pop, pop to root or to a controller, set
// the whole stack, animated or not; the bar follows the top controller's navigation item; an
// interactive drag from the left edge pops (it can be disabled, or vetoed through its
// delegate).
//
// Order of calls for a push of B over A: B willMoveToParent(nav), B loads, A viewWillDisappear,
// B viewWillAppear, delegate willShow(B), [slide], A viewDidDisappear, B viewDidAppear,
// B didMoveToParent(nav), delegate didShow(B). A pop mirrors it (B willMoveToParent(nullptr)
// first, B didMoveToParent(nullptr) last). An operation asked for while a transition runs first
// finishes that transition at once. Controllers leave the stack as ViewController describes
// (deleted at the next turn of the event loop unless someone claimed them).

#include "platform/views/ViewController.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class NavigationBar;
class NavigationController;
class PanGestureRecognizer;
class GestureRecognizer;

// Optional calls around a change of the shown controller.
class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void navigationControllerWillShowViewController(NavigationController* navigation,
                                                            ViewController* controller,
                                                            bool animated);
    virtual void navigationControllerDidShowViewController(NavigationController* navigation,
                                                           ViewController* controller,
                                                           bool animated);
};

class NavigationController : public ViewController {
    Q_OBJECT

public:
    static constexpr double kTransitionDuration = 0.35;
    // How far from the left edge a drag must start to pop.
    static constexpr qreal kInteractivePopEdgeWidth = 30;
    // The part of the width the drag must cover (or a fling faster than this, in points per
    // second) for the pop to complete when the finger lifts.
    static constexpr qreal kInteractivePopThreshold = 0.5;
    static constexpr qreal kInteractivePopFlingVelocity = 500;

    // Makes the bar when the controller's view loads, at the given frame; the controller owns it.
    using BarFactory = std::function<NavigationBar*(const QRectF& frame)>;
    // A factory of bars of class `Bar` (a NavigationBar made from a frame).
    template <class Bar>
    static BarFactory barOfClass() {
        return [](const QRectF& frame) -> NavigationBar* { return new Bar(frame); };
    }

    // With a plain NavigationBar.
    explicit NavigationController(ViewController* root = nullptr, QObject* parent = nullptr);
    // With the bar `barFactory` makes (a plain one when it is empty or makes none).
    NavigationController(ViewController* root, BarFactory barFactory, QObject* parent = nullptr);
    ~NavigationController() override;

    std::vector<ViewController*> viewControllers() const;
    void setViewControllers(const std::vector<ViewController*>& controllers, bool animated = false);
    ViewController* topViewController() const;
    // The top controller, or what it presents.
    ViewController* visibleViewController() const;

    // False when `controller` is null, already in a stack or a child elsewhere. The three
    // stack steps below are virtual so that a subclass can keep its own per-page state in step.
    virtual bool pushViewController(ViewController* controller, bool animated);
    // The popped controller; nullptr at the root.
    virtual ViewController* popViewControllerAnimated(bool animated);
    virtual std::vector<ViewController*> popToRootViewControllerAnimated(bool animated);
    // Empty when `controller` is not in the stack.
    std::vector<ViewController*> popToViewController(ViewController* controller, bool animated);

    NavigationBar* navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    PanGestureRecognizer* interactivePopGestureRecognizer();
    // True while a push, pop or interactive pop runs.
    bool isTransitioning() const { return transition_ != nullptr; }

    NavigationControllerDelegate* delegate() const { return delegate_; }
    // Not owned; must outlive this controller or be cleared.
    void setDelegate(NavigationControllerDelegate* delegate) { delegate_ = delegate; }

    // Where the top controller's view goes (below the bar unless it extends under it).
    QRectF contentFrameFor(ViewController* controller) const;

    ViewController* childViewControllerForStatusBarStyle() const override {
        return topViewController();
    }
    unsigned supportedInterfaceOrientations() const override;

protected:
    void loadView() override;
    void viewDidLayoutSubviews() override;
    std::vector<ViewController*> childrenForAppearance() const override;

private:
    struct Transition;
    friend class InteractivePopRecognizer;

    // Replaces the stack by `next`, showing its top with a slide in `direction` (1 push, -1 pop,
    // 0 none).
    void transitionTo(std::vector<ViewController*> next, bool animated, int direction);
    void finishTransition(bool completed);
    void layoutBar();
    void updateBarItems();
    void onInteractivePop(GestureRecognizer* recognizer);
    bool canBeginInteractivePop() const;
    void stackDidChange();

    std::vector<QPointer<ViewController>> stack_;
    BarFactory barFactory_;
    QPointer<NavigationBar> bar_;
    QPointer<PanGestureRecognizer> popRecognizer_;
    bool barHidden_ = false;
    NavigationControllerDelegate* delegate_ = nullptr;
    std::unique_ptr<Transition> transition_;
};

} // namespace platform
