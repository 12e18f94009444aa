/*
 * Turns a routine number into an in-place pass over a buffer. run() checks the number and length,
 * then jumps through a table to one function, which ciphers the whole blocks and hands the
 * leftover bytes to the tail handler; only the byte stream has no such split. Block sizes come
 * from a second table indexed by the same number, so both tables must keep the same order.
 * Deciphering takes the same path with the direction flag at 0.
 */
#include "src/stats/attribution/QVCPARoutines.h"

#include "src/stats/attribution/CTsLocalImp.h"
#include "src/stats/attribution/QVCPABitTransposition.h"
#include "src/stats/attribution/QVCPAFeal8.h"
#include "src/stats/attribution/QVCPAFrog.h"
#include "src/stats/attribution/QVCPAKeyedSubstitution.h"
#include "src/stats/attribution/QVCPATables.h"

#include "platform/crypto/Cipher.h"

#include <QtCore/QByteArrayView>

#include <array>
#include <cstring>

namespace {

using Bytes = const std::uint8_t*;

struct RoutineShape {
    std::uint32_t keyLength;
    std::uint32_t block;
};
// The key lengths here only feed QVCPARoutines::keyLength(). Routines that need one spell it out
// themselves, so a change has to be made in both places.
constexpr std::array<RoutineShape, QVCPARoutines::kCount> kShapes{{
    {8, 1},   // 0 byte stream
    {24, 24}, // 1 triple DES over 24-byte blocks
    {8, 8},   // 2 FEAL-8
    {32, 8},  // 3 bit transposition
    {32, 8},  // 4 Blowfish
    {32, 16}, // 5 AES-256
    {32, 16}, // 6 FROG round structure
    {16, 8},  // 7 keyed substitution and transposition
    {16, 8},  // 8 bit transposition
    {8, 8},   // 9 keyed XOR
}};

// Rounds down to a multiple of the block size: for routine 2, 29 bytes give 24 and 5 bytes give 0.
// The routine number is not checked here and must be 0 to 9.
std::uint32_t wholeBlocks(int routine, std::uint32_t length) {
    return length - length % kShapes[routine].block;
}

QByteArrayView keyView(Bytes key, std::uint32_t length) {
    return QByteArrayView(reinterpret_cast<const char*>(key), length);
}

// Runs an ECB pass of the platform's cipher over `length` bytes (a multiple of its block) in
// place. The keys are fixed lengths of the hexadecimal key text, which every algorithm takes.
void platformPass(platform::CipherAlgorithm algorithm, bool encrypt, QByteArrayView key,
                  std::uint8_t* bytes, std::uint32_t length) {
    // A buffer shorter than one block arrives here with 0, since run() tests only the full length.
    if (length == 0) {
        return;
    }
    const platform::Cipher cipher(algorithm, platform::CipherMode::Ecb,
                                  platform::CipherPadding::None);
    const QByteArrayView input(reinterpret_cast<const char*>(bytes), length);
    const auto result = encrypt ? cipher.encrypt(key, input) : cipher.decrypt(key, input);
    if (result.ok() && result.data().size() == static_cast<qsizetype>(length)) {
        std::memcpy(bytes, result.data().constData(), length);
    }
}

void byteStream(Bytes key, int encrypt, std::uint8_t* buffer, std::uint32_t length) {
    CTsLocalImp::streamTransform(key, encrypt, buffer, length);
}

// Exchanges A's right half with B's left half and B's right half with C's left half in every
// 24-byte block.
void exchangeHalves(std::uint8_t* buffer, std::uint32_t whole) {
    // With the 4-byte halves numbered, a block 0 1 2 3 4 5 becomes 0 2 1 4 3 5. Doing it twice
    // restores the block, so both directions use the same call. `whole` must be a multiple of 24,
    // or the swaps would run past it.
    for (std::uint32_t offset = 0; offset < whole; offset += 24) {
        std::uint8_t* const block = buffer + offset;
        std::swap_ranges(block + 4, block + 8, block + 8);
        std::swap_ranges(block + 12, block + 16, block + 16);
    }
}

// Deciphering undoes the three passes backwards: k3, k2, k1, each in the opposite direction.
// Because of the exchanges, every 8-byte part of the middle pass joins halves from two different
// parts, so the order of passes and exchanges is part of the cipher.
void tripleDes24(Bytes key, int encrypt, std::uint8_t* buffer, std::uint32_t length) {
    const std::uint32_t whole = wholeBlocks(1, length);
    const auto k1 = keyView(key, 8);
    const auto k2 = keyView(key + 8, 8);
    const auto k3 = keyView(key + 16, 8);
    using platform::CipherAlgorithm;
    // DES in ECB over the whole region passes every 8-byte part of every block at once.
    platformPass(CipherAlgorithm::Des, encrypt, encrypt ? k1 : k3, buffer, whole);
    exchangeHalves(buffer, whole);
    platformPass(CipherAlgorithm::Des, !encrypt, k2, buffer, whole);
    exchangeHalves(buffer, whole);
    platformPass(CipherAlgorithm::Des, encrypt, encrypt ? k3 : k1, buffer, whole);
    CTsLocalImp::shared().CryptTailBytes(key, encrypt, buffer + whole, length - whole);
}

// The two tail calls take different arguments. CryptTailBits gets the start of the buffer, the
// full length and the routine's key length, while CryptTailBytes gets a pointer to the first
// leftover byte and the number of leftover bytes.
void feal8(Bytes key, int encrypt, std::uint8_t* buffer, std::uint32_t length) {
    QVCPAFeal8::cryptBlocks(key, encrypt, buffer, length);
    CTsLocalImp::shared().CryptTailBits(key, encrypt, length, 8, buffer);
}

void bitTransposition32(Bytes key, int encrypt, std::uint8_t* buffer, std::uint32_t length) {
    QVCPABitTransposition::cryptBlocks(key, 32, encrypt, buffer, length);
    CTsLocalImp::shared().CryptTailBits(key, encrypt, length, 32, buffer);
}

void blowfish(Bytes key, int encrypt, std::uint8_t* buffer, std::uint32_t length) {
    platformPass(platform::CipherAlgorithm::Blowfish, encrypt, keyView(key, 32), buffer,
                 wholeBlocks(4, length));
    CTsLocalImp::shared().CryptTailBits(key, encrypt, length, 32, buffer);
}

// Of 37 bytes, 32 go through AES and the tail call gets buffer + 32 with length 5.
void aes256(Bytes key, int encrypt, std::uint8_t* buffer, std::uint32_t length) {
    const std::uint32_t whole = wholeBlocks(5, length);
    platformPass(platform::CipherAlgorithm::Aes256, encrypt, keyView(key, 32), buffer, whole);
    CTsLocalImp::shared().CryptTailBytes(key, encrypt, buffer + whole, length - whole);
}

void frog(Bytes key, int encrypt, std::uint8_t* buffer, std::uint32_t length) {
    const std::uint32_t whole = wholeBlocks(6, length);
    QVCPAFrog::cryptBlocks(key, encrypt, buffer, length);
    CTsLocalImp::shared().CryptTailBytes(key, encrypt, buffer + whole, length - whole);
}

void keyedSubstitution(Bytes key, int encrypt, std::uint8_t* buffer, std::uint32_t length) {
    const std::uint32_t whole = wholeBlocks(7, length);
    QVCPAKeyedSubstitution::cryptBlocks(key, encrypt, buffer, length);
    CTsLocalImp::shared().CryptTailBytes(key, encrypt, buffer + whole, length - whole);
}

void bitTransposition16(Bytes key, int encrypt, std::uint8_t* buffer, std::uint32_t length) {
    QVCPABitTransposition::cryptBlocks(key, 16, encrypt, buffer, length);
    CTsLocalImp::shared().CryptTailBits(key, encrypt, length, 16, buffer);
}

std::uint8_t rotateRight(std::uint8_t value, int bits) {
    return bits == 0 ? value : static_cast<std::uint8_t>((value >> bits) | (value << (8 - bits)));
}

// Both steps are XORs, so deciphering (block step, then pad step) equals enciphering.
void keyedXor(Bytes key, int encrypt, std::uint8_t* buffer, std::uint32_t length) {
    const auto& tables = qvcpatables::kKeyedXor;
    std::array<std::uint8_t, 8> derived{};
    // Bit i of the derived key copies the key bit that bitNumbers[i] picks: a number 13 tests
    // key[1] with masks[5], and i = 10 sets bit 2 of derived[1]. The numbers stay below 64, so
    // this reads only the first 8 key bytes.
    for (int i = 0; i < 64; ++i) {
        const int b = tables.bitNumbers[i];
        if (key[b / 8] & tables.masks[b % 8]) {
            derived[i / 8] |= static_cast<std::uint8_t>(1U << (i % 8));
        }
    }
    std::array<std::uint8_t, 256> pad{};
    for (int i = 0; i < 256; ++i) {
        pad[i] = static_cast<std::uint8_t>(i);
    }
    // Folds the two key halves into 32 bits: characters 'a' and '3' at positions 0 and 4 give 0x61
    // ^ 0x33 = 0x52 as the top byte.
    std::uint32_t seed = static_cast<std::uint32_t>(key[0] ^ key[4]) << 24 |
                         static_cast<std::uint32_t>(key[1] ^ key[5]) << 16 |
                         static_cast<std::uint32_t>(key[2] ^ key[6]) << 8 |
                         static_cast<std::uint32_t>(key[3] ^ key[7]);
    // Unsigned arithmetic wraps at 32 bits, so both ends make the same swaps, and swapping keeps
    // the pad a permutation of 0 to 255.
    for (int i = 0; i < 256; ++i) {
        seed = seed * 214013U + 2531011U;
        std::swap(pad[i], pad[(seed >> 16) & 0xFF]);
    }
    std::array<std::uint8_t, 8> blockMask{};
    for (int i = 0; i < 8; ++i) {
        blockMask[i] = rotateRight(derived[i], i) ^ tables.whitening[i];
    }
    const std::uint32_t whole = wholeBlocks(9, length);
    // Byte 300 is XORed with pad[44] and blockMask[4]; the combined pattern repeats every 256
    // bytes.
    for (std::uint32_t i = 0; i < whole; ++i) {
        buffer[i] ^= pad[i % 256] ^ blockMask[i % 8];
    }
    CTsLocalImp::shared().CryptTailBits(key, encrypt, length, 8, buffer);
}

using Routine = void (*)(Bytes, int, std::uint8_t*, std::uint32_t);
constexpr std::array<Routine, QVCPARoutines::kCount> kRoutines{
    byteStream,        tripleDes24,        feal8,   bitTransposition32, blowfish, aes256, frog,
    keyedSubstitution, bitTransposition16, keyedXor};

} // namespace

void QVCPARoutines::run(int routine, const char* key, int encrypt, std::uint8_t* buffer,
                        std::uint32_t length) {
    // This range test has to precede the lookup, because indexing the table checks nothing.
    if (length == 0 || routine < 0 || routine >= kCount) {
        return;
    }
    kRoutines[routine](reinterpret_cast<Bytes>(key), encrypt, buffer, length);
}

std::uint32_t QVCPARoutines::keyLength(int routine) {
    return routine >= 0 && routine < kCount ? kShapes[routine].keyLength : 0;
}

std::uint32_t QVCPARoutines::blockSize(int routine) {
    return routine >= 0 && routine < kCount ? kShapes[routine].block : 0;
}
