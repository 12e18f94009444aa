/*
 * Keeps a table of generated files, each held as no more than a size, a seed and a version, and
 * derives all that a client sees from those three numbers. Setting, replacing and finding a file
 * each happen under the lock and hand back a freshly built ContentSource. A caller therefore works
 * on its own copy, which a later replacement does not change.
 */
#include "tools/store-server/ContentFiles.h"

#include "tools/store-server/ContentBytes.h"
#include "tools/store-server/HttpDate.h"

#include <QtCore/QDateTime>

namespace storeserver {

namespace {
// A generated file counts as written at this moment, plus an hour for each replacement, so
// that a replaced file's date differs from the old one's.
constexpr qint64 kFirstWritten = 1704067200; // 2024-01-01 00:00:00 UTC
constexpr qint64 kReplacementSeconds = 3600;
} // namespace

QString ContentFiles::bookKey(qint64 bookId) {
    return QStringLiteral("book/%1").arg(bookId);
}

QString ContentFiles::documentKey(qint64 documentId) {
    return QStringLiteral("document/%1").arg(documentId);
}

ContentSource ContentFiles::set(const QString& key, qint64 size, quint64 seed) {
    const std::lock_guard lock(mutex_);
    // The version starts at 0 again even for a key that was set before.
    const Entry entry{size, seed, 0};
    entries_.insert(key, entry);
    return sourceOf(entry);
}

std::optional<ContentSource> ContentFiles::replace(const QString& key) {
    const std::lock_guard lock(mutex_);
    const auto it = entries_.find(key);
    if (it == entries_.end()) {
        return std::nullopt;
    }
    // The size stays as it is; the seed is part of the ETag, and the version moves Last-Modified
    // on.
    it->seed = ContentBytes::replacementSeed(it->seed);
    ++it->version;
    return sourceOf(*it);
}

std::optional<ContentSource> ContentFiles::find(const QString& key) const {
    const std::lock_guard lock(mutex_);
    const auto it = entries_.constFind(key);
    if (it == entries_.cend()) {
        return std::nullopt;
    }
    return sourceOf(*it);
}

bool ContentFiles::remove(const QString& key) {
    const std::lock_guard lock(mutex_);
    return entries_.remove(key) > 0;
}

ContentSource ContentFiles::sourceOf(const Entry& entry) {
    ContentSource source;
    source.seed = entry.seed;
    source.size = entry.size;
    source.etag =
        "\"" + QByteArray::number(entry.seed, 16) + '-' + QByteArray::number(entry.size, 16) + "\"";
    // Version 0 gives 00:00:00 and version 2 gives 02:00:00 on the same day.
    source.lastModified = HttpDate::format(QDateTime::fromSecsSinceEpoch(
        kFirstWritten + entry.version * kReplacementSeconds, Qt::UTC));
    return source;
}

} // namespace storeserver
