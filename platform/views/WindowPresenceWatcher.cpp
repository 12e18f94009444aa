/*
 * Filters the events of a widget and of its native window, and folds them into one on-screen flag:
 * visible, not minimised and not unmapped. The callback runs only when that flag flips.
 */
#include "platform/views/WindowPresenceWatcher.h"

#include <QtCore/QEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

namespace platform {

WindowPresenceWatcher::WindowPresenceWatcher(QWidget* window,
                                             std::function<void(bool onScreen)> changed,
                                             QObject* parent)
    : QObject(parent)
    , window_(window)
    , changed_(std::move(changed)) {
    // Without a window no filter is installed, so the flag keeps its initial true and the callback
    // never runs.
    if (window_ == nullptr) {
        return;
    }
    window_->installEventFilter(this);
    watchHandle();
    // Sets the starting state directly; the callback is not told of it.
    onScreen_ = window_->isVisible() && !window_->isMinimized();
}

void WindowPresenceWatcher::watchHandle() {
    QWindow* handle = window_ ? window_->windowHandle() : nullptr;
    // A widget may have no native window until it is first shown, so this is tried again on each
    // Show. A null handle leaves the previous one watched.
    if (handle == handle_ || handle == nullptr) {
        return;
    }
    handle_ = handle;
    handle_->installEventFilter(this);
}

bool WindowPresenceWatcher::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::WindowStateChange:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Expose:
    case QEvent::PlatformSurface:
        if (watched == window_ && event->type() == QEvent::Show) {
            // A window shown again is back on screen until its surface is taken away.
            watchHandle();
            unmapped_ = false;
        }
        if (watched == handle_ && event->type() == QEvent::Expose) {
            const bool exposed = handle_->isExposed();
            // Before its first exposure a window is starting, not gone.
            unmapped_ = wasExposed_ && !exposed;
            wasExposed_ = wasExposed_ || exposed;
        }
        update();
        break;
    default:
        break;
    }
    // The events are only observed: the base filter answers false, so they still reach their
    // receiver.
    return QObject::eventFilter(watched, event);
}

void WindowPresenceWatcher::update() {
    if (window_ == nullptr) {
        return;
    }
    const bool onScreen = window_->isVisible() && !window_->isMinimized() && !unmapped_;
    if (onScreen == onScreen_) {
        return;
    }
    // Stored before the callback, so isOnScreen() already answers the new state there and a nested
    // event does not report the same change twice.
    onScreen_ = onScreen;
    if (changed_) {
        changed_(onScreen);
    }
}

} // namespace platform
