#pragma once
// The outcome of a cipher operation: the output bytes, or why there are none.

#include <QtCore/QByteArray>

#include <optional>
#include <utility>

namespace platform {

enum class CryptoError {
    InvalidKey,     // wrong key length, or key data that is not a usable key
    InvalidIv,      // the mode needs an IV of the block size and got something else
    UnalignedInput, // input not a whole number of blocks where it has to be
    DecryptFailed,  // bad padding: a tampered, truncated or foreign cipher text
    InputTooLong,   // more than one public-key block can carry
    Unsupported,    // the algorithm is not available in this OpenSSL
    Internal,       // OpenSSL failed for another reason
};

class CryptoResult {
public:
    static CryptoResult success(QByteArray data) { return CryptoResult(std::move(data)); }
    static CryptoResult failure(CryptoError error) { return CryptoResult(error); }

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    // The output; empty after a failure.
    const QByteArray& data() const { return data_; }
    // The reason of a failure; nothing after a success.
    std::optional<CryptoError> error() const { return error_; }
    std::optional<QByteArray> toOptional() const {
        return ok() ? std::optional<QByteArray>(data_) : std::nullopt;
    }

private:
    explicit CryptoResult(QByteArray data)
        : data_(std::move(data)) {}
    explicit CryptoResult(CryptoError error)
        : error_(error) {}

    QByteArray data_;
    std::optional<CryptoError> error_;
};

} // namespace platform
