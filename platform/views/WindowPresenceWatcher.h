#pragma once
// Watches a desktop window for leaving and coming back to the screen: minimised, hidden or
// unmapped (no longer exposed) counts as gone, on X11 and Wayland alike, since the desktop's
// application state only tells focus apart there.

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>

class QWidget;
class QWindow;

namespace platform {

class WindowPresenceWatcher : public QObject {
    Q_OBJECT
public:
    // `changed` runs on the main thread with true when the window is back on screen and false
    // when it left, once per change.
    WindowPresenceWatcher(QWidget* window, std::function<void(bool onScreen)> changed,
                          QObject* parent = nullptr);

    bool isOnScreen() const { return onScreen_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchHandle();
    void update();

    QPointer<QWidget> window_;
    QPointer<QWindow> handle_;
    std::function<void(bool)> changed_;
    bool onScreen_ = true;
    // A window that has never been exposed yet is starting, not gone.
    bool wasExposed_ = false;
    // The surface was taken away (X11 unmaps a minimised window) while the window stayed shown.
    bool unmapped_ = false;
};

} // namespace platform
