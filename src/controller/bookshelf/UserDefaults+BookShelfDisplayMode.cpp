/*
 * Reads and writes the shelf's chosen menu title through a one-entry cache held for the whole
 * process, so repeated reads skip the defaults store. A write replaces the cache before the store,
 * and both record the defaults file path that decides whether the cache still counts.
 */
#include "src/controller/bookshelf/UserDefaults+BookShelfDisplayMode.h"

#include "platform/core/UserDefaults.h"

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The title as last read or written, with the defaults file it belongs to: a store read
// from another file (another app home) is read again.
struct CachedMenu {
    QString filePath;
    QString title;
};

CachedMenu& cache() {
    static CachedMenu cached;
    return cached;
}

bool cacheIsCurrent() {
    const CachedMenu& cached = cache();
    // A null title marks a cache not filled yet; an empty title still counts as filled.
    return !cached.title.isNull() &&
           cached.filePath == platform::UserDefaults::standard().filePath();
}

} // namespace

QString BookShelfDisplayMode::qv_shelf_selectedMenu() {
    if (cacheIsCurrent()) {
        return cache().title;
    }
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    const QString key = text(kSelectedMenuKey);
    if (!defaults.objectForKey(key).isValid()) {
        defaults.setString(text(kCoverMode), key);
        defaults.synchronize();
    }
    cache() = {defaults.filePath(), defaults.stringForKey(key)};
    // Left null, the title would make cacheIsCurrent() fail and send later calls back to the
    // store.
    if (cache().title.isNull()) {
        cache().title = QStringLiteral("");
    }
    return cache().title;
}

void BookShelfDisplayMode::qv_shelf_setSelectedMenu(const QString& title) {
    if (title.isEmpty() || (cacheIsCurrent() && title == cache().title)) {
        return;
    }
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    cache() = {defaults.filePath(), title};
    defaults.setString(title, text(kSelectedMenuKey));
    defaults.synchronize();
}

int BookShelfDisplayMode::qv_shelf_selectedDisplayMode() {
    // Titles other than the two sorts, the empty one included, fall through to the grid.
    const QString title = qv_shelf_selectedMenu();
    if (title == text(kNameSortMode) || title == text(kTimeSortMode)) {
        return 1;
    }
    return 0;
}
