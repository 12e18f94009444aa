#include "platform/text/ShapingArena.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <map>
#include <new>

namespace platform {

namespace {

constexpr std::size_t kAlignment = 16;
constexpr std::size_t kPage = 4096;

std::atomic<std::size_t>& mapped() {
    static constinit std::atomic<std::size_t> bytes{0};
    return bytes;
}

// Emptied chunks of the usual size kept mapped for the next ones, so that a cache letting go of
// paragraphs while new ones are shaped does not fault in fresh pages for each (a chapter of
// 100,000 characters takes about 18 chunks); past these 6 MB, emptied chunks are unmapped. Plain
// atomics, usable until the process ends.
constexpr std::size_t kSpareChunks = 24;
using Spares = std::array<std::atomic<std::byte*>, kSpareChunks>;

Spares& spares() {
    static constinit Spares slots{};
    return slots;
}

std::byte* takeSpare() {
    for (auto& slot : spares()) {
        if (std::byte* memory = slot.exchange(nullptr, std::memory_order_acq_rel)) {
            return memory;
        }
    }
    return nullptr;
}

bool keepSpare(std::byte* memory) {
    for (auto& slot : spares()) {
        std::byte* expected = nullptr;
        if (slot.compare_exchange_strong(expected, memory, std::memory_order_acq_rel)) {
            return true;
        }
    }
    return false;
}

// Emptied mappings of large blocks kept for the next large blocks, up to 16 MB in all. A long
// paragraph's arrays are copied into its block as it is shaped, and fresh pages are costly to
// write the first time (a fault for each, far more than the copy under some virtual machines),
// as is handing them back: a book of long paragraphs shapes one of these every few pages, and
// the cache lets go of as many. Large blocks are mapped in sizes of four steps per doubling, so
// that an emptied mapping fits the next paragraph of about its length, wasting at most a fifth.
constexpr std::size_t kSpareLargeBytes = 16 * 1024 * 1024;

class LargeSpares {
public:
    std::byte* take(std::size_t size) {
        const std::lock_guard lock(mutex_);
        const auto found = spares_.find(size);
        if (found == spares_.end()) {
            return nullptr;
        }
        std::byte* memory = found->second;
        spares_.erase(found);
        bytes_ -= size;
        return memory;
    }
    bool keep(std::byte* memory, std::size_t size) {
        const std::lock_guard lock(mutex_);
        if (bytes_ + size > kSpareLargeBytes) {
            return false;
        }
        spares_.emplace(size, memory);
        bytes_ += size;
        return true;
    }

private:
    std::mutex mutex_;
    std::multimap<std::size_t, std::byte*> spares_;
    std::size_t bytes_ = 0;
};

// Never destroyed: blocks may go after the statics of the process.
LargeSpares& largeSpares() {
    static auto* spares = new LargeSpares();
    return *spares;
}

// The mapped size of a large block of `bytes`: rounded up to a quarter of the power of two
// below it, and to whole pages.
std::size_t largeMappingSize(std::size_t bytes) {
    const std::size_t step = std::max(kPage, std::bit_floor(bytes) / 4);
    return (bytes + step - 1) / step * step;
}

} // namespace

class ShapingArena::Chunk {
public:
    explicit Chunk(std::size_t bytes)
        : size_((bytes + kPage - 1) / kPage * kPage) {
        if (size_ == kChunkSize) {
            base_ = takeSpare();
        } else {
            base_ = largeSpares().take(size_);
        }
        if (base_ != nullptr) {
            return;
        }
        void* memory = mmap(nullptr, size_, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (memory == MAP_FAILED) {
            throw std::bad_alloc();
        }
        base_ = static_cast<std::byte*>(memory);
        mapped() += size_;
    }
    ~Chunk() {
        if (size_ == kChunkSize ? keepSpare(base_) : largeSpares().keep(base_, size_)) {
            return;
        }
        munmap(base_, size_);
        mapped() -= size_;
    }
    Chunk(const Chunk&) = delete;
    Chunk& operator=(const Chunk&) = delete;

    std::byte* base() const { return base_; }
    std::size_t size() const { return size_; }

private:
    std::size_t size_;
    std::byte* base_ = nullptr;
};

ShapingArena& ShapingArena::shared() {
    static ShapingArena arena;
    return arena;
}

std::shared_ptr<ShapingArena::Chunk> ShapingArena::map(std::size_t bytes) {
    return std::make_shared<Chunk>(bytes);
}

ShapingArena::Block ShapingArena::allocate(std::size_t bytes) {
    Block block;
    const std::size_t rounded =
        (std::max<std::size_t>(bytes, 1) + kAlignment - 1) / kAlignment * kAlignment;
    if (rounded >= kLargeBlock) {
        // The block is its whole mapping, so that what holds it counts what it takes.
        auto chunk = map(largeMappingSize(rounded));
        block.data_ = chunk->base();
        block.size_ = chunk->size();
        block.chunk_ = std::move(chunk);
        return block;
    }
    const std::lock_guard lock(mutex_);
    if (!current_ || used_ + rounded > current_->size()) {
        // The old chunk stays mapped while blocks cut from it live.
        current_ = map(kChunkSize);
        used_ = 0;
    }
    block.data_ = current_->base() + used_;
    block.size_ = rounded;
    block.chunk_ = current_;
    used_ += rounded;
    return block;
}

std::size_t ShapingArena::mappedBytes() const {
    return mapped().load();
}

} // namespace platform
