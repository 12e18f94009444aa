#pragma once
// The start of a benchmark that runs against the local store server in a home of its own.

#include "tests/support/StoreServer.h"

#include <QtCore/QTemporaryDir>

#include <cstdio>

namespace benchsupport {

// Before the application object: draws offscreen and keeps the app's files and keychain in
// `home`, away from the user's own.
inline void useHome(const QTemporaryDir& home) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("ZOZURU_HOME", home.path().toUtf8());
    qputenv("ZOZURU_KEYCHAIN", "file");
}

// Whether the store server runs; says why not when it does not.
inline bool serverStarted(const testsupport::StoreServer& server) {
    if (server.isRunning()) {
        return true;
    }
    std::fprintf(stderr, "store server did not start: %s\n", qPrintable(server.startError()));
    return false;
}

} // namespace benchsupport
