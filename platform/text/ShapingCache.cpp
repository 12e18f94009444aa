#include "platform/text/ShapingCache.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace platform {

class ShapingCache::Private {
public:
    struct Entry {
        std::shared_ptr<const ShapedParagraph> paragraph;
        quint64 lastUse = 0;
    };

    std::shared_ptr<const ShapedParagraph> find(size_t hash, const ShapingInput& input) {
        const auto [first, last] = entries.equal_range(hash);
        for (auto entry = first; entry != last; ++entry) {
            if (entry->second.paragraph->input() == input) {
                entry->second.lastUse = ++clock;
                return entry->second.paragraph;
            }
        }
        return nullptr;
    }

    void evict() {
        if (size <= capacity) {
            return;
        }
        // Drop the least recently used entries until a quarter of the room is free again.
        std::vector<std::pair<quint64, qsizetype>> uses;
        uses.reserve(entries.size());
        for (const auto& [hash, entry] : entries) {
            uses.emplace_back(entry.lastUse, entry.paragraph->length());
        }
        std::sort(uses.begin(), uses.end());
        const qsizetype target = capacity * 3 / 4;
        qsizetype remaining = size;
        quint64 cutoff = 0;
        for (const auto& [use, length] : uses) {
            if (remaining <= target) {
                break;
            }
            cutoff = use;
            remaining -= length;
        }
        for (auto entry = entries.begin(); entry != entries.end();) {
            if (entry->second.lastUse <= cutoff) {
                size -= entry->second.paragraph->length();
                entry = entries.erase(entry);
            } else {
                ++entry;
            }
        }
    }

    mutable std::mutex mutex;
    std::unordered_multimap<size_t, Entry> entries;
    qsizetype size = 0;
    qsizetype capacity = 4 * 1024 * 1024;
    quint64 clock = 0;
    quint64 shapes = 0;
};

ShapingCache& ShapingCache::shared() {
    static ShapingCache cache;
    return cache;
}

ShapingCache::ShapingCache()
    : d_(std::make_unique<Private>()) {}
ShapingCache::~ShapingCache() = default;

std::shared_ptr<const ShapedParagraph> ShapingCache::paragraph(const ShapingInput& input) {
    const size_t hash = input.hash();
    {
        const std::lock_guard lock(d_->mutex);
        if (auto found = d_->find(hash, input)) {
            return found;
        }
    }
    auto shaped = ShapedParagraph::shape(input);
    const std::lock_guard lock(d_->mutex);
    ++d_->shapes;
    if (auto found = d_->find(hash, input)) {
        return found;
    }
    d_->entries.emplace(hash, Private::Entry{shaped, ++d_->clock});
    d_->size += shaped->length();
    d_->evict();
    return shaped;
}

void ShapingCache::clear() {
    const std::lock_guard lock(d_->mutex);
    d_->entries.clear();
    d_->size = 0;
    d_->shapes = 0;
}

void ShapingCache::setCapacity(qsizetype codeUnits) {
    const std::lock_guard lock(d_->mutex);
    d_->capacity = std::max<qsizetype>(codeUnits, 0);
    d_->evict();
}

qsizetype ShapingCache::size() const {
    const std::lock_guard lock(d_->mutex);
    return d_->size;
}

quint64 ShapingCache::shapeCount() const {
    const std::lock_guard lock(d_->mutex);
    return d_->shapes;
}

} // namespace platform
