/*
 * Builds events, stamped with the current touch time unless one is given, and filters their
 * touches by view or window in unchanged order; a null view or window gives an empty set, even for
 * touches that have none.
 */
#include "platform/views/Event.h"

#include "platform/views/View.h"

namespace platform {

Event::Event(Type type, Subtype subtype)
    : Event(type, subtype, Touch::currentTimestamp()) {}

Event::Event(Type type, Subtype subtype, double timestamp)
    : type_(type)
    , subtype_(subtype)
    , timestamp_(timestamp) {}

TouchSet Event::touchesForView(const View* view) const {
    TouchSet out;
    for (Touch* touch : touches_) {
        if (view && touch->view() == view) {
            out.push_back(touch);
        }
    }
    return out;
}

TouchSet Event::touchesForWindow(const View* window) const {
    TouchSet out;
    for (Touch* touch : touches_) {
        if (window && touch->window() == window) {
            out.push_back(touch);
        }
    }
    return out;
}

} // namespace platform
