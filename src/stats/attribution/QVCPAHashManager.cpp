/*
 * Hashes texts to hexadecimal. The public digests differ only in the algorithm they hand to
 * hexDigest, which converts the text to UTF-8 first, so "é" is digested as the two bytes C3 A9.
 */
#include "src/stats/attribution/QVCPAHashManager.h"

#include "platform/crypto/Digest.h"

namespace {

QString hexDigest(platform::DigestAlgorithm algorithm, const QString& text) {
    return platform::Digest::hex(algorithm, text.toUtf8());
}

} // namespace

QString QVCPAHashManager::md5(const QString& text) {
    return hexDigest(platform::DigestAlgorithm::Md5, text);
}

QString QVCPAHashManager::sha1(const QString& text) {
    return hexDigest(platform::DigestAlgorithm::Sha1, text);
}

QString QVCPAHashManager::sha224(const QString& text) {
    return hexDigest(platform::DigestAlgorithm::Sha224, text);
}

QString QVCPAHashManager::sha256(const QString& text) {
    return hexDigest(platform::DigestAlgorithm::Sha256, text);
}

QString QVCPAHashManager::sha384(const QString& text) {
    return hexDigest(platform::DigestAlgorithm::Sha384, text);
}

QString QVCPAHashManager::sha512(const QString& text) {
    return hexDigest(platform::DigestAlgorithm::Sha512, text);
}

bool QVCPAHashManager::validateString(const QVariant& value) {
    // Tests the stored type and not whether a conversion would work, so a number is refused.
    return value.typeId() == QMetaType::QString;
}
