#pragma once
// The app's popover look: light fill, a faint grey stroke and a soft shadow. Set once at start,
// before the first popover is made (every popover starts from the default appearance).

class RXAppearance {
public:
    static void setupDefaultPopoverAppearance();
};
