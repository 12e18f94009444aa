// The session's screen saver held off over D-Bus: against a bus daemon of the test's own with a
// stand-in screen-saver service on it, and with no bus at all.

#include "platform/views/ScreenSaverInhibitor.h"

#include "tests/support/TestEnvironment.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtDBus/QDBusConnection>

#include <gtest/gtest.h>

namespace screensaverinhibitortest {

namespace {

// The screen-saver service as a desktop session offers it: cookies for inhibitions.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    QStringList calls;
    // Raised before it is handed out, so the first cookie granted is 42.
    uint nextCookie = 41;

public Q_SLOTS:
    uint Inhibit(const QString& application, const QString& reason) {
        // Notes only whether a name was given, so the expected calls do not depend on what the
        // application is called.
        calls << QStringLiteral("Inhibit %1")
                     .arg(application.isEmpty() ? QStringLiteral("-") : QStringLiteral("app"));
        Q_UNUSED(reason);
        return ++nextCookie;
    }
    void UnInhibit(uint cookie) { calls << QStringLiteral("UnInhibit %1").arg(cookie); }
};

// A private bus daemon for one case.
class PrivateBus {
public:
    // On failure the address stays empty, which callers take as the sign that no bus is available.
    PrivateBus() {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) {
            return;
        }
        // Without forking, the daemon stays this object's own child, so the destructor can end it;
        // its address arrives as the first line of its output.
        process_.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                QStringLiteral("--print-address")});
        if (!process_.waitForStarted(5000) ||
            !testsupport::waitUntil([this] { return process_.canReadLine(); })) {
            return;
        }
        address_ = QString::fromUtf8(process_.readLine()).trimmed();
    }
    ~PrivateBus() {
        // Waits after the kill so that the process is gone before its QProcess is destroyed. If it
        // was never started, both calls do nothing.
        process_.kill();
        process_.waitForFinished(5000);
    }
    QString address() const { return address_; }

private:
    QProcess process_;
    QString address_;
};

// Service and client share this thread, so requests and replies get through only while waitUntil
// lets events run. The list of calls grows from step to step, and the sizes waited for below count
// from the start of the test.
TEST(ScreenSaverInhibitorTest, InhibitsWhileAskedAndLiftsWithTheGrantedCookie) {
    PrivateBus daemon;
    if (daemon.address().isEmpty()) {
        GTEST_SKIP() << "no dbus-daemon on this machine";
    }
    QDBusConnection service =
        QDBusConnection::connectToBus(daemon.address(), QStringLiteral("screensaver-service"));
    QDBusConnection client =
        QDBusConnection::connectToBus(daemon.address(), QStringLiteral("screensaver-client"));
    ASSERT_TRUE(service.isConnected());
    ASSERT_TRUE(client.isConnected());
    FakeScreenSaver saver;
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver,
                                       QDBusConnection::ExportAllSlots));
    {
        // The inhibitor finds its bus by the name the client connection was opened under.
        platform::ScreenSaverInhibitor inhibitor(QStringLiteral("screensaver-client"), nullptr);
        inhibitor.setInhibited(true);
        inhibitor.setInhibited(true);
        ASSERT_TRUE(testsupport::waitUntil([&] { return inhibitor.cookie().has_value(); }));
        EXPECT_EQ(*inhibitor.cookie(), 42u);
        EXPECT_EQ(saver.calls, QStringList{"Inhibit app"}) << "a repeated value asks once";

        inhibitor.setInhibited(false);
        // The cookie is given up at once, before the service has heard of it; the next wait is for
        // the message to arrive.
        EXPECT_FALSE(inhibitor.cookie().has_value());
        ASSERT_TRUE(testsupport::waitUntil([&] { return saver.calls.size() == 2; }));
        EXPECT_EQ(saver.calls.last(), QStringLiteral("UnInhibit 42"));

        // Lifted again before the session answered: the cookie is handed back on arrival.
        inhibitor.setInhibited(true);
        // No events run between these two calls, so cookie 43 cannot have arrived yet. The
        // inhibitor has to remember that it is no longer wanted and return it when it comes.
        inhibitor.setInhibited(false);
        ASSERT_TRUE(testsupport::waitUntil([&] { return saver.calls.size() == 4; }));
        EXPECT_EQ(saver.calls.mid(2), (QStringList{"Inhibit app", "UnInhibit 43"}));
        EXPECT_FALSE(inhibitor.cookie().has_value());

        // A held inhibition ends with the inhibitor.
        inhibitor.setInhibited(true);
        ASSERT_TRUE(testsupport::waitUntil([&] { return inhibitor.cookie().has_value(); }));
    }
    // Leaving the scope destroyed the inhibitor while it held cookie 44, which sends the sixth
    // call.
    ASSERT_TRUE(testsupport::waitUntil([&] { return saver.calls.size() == 6; }));
    EXPECT_EQ(saver.calls.last(), QStringLiteral("UnInhibit 44"));
    // Qt keeps named connections in a process-wide table and would return the old one to a later
    // connectToBus with the same name.
    QDBusConnection::disconnectFromBus(QStringLiteral("screensaver-client"));
    QDBusConnection::disconnectFromBus(QStringLiteral("screensaver-service"));
}

// The wish and the grant are kept apart: isInhibited follows what was asked even when no
// connection has that name, while the cookie stays empty.
TEST(ScreenSaverInhibitorTest, WithoutABusNothingHappens) {
    platform::ScreenSaverInhibitor inhibitor(QStringLiteral("no-such-connection"), nullptr);
    inhibitor.setInhibited(true);
    testsupport::processEvents();
    EXPECT_TRUE(inhibitor.isInhibited());
    EXPECT_FALSE(inhibitor.cookie().has_value());
    inhibitor.setInhibited(false);
    EXPECT_FALSE(inhibitor.isInhibited());
}

} // namespace

} // namespace screensaverinhibitortest

#include "ScreenSaverInhibitorTest.moc"
