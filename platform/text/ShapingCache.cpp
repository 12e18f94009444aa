/*
 * Hands out shaped paragraphs keyed by their input, so that equal inputs share one result instead
 * of being shaped again. A request looks in two pools, then among the paragraphs being shaped at
 * that moment, and only then shapes the text itself, with the mutex released. The finished
 * paragraph goes to the pool picked by a flag of the shaping thread, and that pool then drops its
 * least recently used entries if it is over budget. One mutex guards both pools, the table of
 * shapings in progress and the counter.
 */
#include "platform/text/ShapingCache.h"

#include <algorithm>
#include <condition_variable>
#include <iterator>
#include <list>
#include <mutex>
#include <unordered_map>

namespace platform {

namespace {

// Whether the paragraphs this thread shapes go to the background share.
thread_local bool shapingInBackground = false;

} // namespace

// The methods here and in Pool take no lock themselves: the caller must hold `mutex`.
class ShapingCache::Private {
public:
    // Paragraphs kept within a budget, least recently used going first.
    struct Pool {
        // Most recently used first; the index finds an entry by the hash of its input.
        using Order = std::list<std::pair<size_t, std::shared_ptr<const ShapedParagraph>>>;

        std::shared_ptr<const ShapedParagraph> find(size_t hash, const ShapingInput& input) {
            const auto [first, last] = index.equal_range(hash);
            for (auto entry = first; entry != last; ++entry) {
                // Different inputs can share a hash, so the whole input decides.
                if (entry->second->second->input() == input) {
                    // Splicing moves the list node without copying it, so the iterator stored in
                    // the index stays valid.
                    order.splice(order.begin(), order, entry->second);
                    return entry->second->second;
                }
            }
            return nullptr;
        }
        void insert(size_t hash, std::shared_ptr<const ShapedParagraph> paragraph) {
            // Both sums are taken before the paragraph is moved into the list.
            size += paragraph->length();
            bytes += paragraph->memoryCost();
            order.emplace_front(hash, std::move(paragraph));
            index.emplace(hash, order.begin());
        }
        bool overBudget() const { return size > capacity || bytes > memoryCapacity; }
        void evict() {
            if (!overBudget()) {
                return;
            }
            // Drop the least recently used entries until a quarter of the room is free again.
            const qsizetype target = capacity * 3 / 4;
            const qsizetype memoryTarget = memoryCapacity * 3 / 4;
            // Going over either budget brings both down to three quarters: with a capacity of 100,
            // reaching 101 drops entries until at most 75 remain. A paragraph larger than the
            // target goes too, even one just inserted; callers holding it keep it alive.
            while (!order.empty() && (size > target || bytes > memoryTarget)) {
                const auto oldest = std::prev(order.end());
                const auto [first, last] = index.equal_range(oldest->first);
                for (auto entry = first; entry != last; ++entry) {
                    // Entries with equal hashes are told apart by their list position. The index
                    // entry has to go before the list node it points to.
                    if (entry->second == oldest) {
                        index.erase(entry);
                        break;
                    }
                }
                size -= oldest->second->length();
                bytes -= oldest->second->memoryCost();
                order.erase(oldest);
            }
        }
        void clear() {
            index.clear();
            order.clear();
            size = 0;
            bytes = 0;
        }

        Order order;
        std::unordered_multimap<size_t, Order::iterator> index;
        qsizetype size = 0;
        qsizetype capacity = 4 * 1024 * 1024;
        qsizetype bytes = 0;
        qsizetype memoryCapacity = kDefaultMemoryCapacity;
    };

    Private() { background.memoryCapacity = kBackgroundMemoryCapacity; }

    std::shared_ptr<const ShapedParagraph> find(size_t hash, const ShapingInput& input) {
        if (auto found = kept.find(hash, input)) {
            return found;
        }
        // A paragraph found here stays in the background pool and only moves to its front.
        return background.find(hash, input);
    }

    // A paragraph one thread is shaping now: another thread asking for the same input waits for
    // it rather than shaping it again.
    struct Shaping {
        // Points at the shaping caller's own input, so it is valid only while that call runs;
        // endShaping() clears it.
        const ShapingInput* input = nullptr;
        std::shared_ptr<const ShapedParagraph> result;
        bool done = false;
    };

    std::shared_ptr<Shaping> shapingNow(size_t hash, const ShapingInput& input) const {
        const auto [first, last] = shaping.equal_range(hash);
        for (auto entry = first; entry != last; ++entry) {
            if (*entry->second->input == input) {
                return entry->second;
            }
        }
        return nullptr;
    }

    void endShaping(size_t hash, Shaping* ended) {
        const auto [first, last] = shaping.equal_range(hash);
        for (auto entry = first; entry != last; ++entry) {
            if (entry->second.get() == ended) {
                shaping.erase(entry);
                break;
            }
        }
        ended->done = true;
        ended->input = nullptr;
    }

    mutable std::mutex mutex;
    std::condition_variable shapingEnded;
    std::unordered_multimap<size_t, std::shared_ptr<Shaping>> shaping;
    Pool kept;
    // What threads shaping in the background shaped.
    Pool background;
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
    auto mine = std::make_shared<Private::Shaping>();
    {
        std::unique_lock lock(d_->mutex);
        if (auto found = d_->find(hash, input)) {
            return found;
        }
        if (const auto other = d_->shapingNow(hash, input)) {
            // One condition variable serves all shapings, so a wake-up may be for another
            // paragraph and `done` is checked again. `other` shares ownership, which keeps the
            // result readable after its table entry is erased.
            d_->shapingEnded.wait(lock, [&other] { return other->done; });
            // No result means that shaping ended with an exception; this thread then goes on to
            // shape the paragraph itself.
            if (other->result) {
                return other->result;
            }
        }
        mine->input = &input;
        d_->shaping.emplace(hash, mine);
    }
    // Shaped outside the lock; whatever happens, the waiting threads are let go.
    const auto release = [this, hash](Private::Shaping* shaping) {
        {
            const std::lock_guard lock(d_->mutex);
            d_->endShaping(hash, shaping);
        }
        d_->shapingEnded.notify_all();
    };
    // Declared before the lock below, so it is destroyed after it: the release takes the same
    // mutex and would deadlock if the lock were still held.
    const std::unique_ptr<Private::Shaping, decltype(release)> ending(mine.get(), release);
    auto shaped = ShapedParagraph::shape(input);
    const std::lock_guard lock(d_->mutex);
    ++d_->shapes;
    // Set before the release marks the shaping done, so woken threads see it.
    mine->result = shaped;
    Private::Pool& pool = shapingInBackground ? d_->background : d_->kept;
    pool.insert(hash, shaped);
    pool.evict();
    return shaped;
}

void ShapingCache::clear() {
    const std::lock_guard lock(d_->mutex);
    // Shapings in progress are left alone and still insert their paragraph when they finish.
    d_->kept.clear();
    d_->background.clear();
    d_->shapes = 0;
}

void ShapingCache::setCapacity(qsizetype codeUnits) {
    const std::lock_guard lock(d_->mutex);
    d_->kept.capacity = std::max<qsizetype>(codeUnits, 0);
    d_->kept.evict();
    // Each pool gets the full number of code units, so size() can reach twice this value.
    d_->background.capacity = d_->kept.capacity;
    d_->background.evict();
}

void ShapingCache::setMemoryCapacity(qsizetype bytes) {
    const std::lock_guard lock(d_->mutex);
    d_->kept.memoryCapacity = std::max<qsizetype>(bytes, 0);
    d_->kept.evict();
    // The background share follows a smaller budget down but never rises above its own constant.
    d_->background.memoryCapacity = std::min(d_->kept.memoryCapacity, kBackgroundMemoryCapacity);
    d_->background.evict();
}

qsizetype ShapingCache::memorySize() const {
    const std::lock_guard lock(d_->mutex);
    return d_->kept.bytes + d_->background.bytes;
}

qsizetype ShapingCache::size() const {
    const std::lock_guard lock(d_->mutex);
    return d_->kept.size + d_->background.size;
}

quint64 ShapingCache::shapeCount() const {
    const std::lock_guard lock(d_->mutex);
    return d_->shapes;
}

ShapingCache::BackgroundScope::BackgroundScope()
    : previous_(shapingInBackground) {
    shapingInBackground = true;
}

ShapingCache::BackgroundScope::~BackgroundScope() {
    // Restoring the earlier value instead of false lets scopes nest. The flag is per thread, so a
    // scope must end on the thread that began it.
    shapingInBackground = previous_;
}

bool ShapingCache::BackgroundScope::active() {
    return shapingInBackground;
}

} // namespace platform
