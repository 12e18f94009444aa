#pragma once
// Runs one modal presentation: puts the presented controller's view in a container over the
// window (with a dimmed background where the style has one), places it by the style, animates
// it in and out on platform::Clock, and answers taps on the dimmed background.
//
// Made by ViewController::presentViewController and owned by the presented controller while it
// is shown; the container view belongs to the window and goes away with the presentation.

#include "platform/views/ViewController.h"

#include <QtCore/QPointer>
#include <QtCore/QRectF>

#include <functional>
#include <memory>

namespace platform {

class PresentationController;
class View;

// Optional answers about a presentation; each default is the platform's.
class PresentationControllerDelegate {
public:
    virtual ~PresentationControllerDelegate() = default;
    // Asked before a tap outside the presented view dismisses it; false keeps it.
    virtual bool presentationControllerShouldDismiss(PresentationController* controller);
    // After a dismissal the user started (a tap outside) has ended.
    virtual void presentationControllerDidDismiss(PresentationController* controller);
};

class PresentationController {
public:
    using Style = ViewController::ModalPresentationStyle;

    PresentationController(ViewController* presented, ViewController* presenting, Style style);
    virtual ~PresentationController();
    PresentationController(const PresentationController&) = delete;
    PresentationController& operator=(const PresentationController&) = delete;

    ViewController* presentedViewController() const { return presented_; }
    ViewController* presentingViewController() const { return presenting_; }
    Style presentationStyle() const { return style_; }
    // The form sheet falls back to full screen on a phone.
    Style effectiveStyle() const;

    // The view over the window holding the presented view (and the dimming); nullptr before
    // the presentation starts and after it ended.
    View* containerView() const { return container_; }
    View* dimmingView() const { return dimming_; }
    // The view that moves in and out: the presented controller's view, or a frame around it.
    virtual View* presentedView() const;
    // Where the presented view sits in the container, by style.
    virtual QRectF frameOfPresentedViewInContainerView() const;
    // Whether the presenting context's view leaves the screen once the presentation ended.
    bool shouldRemovePresentersView() const;
    // Whether a tap outside the presented view dismisses it (semi-modal and popover).
    virtual bool dismissesOnTapOutside() const;
    // Whether a black layer dims what is behind (sheets on a tablet, semi-modal views).
    virtual bool hasDimming() const;
    // Whether the presented view fades in and out instead of sliding up from the bottom.
    virtual bool fades() const;
    // Views under the container that still get touches (a popover's pass-through views).
    virtual bool passesTouchThrough(const QPointF& windowPoint) const;

    PresentationControllerDelegate* delegate() const { return delegate_; }
    // Not owned; must outlive the presentation or be cleared.
    void setDelegate(PresentationControllerDelegate* delegate) { delegate_ = delegate; }

    // ---- Used by ViewController ----
    void setPresentingViewController(ViewController* presenting) { presenting_ = presenting; }
    // Builds the container in `window` and animates the presented view in.
    void runPresentation(View* window, bool animated, std::function<void()> done);
    void runDismissal(bool animated, std::function<void()> done);
    // Lays the container out again (rotation, a changed preferred size).
    void containerViewWillLayoutSubviews();
    // A tap on the container outside the presented view.
    void tappedOutside();

protected:
    // Hooks around the transitions; the defaults do nothing.
    virtual void presentationTransitionWillBegin() {}
    virtual void presentationTransitionDidEnd(bool completed) { (void)completed; }
    virtual void dismissalTransitionWillBegin() {}
    virtual void dismissalTransitionDidEnd(bool completed) { (void)completed; }
    // Wraps the presented view when a subclass draws chrome around it; the default is the view.
    virtual View* makePresentedView(View* controllerView);
    // Asked before a tap outside dismisses; the default asks the delegate.
    virtual bool shouldDismissOnTapOutside();
    // After a dismissal a tap outside started; the default tells the delegate.
    virtual void didDismissOnTapOutside();
    QRectF containerBounds() const;
    View* window() const { return window_; }

private:
    QRectF startFrame(const QRectF& end) const;

    QPointer<ViewController> presented_;
    QPointer<ViewController> presenting_;
    Style style_;
    QPointer<View> window_;
    QPointer<View> container_;
    QPointer<View> dimming_;
    QPointer<View> presentedView_;
    PresentationControllerDelegate* delegate_ = nullptr;
    bool dismissing_ = false;
    bool dismissedByTap_ = false;
    // Lets animation completions tell whether this presentation still exists.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

} // namespace platform
