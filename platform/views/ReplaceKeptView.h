#pragma once
// Swapping one of the views a view keeps as a part of itself (a background, an accessory, a
// side view): the old one leaves its superview and the slot takes the new one.

#include "platform/views/View.h"

#include <QtCore/QPointer>

namespace platform {

// Puts `view` in `slot`, taking the view kept there before out of its superview. False when
// `view` already is the one kept, so the caller has nothing to do.
inline bool replaceKeptView(QPointer<View>& slot, View* view) {
    if (slot == view) {
        return false;
    }
    if (slot) {
        slot->removeFromSuperview();
    }
    slot = view;
    return true;
}

} // namespace platform
