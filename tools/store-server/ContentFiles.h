#pragma once
// The generated content files tests set: a book's or a cloud document's file of a given size,
// its bytes made from a seed, and replaced by a file of the same size with other bytes and
// other validators. Shared by the hooks and the file routes, which run at the same time.

#include "tools/store-server/ContentSource.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <mutex>
#include <optional>

namespace storeserver {

class ContentFiles {
public:
    // Keys: "book/<id>", "document/<id>".
    static QString bookKey(qint64 bookId);
    static QString documentKey(qint64 documentId);

    // Sets the file of `key` (replacing any earlier one) and answers it.
    ContentSource set(const QString& key, qint64 size, quint64 seed);
    // Replaces the file of `key` by one of the same size with other bytes; none when unset.
    std::optional<ContentSource> replace(const QString& key);
    std::optional<ContentSource> find(const QString& key) const;
    bool remove(const QString& key);

private:
    struct Entry {
        qint64 size = 0;
        quint64 seed = 0;
        int version = 0;
    };
    static ContentSource sourceOf(const Entry& entry);

    mutable std::mutex mutex_;
    QHash<QString, Entry> entries_;
};

} // namespace storeserver
