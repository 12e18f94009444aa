#pragma once
// The wrap-around step through a list (the array extension qebHelper): the element after a
// given one, the first after the last.

#include <algorithm>
#include <iterator>
#include <optional>

class qebHelper {
public:
    // Nothing for an empty list; the first element when `item` is missing or not in the list
    // (compared with ==); else the element after it, the last followed by the first.
    template <class List, class T>
    static std::optional<typename List::value_type> qeb_itemAfterItem(const List& list,
                                                                      const T& item) {
        if (list.empty()) {
            return std::nullopt;
        }
        const auto found = std::find(list.begin(), list.end(), item);
        if (found == list.end()) {
            return *list.begin();
        }
        const auto next = std::next(found);
        return next == list.end() ? *list.begin() : *next;
    }
};
