#pragma once
// FEAL-8 as published (8 rounds, 64-bit key), on whole 8-byte blocks in place: routine 2 of
// the attribution cipher.

#include <cstdint>

class QVCPAFeal8 {
public:
    // Ciphers the whole 8-byte blocks of the buffer with key bytes 0 to 7; the bytes after the
    // last whole block are left to the caller.
    static void cryptBlocks(const std::uint8_t* key, int encrypt, std::uint8_t* buffer,
                            std::uint32_t length);
};
