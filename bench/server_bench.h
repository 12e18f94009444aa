#pragma once
// The start of a benchmark that runs against the local store server in a home of its own.

#include "tests/support/StoreServer.h"

#include "platform/net/CookieStore.h"

#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkCookie>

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

// Signs `userName` in on the server and keeps its session cookie for the app's requests; says
// why not when the server gave none.
inline bool signedIn(const testsupport::StoreServer& server, const QString& userName) {
    const QList<QNetworkCookie> cookies = QNetworkCookie::parseCookies(server.signIn(userName));
    if (cookies.isEmpty()) {
        std::fprintf(stderr, "%s could not sign in\n", qPrintable(userName));
        return false;
    }
    platform::CookieStore::shared().setCookie(cookies.first(), server.httpsUrl());
    return true;
}

} // namespace benchsupport
