#pragma once
// The ten cipher routines of the attribution cipher, numbered 0 to 9. Each ciphers a buffer in
// place and keeps its length: whole blocks through a block cipher on their own (no chaining,
// no padding), the bytes after the last whole block through a tail transform of the shared
// tail handler. Each builds its schedule afresh on every call, so calls may run side by side.

#include <cstdint>

class QVCPARoutines {
public:
    static constexpr int kCount = 10;

    // `key`: 32 lower-case hexadecimal characters and a NUL (each routine uses its leading
    // bytes up to its key length); `encrypt` 1 enciphers, 0 deciphers. Length 0 does nothing;
    // a routine number outside 0 to 9 does nothing either.
    static void run(int routine, const char* key, int encrypt, std::uint8_t* buffer,
                    std::uint32_t length);

    // The key bytes each routine uses and its block size (1 for the byte stream).
    static std::uint32_t keyLength(int routine);
    static std::uint32_t blockSize(int routine);
};
