#pragma once
// A screen's controller: owns and lazily loads its view, tells its subclass about the view's
// life cycle (load, appear, disappear, layout, memory warnings, rotation), holds child
// controllers, and presents other controllers modally (full screen, form sheet, over the current
// context, semi-modal from the bottom, popover).
//
// Life-cycle order. Appearing: viewWillAppear, then viewDidAppear once any animation ended;
// disappearing likewise. A controller only moves Disappeared -> Appearing -> Appeared ->
// Disappearing -> Disappeared (a cancelled transition may turn back half way); a call that
// would repeat the state it is in is dropped. Containers forward appearance calls to the child
// controllers whose views are in their view's tree.
//
// Ownership: a controller owns its view (the view's QObject parent is the controller, so a view
// detached from the window stays alive with it). Child, pushed, presented and window-root
// controllers without a QObject parent are taken by their container (QObject parent). A
// controller that is removed from its container and that nobody claims by the next turn of the
// event loop (a QObject parent, another container, a window) is deleted then, as the platform
// frees a controller nobody holds. Hold controllers you do not own through QPointer.
// Everything runs on the main thread; completions run on it too, after the animation's end on
// platform::Clock.

#include "platform/views/Application.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class NavigationController;
class NavigationItem;
class PopoverPresentationController;
class PresentationController;
class TabBarController;
class TabBarItem;
class View;
class Window;

class ViewController : public QObject {
    Q_OBJECT

public:
    // Platform numbers; SemiModal is ours: a sheet from the bottom over a dimmed screen.
    enum class ModalPresentationStyle {
        FullScreen = 0,
        PageSheet = 1,
        FormSheet = 2,
        CurrentContext = 3,
        Custom = 4,
        OverFullScreen = 5,
        OverCurrentContext = 6,
        Popover = 7,
        SemiModal = 100,
    };
    enum class ModalTransitionStyle { CoverVertical, FlipHorizontal, CrossDissolve, PartialCurl };
    enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };
    // Bits of supportedInterfaceOrientations().
    enum OrientationMask : unsigned {
        MaskPortrait = 1u << 1,
        MaskPortraitUpsideDown = 1u << 2,
        MaskLandscapeLeft = 1u << 4,
        MaskLandscapeRight = 1u << 3,
        MaskLandscape = MaskLandscapeLeft | MaskLandscapeRight,
        MaskAll = MaskPortrait | MaskPortraitUpsideDown | MaskLandscape,
        MaskAllButUpsideDown = MaskPortrait | MaskLandscape,
    };
    // Edges of edgesForExtendedLayout().
    enum RectEdge : unsigned {
        EdgeNone = 0,
        EdgeTop = 1u << 0,
        EdgeLeft = 1u << 1,
        EdgeBottom = 1u << 2,
        EdgeRight = 1u << 3,
        EdgeAll = 15u,
    };
    using Completion = std::function<void()>;

    // Durations of the built-in transitions, in seconds.
    static constexpr double kPresentDuration = 0.3;
    // The form sheet's size on a tablet.
    static constexpr qreal kFormSheetWidth = 540;
    static constexpr qreal kFormSheetHeight = 620;
    // Opacity of the black layer behind sheets, semi-modal views and alerts.
    static constexpr qreal kDimmingAlpha = 0.4;

    explicit ViewController(QObject* parent = nullptr);
    ~ViewController() override;

    // ---- The view ----
    // Loads the view on first use (loadView, then viewDidLoad).
    View* view();
    bool isViewLoaded() const;
    // Takes `view` as this controller's view (the old one is deleted unless claimed).
    void setView(View* view);
    void loadViewIfNeeded();
    // The controller whose view `view` is, or nullptr.
    static ViewController* controllerForView(const View* view);

    QString title() const { return title_; }
    // Also the title of the navigation item and the tab bar item.
    void setTitle(const QString& title);
    NavigationItem* navigationItem();
    TabBarItem* tabBarItem();
    void setTabBarItem(TabBarItem* item);
    bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
    void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBarWhenPushed_ = hides; }
    unsigned edgesForExtendedLayout() const { return edgesForExtendedLayout_; }
    void setEdgesForExtendedLayout(unsigned edges) { edgesForExtendedLayout_ = edges; }
    bool extendedLayoutIncludesOpaqueBars() const { return extendedLayoutIncludesOpaqueBars_; }
    void setExtendedLayoutIncludesOpaqueBars(bool includes) {
        extendedLayoutIncludesOpaqueBars_ = includes;
    }

    // ---- Status bar and rotation ----
    virtual Application::StatusBarStyle preferredStatusBarStyle() const;
    virtual bool prefersStatusBarHidden() const;
    // Containers answer the child that decides (the top or selected controller).
    virtual ViewController* childViewControllerForStatusBarStyle() const { return nullptr; }
    // Applies the status-bar wishes of the controller that decides for the window now.
    void setNeedsStatusBarAppearanceUpdate();
    virtual unsigned supportedInterfaceOrientations() const;
    virtual bool shouldAutorotate() const;
    // Told around a rotation of the interface; containers forward it to their children.
    virtual void willRotateToInterfaceOrientation(Application::Orientation orientation,
                                                  double duration);
    virtual void didRotateFromInterfaceOrientation(Application::Orientation from);
    // Sends the rotation calls through this controller's tree, then lays the view out again.
    void rotateToInterfaceOrientation(Application::Orientation orientation, double duration);

    // ---- Appearance ----
    AppearanceState appearanceState() const { return appearance_; }
    bool isAppeared() const { return appearance_ == AppearanceState::Appeared; }
    // What containers call around showing or hiding a child's view.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    // True by default: appearance calls go on to the children whose views are shown.
    virtual bool shouldAutomaticallyForwardAppearanceMethods() const { return true; }
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }
    bool isMovingToParentViewController() const { return movingToParent_; }
    bool isMovingFromParentViewController() const { return movingFromParent_; }
    // Sends didReceiveMemoryWarning through every loaded controller of the tree.
    void receiveMemoryWarning();

    // ---- Containment ----
    ViewController* parentViewController() const { return parent_; }
    std::vector<ViewController*> childViewControllers() const;
    // Calls child->willMoveToParentViewController(this); the caller adds the view and calls
    // didMoveToParentViewController(this).
    void addChildViewController(ViewController* child);
    // Calls didMoveToParentViewController(nullptr) (the caller called will-move before).
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController* parent);
    virtual void didMoveToParentViewController(ViewController* parent);
    NavigationController* navigationController() const;
    TabBarController* tabBarController() const;

    // ---- Presentation ----
    ModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle style);
    ModalTransitionStyle modalTransitionStyle() const { return transitionStyle_; }
    void setModalTransitionStyle(ModalTransitionStyle style) { transitionStyle_ = style; }
    bool definesPresentationContext() const { return definesPresentationContext_; }
    void setDefinesPresentationContext(bool defines) { definesPresentationContext_ = defines; }
    // The size a sheet, semi-modal view or popover gives this controller's view (empty: the
    // style's default).
    QSizeF preferredContentSize() const { return preferredContentSize_; }
    void setPreferredContentSize(const QSizeF& size) { preferredContentSize_ = size; }
    // Presents `controller` above the context this controller belongs to. False (and no
    // completion) when the context already presents one, this controller's view is in no
    // window, or `controller` is already shown somewhere.
    bool presentViewController(ViewController* controller, bool animated,
                               Completion completion = {});
    // On a presenting controller dismisses what it presents (and everything above it); on a
    // presented one that presents nothing, dismisses itself. The completion runs once the
    // views are gone (at once when nothing is presented).
    void dismissViewControllerAnimated(bool animated, Completion completion = {});
    ViewController* presentedViewController() const;
    ViewController* presentingViewController() const;
    // While presented (or being presented).
    PresentationController* presentationController() const;
    // Made when the style is Popover (configure source and arrows before presenting).
    PopoverPresentationController* popoverPresentationController();

Q_SIGNALS:
    void appearanceChanged(platform::ViewController::AppearanceState state);

protected:
    // Makes the view; the default makes a plain white view of the screen's size.
    virtual void loadView();
    virtual void viewDidLoad();
    virtual void viewWillAppear(bool animated);
    virtual void viewDidAppear(bool animated);
    virtual void viewWillDisappear(bool animated);
    virtual void viewDidDisappear(bool animated);
    // Around the view's layoutSubviews (for views made by the default loadView, and when a
    // container lays its child out).
    virtual void viewWillLayoutSubviews();
    virtual void viewDidLayoutSubviews();
    virtual void didReceiveMemoryWarning();
    // Children that appearance calls go to: by default those whose views are in this view.
    virtual std::vector<ViewController*> childrenForAppearance() const;
    // The presentation this controller wants when it is presented by `presenting`; nullptr (the
    // default) takes the one its style names.
    virtual std::unique_ptr<PresentationController>
    makePresentationController(ViewController* presenting);

private:
    friend class PresentationController;
    friend class ControllerRootView;
    friend class NavigationController;
    friend class TabBarController;
    friend class PageViewController;

    static QObject* attachToWindow(Window& window, ViewController* previous,
                                   ViewController* controller);
    ViewController* presentationContext(ModalPresentationStyle style);
    void finishDismissal(const std::vector<QPointer<ViewController>>& chain, Completion completion);
    void releaseIfUnclaimed();
    void applyAppearance(AppearanceState state, bool animated);

    QPointer<View> view_;
    QString title_;
    QPointer<NavigationItem> navigationItem_;
    QPointer<TabBarItem> tabBarItem_;
    QPointer<ViewController> parent_;
    std::vector<QPointer<ViewController>> children_;
    AppearanceState appearance_ = AppearanceState::Disappeared;
    bool lastAnimated_ = false;
    bool loading_ = false;
    bool hidesBottomBarWhenPushed_ = false;
    unsigned edgesForExtendedLayout_ = EdgeAll;
    bool extendedLayoutIncludesOpaqueBars_ = false;
    bool beingPresented_ = false;
    bool beingDismissed_ = false;
    bool movingToParent_ = false;
    bool movingFromParent_ = false;
    ModalPresentationStyle presentationStyle_ = ModalPresentationStyle::FullScreen;
    ModalTransitionStyle transitionStyle_ = ModalTransitionStyle::CoverVertical;
    bool definesPresentationContext_ = false;
    QSizeF preferredContentSize_;
    // Set on the presented controller; the presenter keeps presented_.
    QPointer<ViewController> presented_;
    QPointer<ViewController> presenting_;
    std::unique_ptr<PresentationController> presentation_;
    std::unique_ptr<PopoverPresentationController> pendingPopover_;
};

} // namespace platform
