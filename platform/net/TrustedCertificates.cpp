#include "platform/net/TrustedCertificates.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtNetwork/QSslConfiguration>

#include <QtCore/QCoreApplication>

#include <future>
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

// The system's roots, read from disk once per process on the thread that first asks (or on a
// worker thread when read ahead): reading them takes tens of milliseconds, far more than a
// request on a warm connection.
struct SystemRoots {
    std::mutex mutex;
    std::shared_future<QList<QSslCertificate>> roots;
};

SystemRoots& systemRoots() {
    static SystemRoots roots;
    return roots;
}

std::shared_future<QList<QSslCertificate>> systemRootsReading(std::launch policy) {
    SystemRoots& system = systemRoots();
    const std::lock_guard lock(system.mutex);
    if (!system.roots.valid()) {
        system.roots =
            std::async(policy, [] { return QSslConfiguration::systemCaCertificates(); }).share();
        if (policy == std::launch::async) {
            // The reading uses the TLS library, which goes with the application object: it
            // is done before that object is.
            qAddPostRoutine([] {
                std::shared_future<QList<QSslCertificate>> reading;
                {
                    const std::lock_guard again(systemRoots().mutex);
                    reading = systemRoots().roots;
                }
                reading.wait();
            });
        }
    }
    return system.roots;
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
    QList<QSslCertificate> all = systemRootsReading(std::launch::deferred).get();
    all.append(extraCaCertificates());
    return all;
}

void TrustedCertificates::readSystemRootsAhead() {
    if (QCoreApplication::instance() != nullptr) {
        systemRootsReading(std::launch::async);
    }
}

} // namespace platform
