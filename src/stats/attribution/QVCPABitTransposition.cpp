#include "src/stats/attribution/QVCPABitTransposition.h"

#include "src/stats/attribution/QVCPATables.h"

#include <array>

namespace {

using CellMap = std::array<std::uint8_t, 64>;

// Cell 8i + j holds bit 7 − j of byte i: the block read as a big-endian 64-bit number has
// cell c at bit 63 − c.
std::uint64_t readBlock(const std::uint8_t* block) {
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) {
        value = (value << 8) | block[i];
    }
    return value;
}

void writeBlock(std::uint64_t value, std::uint8_t* block) {
    for (int i = 7; i >= 0; --i) {
        block[i] = static_cast<std::uint8_t>(value & 0xFF);
        value >>= 8;
    }
}

// Where each cell ends after all the key's moves: the moves are fixed by the key, so their
// composition is worked out once per call and each block is moved once.
CellMap composedMoves(const std::uint8_t* key, std::uint32_t keyLength) {
    const auto& tables = qvcpatables::kTransposition;
    CellMap position{};
    for (int cell = 0; cell < 64; ++cell) {
        position[cell] = static_cast<std::uint8_t>(cell);
    }
    for (std::uint32_t k = 0; k < keyLength; ++k) {
        for (const std::uint8_t bit : tables.bitOrder) {
            const CellMap& move = (key[k] >> bit) & 1 ? tables.onOne[bit] : tables.onZero[bit];
            for (auto& cell : position) {
                cell = move[cell];
            }
        }
    }
    return position;
}

} // namespace

void QVCPABitTransposition::cryptBlocks(const std::uint8_t* key, std::uint32_t keyLength,
                                        int encrypt, std::uint8_t* buffer, std::uint32_t length) {
    if (length < 8) {
        return;
    }
    // Deciphering applies the inverse moves in the reverse order: the inverse composition.
    const CellMap position = composedMoves(key, keyLength);
    for (std::uint32_t offset = 0; offset + 8 <= length; offset += 8) {
        const std::uint64_t in = readBlock(buffer + offset);
        std::uint64_t out = 0;
        for (int cell = 0; cell < 64; ++cell) {
            const int from = encrypt ? cell : position[cell];
            const int to = encrypt ? position[cell] : cell;
            out |= ((in >> (63 - from)) & 1ULL) << (63 - to);
        }
        writeBlock(out, buffer + offset);
    }
}
