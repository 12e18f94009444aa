#pragma once
// Depth-first search below a view for the first subview of a class (or a subclass); the view
// itself is not tested.

#include "platform/views/View.h"

template <class T>
T* subviewWithClassKind(const platform::View& view) {
    for (platform::View* child : view.subviews()) {
        if (auto* match = qobject_cast<T*>(child)) {
            return match;
        }
        if (T* found = subviewWithClassKind<T>(*child)) {
            return found;
        }
    }
    return nullptr;
}
