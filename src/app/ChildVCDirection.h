#pragma once
// The edge a panel's navigation controller enters from: yes from the left, no (the default)
// from the right. A caller that reveals its own navigation controller sets it first.

namespace platform {
class NavigationController;
}

class ChildVCDirection {
public:
    static bool slideDirection(const platform::NavigationController& navigation);
    static void setSlideDirection(platform::NavigationController& navigation, bool fromLeft);
};
