#pragma once
// What the entries that draw live views share: animations off while an entry renders, so
// sheets and HUDs are drawn where they come to rest, and a snapshot of the laid-out window.

#include "platform/views/Screen.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>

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

} // namespace screenshot
