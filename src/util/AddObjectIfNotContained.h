#pragma once
// Appending to a list only what it does not hold yet (the mutable-array extension
// addObjectIfNotContained).

#include <algorithm>

class AddObjectIfNotContained {
public:
    // Appends `object` unless an equal one is in `list`; true when it was appended.
    template <class List, class Object>
    static bool addObjectIfNotContained(List& list, const Object& object) {
        if (std::find(list.begin(), list.end(), object) != list.end()) {
            return false;
        }
        list.push_back(object);
        return true;
    }
};
