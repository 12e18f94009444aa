#pragma once
// Cryptographically secure random bytes, for keys, IVs and nonces.

#include <QtCore/QByteArray>

#include <optional>

namespace platform {

class SecureRandom {
public:
    // `count` bytes from OpenSSL's generator; nothing when it cannot deliver (never seeded)
    // or `count` is negative.
    static std::optional<QByteArray> bytes(qsizetype count);
};

} // namespace platform
