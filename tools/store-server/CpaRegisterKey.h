#pragma once
// The install registration's RSA-1024 key pair ("cpaPushData" deciphers the device
// description with it): made on the first start in the data folder (owner-only), read again
// on later ones. Its public half as the app takes it is 216 Base64 characters, printed in the
// server's start line as "cpa_key=…".

#include "platform/crypto/Rsa.h"

#include <QtCore/QString>

#include <optional>

namespace storeserver {

class CpaRegisterKey {
public:
    static std::optional<platform::Rsa::PrivateKey> loadOrCreate(const QString& dataFolder);
    // Base64 of the bitwise complement of the public key's SubjectPublicKeyInfo (the form the
    // app's peer keys come in).
    static QString publicKeyText(const platform::Rsa::PrivateKey& key);
    // Deciphers "b1|b2…", Base64 PKCS#1 blocks each holding UTF-8 bytes of a piece of text and
    // one zero byte; nothing when a block does not decipher or the result is not text.
    static std::optional<QString> decipher(const platform::Rsa::PrivateKey& key,
                                           const QString& blocks);
};

} // namespace storeserver
