// The authorities TLS trusts: the system's roots, read ahead off the main thread, and those of
// the file the environment names.

#include "platform/net/TrustedCertificates.h"

#include <QtNetwork/QSslConfiguration>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace trustedcertificatestest {

using platform::TrustedCertificates;

TEST(TrustedCertificates, RootsReadAheadAreTheSystemsForEveryThreadThatAsks) {
    const QByteArray extra = qgetenv(TrustedCertificates::kExtraCaVariable);
    qunsetenv(TrustedCertificates::kExtraCaVariable);
    TrustedCertificates::readSystemRootsAhead();
    // Asked again while (or after) the first reading runs: one reading serves all.
    TrustedCertificates::readSystemRootsAhead();
    const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
    std::vector<QList<QSslCertificate>> seen(4);
    std::vector<std::thread> askers;
    for (auto& answer : seen) {
        askers.emplace_back([&answer] { answer = TrustedCertificates::caCertificates(); });
    }
    for (std::thread& asker : askers) {
        asker.join();
    }
    for (const auto& answer : seen) {
        EXPECT_EQ(answer, system);
    }
    EXPECT_EQ(TrustedCertificates::caCertificates(), system);
    if (!extra.isNull()) {
        qputenv(TrustedCertificates::kExtraCaVariable, extra);
    }
}

} // namespace trustedcertificatestest
