/*
 * Starts a private D-Bus daemon and a PulseAudio server as child processes, points this process at
 * the bus, and kills both when the application goes. The constructor, reached through shared(),
 * tries the bus first and then the sound server; either may fail without stopping the other. Each
 * start waits until the daemon really answers, and a daemon that does not is ended again, so a
 * null process pointer means it is not running.
 */
#include "tests/support/DesktopServices.h"

#include "tests/support/TestEnvironment.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtDBus/QDBusConnection>
#include <QtNetwork/QLocalSocket>

#include <csignal>
#include <sys/prctl.h>

namespace testsupport {

namespace {

// Applies to each wait on its own: for the process to start, for it to answer and for it to end.
constexpr int kStartMs = 10000;

// The daemons die with the test program, however it ends.
void dieWithParent() {
    // Runs in the child between fork and exec. The setting outlives the exec, so the kernel kills
    // the daemon even when the test crashes and stop() never runs.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
}

QString runtimeFolder() {
    // The test main gives every program a runtime folder of its own.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

bool writeBusConfig(const QString& path, const QString& socketFolder) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    // A session bus where anyone may own and call any name, and nothing is started on demand.
    const QString config =
        QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
                       "Configuration 1.0//EN\" "
                       "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                       "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                       "<auth>EXTERNAL</auth><policy context=\"default\">"
                       "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                       "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                       "</busconfig>\n")
            .arg(socketFolder);
    return file.write(config.toUtf8()) > 0;
}

// Returns null when the program does not start in time. Standard output stays apart from standard
// error, because startBus() reads the bus address from the first line of output and a warning
// mixed in would be taken for it.
std::unique_ptr<QProcess> startDaemon(const QString& program, const QStringList& arguments) {
    auto process = std::make_unique<QProcess>();
    process->setChildProcessModifier(dieWithParent);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(program, arguments);
    if (!process->waitForStarted(kStartMs)) {
        return nullptr;
    }
    return process;
}

// Waits after the kill so that the child is gone before its QProcess is destroyed. A null pointer
// is accepted, which lets stop() run more than once.
void end(std::unique_ptr<QProcess>& process) {
    if (process && process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(kStartMs);
    }
    process.reset();
}

} // namespace

DesktopServices& DesktopServices::shared() {
    static DesktopServices* services = [] {
        // Held by a plain pointer and not deleted at exit; the post routine, which Qt runs as the
        // application object is destroyed, ends the daemons instead.
        auto* made = new DesktopServices();
        // Ended while the application still stands, before the static objects go.
        qAddPostRoutine([] { shared().stop(); });
        return made;
    }();
    return *services;
}

DesktopServices::DesktopServices() {
    startBus();
    startSound();
}

DesktopServices::~DesktopServices() {
    stop();
}

void DesktopServices::stop() {
    end(sound_);
    end(bus_);
}

bool DesktopServices::startBus() {
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    const QString folder = runtimeFolder() + QStringLiteral("/session-bus");
    const QString config = folder + QStringLiteral("/session.conf");
    if (daemon.isEmpty() || !QDir().mkpath(folder) || !writeBusConfig(config, folder)) {
        return false;
    }
    // Without --nofork the daemon would move to the background, out of reach of kill() and of the
    // parent-death signal. The address has to be printed because unix:dir lets the daemon choose
    // the socket's name.
    bus_ = startDaemon(daemon, {QStringLiteral("--config-file=") + config,
                                QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    // A full line on standard output means the bus has its address; waitUntil() runs the event
    // loop, through which QProcess receives that output.
    if (!bus_ || !waitUntil([this] { return bus_->canReadLine(); }, kStartMs)) {
        end(bus_);
        return false;
    }
    const QByteArray address = bus_->readLine().trimmed();
    // Every later case finds it, also after the test main puts the environment back: Qt
    // keeps the session bus it connects to now.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    // The first call makes the connection, so it must come after the variable is set.
    if (!QDBusConnection::sessionBus().isConnected()) {
        end(bus_);
        return false;
    }
    // Stored only once the connection stands, since hasBus() goes by this text.
    busAddress_ = QString::fromLatin1(address);
    return true;
}

bool DesktopServices::startSound() {
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (daemon.isEmpty()) {
        return false;
    }
    // Its socket is where clients of this program look first: <runtime>/pulse/native.
    const QString socket = runtimeFolder() + QStringLiteral("/pulse/native");
    // With -n no default script is read, so just the two modules named here are loaded and no real
    // sound card is touched. An idle time of -1 keeps the server up between tests, and it stays in
    // the foreground so that it remains this program's child.
    sound_ = startDaemon(
        daemon,
        {QStringLiteral("--daemonize=no"), QStringLiteral("-n"),
         QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
         QStringLiteral("--disable-shm=yes"), QStringLiteral("--log-target=stderr"),
         QStringLiteral("--log-level=error"),
         QStringLiteral("--load=module-null-sink sink_name=zozuru_test_sink"),
         QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + socket});
    if (!sound_) {
        return false;
    }
    const bool answers = waitUntil(
        [&] {
            // A started process may not have opened its socket yet, so each look tries a new
            // connection for up to 100 ms until one succeeds.
            QLocalSocket probe;
            probe.connectToServer(socket);
            return probe.waitForConnected(100);
        },
        kStartMs);
    if (!answers) {
        end(sound_);
        return false;
    }
    return true;
}

} // namespace testsupport
