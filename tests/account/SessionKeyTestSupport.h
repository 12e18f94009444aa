#pragma once
// A gateway login leaves the process a session key of that test's server; the next test's
// server does not know it, so its first enciphered call is refused once and sent again. Tests
// that log in forget the key when they end, by a negotiation with nobody.

#include "src/net/QVSecurityManager.h"
#include "src/net/ServerAddresses.h"

#include "tests/support/TestEnvironment.h"

#include <QtCore/QByteArray>

namespace accounttest {

inline void forgetSessionKey() {
    const QByteArray name(ServerAddresses::kRootVariable);
    const QByteArray previous = qgetenv(name.constData());
    qputenv(name.constData(), "http://127.0.0.1:9"); // nothing listens there
    bool ended = false;
    QVSecurityManager::sharedManager().requestSessionKey([&](bool) { ended = true; });
    testsupport::waitUntil([&] { return ended; }, 20000);
    qputenv(name.constData(), previous);
}

} // namespace accounttest
