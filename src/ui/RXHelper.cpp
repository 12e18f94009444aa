/*
 * Checks for an empty stack before taking its first controller, because front() on an empty vector
 * is undefined.
 */
#include "src/ui/RXHelper.h"

#include "platform/views/NavigationController.h"

platform::ViewController*
RXHelper::rootViewController(const platform::NavigationController& navigation) {
    const std::vector<platform::ViewController*> stack = navigation.viewControllers();
    return stack.empty() ? nullptr : stack.front();
}
