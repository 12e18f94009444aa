/*
 * Turns texts into hex digests, and into AES ciphertext and back. The digest functions share one
 * helper that hashes the UTF-8 bytes. The AES functions shape the key and IV texts into 16-byte
 * blocks, and the ciphertext travels as Base64 made and read with the same flags. The forms
 * without an IV work it out again from the seed on each call, so a text can only be read back
 * under the seed it was written with.
 */
#include "src/login-protocol/UQLoginCryptHelper.h"

#include "src/login-protocol/UQLoginBase64.h"
#include "src/login-protocol/UQLoginByteBuffer.h"

#include "platform/core/UserDefaults.h"
#include "platform/crypto/Cipher.h"
#include "platform/crypto/Digest.h"

namespace {

constexpr qsizetype kAesBlock = 16;
constexpr platform::Cipher kAes(platform::CipherAlgorithm::Aes128, platform::CipherMode::Cbc,
                                platform::CipherPadding::Pkcs7);

QString hexDigest(platform::DigestAlgorithm algorithm, const QString& text) {
    return platform::Digest::hex(algorithm, text.toUtf8());
}

// The first 16 bytes of the text's UTF-8 form, filled up with zero bytes.
QByteArray block16(const QString& text) {
    // The cut counts bytes, not characters, so a multi-byte character may be split at byte 16.
    // "abc" gives three bytes and 13 zeros. Cutting first also keeps the fill count from going
    // negative.
    QByteArray bytes = text.toUtf8().left(kAesBlock);
    bytes.append(kAesBlock - bytes.size(), '\0');
    return bytes;
}

} // namespace

QString UQLoginCryptHelper::md5(const QString& text) {
    return hexDigest(platform::DigestAlgorithm::Md5, text);
}

QString UQLoginCryptHelper::sha1(const QString& text) {
    return hexDigest(platform::DigestAlgorithm::Sha1, text);
}

QString UQLoginCryptHelper::sha224(const QString& text) {
    return hexDigest(platform::DigestAlgorithm::Sha224, text);
}

QString UQLoginCryptHelper::sha256(const QString& text) {
    return hexDigest(platform::DigestAlgorithm::Sha256, text);
}

QString UQLoginCryptHelper::sha384(const QString& text) {
    return hexDigest(platform::DigestAlgorithm::Sha384, text);
}

QString UQLoginCryptHelper::sha512(const QString& text) {
    return hexDigest(platform::DigestAlgorithm::Sha512, text);
}

std::optional<QString> UQLoginCryptHelper::AESEncrypt(const QString& text, const QString& key,
                                                      const QString& iv) {
    const auto result = kAes.encrypt(block16(key), text.toUtf8(), block16(iv));
    if (!result) {
        return std::nullopt;
    }
    return UQLoginBase64::base64StringFromData(result.data(), UQLoginBase64::kDefaultFlags);
}

std::optional<QString> UQLoginCryptHelper::AESDecrypt(const QString& base64, const QString& key,
                                                      const QString& iv) {
    const QByteArray cipher =
        UQLoginBase64::dataFromBase64String(base64, UQLoginBase64::kDefaultFlags);
    const auto result = kAes.decrypt(block16(key), cipher, block16(iv));
    // A wrong key can by chance leave acceptable padding, so the bytes are checked too; fromUtf8
    // would replace bad sequences instead of failing.
    if (!result || !UQLoginByteBuffer::isValidUtf8(result.data())) {
        return std::nullopt;
    }
    return QString::fromUtf8(result.data());
}

std::optional<QString> UQLoginCryptHelper::AESEncrypt(const QString& text, const QString& key) {
    return AESEncrypt(text, key, builtInIv());
}

std::optional<QString> UQLoginCryptHelper::AESDecrypt(const QString& base64, const QString& key) {
    return AESDecrypt(base64, key, builtInIv());
}

QString UQLoginCryptHelper::ivSeed() {
    const QString seed =
        platform::UserDefaults::standard().stringForKey(QLatin1String(kIvSeedDefaultsKey));
    return seed.isEmpty() ? QString::fromLatin1(kDefaultIvSeed) : seed;
}

QString UQLoginCryptHelper::builtInIv() {
    // The hex digest is 32 ASCII characters, so its first 16 are exactly 16 bytes and block16
    // neither cuts nor fills them.
    return md5(ivSeed()).left(kAesBlock);
}
