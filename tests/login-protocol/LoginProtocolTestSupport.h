#pragma once
// Helpers of the login-protocol tests: bytes from hex text with blanks, and a random source
// pinned to given bytes.

#include "src/login-protocol/UQLoginRequestCryptor.h"

#include <QtCore/QByteArray>

#include <memory>

namespace loginprotocol {

// "00 03 61" and "0003 61" alike.
inline QByteArray hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Gives the pinned bytes in order, then nothing.
inline UQLoginRequestCryptor::RandomSource pinnedRandom(const QByteArray& bytes) {
    auto left = std::make_shared<QByteArray>(bytes);
    return [left](qsizetype count) -> std::optional<QByteArray> {
        if (count > left->size()) {
            return std::nullopt;
        }
        QByteArray taken = left->left(count);
        left->remove(0, count);
        return taken;
    };
}

} // namespace loginprotocol
