#pragma once
// The certificate authorities TLS connections trust: the system's roots plus, when the
// environment names one in ZOZURU_CA_CERT, the certificates of that PEM file (the local store
// server's own test authority).

#include <QtCore/QList>
#include <QtNetwork/QSslCertificate>

namespace platform {

class TrustedCertificates {
public:
    static constexpr char kExtraCaVariable[] = "ZOZURU_CA_CERT";

    // The system roots (read once per process) and the extra ones. The variable is read on
    // every call, so a test that starts its own server is trusted at once. Any thread.
    static QList<QSslCertificate> caCertificates();
    // Starts reading the system roots on a worker thread, so that the process's first secure
    // request does not wait tens of milliseconds for them on the main thread; caCertificates()
    // waits for that reading when it is still running. Main thread, once an application
    // object exists; calling it again does nothing.
    static void readSystemRootsAhead();
    // The certificates of the file ZOZURU_CA_CERT names; empty without one.
    static QList<QSslCertificate> extraCaCertificates();
};

} // namespace platform
