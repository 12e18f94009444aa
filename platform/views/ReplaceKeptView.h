#pragma once
// Swapping one of the views a view keeps as a part of itself (a background, an accessory, a
// side view): the old one leaves its superview and the slot takes the new one.

#include "platform/views/View.h"

#include <QtCore/QPointer>

#include <type_traits>

namespace platform {

// Puts `view` in `slot`, taking the view kept there before out of its superview. False when
// `view` already is the one kept, so the caller has nothing to do. Slots may hold any view
// class (a label, an image view).
template <class Slot, class New>
inline bool replaceKeptView(QPointer<Slot>& slot, New* view) {
    static_assert(std::is_base_of_v<View, Slot>, "a slot keeps views");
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
