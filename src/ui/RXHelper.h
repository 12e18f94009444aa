#pragma once
// What screens ask of a navigation controller besides the platform's own questions.

namespace platform {
class NavigationController;
class ViewController;
} // namespace platform

class RXHelper {
public:
    // The first controller of the stack; nullptr for an empty stack.
    static platform::ViewController*
    rootViewController(const platform::NavigationController& navigation);
};
