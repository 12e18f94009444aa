#pragma once
// The action of every back item: back to the previous controller of the navigation stack.

namespace platform {
class ViewController;
} // namespace platform

class RXBackItemAction {
public:
    // The controller's navigation controller pops its top controller, animated; a navigation
    // controller outside any other pops its own; anything else does nothing.
    static void backToPreviousVC(platform::ViewController* controller);
};
