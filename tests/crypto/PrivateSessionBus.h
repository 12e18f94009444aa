#pragma once
// A D-Bus session bus of the test's own, with nothing that starts on demand, and optionally a
// GNOME Keyring serving secrets on it from a keyring under the test home. Sets
// DBUS_SESSION_BUS_ADDRESS for the process; stops what it started when it goes away.

#include "platform/core/Paths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>

#include <memory>

namespace testsupport {

class PrivateSessionBus {
public:
    static bool haveBusDaemon() { return !program("dbus-daemon").isEmpty(); }
    static bool haveKeyringDaemon() { return !program("gnome-keyring-daemon").isEmpty(); }

    ~PrivateSessionBus() {
        for (QProcess* process : {keyring_.get(), bus_.get()}) {
            if (process && process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    // True when the bus runs and its address is in the environment.
    bool start() {
        const QString folder = platform::Paths::home() + QStringLiteral("/bus");
        const QString config = folder + QStringLiteral("/session.conf");
        if (!QDir().mkpath(folder) || !writeConfig(config, folder)) {
            return false;
        }
        bus_ = std::make_unique<QProcess>();
        bus_->start(program("dbus-daemon"),
                    {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                     QStringLiteral("--print-address=1")});
        if (!bus_->waitForStarted(5000) || !bus_->waitForReadyRead(5000)) {
            return false;
        }
        address_ = bus_->readLine().trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address_);
        return !address_.isEmpty();
    }

    // Starts the keyring's secret component on the bus with an unlocked login keyring. True
    // once the daemon runs; it may take a moment more to answer on the bus.
    bool startKeyring() {
        const QString home = platform::Paths::home() + QStringLiteral("/keyring-home");
        const QString runtime = platform::Paths::home() + QStringLiteral("/run");
        if (!QDir().mkpath(home) || !QDir().mkpath(runtime) ||
            !QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner)) {
            return false;
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QString::fromLatin1(address_));
        keyring_ = std::make_unique<QProcess>();
        keyring_->setProcessEnvironment(environment);
        keyring_->start(program("gnome-keyring-daemon"),
                        {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                         QStringLiteral("--components=secrets")});
        if (!keyring_->waitForStarted(5000)) {
            return false;
        }
        // The password of the login keyring it makes, on standard input.
        keyring_->write("test password\n");
        keyring_->closeWriteChannel();
        return true;
    }

private:
    static QString program(const char* name) {
        return QStandardPaths::findExecutable(QString::fromLatin1(name));
    }

    static bool writeConfig(const QString& path, const QString& socketFolder) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            return false;
        }
        const QString config =
            QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
                           "Configuration 1.0//EN\"\n"
                           " \"http://www.freedesktop.org/standards/dbus/1.0/"
                           "busconfig.dtd\">\n"
                           "<busconfig>\n"
                           "  <type>session</type>\n"
                           "  <listen>unix:dir=%1</listen>\n"
                           "  <auth>EXTERNAL</auth>\n"
                           "  <policy context=\"default\">\n"
                           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                           "    <allow eavesdrop=\"true\"/>\n"
                           "    <allow own=\"*\"/>\n"
                           "  </policy>\n"
                           "</busconfig>\n")
                .arg(socketFolder);
        return file.write(config.toUtf8()) > 0;
    }

    std::unique_ptr<QProcess> bus_;
    std::unique_ptr<QProcess> keyring_;
    QByteArray address_;
};

} // namespace testsupport
