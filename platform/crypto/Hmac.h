#pragma once
// Keyed-hash message authentication codes (HMAC) over the app's digests.

#include "platform/crypto/Digest.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

namespace platform {

class Hmac {
public:
    // The MAC of `data` under `key` (any length, empty included); empty only when OpenSSL
    // failed.
    static QByteArray compute(DigestAlgorithm algorithm, QByteArrayView key, QByteArrayView data);

    static QByteArray sha1(QByteArrayView key, QByteArrayView data) {
        return compute(DigestAlgorithm::Sha1, key, data);
    }
    static QByteArray sha256(QByteArrayView key, QByteArrayView data) {
        return compute(DigestAlgorithm::Sha256, key, data);
    }
};

} // namespace platform
