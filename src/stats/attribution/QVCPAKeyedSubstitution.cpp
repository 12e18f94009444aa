#include "src/stats/attribution/QVCPAKeyedSubstitution.h"

#include "src/stats/attribution/QVCPACrc32.h"

#include <array>
#include <bit>
#include <memory>

namespace {

constexpr int kRounds = 3;
constexpr int kBlock = 8;
// From this draw of one number on, a value above the bound is reduced by the bound.
constexpr int kReducingDraw = 98;

using Permutation = std::array<std::uint8_t, 256>;
using RoundTables = std::array<std::array<Permutation, kBlock>, kRounds>;

// The key stream: a CRC-32 register fed the key bytes cyclically, and the key length's two low
// bytes after each pass over the key.
class KeyStream {
public:
    explicit KeyStream(const std::uint8_t* key)
        : key_(key) {}

    void step() {
        feed(key_[position_]);
        if (++position_ == QVCPAKeyedSubstitution::kKeyLength) {
            position_ = 0;
            feed(QVCPAKeyedSubstitution::kKeyLength & 0xFF);
            feed((QVCPAKeyedSubstitution::kKeyLength >> 8) & 0xFF);
        }
    }

    // A number from 0 to `bound`.
    std::uint32_t draw(std::uint32_t bound) {
        if (bound == 0) {
            return 0;
        }
        const std::uint32_t mask = (1U << std::bit_width(bound)) - 1;
        for (int attempt = 1;; ++attempt) {
            step();
            std::uint32_t value = register_ & mask;
            if (attempt >= kReducingDraw && value > bound) {
                value -= bound;
            }
            if (value <= bound) {
                return value;
            }
        }
    }

private:
    void feed(std::uint32_t byte) {
        register_ = (register_ >> 8) ^ QVCPACrc32::table()[(register_ ^ byte) & 0xFF];
    }

    const std::uint8_t* key_;
    std::uint32_t position_ = 0;
    std::uint32_t register_ = 0xFFFFFFFFU;
};

// Puts each value from 255 down to 0 into the d-th free slot, d drawn from 0 to the value.
Permutation drawPermutation(KeyStream& stream) {
    Permutation slots{};
    std::array<bool, 256> taken{};
    for (int value = 255; value >= 0; --value) {
        std::uint32_t free = stream.draw(static_cast<std::uint32_t>(value));
        int slot = 0;
        while (taken[slot] || free > 0) {
            if (!taken[slot]) {
                --free;
            }
            ++slot;
        }
        taken[slot] = true;
        slots[slot] = static_cast<std::uint8_t>(value);
    }
    return slots;
}

Permutation inverted(const Permutation& permutation) {
    Permutation inverse{};
    for (int v = 0; v < 256; ++v) {
        inverse[permutation[v]] = static_cast<std::uint8_t>(v);
    }
    return inverse;
}

// Bit b of byte q of the result is bit b of byte (q + b) mod 8; the inverse takes it from byte
// (q − b) mod 8.
void transpose(std::uint8_t* y, bool inverse) {
    std::array<std::uint8_t, kBlock> out{};
    for (int q = 0; q < kBlock; ++q) {
        for (int b = 0; b < 8; ++b) {
            const int from = inverse ? (q - b + kBlock) % kBlock : (q + b) % kBlock;
            out[q] |= static_cast<std::uint8_t>(y[from] & (1U << b));
        }
    }
    std::copy(out.begin(), out.end(), y);
}

void substitute(std::uint8_t* y, const std::array<Permutation, kBlock>& round) {
    for (int q = 0; q < kBlock; ++q) {
        y[q] = round[q][y[q]];
    }
}

} // namespace

void QVCPAKeyedSubstitution::cryptBlocks(const std::uint8_t* key, int encrypt, std::uint8_t* buffer,
                                         std::uint32_t length) {
    if (length < kBlock) {
        return;
    }
    KeyStream stream(key);
    auto tables = std::make_unique<RoundTables>();
    for (auto& round : *tables) {
        for (auto& permutation : round) {
            permutation = drawPermutation(stream);
        }
    }
    if (!encrypt) {
        for (auto& round : *tables) {
            for (auto& permutation : round) {
                permutation = inverted(permutation);
            }
        }
    }
    for (std::uint32_t offset = 0; offset + kBlock <= length; offset += kBlock) {
        std::uint8_t* const y = buffer + offset;
        if (encrypt) {
            substitute(y, (*tables)[0]);
            for (int r = 1; r < kRounds; ++r) {
                transpose(y, false);
                substitute(y, (*tables)[r]);
            }
        } else {
            substitute(y, (*tables)[kRounds - 1]);
            for (int r = kRounds - 2; r >= 0; --r) {
                transpose(y, true);
                substitute(y, (*tables)[r]);
            }
        }
    }
}
