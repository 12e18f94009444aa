#pragma once
// Order keys of a shelf list (the top level or one folder), shown highest key first. A moved
// item takes a key between its new neighbours, so only its own row is rewritten. After many
// moves into the same gap the two neighbours' mean can no longer be told from them; the list
// is then renumbered once, keeping its order. Main thread; the database calls are synchronous.

#include <QtCore/QString>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class BookshelfItem;

class ShelfOrderKey {
public:
    using Items = std::vector<std::shared_ptr<BookshelfItem>>;

    // The key of the item at `from` moved onto the place of the item at `to` (both indexes
    // of `items`, the list before the move). Towards the end (the target's key is below the
    // moved item's): the mean of the target's key and the next item's, or the target's key
    // − 1 when the target is last. Towards the start: the target's key + 1 at index 0, else
    // the mean of the target's key and the previous item's. Empty when that mean equals one
    // of the two keys.
    static std::optional<double> keyForMove(const Items& items, std::size_t from, std::size_t to);

    // Moves items[from] to index `to`: with a key from keyForMove stored for `userPin` (only
    // that row), or, when none fits, with the whole list renumbered. The list changes in
    // memory either way; answers whether the database took the new key(s).
    static bool moveItem(Items& items, std::size_t from, std::size_t to, const QString& userPin);

    // Gives the items, in their order, distinct keys one apart, counting down from the first
    // item's key rounded up, stored in one transaction. The items' keys change only when the
    // store worked.
    static bool renumber(const Items& items, const QString& userPin);
};
