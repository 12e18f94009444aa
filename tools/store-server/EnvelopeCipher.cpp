/*
 * Turns text into Base64 cipher text and back through one constant cipher object. Both directions
 * pass the key text through the same helper, so a round trip needs only the same key text, and a
 * failed step gives an empty optional.
 */
#include "tools/store-server/EnvelopeCipher.h"

#include "platform/crypto/Base64.h"
#include "platform/crypto/Cipher.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringDecoder>

namespace storeserver {

namespace {

constexpr int kKeyBytes = 8;
constexpr platform::Cipher kDes(platform::CipherAlgorithm::Des, platform::CipherMode::Ecb,
                                platform::CipherPadding::Pkcs7);

// Cuts bytes, not characters: "abc" becomes three bytes and five zeros, and a key of eight bytes
// or more gets no filling.
QByteArray desKey(const QString& key) {
    QByteArray bytes = key.toUtf8().left(kKeyBytes);
    bytes.append(QByteArray(kKeyBytes - bytes.size(), '\0'));
    return bytes;
}

} // namespace

std::optional<QString> EnvelopeCipher::encipher(const QString& plain, const QString& key) {
    const platform::CryptoResult cipher = kDes.encrypt(desKey(key), plain.toUtf8());
    if (!cipher.ok()) {
        return std::nullopt;
    }
    return platform::Base64::encode(cipher.data());
}

std::optional<QString> EnvelopeCipher::decipher(const QString& base64, const QString& key) {
    const auto cipher = platform::Base64::decode(base64);
    // Padding makes even an empty plain text a full block of cipher text, so empty input cannot
    // come from encipher().
    if (!cipher || cipher->isEmpty()) {
        return std::nullopt;
    }
    const platform::CryptoResult plain = kDes.decrypt(desKey(key), *cipher);
    if (!plain.ok()) {
        return std::nullopt;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a lazy object; storing it as a QString runs the decoding, which must happen
    // before hasError() is asked.
    QString text = decoder.decode(plain.data());
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

} // namespace storeserver
