#pragma once
// What the tests of dragging and folders on the shelf share: rows of the shelf section, the
// stored order keys and folders of entries, and a shelf put into edit mode.

#include "tests/bookshelf/ShelfEditSupport.h"

#include <vector>

namespace shelfdrag {

using shelfedit::kPin;
using shelfedit::Shelf;

inline platform::IndexPath shelfRow(int row) {
    return platform::IndexPath::forItem(row, 1);
}

inline std::vector<qint64> idsOf(const LocalBooksVC::Items& items) {
    std::vector<qint64> ids;
    for (const auto& item : items) {
        ids.push_back(item->itemID());
    }
    return ids;
}

// The stored order key of the user's entry.
inline double storedKey(qint64 type, qint64 id) {
    return datatest::real(QStringLiteral("SELECT seq FROM bookshelf WHERE item_type = ? AND "
                                         "item_id = ? AND user_pin = ?"),
                          {type, id, kPin});
}

// The stored folder of the user's store book; 0 on the top level.
inline qint64 storedFolderOf(qint64 bookID) {
    return datatest::number(QStringLiteral("SELECT dirid FROM bookshelf WHERE item_type = 0 AND "
                                           "item_id = ? AND user_pin = ?"),
                            {bookID, kPin});
}

// Empties the shelf's tables, for cases that seed them again.
inline void clearShelf() {
    for (const char* table : {"bookshelf", "ebook", "shelfdir"}) {
        datatest::exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
    }
}

inline void startEditing(Shelf& shelf) {
    shelf.screen->setIsEditing(true);
    Shelf::settle();
}

} // namespace shelfdrag
