/*
 * Gives SHA-1 digests and HMAC-SHA1 codes of texts as Base64; their 20 raw bytes become 28
 * characters.
 */
#include "src/util/SHA1.h"

#include "src/util/NSStringMD5.h"

#include "platform/crypto/Base64.h"
#include "platform/crypto/Digest.h"
#include "platform/crypto/Hmac.h"

QString SHA1::SHA1Digest(const QString& text) {
    return platform::Base64::encode(platform::Digest::sha1(text.toUtf8()));
}

QString SHA1::hmac_sha1(const QString& key, const QString& text) {
    // Key and text both pass through utf8UpToZero, while SHA1Digest takes the whole text.
    return platform::Base64::encode(
        platform::Hmac::sha1(NSStringMD5::utf8UpToZero(key), NSStringMD5::utf8UpToZero(text)));
}
