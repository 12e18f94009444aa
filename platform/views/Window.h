#pragma once
// A window: the root view of one view tree on the screen. Every window lives in the screen's one
// scene (the size of the device profile's screen, shown by one QGraphicsView), stacked by its
// level and, within a level, by the order windows were last made visible. Windows start hidden;
// makeKeyAndVisible() shows one and makes it take keyboard and touch focus. Touches go to the
// front-most visible window whose hit test answers a view.
//
// Ownership: whoever makes a window owns it (a QObject parent or a unique_ptr); the scene never
// deletes one. Window coordinates are the scene's, which are the screen's.

#include "platform/views/View.h"
#include "platform/views/WeakDelegate.h"

#include <functional>

namespace platform {

class ViewController;

class Window : public View {
    Q_OBJECT

public:
    // The platform's levels.
    static constexpr double kLevelNormal = 0;
    static constexpr double kLevelStatusBar = 1000;
    static constexpr double kLevelAlert = 2000;

    // The screen's bounds by default.
    Window();
    explicit Window(const QRectF& frame);
    ~Window() override;

    bool isWindow() const override { return true; }

    double windowLevel() const { return level_; }
    void setWindowLevel(double level);

    // Shows the window above the others of its level and makes it the key window.
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    // Hooks when the window gains or loses key status; the defaults post the platform's
    // notifications.
    virtual void becomeKeyWindow();
    virtual void resignKeyWindow();

    // The controller whose view fills the window. The view-controller layer installs what
    // setting one does (see setRootViewControllerHandler); without it the window only keeps it.
    ViewController* rootViewController() const;
    void setRootViewController(ViewController* controller);
    // Called as handler(window, old, new) by setRootViewController; answers the QObject that
    // `new` is (so the window can forget it when it is destroyed), or nullptr for none.
    // Setting one answers the handler it replaces, so a caller can put it back.
    using RootViewControllerHandler =
        std::function<QObject*(Window&, ViewController* previous, ViewController* controller)>;
    static RootViewControllerHandler
    setRootViewControllerHandler(RootViewControllerHandler handler);

    // Delivers a touch event to the views (touch phases, recognisers first); what the
    // application's sendEvent calls for the touches of this window.
    virtual void sendEvent(Event* event);

    // Window notifications (object: the window).
    static constexpr const char* kDidBecomeKeyNotification = "UIWindowDidBecomeKeyNotification";
    static constexpr const char* kDidResignKeyNotification = "UIWindowDidResignKeyNotification";

private:
    void attachToScreen();

    double level_ = kLevelNormal;
    WeakDelegate<ViewController> rootViewController_;
};

} // namespace platform
