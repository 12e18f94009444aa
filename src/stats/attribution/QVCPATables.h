#pragma once
// The fixed tables of the attribution cipher's own routines. The attribution server holds the
// same ones because it links this library. They are drawn once, at compile time, from a fixed
// generator: changing a seed here changes the cipher on both ends.

#include <array>
#include <cstdint>

namespace qvcpatables {

// SplitMix64: a small generator whose sequence is fixed by its seed.
class FixedDraws {
public:
    constexpr explicit FixedDraws(std::uint64_t seed)
        : state_(seed) {}
    constexpr std::uint64_t next() {
        state_ += 0x9E3779B97F4A7C15ULL;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    constexpr int below(int bound) {
        return static_cast<int>(next() % static_cast<unsigned>(bound));
    }

private:
    std::uint64_t state_;
};

// A permutation of 0..N−1 by a Fisher–Yates shuffle of the draws.
template <int N>
constexpr std::array<std::uint8_t, N> shuffled(FixedDraws& draws) {
    std::array<std::uint8_t, N> order{};
    for (int i = 0; i < N; ++i) {
        order[i] = static_cast<std::uint8_t>(i);
    }
    for (int i = N - 1; i > 0; --i) {
        const int j = draws.below(i + 1);
        const std::uint8_t held = order[i];
        order[i] = order[j];
        order[j] = held;
    }
    return order;
}

template <int N>
constexpr std::array<std::uint8_t, N> drawnBytes(FixedDraws& draws) {
    std::array<std::uint8_t, N> bytes{};
    for (auto& byte : bytes) {
        byte = static_cast<std::uint8_t>(draws.next() & 0xFF);
    }
    return bytes;
}

// Routine 0: the byte-stream table T0.
inline constexpr std::array<std::uint8_t, 16> kStreamTable = [] {
    FixedDraws draws(0x5A17C0DE0000A001ULL);
    return drawnBytes<16>(draws);
}();

// Routines 3 and 8: two moves of the 64 bit cells of a block for each bit position of a key
// byte (A for a 1 bit, B for a 0 bit), and the order in which a key byte's bits are taken.
struct TranspositionTables {
    std::array<std::array<std::uint8_t, 64>, 8> onOne{};
    std::array<std::array<std::uint8_t, 64>, 8> onZero{};
    std::array<std::uint8_t, 8> bitOrder{};
};
inline constexpr TranspositionTables kTransposition = [] {
    FixedDraws draws(0x5A17C0DE0000A003ULL);
    TranspositionTables tables;
    for (int bit = 0; bit < 8; ++bit) {
        tables.onOne[bit] = shuffled<64>(draws);
        tables.onZero[bit] = shuffled<64>(draws);
    }
    tables.bitOrder = shuffled<8>(draws);
    return tables;
}();

// Routine 9: the bit numbers that make the derived key, the byte masks, and the whitening W.
struct KeyedXorTables {
    std::array<std::uint8_t, 64> bitNumbers{};
    std::array<std::uint8_t, 8> masks{};
    std::array<std::uint8_t, 8> whitening{};
};
inline constexpr KeyedXorTables kKeyedXor = [] {
    FixedDraws draws(0x5A17C0DE0000A009ULL);
    KeyedXorTables tables;
    for (auto& number : tables.bitNumbers) {
        number = static_cast<std::uint8_t>(draws.below(64));
    }
    const auto maskBits = shuffled<8>(draws);
    for (int i = 0; i < 8; ++i) {
        tables.masks[i] = static_cast<std::uint8_t>(1U << maskBits[i]);
    }
    tables.whitening = drawnBytes<8>(draws);
    return tables;
}();

// The bit tail: one design for each tail length t of 1 to 7 bytes. Its 8t bits lie in a grid
// of `rows` rings across and `columns` rings down (rows × columns = 8t); bit k goes to cell
// place[k], inverted on the way in where inMask[k] is set and on the way out where outMask[k]
// is. Each bit of a key byte, taken in bitOrder, selects one of two groups of rotations.
struct TailRotation {
    bool column = false; // a column ring (down) or a row ring (across)
    std::uint8_t ring = 0;
    bool forward = true; // one step forward, the last bit moving to the first cell
    bool invert = false; // invert every bit it moves
};
inline constexpr int kRotationsPerGroup = 2;
struct TailDesign {
    int rows = 0;
    int columns = 0;
    std::array<std::uint8_t, 56> place{};
    std::array<bool, 56> inMask{};
    std::array<bool, 56> outMask{};
    std::array<std::uint8_t, 8> bitOrder{};
    // groups[bit][1] for a 1 bit, groups[bit][0] for a 0 bit.
    std::array<std::array<std::array<TailRotation, kRotationsPerGroup>, 2>, 8> groups{};
};
inline constexpr std::array<TailDesign, 8> kTailDesigns = [] {
    // Grid shapes of the tail lengths 1 to 7 (index 0 unused).
    constexpr std::array<std::array<int, 2>, 8> shapes{
        {{0, 0}, {2, 4}, {4, 4}, {4, 6}, {4, 8}, {5, 8}, {6, 8}, {7, 8}}};
    std::array<TailDesign, 8> designs{};
    FixedDraws draws(0x5A17C0DE0000A0B7ULL);
    for (int length = 1; length <= 7; ++length) {
        TailDesign& design = designs[length];
        design.rows = shapes[length][0];
        design.columns = shapes[length][1];
        const int cells = 8 * length;
        const auto place = shuffled<56>(draws);
        int placed = 0;
        // Only the cells of this grid: keep the shuffled order of the values below 8t.
        for (const std::uint8_t cell : place) {
            if (cell < cells) {
                design.place[placed++] = cell;
            }
        }
        for (int k = 0; k < cells; ++k) {
            design.inMask[k] = (draws.next() & 1) != 0;
            design.outMask[k] = (draws.next() & 1) != 0;
        }
        design.bitOrder = shuffled<8>(draws);
        for (auto& pair : design.groups) {
            for (auto& group : pair) {
                for (auto& rotation : group) {
                    rotation.column = (draws.next() & 1) != 0;
                    rotation.ring = static_cast<std::uint8_t>(
                        draws.below(rotation.column ? design.columns : design.rows));
                    rotation.forward = (draws.next() & 1) != 0;
                    rotation.invert = (draws.next() & 1) != 0;
                }
            }
        }
    }
    return designs;
}();

} // namespace qvcpatables
