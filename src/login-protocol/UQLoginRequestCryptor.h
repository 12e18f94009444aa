#pragma once
// The envelope of the login protocol's request and reply bodies: a fresh 16-character key per
// request, the message enciphered with 16-cycle TEA in the chained mode of the OICQ family
// (random head, padding and salt, seven zero bytes at the tail), and Base64 on one line. The
// request body carries the key in clear in front of the cipher text; the reply body is the
// cipher text alone under the same key.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <optional>

class UQLoginRequestCryptor {
public:
    // Gives `count` random bytes, or nothing when it cannot. Keys, head bits, padding and salt
    // come from it; tests pin it to fixed bytes.
    using RandomSource = std::function<std::optional<QByteArray>(qsizetype count)>;

    static constexpr qsizetype kKeyLength = 16;
    static constexpr char kKeyAlphabet[] =
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Cipher blocks are 8 bytes; the tail of zero bytes closes every message.
    static constexpr qsizetype kBlockLength = 8;
    static constexpr qsizetype kTailLength = 7;

    // The platform's secure generator.
    static RandomSource secureRandomSource();

    // 16 characters of the key alphabet, all equally likely; nothing when the source fails.
    static std::optional<QString> getRandomKey(const RandomSource& random = secureRandomSource());
    // The request body: Base64 (one line, "=") of the key's 16 bytes and the cipher text.
    // Nothing for a key that is not 16 ASCII characters or when the source fails.
    static std::optional<QString> encryptMsg(const QByteArray& message, const QString& key,
                                             const RandomSource& random = secureRandomSource());
    // The message of a reply body, or nothing when the text does not decode to a cipher text
    // of whole blocks (16 bytes or more) whose padding fits and whose tail deciphers to zeros.
    static std::optional<QByteArray> decryptMsg(const QString& body, const QString& key);
    // Base64 (one line, "=") of the cipher text alone.
    static std::optional<QString> encryptData(const QByteArray& data, const QString& key,
                                              const RandomSource& random = secureRandomSource());

    // The raw cipher: padded message to cipher text, and back.
    static std::optional<QByteArray> encipher(const QByteArray& message, const QString& key,
                                              const RandomSource& random = secureRandomSource());
    static std::optional<QByteArray> decipher(const QByteArray& cipher, const QString& key);
};
