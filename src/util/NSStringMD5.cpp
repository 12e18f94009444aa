/*
 * Hashes a text as a zero-terminated string would be read: "ab", a zero and "c" give the digest of
 * "ab".
 */
#include "src/util/NSStringMD5.h"

#include "platform/crypto/Digest.h"

QString NSStringMD5::MD5String(const QString& text) {
    return platform::Digest::hexUpper(platform::DigestAlgorithm::Md5, utf8UpToZero(text));
}

QByteArray NSStringMD5::utf8UpToZero(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    const qsizetype zero = bytes.indexOf('\0');
    return zero < 0 ? bytes : bytes.left(zero);
}
