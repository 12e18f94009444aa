/*
 * Works out and stores the sort keys of a shelf list. moveItem asks keyForMove for a key while the
 * indexes still fit the old order, then reorders the vector and writes one row, or hands the
 * reordered list to renumber when no key fits. An index outside the list changes nothing.
 */
#include "src/controller/bookshelf/ShelfOrderKey.h"

#include "src/data/BookshelfItem.h"
#include "src/data/RXDBManager.h"

#include <cmath>

std::optional<double> ShelfOrderKey::keyForMove(const Items& items, std::size_t from,
                                                std::size_t to) {
    if (from >= items.size() || to >= items.size()) {
        return std::nullopt;
    }
    const double target = items[to]->sequence();
    // With keys 9, 7, 4, moving index 0 onto index 1 goes towards the end: the neighbour is 4 and
    // the key (7 + 4) / 2 = 5.5.
    const bool towardsEnd = target < items[from]->sequence();
    std::optional<double> neighbour;
    if (towardsEnd && to + 1 < items.size()) {
        neighbour = items[to + 1]->sequence();
    } else if (!towardsEnd && to > 0) {
        neighbour = items[to - 1]->sequence();
    }
    if (!neighbour) {
        return towardsEnd ? target - 1 : target + 1;
    }
    const double mean = (target + *neighbour) / 2;
    // Equal keys, or doubles with no value between them, end here.
    if (mean == target || mean == *neighbour) {
        return std::nullopt;
    }
    return mean;
}

bool ShelfOrderKey::moveItem(Items& items, std::size_t from, std::size_t to,
                             const QString& userPin) {
    if (from >= items.size() || to >= items.size()) {
        return false;
    }
    const std::optional<double> key = keyForMove(items, from, to);
    const auto moved = items[from];
    items.erase(items.begin() + std::ptrdiff_t(from));
    items.insert(items.begin() + std::ptrdiff_t(to), moved);
    if (!key) {
        return renumber(items, userPin);
    }
    moved->setSequence(*key);
    return RXDBManager::sharedInstance().moveItem(*moved, *key, userPin);
}

bool ShelfOrderKey::renumber(const Items& items, const QString& userPin) {
    if (items.empty()) {
        return true;
    }
    // Keys 6.5, 6.4, 6.3 become 7, 6, 5.
    const double first = std::ceil(items.front()->sequence());
    std::vector<double> keys;
    keys.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        keys.push_back(first - double(i));
    }
    if (!RXDBManager::sharedInstance().moveItems(items, keys, userPin)) {
        return false;
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i]->setSequence(keys[i]);
    }
    return true;
}
