#pragma once
// What the entries that draw live views share: animations off while an entry renders, so
// sheets and HUDs are drawn where they come to rest, and a snapshot of the laid-out window.

#include "platform/views/NavigationController.h"
#include "platform/views/Screen.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtGui/QImage>

#include <functional>

namespace screenshot {

class StillFrame {
public:
    StillFrame()
        : was_(platform::View::areAnimationsEnabled()) {
        platform::View::setAnimationsEnabled(false);
    }
    ~StillFrame() { platform::View::setAnimationsEnabled(was_); }
    StillFrame(const StillFrame&) = delete;
    StillFrame& operator=(const StillFrame&) = delete;

private:
    bool was_;
};

inline QImage snapshot(platform::Window& window) {
    window.layoutIfNeeded();
    QCoreApplication::processEvents();
    window.layoutIfNeeded();
    return platform::Screen::mainScreen().snapshot();
}

// `page` at the root of a navigation controller (of class `Navigation`) in a window, drawn
// still once it has shown for a tenth of a second and `prepare` has run.
template <class Navigation = platform::NavigationController>
QImage navigationPanel(platform::ViewController* page, const std::function<void()>& prepare) {
    StillFrame still;
    platform::Window window;
    window.setRootViewController(new Navigation(page, &window));
    window.makeKeyAndVisible();
    window.layoutIfNeeded();
    const QDeadlineTimer shown(100);
    while (!shown.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    prepare();
    return snapshot(window);
}

} // namespace screenshot
