#pragma once
// The QRawFonts one thread draws with, by face and pixel size. A QRawFont's font engine keeps
// glyph caches without locks and belongs to the thread that made it, so every thread has a
// cache of its own; it keeps the fonts used last within a fixed count and goes with its thread.

#include <QtGui/QRawFont>

#include <compare>
#include <cstdint>
#include <map>

namespace platform {

class RawFontCache {
public:
    struct Key {
        std::uint64_t faceId = 0;
        double pixelSize = 0;
        auto operator<=>(const Key&) const = default;
    };

    static constexpr int kCapacity = 64;

    // The calling thread's cache.
    static RawFontCache& forThisThread();

    // The font kept under `key`, nothing when none is.
    const QRawFont* find(const Key& key);
    // Keeps a font, dropping the one used longest ago when full.
    void insert(const Key& key, const QRawFont& font);
    int count() const { return int(entries_.size()); }

private:
    struct Entry {
        QRawFont font;
        std::uint64_t used = 0;
    };
    std::map<Key, Entry> entries_;
    std::uint64_t uses_ = 0;
};

} // namespace platform
