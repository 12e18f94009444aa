#pragma once
// A container that slides its root controller's view aside to uncover a side panel beneath it:
// one slot on the left and one on the right, each holding a controller that may be loaded ahead
// of time and is kept (with its state) between openings until unloaded. Opening a side moves
// the root view over, leaving `offset` points of it visible; a tap on that strip (or a drag
// back) closes the panel. The delegate hears before and after each opening and closing.
//
// The root and the side controllers are children of the container. Animations run on
// platform::Clock; callbacks and completions on the main thread, after the animation.

#include "platform/views/ViewController.h"

#include <QtCore/QPointer>

#include <functional>

namespace platform {

class SidePanelController;
class View;

// Told around openings and closings; every call is optional.
class SidePanelControllerDelegate {
public:
    virtual ~SidePanelControllerDelegate() = default;
    virtual void sidePanelControllerWillPushController(SidePanelController* container,
                                                       ViewController* controller);
    virtual void sidePanelControllerDidPushController(SidePanelController* container,
                                                      ViewController* controller);
    // Before the root view slides back over the open panel.
    virtual void sidePanelControllerWillPopToController(SidePanelController* container,
                                                        ViewController* root);
    // After it did; `popped` is the panel that closed.
    virtual void sidePanelControllerDidPopToController(SidePanelController* container,
                                                       ViewController* root,
                                                       ViewController* popped);
};

class SidePanelController : public ViewController {
    Q_OBJECT

public:
    enum class Side { None = 0, Left = 1, Right = 2 };
    // Behaviour bits, combinable.
    enum Option : unsigned {
        OptionNone = 0,
        // A shadow along the root view's edge while a panel is open.
        OptionShowShadows = 1u << 1,
        // A tap on the visible strip of the root view closes the panel.
        OptionTapToClose = 1u << 2,
        // Dragging the root view back closes the panel when let go past a third of the way.
        OptionPanToClose = 1u << 3,
        // The panel is only as wide as the room the root view leaves, instead of full width.
        OptionResizeSideView = 1u << 5,
        OptionsDefault = OptionShowShadows | OptionTapToClose | OptionPanToClose,
    };
    using Completion = std::function<void()>;

    static constexpr double kAnimationDuration = 0.3;

    explicit SidePanelController(ViewController* rootViewController = nullptr,
                                 QObject* parent = nullptr);
    ~SidePanelController() override;

    // The container that holds `controller` (it or an ancestor), or nullptr.
    static SidePanelController* revealSideViewController(const ViewController* controller);

    ViewController* rootViewController() const { return root_; }
    // Replaces the root (closing an open panel at once).
    void setRootViewController(ViewController* controller);
    unsigned options() const { return options_; }
    void setOptions(unsigned options);

    // Keeps `controller` in the slot of `side` (replacing and unloading what was there) without
    // showing it.
    void preloadViewController(ViewController* controller, Side side);
    ViewController* controllerForSide(Side side) const;
    // Drops the slot's controller (closing it at once when open).
    void unloadViewControllerForSide(Side side);

    // Opens `controller` on `side` (it becomes the slot's controller), leaving `offset` points
    // of the root view visible. An open panel on the other side closes first, at once.
    void pushViewController(ViewController* controller, Side side, qreal offset, bool animated,
                            Completion completion = {});
    // Opens the controller already in the slot; nothing without one.
    void pushOldViewControllerOnDirection(Side side, qreal offset, bool animated,
                                          Completion completion = {});
    // Closes the open panel; the completion runs once closed (at once when none is open).
    void popViewControllerAnimated(bool animated, Completion completion = {});

    // The side whose panel is open (or opening), None when closed.
    Side sideOfOpenedController() const { return open_; }
    qreal openOffset() const { return offset_; }
    bool isAnimating() const { return animating_; }

    SidePanelControllerDelegate* delegate() const { return delegate_; }
    // Not owned.
    void setDelegate(SidePanelControllerDelegate* delegate) { delegate_ = delegate; }

protected:
    void loadView() override;
    void viewDidLayoutSubviews() override;
    std::vector<ViewController*> childrenForAppearance() const override;

private:
    class Catcher;
    QPointer<ViewController>& slot(Side side);
    QRectF rootFrame(Side side, qreal offset);
    QRectF panelFrame(Side side, qreal offset);
    void placeRoot();
    void finishPop(ViewController* popped, Completion completion);
    void dragged(qreal dx, bool ended);

    QPointer<ViewController> root_;
    QPointer<ViewController> left_;
    QPointer<ViewController> right_;
    unsigned options_ = OptionsDefault;
    Side open_ = Side::None;
    qreal offset_ = 0;
    bool animating_ = false;
    QPointer<View> catcher_;
    SidePanelControllerDelegate* delegate_ = nullptr;
};

} // namespace platform
