/*
 * Enciphers or deciphers a buffer block by block, each 8-byte block independently of the others.
 * The key is expanded once per call into sixteen 16-bit subkeys: 0 to 7 drive the rounds, 8 to 11
 * whiten the input and 12 to 15 the output. Deciphering uses the same subkeys and round function
 * and undoes the steps in reverse order.
 */
#include "src/stats/attribution/QVCPAFeal8.h"

#include <array>

namespace {

using Word = std::array<std::uint8_t, 4>;
using Subkeys = std::array<std::array<std::uint8_t, 2>, 16>;

std::uint8_t rotateLeft2(std::uint8_t value) {
    // The cast drops the bits shifted out at the top and the right shift brings them back below:
    // 0x81 gives 0x04 | 0x02 = 0x06.
    return static_cast<std::uint8_t>((value << 2) | (value >> 6));
}

std::uint8_t s0(std::uint8_t a, std::uint8_t b) {
    return rotateLeft2(static_cast<std::uint8_t>(a + b));
}

std::uint8_t s1(std::uint8_t a, std::uint8_t b) {
    // The sum is cut to 8 bits before the rotation: 0xFF and 0x01 give 0x01 and so 0x04, where s0
    // gives 0.
    return rotateLeft2(static_cast<std::uint8_t>(a + b + 1));
}

// The round function f(α, β) of a 32-bit α and a 16-bit β.
Word roundFunction(const Word& a, const std::array<std::uint8_t, 2>& b) {
    Word f{};
    f[1] = a[1] ^ b[0];
    f[2] = a[2] ^ b[1];
    f[1] ^= a[0];
    f[2] ^= a[3];
    f[1] = s1(f[1], f[2]);
    // The new f[1] goes in here, so these four lines cannot be reordered.
    f[2] = s0(f[2], f[1]);
    f[0] = s0(a[0], f[1]);
    f[3] = s1(a[3], f[2]);
    return f;
}

// The key schedule's function fK(α, β) of two 32-bit words.
Word keyFunction(const Word& a, const Word& b) {
    Word f{};
    f[1] = a[1] ^ a[0];
    f[2] = a[2] ^ a[3];
    f[1] = s1(f[1], f[2] ^ b[0]);
    f[2] = s0(f[2], f[1] ^ b[1]);
    f[0] = s0(a[0], f[1] ^ b[2]);
    f[3] = s1(a[3], f[2] ^ b[3]);
    return f;
}

Word exclusiveOr(const Word& a, const Word& b) {
    return {static_cast<std::uint8_t>(a[0] ^ b[0]), static_cast<std::uint8_t>(a[1] ^ b[1]),
            static_cast<std::uint8_t>(a[2] ^ b[2]), static_cast<std::uint8_t>(a[3] ^ b[3])};
}

Subkeys schedule(const std::uint8_t* key) {
    Word a{key[0], key[1], key[2], key[3]};
    Word b{key[4], key[5], key[6], key[7]};
    Word d{};
    Subkeys subkeys{};
    for (int r = 0; r < 8; ++r) {
        // The word d is the value a had one step earlier, and zero in the first step. Each step
        // yields one new word, which is stored as two subkeys.
        const Word next = keyFunction(a, exclusiveOr(b, d));
        d = a;
        a = b;
        b = next;
        subkeys[2 * r] = {b[0], b[1]};
        subkeys[2 * r + 1] = {b[2], b[3]};
    }
    return subkeys;
}

// The 32 bits of two consecutive subkeys.
Word subkeyPair(const Subkeys& subkeys, int first) {
    return {subkeys[first][0], subkeys[first][1], subkeys[first + 1][0], subkeys[first + 1][1]};
}

void encipherBlock(const Subkeys& k, std::uint8_t* block) {
    Word left{block[0], block[1], block[2], block[3]};
    Word right{block[4], block[5], block[6], block[7]};
    left = exclusiveOr(left, subkeyPair(k, 8));
    right = exclusiveOr(right, subkeyPair(k, 10));
    // The halves are mixed only after whitening; decipherBlock therefore undoes this before it
    // removes subkeys 8 to 11.
    right = exclusiveOr(right, left);
    for (int r = 0; r < 8; ++r) {
        const Word next = exclusiveOr(left, roundFunction(right, k[r]));
        left = right;
        right = next;
    }
    // The output is (R8, L8 ⊕ R8), whitened by subkeys 12 to 15.
    left = exclusiveOr(left, right);
    const Word outLeft = exclusiveOr(right, subkeyPair(k, 12));
    const Word outRight = exclusiveOr(left, subkeyPair(k, 14));
    for (int i = 0; i < 4; ++i) {
        block[i] = outLeft[i];
        block[4 + i] = outRight[i];
    }
}

void decipherBlock(const Subkeys& k, std::uint8_t* block) {
    Word right = exclusiveOr(Word{block[0], block[1], block[2], block[3]}, subkeyPair(k, 12));
    Word left = exclusiveOr(Word{block[4], block[5], block[6], block[7]}, subkeyPair(k, 14));
    // With the whitening gone, right is R8 and left is L8 ⊕ R8, so this leaves L8.
    left = exclusiveOr(left, right);
    for (int r = 7; r >= 0; --r) {
        // After a round the left half is the old right half, so the round function can be computed
        // again and cancelled without being inverted.
        const Word previous = exclusiveOr(right, roundFunction(left, k[r]));
        right = left;
        left = previous;
    }
    right = exclusiveOr(right, left);
    left = exclusiveOr(left, subkeyPair(k, 8));
    right = exclusiveOr(right, subkeyPair(k, 10));
    for (int i = 0; i < 4; ++i) {
        block[i] = left[i];
        block[4 + i] = right[i];
    }
}

} // namespace

void QVCPAFeal8::cryptBlocks(const std::uint8_t* key, int encrypt, std::uint8_t* buffer,
                             std::uint32_t length) {
    const Subkeys subkeys = schedule(key);
    for (std::uint32_t offset = 0; offset + 8 <= length; offset += 8) {
        if (encrypt) {
            encipherBlock(subkeys, buffer + offset);
        } else {
            decipherBlock(subkeys, buffer + offset);
        }
    }
}
