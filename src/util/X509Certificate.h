#pragma once
// Reads a DER X.509 certificate: its public key and whether it passes the basic X.509 policy
// against the system's trust anchors.

#include <QtCore/QByteArray>

#include <optional>

class X509Certificate {
public:
    struct Info {
        QByteArray subjectPublicKeyInfo; // DER
        bool trusted = false;
    };

    // Nothing when the bytes are not a DER certificate with a public key.
    static std::optional<Info> read(const QByteArray& der);
};
