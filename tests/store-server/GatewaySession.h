#pragma once
// A device's enciphered session with the gateway, done the way the app does it: the public key
// arrives as Base64 of a complemented SubjectPublicKeyInfo, the envelope key goes out in
// PKCS#1 blocks of its UTF-8 bytes and a zero byte, bodies and results are DES/ECB with PKCS#7
// padding under the first 8 bytes of a key, as Base64.

#include "tests/store-server/StoreServerFixture.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace storeservertest {

QString encipher(const QString& plain, const QString& key);
std::optional<QString> decipher(const QString& base64, const QString& key);
// The reply object inside a secure function's "encryptResult".
QVariantMap decipheredResult(const Answer& answer, const QString& key);
// Negotiates a session key for the device over the server's HTTP port; the empty text when
// that fails.
QString negotiateSessionKey(const QString& uuid);
// A secure gateway call: `body` (a JSON object's text) enciphered under the key.
Answer postSecureFunction(const QString& functionId, const QString& uuid, const QString& key,
                          const QString& body, const QByteArray& cookie = {});

} // namespace storeservertest
