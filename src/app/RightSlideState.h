#pragma once
// The values of slide-in panels kept beside one controller (as host, as page, and as a panel's
// navigation controller): a hidden child object of the controller, so they go with it. Used
// only by the RXRightSlide family.

#include "app/WeakObjectContainer.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <memory>
#include <mutex>
#include <optional>

namespace platform {
class NavigationController;
class View;
class ViewController;
} // namespace platform

class RightSlideState : public QObject {
    Q_OBJECT

public:
    // The controller's state; made on first use when `create`, else nullptr when absent.
    static RightSlideState* of(const platform::ViewController& controller, bool create);

    // ---- As a host ----
    QPointer<platform::NavigationController> slideNaviVC;
    QPointer<platform::View> slideMaskView;
    QPointer<platform::ViewController> slideVC;
    std::optional<bool> isAnimating;
    // Weak; read and written under `lock`.
    std::shared_ptr<WeakObjectContainer> rsObserver;

    // ---- As a page ----
    // Weak; read and written under `lock`.
    std::shared_ptr<WeakObjectContainer> slideParentVC;

    // ---- As a panel's navigation controller ----
    std::optional<bool> slideDirection;

    std::mutex lock;

private:
    explicit RightSlideState(QObject* owner);
};
