/*
 * Drives a controller through its whole life: lazy view loading, appearance changes, child
 * containment, attachment to a window, modal presentation and release. Appearance changes arrive
 * as begin/end pairs from window visibility, containers or presentations, and applyAppearance
 * turns each into a state, a hook call and a signal. Presentation links two controllers through
 * presented_ and presenting_, and dismissal walks those links to take down the whole stack above
 * the presenter. Controllers that lose their QObject parent here are not deleted at once but
 * rechecked from the event loop, so a caller can still hand them to a new owner in the same turn.
 */
#include "platform/views/ViewController.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/PopoverPresentationController.h"
#include "platform/views/PresentationController.h"
#include "platform/views/Screen.h"
#include "platform/views/TabBarController.h"
#include "platform/views/TabBarItem.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"

#include <QtCore/QMetaObject>

#include <algorithm>

namespace platform {

// The view the default loadView makes: it tells its controller around each layout pass, which
// is where containers place their children.
class ControllerRootView : public View {
public:
    ControllerRootView(ViewController* controller, const QRectF& frame)
        : View(frame)
        , controller_(controller) {}

protected:
    // The controller is tested before each hook because viewWillLayoutSubviews or the base layout
    // may run code that deletes it; the QPointer then reads null and the second hook is skipped.
    void layoutSubviews() override {
        if (controller_) {
            controller_->viewWillLayoutSubviews();
        }
        View::layoutSubviews();
        if (controller_) {
            controller_->viewDidLayoutSubviews();
        }
    }

private:
    QPointer<ViewController> controller_;
};

namespace {

// Compares pointers only, over all of the application's windows, so it also finds a root whose
// QObject parent is not the window.
bool isWindowRoot(const ViewController* controller) {
    for (Window* window : Application::shared().windows()) {
        if (window && window->rootViewController() == controller) {
            return true;
        }
    }
    return false;
}

} // namespace

ViewController::ViewController(QObject* parent)
    : QObject(parent) {
    // A static local, so the handler is installed once, by the first controller ever built. That
    // is early enough, since a window cannot be given a root before a controller exists.
    static const bool installed = [] {
        Window::setRootViewControllerHandler(&ViewController::attachToWindow);
        return true;
    }();
    (void)installed;
    // Each controller listens for itself, so this path does not walk the tree. The trailing `this`
    // is the same pointer the destructor passes to removeObserver.
    NotificationCenter::defaultCenter().addObserver(
        QString::fromUtf8(Application::kDidReceiveMemoryWarningNotification), nullptr,
        [this](const Notification&) {
            if (isViewLoaded()) {
                didReceiveMemoryWarning();
            }
        },
        this);
}

ViewController::~ViewController() {
    NotificationCenter::defaultCenter().removeObserver(this);
    // A controller destroyed while its presentation still covers the presenter must unhide the
    // presenter's view, because the end of the presentation hid it. presentation_ is needed for
    // that test, so it is reset only afterwards.
    if (presenting_ && presentation_ && presentation_->shouldRemovePresentersView() &&
        presenting_->view_) {
        presenting_->view_->setHidden(false);
    }
    presentation_.reset();
    // Qt clears QPointers to an object in ~QObject, before that object deletes its children. If
    // the container is itself being destroyed, parent_ is therefore null here and its dead
    // children_ is left alone, while entries pointing to this controller are still set and can be
    // found.
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

// ---- The view ----

View* ViewController::view() {
    // Returns null when called from a loadView that has not yet called setView, because loading_
    // stops the nested load.
    loadViewIfNeeded();
    return view_;
}

bool ViewController::isViewLoaded() const {
    return !view_.isNull();
}

// Passing null drops the current view, so the next view() call loads a new one and viewDidLoad
// runs again.
void ViewController::setView(View* view) {
    if (view_ == view) {
        return;
    }
    // Only a view this controller owns is given up. One that still sits in a superview is just
    // detached; otherwise deleteLater postpones the deletion, so setView may be called from the
    // old view's own handlers.
    if (view_ && view_->parent() == this) {
        View* old = view_;
        old->setParent(nullptr);
        if (!old->superview()) {
            old->deleteLater();
        }
    }
    view_ = view;
    // A view that already has a QObject parent keeps it. controllerForView goes by that parent, so
    // it will not find this controller for such a view.
    if (view && !view->parent()) {
        view->setParent(this);
    }
}

void ViewController::loadViewIfNeeded() {
    // loading_ prevents endless recursion when loadView, or something it calls, asks for view().
    if (view_ || loading_) {
        return;
    }
    loading_ = true;
    loadView();
    // An override may return without setting a view. The qualified call skips virtual dispatch and
    // makes the default one, so viewDidLoad has a view to work with.
    if (!view_) {
        ViewController::loadView();
    }
    // Cleared before viewDidLoad, so if that hook drops the view, a later view() can load again.
    loading_ = false;
    viewDidLoad();
}

void ViewController::loadView() {
    auto* view = new ControllerRootView(this, Screen::mainScreen().bounds());
    view->setBackgroundColor(QColor(255, 255, 255));
    view->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    setView(view);
}

ViewController* ViewController::controllerForView(const View* view) {
    if (!view) {
        return nullptr;
    }
    // Being the QObject parent is not enough: a controller may own other views too, so view_ must
    // also match.
    auto* controller = qobject_cast<ViewController*>(view->parent());
    return controller && controller->view_ == view ? controller : nullptr;
}

void ViewController::setTitle(const QString& title) {
    // Stored first because the two getters below create missing items from title_. Both items end
    // up existing after this call, and a title set on them separately is overwritten.
    title_ = title;
    navigationItem()->setTitle(title);
    tabBarItem()->setTitle(title);
}

NavigationItem* ViewController::navigationItem() {
    // The QPointer turns null if the item is deleted elsewhere, and the next call then makes a new
    // one from the current title.
    if (!navigationItem_) {
        navigationItem_ = new NavigationItem(title_, this);
    }
    return navigationItem_;
}

TabBarItem* ViewController::tabBarItem() {
    if (!tabBarItem_) {
        tabBarItem_ = new TabBarItem(title_, Image(), Image(), this);
    }
    return tabBarItem_;
}

// An item that already has an owner keeps it. After a null item, tabBarItem() builds a fresh one
// from title_.
void ViewController::setTabBarItem(TabBarItem* item) {
    if (item && !item->parent()) {
        item->setParent(this);
    }
    tabBarItem_ = item;
}

// ---- Life-cycle hooks (empty by default) ----

void ViewController::viewDidLoad() {}
void ViewController::viewWillAppear(bool) {}
void ViewController::viewDidAppear(bool) {}
void ViewController::viewWillDisappear(bool) {}
void ViewController::viewDidDisappear(bool) {}
void ViewController::viewWillLayoutSubviews() {}
void ViewController::viewDidLayoutSubviews() {}
void ViewController::didReceiveMemoryWarning() {}
void ViewController::willMoveToParentViewController(ViewController*) {}
void ViewController::didMoveToParentViewController(ViewController*) {}
void ViewController::willRotateToInterfaceOrientation(Application::Orientation, double) {}
void ViewController::didRotateFromInterfaceOrientation(Application::Orientation) {}

// ---- Status bar and rotation ----

Application::StatusBarStyle ViewController::preferredStatusBarStyle() const {
    return Application::StatusBarStyle::Default;
}

bool ViewController::prefersStatusBarHidden() const {
    return false;
}

unsigned ViewController::supportedInterfaceOrientations() const {
    // MaskAll is 2 + 4 + 8 + 16 = 30; without upside-down portrait (4) it is 26.
    return DeviceProfile::current().isPad() ? MaskAll : MaskAllButUpsideDown;
}

bool ViewController::shouldAutorotate() const {
    return true;
}

void ViewController::setNeedsStatusBarAppearanceUpdate() {
    // Any controller in the window may call this, since the search restarts from the window's
    // root. Without a loaded view in a window with a root, nothing changes.
    auto* window = view_ ? qobject_cast<Window*>(view_->window()) : nullptr;
    ViewController* decider = window ? window->rootViewController() : nullptr;
    if (!decider) {
        return;
    }
    // The front-most presented controller decides, then the child its container names.
    while (decider->presented_) {
        decider = decider->presented_;
    }
    while (ViewController* child = decider->childViewControllerForStatusBarStyle()) {
        decider = child;
    }
    Application& application = Application::shared();
    application.setStatusBarStyle(decider->preferredStatusBarStyle());
    application.setStatusBarHidden(decider->prefersStatusBarHidden());
}

void ViewController::rotateToInterfaceOrientation(Application::Orientation orientation,
                                                  double duration) {
    const Application::Orientation from = Application::shared().statusBarOrientation();
    // Collects the tree breadth first, with presented controllers counted like children. The loop
    // uses an index because push_back may reallocate the vector and invalidate iterators.
    std::vector<ViewController*> tree{this};
    for (std::size_t i = 0; i < tree.size(); ++i) {
        for (ViewController* child : tree[i]->childViewControllers()) {
            tree.push_back(child);
        }
        if (tree[i]->presented_) {
            tree.push_back(tree[i]->presented_);
        }
    }
    // Three full passes: every controller hears the will-call before any view is laid out, and the
    // did-calls start only when all layouts are done. The list holds raw pointers, so hooks must
    // not delete a controller of this tree directly.
    for (ViewController* controller : tree) {
        controller->willRotateToInterfaceOrientation(orientation, duration);
    }
    // Containers come before their children in the list, so a child lays out after its container
    // has had the chance to resize it. A presentation's container is likewise handled before the
    // presented view.
    for (ViewController* controller : tree) {
        if (controller->presentation_) {
            controller->presentation_->containerViewWillLayoutSubviews();
        }
        if (controller->view_) {
            controller->view_->setNeedsLayout();
            controller->view_->layoutIfNeeded();
        }
    }
    for (ViewController* controller : tree) {
        controller->didRotateFromInterfaceOrientation(from);
    }
}

// ---- Appearance ----

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    // Only a repeat of the same direction is dropped. Appearing may turn to Disappearing and back,
    // which is how a dismissal can overtake a presentation that is still running.
    if (appearing) {
        if (appearance_ == AppearanceState::Appearing || appearance_ == AppearanceState::Appeared) {
            return;
        }
        // The view must exist before viewWillAppear. Disappearing never loads one.
        loadViewIfNeeded();
    } else if (appearance_ == AppearanceState::Disappearing ||
               appearance_ == AppearanceState::Disappeared) {
        return;
    }
    // Kept for endAppearanceTransition, which takes no argument but must pass the same flag to the
    // did-hooks.
    lastAnimated_ = animated;
    applyAppearance(appearing ? AppearanceState::Appearing : AppearanceState::Disappearing,
                    animated);
    // The children are gathered after this controller's own hook, so a child whose view was added
    // in viewWillAppear is included.
    if (shouldAutomaticallyForwardAppearanceMethods()) {
        for (ViewController* child : childrenForAppearance()) {
            child->beginAppearanceTransition(appearing, animated);
        }
    }
}

// Does nothing unless a transition is open, so callers may send an end without knowing whether the
// begin was dropped or skipped.
void ViewController::endAppearanceTransition() {
    if (appearance_ == AppearanceState::Appearing) {
        applyAppearance(AppearanceState::Appeared, lastAnimated_);
    } else if (appearance_ == AppearanceState::Disappearing) {
        applyAppearance(AppearanceState::Disappeared, lastAnimated_);
    } else {
        return;
    }
    if (shouldAutomaticallyForwardAppearanceMethods()) {
        // Goes to all children, not just those with visible views: a child whose view left the
        // tree since the begin still gets its end, and children with no open transition ignore it.
        for (ViewController* child : childViewControllers()) {
            child->endAppearanceTransition();
        }
    }
}

void ViewController::applyAppearance(AppearanceState state, bool animated) {
    // Set before the hook so that appearanceState() already gives the new state inside it.
    appearance_ = state;
    switch (state) {
    case AppearanceState::Appearing:
        viewWillAppear(animated);
        break;
    case AppearanceState::Appeared:
        viewDidAppear(animated);
        // Cleared only after viewDidAppear, so that hook can still ask whether it runs because of
        // a move to a parent. Receivers of appearanceChanged see it already cleared.
        movingToParent_ = false;
        break;
    case AppearanceState::Disappearing:
        viewWillDisappear(animated);
        break;
    case AppearanceState::Disappeared:
        viewDidDisappear(animated);
        movingFromParent_ = false;
        break;
    }
    Q_EMIT appearanceChanged(state);
}

std::vector<ViewController*> ViewController::childrenForAppearance() const {
    std::vector<ViewController*> shown;
    // Uses view_ rather than view(), here and for the children, so asking who is shown never loads
    // a view.
    if (!view_) {
        return shown;
    }
    for (ViewController* child : childViewControllers()) {
        if (child->view_ && child->view_->isDescendantOfView(view_)) {
            shown.push_back(child);
        }
    }
    return shown;
}

// A controller without a loaded view skips its own hook, but its children and what it presents are
// still visited.
void ViewController::receiveMemoryWarning() {
    if (isViewLoaded()) {
        didReceiveMemoryWarning();
    }
    for (ViewController* child : childViewControllers()) {
        child->receiveMemoryWarning();
    }
    if (presented_) {
        presented_->receiveMemoryWarning();
    }
}

// ---- Containment ----

std::vector<ViewController*> ViewController::childViewControllers() const {
    // Returns a copy without entries of deleted children, so a hook may add or remove children
    // while a caller loops over the result.
    std::vector<ViewController*> list;
    for (const auto& child : children_) {
        if (child) {
            list.push_back(child);
        }
    }
    return list;
}

void ViewController::addChildViewController(ViewController* child) {
    if (!child || child == this || child->parent_ == this) {
        return;
    }
    // Leaving the old container may queue a release check. It finds parent_ set again by the time
    // it runs, so the child survives the move.
    if (child->parent_) {
        child->removeFromParentViewController();
    }
    // Set before the hook so it can read the flag, while parent_ changes after it: during
    // willMoveToParentViewController the child has no parent controller yet.
    child->movingToParent_ = true;
    child->willMoveToParentViewController(this);
    child->parent_ = this;
    children_.emplace_back(child);
    if (!child->parent()) {
        child->setParent(this);
    }
}

void ViewController::removeFromParentViewController() {
    // Remembered because parent_ is cleared before the hook, and the ownership test below still
    // needs the old container.
    ViewController* const old = parent_;
    if (!old) {
        return;
    }
    auto& siblings = old->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
    didMoveToParentViewController(nullptr);
    // Ownership is given up only if the old container held it; a controller with another QObject
    // parent stays with that owner.
    if (parent() == old) {
        setParent(nullptr);
        releaseIfUnclaimed();
    }
}

// The search starts at the parent, so a navigation controller does not find itself, only one it is
// nested in. The nearest one wins.
NavigationController* ViewController::navigationController() const {
    for (ViewController* p = parent_; p; p = p->parent_) {
        if (auto* navigation = qobject_cast<NavigationController*>(p)) {
            return navigation;
        }
    }
    return nullptr;
}

TabBarController* ViewController::tabBarController() const {
    for (ViewController* p = parent_; p; p = p->parent_) {
        if (auto* tabs = qobject_cast<TabBarController*>(p)) {
            return tabs;
        }
    }
    return nullptr;
}

void ViewController::releaseIfUnclaimed() {
    // The conditions are tested when the queued call runs, not now, so a controller removed and
    // added elsewhere in the same turn is kept. With `this` as context, Qt drops the call if the
    // controller is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!parent() && !parent_ && !presenting_ && !isWindowRoot(this)) {
                delete this;
            }
        },
        Qt::QueuedConnection);
}

// ---- The window's root ----

QObject* ViewController::attachToWindow(Window& window, ViewController* previous,
                                        ViewController* controller) {
    const bool shown = window.isVisible();
    // A previous root whose view was never loaded has nothing on screen and is skipped here.
    if (previous && previous != controller && previous->view_) {
        if (shown) {
            previous->beginAppearanceTransition(false, false);
        }
        // Taken out between begin and end, so viewDidDisappear runs with the view already gone. In
        // a hidden window no begin was sent and the end normally has no effect.
        previous->view_->removeFromSuperview();
        previous->endAppearanceTransition();
        if (previous->parent() == &window) {
            previous->setParent(nullptr);
            previous->releaseIfUnclaimed();
        }
    }
    if (!controller) {
        return nullptr;
    }
    if (!controller->parent()) {
        controller->setParent(&window);
    }
    View* view = controller->view();
    view->setFrame(window.bounds());
    view->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    // Index 0 puts the root's view beneath whatever the window already contains.
    window.insertSubview(view, 0);
    // The root appears and disappears with its window.
    QObject::connect(&window, &QGraphicsObject::visibleChanged, controller, [&window, controller] {
        // The connection outlives a change of root, so a replaced controller must ignore the
        // window's later visibility changes.
        if (window.rootViewController() != controller) {
            return;
        }
        controller->beginAppearanceTransition(window.isVisible(), false);
        controller->endAppearanceTransition();
    });
    NotificationCenter::defaultCenter().addObserver(
        QString::fromUtf8(Application::kDidChangeStatusBarOrientationNotification), nullptr,
        [&window, controller](const Notification&) {
            // The same check as above: the observer stays registered after another controller
            // becomes root.
            if (window.rootViewController() == controller) {
                controller->rotateToInterfaceOrientation(
                    Application::shared().statusBarOrientation(), 0);
            }
        },
        controller);
    // A window that is already visible sends no visibleChanged for this, so the appearance is run
    // by hand. For a hidden window the connection above does it later.
    if (shown) {
        controller->beginAppearanceTransition(true, false);
        controller->endAppearanceTransition();
    }
    return controller;
}

// ---- Presentation ----

std::unique_ptr<PresentationController>
ViewController::makePresentationController(ViewController*) {
    return nullptr;
}

void ViewController::setModalPresentationStyle(ModalPresentationStyle style) {
    presentationStyle_ = style;
    // presentViewController uses a pending popover whenever there is one, without looking at the
    // style, so it must go when the style changes.
    if (style != ModalPresentationStyle::Popover) {
        pendingPopover_.reset();
    }
}

PopoverPresentationController* ViewController::popoverPresentationController() {
    if (presentationStyle_ != ModalPresentationStyle::Popover) {
        return nullptr;
    }
    // Once presented, the pending object has moved into presentation_. The cast gives null if the
    // controller was presented another way and its style was changed to Popover afterwards.
    if (presentation_) {
        return dynamic_cast<PopoverPresentationController*>(presentation_.get());
    }
    if (!pendingPopover_) {
        // Built without a presenter, which is not known yet; presentViewController fills it in.
        pendingPopover_ = std::make_unique<PopoverPresentationController>(this, nullptr);
    }
    return pendingPopover_.get();
}

PresentationController* ViewController::presentationController() const {
    return presentation_.get();
}

// Picks the controller that will hold the presentation. For a page in a navigation controller in a
// tab controller, FullScreen gives the tab controller; CurrentContext gives the navigation
// controller if only that one defines a context, and the tab controller if none does.
ViewController* ViewController::presentationContext(ModalPresentationStyle style) {
    if (style == ModalPresentationStyle::CurrentContext ||
        style == ModalPresentationStyle::OverCurrentContext) {
        for (ViewController* p = this; p; p = p->parent_) {
            if (p->definesPresentationContext_) {
                return p;
            }
        }
    }
    ViewController* context = this;
    while (context->parent_) {
        context = context->parent_;
    }
    return context;
}

ViewController* ViewController::presentedViewController() const {
    // presented_ is stored on the context, often an ancestor of the controller that asked, hence
    // the walk up. presentingViewController does the same for children of a presented container.
    for (const ViewController* p = this; p; p = p->parent_) {
        if (p->presented_) {
            return p->presented_;
        }
    }
    return nullptr;
}

ViewController* ViewController::presentingViewController() const {
    for (const ViewController* p = this; p; p = p->parent_) {
        if (p->presenting_) {
            return p->presenting_;
        }
    }
    return nullptr;
}

bool ViewController::presentViewController(ViewController* controller, bool animated,
                                           Completion completion) {
    // All refusals come before any state changes, so a false result leaves both controllers as
    // they were.
    if (!controller || controller == this || controller->presenting_ || controller->parent_ ||
        isWindowRoot(controller)) {
        return false;
    }
    // The style of the controller being presented decides, not that of this one.
    ViewController* context = presentationContext(controller->presentationStyle_);
    View* window = context->view_ ? context->view_->window() : nullptr;
    if (context->presented_ || !window) {
        return false;
    }
    if (!controller->parent()) {
        controller->setParent(context);
    }
    // Both links are set before the view loads and before any hook, so viewDidLoad and
    // viewWillAppear can already ask for the presenting controller.
    context->presented_ = controller;
    controller->presenting_ = context;
    // Creates the popover presentation if the caller never configured one. With it in place,
    // makePresentationController is not asked.
    if (controller->presentationStyle_ == ModalPresentationStyle::Popover) {
        controller->popoverPresentationController();
    }
    if (controller->pendingPopover_) {
        controller->pendingPopover_->setPresentingViewController(context);
        controller->presentation_ = std::move(controller->pendingPopover_);
    } else {
        controller->presentation_ = controller->makePresentationController(context);
        if (!controller->presentation_) {
            controller->presentation_ = std::make_unique<PresentationController>(
                controller, context, controller->presentationStyle_);
        }
    }
    controller->beingPresented_ = true;
    controller->loadViewIfNeeded();
    // Read once and captured below, so the presenter's begin and end stay paired.
    const bool covers = controller->presentation_->shouldRemovePresentersView();
    if (covers) {
        context->beginAppearanceTransition(false, animated);
    }
    controller->beginAppearanceTransition(true, animated);
    // Either controller may be deleted before the animation ends, so the callback holds guarded
    // pointers.
    QPointer<ViewController> presented(controller);
    QPointer<ViewController> presenter(context);
    controller->presentation_->runPresentation(
        window, animated, [presented, presenter, covers, completion] {
            // A dismissal that started before the end took the appearance over.
            if (!presented || presented->beingDismissed_) {
                if (presented) {
                    presented->beingPresented_ = false;
                }
                if (completion) {
                    completion();
                }
                return;
            }
            if (presenter && covers) {
                // The presenter is hidden only now because it shows behind the animation until the
                // end, and only if it still presents this controller.
                if (presenter->view_ && presenter->presented_ == presented) {
                    presenter->view_->setHidden(true);
                }
                presenter->endAppearanceTransition();
            }
            // Cleared before the end call, so isBeingPresented() is already false in
            // viewDidAppear.
            presented->beingPresented_ = false;
            presented->endAppearanceTransition();
            presented->setNeedsStatusBarAppearanceUpdate();
            if (completion) {
                completion();
            }
        });
    return true;
}

void ViewController::dismissViewControllerAnimated(bool animated, Completion completion) {
    ViewController* presenter = nullptr;
    // What this controller or an ancestor presents comes first; only if there is nothing does the
    // second loop look for who presented it. If A presents B and B presents C, dismissing on A
    // removes B and C, while dismissing on B or on C removes only C.
    for (ViewController* p = this; p && !presenter; p = p->parent_) {
        if (p->presented_) {
            presenter = p;
        }
    }
    for (ViewController* p = this; p && !presenter; p = p->parent_) {
        if (p->presenting_) {
            presenter = p->presenting_;
        }
    }
    if (!presenter) {
        if (completion) {
            completion();
        }
        return;
    }
    // Everything presented above the presenter goes; only the front-most one animates.
    std::vector<QPointer<ViewController>> chain;
    // Ordered from the presenter outwards, so back() is the front-most. It has at least one entry
    // because the two links are set and cleared as a pair.
    for (ViewController* p = presenter->presented_; p; p = p->presented_) {
        chain.emplace_back(p);
    }
    // A second request during a running dismissal starts nothing, and its completion runs at once
    // without waiting for the first.
    if (chain.back()->beingDismissed_) {
        if (completion) {
            completion();
        }
        return;
    }
    // Front-most first. beingDismissed_ is set before the hook so viewWillDisappear can read it,
    // and it also tells an unfinished presentation's callback to leave the appearance alone.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        (*it)->beingDismissed_ = true;
        (*it)->beginAppearanceTransition(false, animated);
    }
    // Only the lowest presentation in the chain can have covered the presenter. Its view is shown
    // before the animation starts, so it is there to be uncovered.
    if (chain.front()->presentation_->shouldRemovePresentersView()) {
        if (presenter->view_) {
            presenter->view_->setHidden(false);
        }
        presenter->beginAppearanceTransition(true, animated);
    }
    // Runs for all but the last: with three controllers, indexes 0 and 1 go without animation and
    // the third animates below.
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        chain[i]->presentation_->runDismissal(false, [] {});
    }
    // If the presenter is gone by the end, there are no links of its own to clear, but the caller
    // still gets its completion.
    QPointer<ViewController> presenterGuard(presenter);
    chain.back()->presentation_->runDismissal(animated, [presenterGuard, chain, completion] {
        if (presenterGuard) {
            presenterGuard->finishDismissal(chain, completion);
        } else if (completion) {
            completion();
        }
    });
}

void ViewController::finishDismissal(const std::vector<QPointer<ViewController>>& chain,
                                     Completion completion) {
    // Runs before beingDismissed_ is cleared, so viewDidDisappear still sees isBeingDismissed() as
    // true. Entries are tested because an earlier hook may have deleted a controller.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (*it) {
            (*it)->endAppearanceTransition();
        }
    }
    // Cleared before the presenter's own end call: presentViewController refuses while it is set,
    // and viewDidAppear may want to present something new.
    presented_ = nullptr;
    // Has no effect on a presenter that was not covered, since it has no open transition.
    endAppearanceTransition();
    for (const auto& controller : chain) {
        if (!controller) {
            continue;
        }
        // Each controller was presented by the one below it, so its owner may be another member of
        // the chain rather than this presenter.
        ViewController* const owner = controller->presenting_;
        controller->presenting_ = nullptr;
        controller->presented_ = nullptr;
        controller->beingDismissed_ = false;
        controller->presentation_.reset();
        // Only ownership taken by the presenting context is undone. The release is queued, so the
        // completion called below can still use the controller.
        if (controller->parent() == owner) {
            controller->setParent(nullptr);
            controller->releaseIfUnclaimed();
        }
    }
    // Done after the links are cleared, so the search for the deciding controller no longer ends
    // at a dismissed one.
    setNeedsStatusBarAppearanceUpdate();
    if (completion) {
        completion();
    }
}

} // namespace platform
