#pragma once
// RSA public-key encryption of texts for the session-key envelope and the install report:
// peer keys kept in the keychain under a tag, and texts enciphered in chunks joined by "|".
// OpenSSL declares a type of the same name: a file cannot include both.

#include "platform/crypto/Rsa.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

class RSA {
public:
    // A key reference: the usable public key.
    using KeyRef = platform::Rsa::PublicKey;

    // The outcome of checking a certificate with the basic X.509 policy.
    struct CertificateTrust {
        KeyRef publicKey;
        bool trusted = false;
    };

    // The one shared instance. Use it from one thread at a time.
    static RSA& sharedRSA();

    // Stores the peer key given as Base64 text of a bitwise-complemented SubjectPublicKeyInfo
    // under `tag` and answers it; when an item with that tag exists, that stored key is
    // answered and kept. Nothing when the text is no such key.
    std::optional<KeyRef> addPeerPublicKey(const QString& tag, const QString& keyString);
    // Deletes the key stored under `tag`; a missing one is fine.
    void removePeerPublicKey(const QString& tag);

    // Cuts `text` at character boundaries into chunks of at most 100 UTF-8 bytes (100
    // characters of ASCII text), enciphers each with encrypt() and joins the results with "|".
    // "" for "", nothing when a chunk cannot be enciphered.
    std::optional<QString> encrypt1(const QString& text, const std::optional<KeyRef>& publicKey1);
    // One block: the UTF-8 bytes of `text` and a zero byte, PKCS#1 v1.5, as Base64 text
    // without line breaks. Nothing without a key or when the text does not fit the block.
    std::optional<QString> encrypt(const QString& text, const std::optional<KeyRef>& publicKey);

    // Base64-decodes, complements every byte and strips the SubjectPublicKeyInfo header.
    std::optional<QByteArray> parsePublicKey(const QString& key);
    static void calcComplement(QByteArray& data);
    // The PKCS#1 key inside DER SubjectPublicKeyInfo bytes; nothing unless every header byte
    // is as expected.
    std::optional<QByteArray> stripPublicKeyHeader(const QByteArray& data);
    // The key stored under a persistent reference (the UTF-8 bytes of its tag).
    std::optional<KeyRef> getKeyRefWithPersistentKeyRef(const QByteArray& persistentKeyRef);

    static QString removeRN(const QString& text);

    // Public keys of DER certificates: a file of the app package by name and type, a file by
    // path, or the UTF-8 bytes of a text.
    std::optional<KeyRef> getPublicKeyRef(const QString& resourceName, const QString& type);
    std::optional<CertificateTrust> getTrustFromCertificate(const QString& path);
    std::optional<KeyRef> getPublicKeyRefWithPubString(const QString& text);
    std::optional<CertificateTrust> getTrustFromCertificatePubString(const QString& text);

    // PKCS#1 v1.5 with the instance's own key as Base64 text; nothing while that key is unset,
    // which nothing in the app sets.
    std::optional<QString> encryptRSAWithPublicKey(const QByteArray& data) const;

    // The sample key pair: a new 2048-bit pair stored in the keychain under the two sample
    // tags (replacing what was there) and kept for the process. False when it cannot be made
    // or stored.
    static bool generateKeyPairPlease();
    // The UTF-8 bytes of `text` enciphered with the sample public key (OAEP) as Base64 text;
    // nothing without the pair or when the text does not fit one block.
    static std::optional<QString> encryptRSAWithPublicKey(const QString& text);
    // Base64 text deciphered with the sample private key and read as UTF-8; nothing without
    // the pair or for text that is not such a block.
    static std::optional<QString> decryptRSAWithPublicKey1(const QString& base64);

private:
    RSA() = default;
    std::optional<CertificateTrust> trustOfCertificate(const QByteArray& der) const;

    std::optional<KeyRef> publicKey_;
};
