#pragma once
// The FROG round structure with a one-pass key schedule, on whole 16-byte blocks in place:
// routine 6 of the attribution cipher.

#include <cstdint>

class QVCPAFrog {
public:
    // Ciphers the whole 16-byte blocks with key bytes 0 to 31; the bytes after the last whole
    // block are left to the caller.
    static void cryptBlocks(const std::uint8_t* key, int encrypt, std::uint8_t* buffer,
                            std::uint32_t length);
};
