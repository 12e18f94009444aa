#include "platform/net/TrustedCertificates.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtNetwork/QSslConfiguration>

#include <mutex>

namespace platform {

namespace {

// The file's certificates, read again only when the variable names another file.
struct ExtraCache {
    std::mutex mutex;
    QString path;
    QList<QSslCertificate> certificates;
};

ExtraCache& extraCache() {
    static ExtraCache cache;
    return cache;
}

} // namespace

QList<QSslCertificate> TrustedCertificates::extraCaCertificates() {
    const QString path = qEnvironmentVariable(kExtraCaVariable);
    ExtraCache& cache = extraCache();
    const std::lock_guard lock(cache.mutex);
    if (path != cache.path) {
        cache.path = path;
        cache.certificates =
            path.isEmpty() ? QList<QSslCertificate>()
                           : QSslCertificate::fromPath(path, QSsl::Pem,
                                                       QSslCertificate::PatternSyntax::FixedString);
    }
    return cache.certificates;
}

QList<QSslCertificate> TrustedCertificates::caCertificates() {
    // The system's roots are read from disk once per process: reading them takes tens of
    // milliseconds, far more than a request on a warm connection.
    static const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
    QList<QSslCertificate> all = system;
    all.append(extraCaCertificates());
    return all;
}

} // namespace platform
