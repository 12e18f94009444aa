#pragma once
// The catalogue's search: a full-text index (SQLite FTS5, trigram tokens) over each book's
// title, author, publisher and its printed edition's ISBN, kept up to date by triggers on the
// catalogue's tables, and the query that finds the e-books or the printed books holding a
// text literally (any case of ASCII letters). Texts of fewer than three characters have no
// trigram to look up and are found by reading every row.

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>
#include <vector>

namespace storeserver {

class ApiRegistry;
class Store;

class BookSearchIndex {
public:
    enum class Kind {
        EBook,   // every book of the store but the printed-only ones
        Printed, // every book with a printed edition, printed-only ones included
    };

    struct Page {
        std::vector<QVariantMap> rows; // rows of "books", by id
        qint64 total = 0;              // books found in all
    };

    // The index and its triggers, made (and filled from the catalogue) once per data folder;
    // registered after the areas that fill the catalogue at the start.
    static void registerIndex(ApiRegistry& registry);

    // The books of that kind holding `text`, `count` of them from `offset` on; nothing on a
    // store error.
    static std::optional<Page> search(Store& store, const QString& text, Kind kind, qint64 offset,
                                      qint64 count);
};

} // namespace storeserver
