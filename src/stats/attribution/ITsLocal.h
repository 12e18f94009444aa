#pragma once
// The tail handler's interface: what the block routines of the attribution cipher call for the
// bytes after their last whole block, so that every routine keeps the length.

#include <cstdint>

class ITsLocal {
public:
    // The bit tail: finds the last (wholeLength mod 8) bytes of the buffer itself and
    // transforms them with the first `keyLength` key bytes; nothing when there are none.
    virtual void CryptTailBits(const std::uint8_t* key, int encrypt, std::uint32_t wholeLength,
                               std::uint32_t keyLength, std::uint8_t* buffer) = 0;
    // Two fields nothing reads; they stay null.
    virtual void* firstField() const = 0;
    virtual void* secondField() const = 0;
    // The byte-stream tail: the byte-stream transform on the tail alone, counting from its
    // first byte.
    virtual void CryptTailBytes(const std::uint8_t* key, int encrypt, std::uint8_t* tail,
                                std::uint32_t tailLength) = 0;
    virtual ~ITsLocal() = default;
};
