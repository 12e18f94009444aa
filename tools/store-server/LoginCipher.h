#pragma once
// The login protocol's request cipher: TEA with 16 cycles in the chained mode of the OICQ
// family, over a plain text of one head byte (its low three bits the padding length), the
// padding, two salt bytes, the message and seven zero bytes. The key is 16 characters of
// [0-9a-zA-Z], read as four big-endian words.

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

#include <optional>

namespace storeserver {

class LoginCipher {
public:
    static constexpr int kKeyLength = 16;

    // True for 16 characters of the key alphabet.
    static bool isKey(QByteArrayView key);
    // Padding bytes for a message of `length` bytes, so that the cipher text is a multiple of 8.
    static int paddingLength(qsizetype length);

    // The cipher text, with head, padding and salt drawn from the secure generator; nothing
    // when it cannot deliver.
    static std::optional<QByteArray> encipher(QByteArrayView message, QByteArrayView key);
    // The same with those bytes given: `filler` holds the head byte (its low three bits are
    // replaced by the padding length), the padding and the two salt bytes, in that order.
    static QByteArray encipher(QByteArrayView message, QByteArrayView key, QByteArrayView filler);
    // The message, or nothing when the length is not a multiple of 8 of at least 16, the
    // padding says more than there is, or the seven closing bytes are not zero.
    static std::optional<QByteArray> decipher(QByteArrayView cipher, QByteArrayView key);
};

} // namespace storeserver
