#pragma once
// Storage for what shaped paragraphs keep (glyphs, running advances, breaks, character flags),
// one block per paragraph, cut from chunks mapped from the system apart from the heap. A chunk
// goes back to the system as soon as the last paragraph cut from it is gone, so paragraphs the
// shaping cache lets go give their memory back, whichever thread shaped them, instead of
// leaving holes in the heaps of the threads that made them.

#include <cstddef>
#include <memory>
#include <mutex>

namespace platform {

class ShapingArena {
public:
    // A block of memory, 16-byte aligned; holds its chunk while it lives.
    class Block {
    public:
        Block() = default;
        std::byte* data() const { return data_; }
        std::size_t size() const { return size_; }

    private:
        friend class ShapingArena;
        std::shared_ptr<void> chunk_;
        std::byte* data_ = nullptr;
        std::size_t size_ = 0;
    };

    static ShapingArena& shared();

    Block allocate(std::size_t bytes);
    // Bytes mapped for chunks now (for tests and benchmarks).
    std::size_t mappedBytes() const;

    static constexpr std::size_t kChunkSize = 256 * 1024;
    // Blocks from this size up get a mapping of their own.
    static constexpr std::size_t kLargeBlock = kChunkSize / 4;

    ShapingArena(const ShapingArena&) = delete;
    ShapingArena& operator=(const ShapingArena&) = delete;

private:
    ShapingArena() = default;
    class Chunk;
    std::shared_ptr<Chunk> map(std::size_t bytes);

    mutable std::mutex mutex_;
    std::shared_ptr<Chunk> current_;
    std::size_t used_ = 0;
};

} // namespace platform
