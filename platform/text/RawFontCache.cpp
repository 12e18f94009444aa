/*
 * Stamps a thread's fonts from one rising counter on both lookup and insertion, so the lowest
 * stamp marks the entry to evict.
 */
#include "platform/text/RawFontCache.h"

#include <QtCore/QThreadStorage>

#include <algorithm>

namespace platform {

RawFontCache& RawFontCache::forThisThread() {
    // Qt drops a thread's cache when the thread ends (the main thread's with the application).
    static QThreadStorage<RawFontCache> caches;
    return caches.localData();
}

// The returned pointer aims into the map's own node, so it dangles once a later insert evicts that
// entry.
const QRawFont* RawFontCache::find(const Key& key) {
    const auto found = entries_.find(key);
    if (found == entries_.end()) {
        return nullptr;
    }
    found->second.used = ++uses_;
    return &found->second.font;
}

void RawFontCache::insert(const Key& key, const QRawFont& font) {
    // Replacing a kept key evicts nothing; a new key arriving at 64 entries does.
    if (!entries_.contains(key) && int(entries_.size()) >= kCapacity) {
        const auto oldest =
            std::min_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
                return a.second.used < b.second.used;
            });
        entries_.erase(oldest);
    }
    entries_[key] = Entry{font, ++uses_};
}

} // namespace platform
