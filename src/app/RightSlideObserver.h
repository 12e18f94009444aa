#pragma once
// What the controller that asked for a slide-in panel is told about the panel's life. Every
// controller may take part by deriving from it; the reading screens do.

namespace platform {
class ViewController;
}

class RightSlideObserver {
public:
    virtual ~RightSlideObserver() = default;
    // Before `page` slides in (or, on a phone, is pushed).
    virtual void onWillRevealSlideVC(platform::ViewController* page) {}
    // Before the panel showing `page` slides out (or the pushed pages are popped).
    virtual void onWillHideSlideVC(platform::ViewController* page) {}
    // After the panel that showed `page` is gone.
    virtual void onDidHideSlideVC(platform::ViewController* page) {}
};
