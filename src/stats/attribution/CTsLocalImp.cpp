/*
 * Enciphers or deciphers data in place, either as a byte stream or as the one to seven bytes left
 * over after whole blocks of eight. The leftover bits are inverted by a mask, laid out on a grid,
 * moved by rotations that the key bits select, and inverted again on the way out. Deciphering runs
 * the same steps in the opposite order, so both directions must use the same tables.
 */
#include "src/stats/attribution/CTsLocalImp.h"

#include "src/stats/attribution/QVCPATables.h"

#include <algorithm>
#include <array>

namespace {

using qvcpatables::TailDesign;
using qvcpatables::TailRotation;

// The cells of one bit-tail grid, row by row.
class TailGrid {
public:
    explicit TailGrid(const TailDesign& design)
        : design_(design) {}

    std::uint8_t& at(int row, int column) { return cells_[row * design_.columns + column]; }
    std::uint8_t& cell(int index) { return cells_[index]; }

    // One step of a ring; `reverse` undoes a step taken forward and the other way round.
    void rotate(const TailRotation& rotation, bool reverse) {
        // A column ring has one cell per row and a row ring one per column.
        const int count = rotation.column ? design_.rows : design_.columns;
        // The ring is copied first because the writes below overwrite cells still to be moved.
        std::array<std::uint8_t, 8> ring{};
        for (int i = 0; i < count; ++i) {
            ring[i] = ringCell(rotation, i);
        }
        // Undoing turns the ring the other way: in a ring of 4, forward takes cell 3 to cell 0 and
        // the reverse takes it back. The inversion needs no such switch, since flipping a bit
        // twice restores it.
        const bool forward = rotation.forward != reverse;
        for (int i = 0; i < count; ++i) {
            const int to = forward ? (i + 1) % count : (i + count - 1) % count;
            ringCell(rotation, to) = rotation.invert ? ring[i] ^ 1 : ring[i];
        }
    }

private:
    std::uint8_t& ringCell(const TailRotation& rotation, int i) {
        return rotation.column ? at(i, rotation.ring) : at(rotation.ring, i);
    }

    const TailDesign& design_;
    // Room for the longest tail, 7 bytes of 8 bits.
    std::array<std::uint8_t, 56> cells_{};
};

} // namespace

ITsLocal& CTsLocalImp::shared() {
    static CTsLocalImp handler;
    return handler;
}

void CTsLocalImp::streamTransform(const std::uint8_t* key, int encrypt, std::uint8_t* bytes,
                                  std::uint32_t length) {
    const auto& table = qvcpatables::kStreamTable;
    for (std::uint32_t i = 0; i < length; ++i) {
        const std::uint8_t t = table[i % 16];
        const std::uint8_t k = key[i % 8];
        const std::uint8_t mixed = k ^ bytes[i] ^ t;
        // Adding t and later subtracting it cancel modulo 256. With k = 1, t = 2 and byte 3, mixed
        // is 0, shifted is 2 and the result is 1; deciphering 1 gives mixed 2, shifted 0 and byte
        // 3 again.
        const std::uint8_t shifted = encrypt ? mixed + t : mixed - t;
        bytes[i] = static_cast<std::uint8_t>(shifted ^ t ^ k);
    }
}

// The key and table positions start from 0 at the tail, wherever it lies in the message.
void CTsLocalImp::CryptTailBytes(const std::uint8_t* key, int encrypt, std::uint8_t* tail,
                                 std::uint32_t tailLength) {
    streamTransform(key, encrypt, tail, tailLength);
}

void CTsLocalImp::CryptTailBits(const std::uint8_t* key, int encrypt, std::uint32_t wholeLength,
                                std::uint32_t keyLength, std::uint8_t* buffer) {
    // For a wholeLength of 13 the tail is the last 5 bytes, 40 bits from offset 8; a multiple of 8
    // leaves the buffer untouched.
    const std::uint32_t length = wholeLength % 8;
    if (length == 0) {
        return;
    }
    std::uint8_t* const tail = buffer + (wholeLength - length);
    const TailDesign& design = qvcpatables::kTailDesigns[length];
    const int bits = static_cast<int>(8 * length);
    // Enciphering inverts by the in-mask on the way in and the out-mask on the way out;
    // deciphering walks the same path backwards.
    const auto& maskIn = encrypt ? design.inMask : design.outMask;
    const auto& maskOut = encrypt ? design.outMask : design.inMask;

    TailGrid grid(design);
    for (int k = 0; k < bits; ++k) {
        // Bits are numbered from the top bit of the first byte, here and when they are written
        // back.
        const std::uint8_t bit = (tail[k / 8] >> (7 - k % 8)) & 1;
        grid.cell(design.place[k]) = bit ^ (maskIn[k] ? 1 : 0);
    }
    for (std::uint32_t step = 0; step < keyLength; ++step) {
        // Deciphering reverses all three levels: the key bytes, the bits within each byte and the
        // rotations within each group. Reversing only some would not undo the moves.
        const std::uint8_t keyByte = key[encrypt ? step : keyLength - 1 - step];
        for (int b = 0; b < 8; ++b) {
            const int position = design.bitOrder[encrypt ? b : 7 - b];
            // The key bit's value picks one of two rotation groups, so a 0 bit selects a group of
            // its own too.
            const auto& group = design.groups[position][(keyByte >> position) & 1];
            if (encrypt) {
                for (const TailRotation& rotation : group) {
                    grid.rotate(rotation, false);
                }
            } else {
                for (auto it = group.rbegin(); it != group.rend(); ++it) {
                    grid.rotate(*it, true);
                }
            }
        }
    }
    // The bits are put back with OR, so the old bytes must be cleared first.
    std::fill(tail, tail + length, 0);
    for (int k = 0; k < bits; ++k) {
        const std::uint8_t bit = grid.cell(design.place[k]) ^ (maskOut[k] ? 1 : 0);
        tail[k / 8] |= static_cast<std::uint8_t>(bit << (7 - k % 8));
    }
}
