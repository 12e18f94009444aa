// store-server: the local backend of zozuru (gateway, community and the test hooks). Prints
// "http=… https=… ca=… cpa_key=…" once it listens, and runs until SIGTERM or SIGINT or until its
// standard input closes.

#include "tools/store-server/CpaRegisterKey.h"
#include "tools/store-server/StoreServer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtGui/QGuiApplication>

#include <csignal>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

// Ends the server when whoever started it goes away and its end of our standard input closes.
void watchStandardInput() {
    std::thread([] {
        char buffer[256];
        while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
        }
        kill(getpid(), SIGTERM);
    }).detach();
}

} // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    QString error;
    const auto options = storeserver::ServerOptions::parse(arguments, error);
    if (!options) {
        std::fprintf(stderr, "store-server: %s\n%s", qPrintable(error),
                     storeserver::ServerOptions::usage());
        return 2;
    }

    // Covers are drawn with fonts, which needs a GUI application, but never a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime =
            QDir(options->dataFolder).absoluteFilePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }
    QGuiApplication application(argc, argv);

    // Every thread started from here on leaves these signals to sigwait below.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    storeserver::StoreServer server(*options);
    if (!server.start(error)) {
        std::fprintf(stderr, "store-server: %s\n", qPrintable(error));
        return 1;
    }
    // The install registration's public key, which the app takes as a setting.
    const auto cpaKey = storeserver::CpaRegisterKey::loadOrCreate(options->dataFolder);
    std::printf("http=http://127.0.0.1:%d https=https://127.0.0.1:%d ca=%s cpa_key=%s\n",
                server.httpPort(), server.httpsPort(), qPrintable(server.caCertificatePath()),
                cpaKey ? qPrintable(storeserver::CpaRegisterKey::publicKeyText(*cpaKey)) : "");
    std::fflush(stdout);

    watchStandardInput();
    int received = 0;
    sigwait(&signals, &received);
    server.stop();
    return 0;
}
