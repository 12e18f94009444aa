/*
 * Plays the client's side of the gateway's key exchange and enciphered calls for the tests.
 * negotiateSessionKey fetches the public key, sends a random envelope key under it and deciphers
 * the session key that comes back. That session key then goes to postSecureFunction for the
 * request and to decipheredResult for the reply. Nothing is remembered between calls, so the
 * caller keeps the key and must pass it with the same uuid it was negotiated for. Failures in the
 * exchange come back as an empty value and not as an exception.
 */
#include "tests/store-server/GatewaySession.h"

#include "platform/core/Json.h"
#include "platform/crypto/Base64.h"
#include "platform/crypto/Cipher.h"
#include "platform/crypto/Digest.h"
#include "platform/crypto/Rsa.h"
#include "platform/crypto/SecureRandom.h"

namespace storeservertest {

namespace {

constexpr platform::Cipher kDes(platform::CipherAlgorithm::Des, platform::CipherMode::Ecb);

// Makes exactly eight bytes: a longer key is cut, so only the first 8 of a 16-character session
// key count, and a shorter one is filled up with zero bytes, "abc" getting five of them.
QByteArray desKey(const QString& key) {
    QByteArray bytes = key.toUtf8().left(8);
    bytes.append(QByteArray(8 - bytes.size(), '\0'));
    return bytes;
}

// The gateway's public key as the app reads it.
std::optional<platform::Rsa::PublicKey> serverPublicKey(const QString& uuid) {
    const Answer answer = StoreServerTest::get("/client.action?functionId=rsaPublicKey&" +
                                               encodeForm(deviceFields(uuid)));
    auto der = platform::Base64::decode(answer.json.value(QStringLiteral("pubKey")).toString());
    if (!der) {
        return std::nullopt;
    }
    // Undoes the complement in place, before the DER is parsed: 0xCF becomes 0x30, the tag of a
    // DER sequence.
    for (char& byte : *der) {
        byte = char(~static_cast<unsigned char>(byte));
    }
    return platform::Rsa::publicKeyFromDer(*der);
}

} // namespace

QString encipher(const QString& plain, const QString& key) {
    return platform::Base64::encode(kDes.encrypt(desKey(key), plain.toUtf8()).data());
}

// Gives nothing when the text is not Base64 or the decryption fails. An empty plain text is a
// success and stays distinct from that.
std::optional<QString> decipher(const QString& base64, const QString& key) {
    const auto cipher = platform::Base64::decode(base64);
    const auto plain = cipher ? kDes.decrypt(desKey(key), *cipher).toOptional() : std::nullopt;
    return plain ? std::optional<QString>(QString::fromUtf8(*plain)) : std::nullopt;
}

// A reply that cannot be deciphered gives an empty map, so a test sees missing values where it
// compares fields.
QVariantMap decipheredResult(const Answer& answer, const QString& key) {
    const auto plain = decipher(answer.json.value(QStringLiteral("encryptResult")).toString(), key);
    return plain ? platform::Json::parseObject(plain->toUtf8()).value : QVariantMap();
}

QString negotiateSessionKey(const QString& uuid) {
    const auto publicKey = serverPublicKey(uuid);
    if (!publicKey) {
        return {};
    }
    // The Base64 text itself serves as the envelope key, not the bytes it stands for: its
    // characters are what is sent and what the reply is deciphered with.
    const QString envelopeKey = platform::Base64::encode(
        platform::Digest::sha1(platform::SecureRandom::bytes(16).value_or("seed")));
    // Adding the character '\0' appends one zero byte. The string "\0" would append nothing, as it
    // ends at once.
    const QByteArray plain = envelopeKey.toUtf8() + '\0';
    const QString block =
        platform::Base64::encode(platform::Rsa::encrypt(*publicKey, plain).data());
    // Base64 has no quotes or backslashes, so the block can be put into the JSON text as it is.
    // encodeForm takes care of its "+", "/" and "=" in the query.
    const Answer answer = StoreServerTest::get(
        "/client.action?functionId=sessionKey&" +
        encodeForm(deviceFields(uuid) +
                   Fields{{QStringLiteral("body"),
                           QStringLiteral("{\"envelopeKey\":\"%1\"}").arg(block)}}));
    // A refused request or a reply under another key ends in the empty text, which callers test
    // for.
    return decipher(answer.json.value(QStringLiteral("sessionKey")).toString(), envelopeKey)
        .value_or(QString());
}

// Only the body is enciphered. The device fields stay readable, because the server needs the uuid
// to find the key.
Answer postSecureFunction(const QString& functionId, const QString& uuid, const QString& key,
                          const QString& body, const QByteArray& cookie) {
    return StoreServerTest::post(
        "/client.action?functionId=" + functionId.toUtf8(),
        encodeForm(deviceFields(uuid) + Fields{{QStringLiteral("body"), encipher(body, key)}}),
        cookie);
}

} // namespace storeservertest
