#pragma once
// What a screen calls on its own navigation item to put the kit's bar items in place: a back or
// close item on the left, and text or ready items added on the right, each further one left of
// the earlier ones after a fixed space.

#include "platform/views/Control.h"

namespace platform {
class BarButtonItem;
class NavigationItem;
} // namespace platform

class ModalPopup {
public:
    // The space between right items: 16 points, 24 on a tablet.
    static constexpr qreal kPhoneItemSpace = 16;
    static constexpr qreal kPadItemSpace = 24;

    static void setupLeftBackItem(platform::NavigationItem& navigationItem, QObject* target,
                                  platform::Control::Action action);
    static void setupLeftCloseItem(platform::NavigationItem& navigationItem, QObject* target,
                                   platform::Control::Action action);
    // A text item in the theme colour, added on the right.
    static void addRightItem(platform::NavigationItem& navigationItem, const QString& title,
                             QObject* target, platform::Control::Action action);
    // The navigation item takes the item.
    static void addRightItem(platform::NavigationItem& navigationItem,
                             platform::BarButtonItem* item);
};
