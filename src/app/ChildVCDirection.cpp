/*
 * Keeps the entry edge in the navigation controller's RightSlideState: reading accepts a missing
 * state or unset value as false, while writing asks for the state to be created.
 */
#include "app/ChildVCDirection.h"

#include "app/RightSlideState.h"

#include "platform/views/NavigationController.h"

bool ChildVCDirection::slideDirection(const platform::NavigationController& navigation) {
    const RightSlideState* state = RightSlideState::of(navigation, false);
    return state && state->slideDirection.value_or(false);
}

void ChildVCDirection::setSlideDirection(platform::NavigationController& navigation,
                                         bool fromLeft) {
    RightSlideState::of(navigation, true)->slideDirection = fromLeft;
}
