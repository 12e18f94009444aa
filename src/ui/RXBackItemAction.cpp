/*
 * Pops one controller, trying the stack that holds the given controller before the controller's
 * own stack, so a nested navigation controller leaves its parent's stack.
 */
#include "src/ui/RXBackItemAction.h"

#include "platform/views/NavigationController.h"

void RXBackItemAction::backToPreviousVC(platform::ViewController* controller) {
    if (!controller) {
        return;
    }
    if (platform::NavigationController* navigation = controller->navigationController()) {
        navigation->popViewControllerAnimated(true);
    } else if (auto* own = qobject_cast<platform::NavigationController*>(controller)) {
        own->popViewControllerAnimated(true);
    }
}
