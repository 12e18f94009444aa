#pragma once
// The keyed substitution and transposition of routine 7 of the attribution cipher: three
// rounds of byte permutations drawn from a CRC-32 key stream, with a bit transposition between
// rounds, on whole 8-byte blocks in place.

#include <cstdint>

class QVCPAKeyedSubstitution {
public:
    static constexpr std::uint32_t kKeyLength = 16;

    // Ciphers the whole 8-byte blocks with key bytes 0 to 15; the bytes after the last whole
    // block are left to the caller.
    static void cryptBlocks(const std::uint8_t* key, int encrypt, std::uint8_t* buffer,
                            std::uint32_t length);
};
