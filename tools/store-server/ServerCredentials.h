#pragma once
// The server's keys and certificates in its data folder: a test certificate authority, a TLS
// certificate for 127.0.0.1 and localhost signed by it, and the gateway's 2048-bit RSA key pair
// for the session-key envelope. Made on first start (files readable by the owner only), read
// again on every later one.

#include "platform/crypto/Rsa.h"

#include <QtCore/QString>

#include <optional>

namespace storeserver {

class ServerCredentials {
public:
    static std::optional<ServerCredentials> loadOrCreate(const QString& folder, QString& error);

    const QString& caCertificatePath() const { return caCertificatePath_; }
    const QString& tlsCertificatePath() const { return tlsCertificatePath_; }
    const QString& tlsKeyPath() const { return tlsKeyPath_; }

    // The gateway's public key as the client reads it: Base64 of the bitwise complement of
    // its SubjectPublicKeyInfo.
    const QString& publicKeyText() const { return publicKeyText_; }
    // Deciphers an envelope key: Base64 PKCS#1 blocks joined by "|", each the UTF-8 bytes of
    // a piece of text and one zero byte. Nothing when a block does not decipher or the result
    // is not text.
    std::optional<QString> decipherEnvelope(const QString& blocks) const;

private:
    ServerCredentials(QString folder, platform::Rsa::PrivateKey gatewayKey, QString publicKeyText);

    QString caCertificatePath_;
    QString tlsCertificatePath_;
    QString tlsKeyPath_;
    platform::Rsa::PrivateKey gatewayKey_;
    QString publicKeyText_;
};

} // namespace storeserver
