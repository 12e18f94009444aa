#include "platform/text/ShapingArena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace shapingarenatest {

using namespace platform;

// Blocks are aligned, writable and apart from each other, whatever their sizes.
TEST(ShapingArena, BlocksAreAlignedAndApart) {
    ShapingArena& arena = ShapingArena::shared();
    std::vector<ShapingArena::Block> blocks;
    for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(17), std::size_t(4096),
                             ShapingArena::kLargeBlock - 1, ShapingArena::kLargeBlock,
                             ShapingArena::kChunkSize * 2, std::size_t(33)}) {
        ShapingArena::Block block = arena.allocate(size);
        ASSERT_NE(block.data(), nullptr);
        EXPECT_GE(block.size(), size);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.data()) % 16, 0u);
        std::memset(block.data(), int(blocks.size() + 1), block.size());
        blocks.push_back(std::move(block));
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const std::byte* data = blocks[i].data();
        EXPECT_TRUE(std::all_of(data, data + blocks[i].size(),
                                [&](std::byte b) { return b == std::byte(i + 1); }))
            << "block " << i;
    }
}

// A large block has a mapping of its own. Emptied, it is kept for the next large block of about
// its length, which reuses it without mapping more; a block past what is kept goes back to the
// system with it.
TEST(ShapingArena, LargeBlocksAreReusedAndGoBackPastTheSpares) {
    ShapingArena& arena = ShapingArena::shared();
    // Whatever earlier blocks left kept, a block of this size is mapped or reused once here.
    { const ShapingArena::Block warm = arena.allocate(ShapingArena::kChunkSize * 4); }
    const std::size_t kept = arena.mappedBytes();
    for (const std::size_t size :
         {ShapingArena::kChunkSize * 4, ShapingArena::kChunkSize * 4 - 100}) {
        const ShapingArena::Block again = arena.allocate(size);
        EXPECT_GE(again.size(), size);
        EXPECT_EQ(arena.mappedBytes(), kept) << size;
        std::memset(again.data(), 1, again.size());
    }
    constexpr std::size_t kHuge = 64 * 1024 * 1024;
    {
        const ShapingArena::Block huge = arena.allocate(kHuge);
        EXPECT_GE(arena.mappedBytes(), kept + kHuge);
    }
    EXPECT_EQ(arena.mappedBytes(), kept);
}

} // namespace shapingarenatest
