#pragma once
// RSA public-key encryption with PKCS#1 v1.5 or OAEP (SHA-256) padding, the private-key
// decryption that undoes it, key generation, and keys from and to PEM, DER or Base64 text.

#include "platform/crypto/CryptoResult.h"

#include <QtCore/QAnyStringView>
#include <QtCore/QByteArrayView>

#include <memory>
#include <optional>
#include <utility>

namespace platform {

class Rsa {
    struct KeyData;

public:
    enum class Padding {
        Pkcs1, // PKCS#1 v1.5, what servers expect
        Oaep,  // OAEP with SHA-256 and MGF1 with SHA-256
    };

    // Immutable key handles; copies share the key and may be used from any thread.
    class PublicKey {
    public:
        int sizeInBytes() const; // 128 for a 1024-bit key
        // What one block carries: the key size less the padding's overhead.
        int maxPlainLength(Padding padding = Padding::Pkcs1) const;

    private:
        friend class Rsa;
        explicit PublicKey(std::shared_ptr<const KeyData> key)
            : key_(std::move(key)) {}
        std::shared_ptr<const KeyData> key_;
    };

    class PrivateKey {
    public:
        int sizeInBytes() const;
        PublicKey publicKey() const { return PublicKey(key_); }

    private:
        friend class Rsa;
        explicit PrivateKey(std::shared_ptr<const KeyData> key)
            : key_(std::move(key)) {}
        std::shared_ptr<const KeyData> key_;
    };

    // "-----BEGIN PUBLIC KEY-----" (SubjectPublicKeyInfo) or "-----BEGIN RSA PUBLIC KEY-----"
    // (PKCS#1), either body under either label; text around the armour is ignored.
    static std::optional<PublicKey> publicKeyFromPem(QAnyStringView pem);
    // DER bytes of a SubjectPublicKeyInfo or a PKCS#1 RSAPublicKey, with nothing after them.
    static std::optional<PublicKey> publicKeyFromDer(QByteArrayView der);
    // Base64 text (line breaks allowed) of such DER bytes.
    static std::optional<PublicKey> publicKeyFromBase64(QAnyStringView text);
    // PEM when the text holds PEM armour, else Base64 of DER: what servers hand out.
    static std::optional<PublicKey> publicKeyFromText(QAnyStringView text);
    // An unencrypted PEM private key: "PRIVATE KEY" (PKCS#8) or "RSA PRIVATE KEY" (PKCS#1).
    static std::optional<PrivateKey> privateKeyFromPem(QAnyStringView pem);
    // DER bytes of a PKCS#8 PrivateKeyInfo or a PKCS#1 RSAPrivateKey, with nothing after them.
    static std::optional<PrivateKey> privateKeyFromDer(QByteArrayView der);

    // A new key pair of `bits` bits (at least 2048 for anything kept); nothing on failure.
    static std::optional<PrivateKey> generatePrivateKey(int bits);
    // SubjectPublicKeyInfo and PKCS#8 PrivateKeyInfo DER bytes; empty on failure.
    static QByteArray toDer(const PublicKey& key);
    static QByteArray toDer(const PrivateKey& key);

    // One block of key size; fails with InputTooLong beyond maxPlainLength() bytes. The
    // padding is random, so equal inputs give different outputs.
    static CryptoResult encrypt(const PublicKey& key, QByteArrayView plain,
                                Padding padding = Padding::Pkcs1);
    // Fails with DecryptFailed for a block that is not a valid encryption under the key with
    // that padding.
    static CryptoResult decrypt(const PrivateKey& key, QByteArrayView cipher,
                                Padding padding = Padding::Pkcs1);
};

} // namespace platform
