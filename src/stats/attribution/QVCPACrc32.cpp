/*
 * Computes a 32-bit cyclic checksum one byte at a time from a table built at compile time.
 */
#include "src/stats/attribution/QVCPACrc32.h"

namespace {

constexpr std::array<std::uint32_t, 256> kTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) {
            c = c & 1 ? QVCPACrc32::kPolynomial ^ (c >> 1) : c >> 1;
        }
        table[n] = c;
    }
    return table;
}();

} // namespace

const std::array<std::uint32_t, 256>& QVCPACrc32::table() {
    return kTable;
}

// Empty input gives 0, since the starting value and the final inversion cancel out, and bytes is
// not read then.
std::uint32_t QVCPACrc32::checksum(const std::uint8_t* bytes, std::size_t length) {
    std::uint32_t c = 0xFFFFFFFFU;
    for (std::size_t i = 0; i < length; ++i) {
        c = kTable[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFU;
}
