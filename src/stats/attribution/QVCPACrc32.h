#pragma once
// CRC-32 of the reflected polynomial 0xEDB88320 (IEEE 802.3): its table, and the checksum of
// bytes.

#include <array>
#include <cstddef>
#include <cstdint>

class QVCPACrc32 {
public:
    static constexpr std::uint32_t kPolynomial = 0xEDB88320U;

    static const std::array<std::uint32_t, 256>& table();
    static std::uint32_t checksum(const std::uint8_t* bytes, std::size_t length);
};
