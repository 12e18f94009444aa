#pragma once
// The gateway's text cipher: DES in ECB mode with PKCS#7 padding under the first 8 bytes of a
// key text's UTF-8 form (a shorter key filled up with zero bytes), Base64 text outside.

#include <QtCore/QString>

#include <optional>

namespace storeserver {

class EnvelopeCipher {
public:
    static std::optional<QString> encipher(const QString& plain, const QString& key);
    // Nothing for text that is not Base64, does not decipher under the key, or is not UTF-8.
    static std::optional<QString> decipher(const QString& base64, const QString& key);
};

} // namespace storeserver
