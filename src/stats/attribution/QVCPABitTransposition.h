#pragma once
// The bit transposition of routines 3 and 8 of the attribution cipher: each bit of each key
// byte moves the 64 bit cells of a block by one of two fixed permutations.

#include <cstdint>

class QVCPABitTransposition {
public:
    // Ciphers the whole 8-byte blocks with the first `keyLength` key bytes; the bytes after
    // the last whole block are left to the caller.
    static void cryptBlocks(const std::uint8_t* key, std::uint32_t keyLength, int encrypt,
                            std::uint8_t* buffer, std::uint32_t length);
};
