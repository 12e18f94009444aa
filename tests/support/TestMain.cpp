#include "tests/support/TestEnvironment.h"
#include "tests/support/TestIsolation.h"

#include "platform/core/DateFormatter.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/UserDefaults.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimeZone>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

namespace {

// How long the end of a case waits for the work it left on the global queues.
constexpr int kWorkEndWaitMs = 30000;

std::shared_ptr<platform::ManualClock>& manualClock() {
    static std::shared_ptr<platform::ManualClock> clock;
    return clock;
}

// Puts the environment variables back as they were when `saved` was taken.
void restoreEnvironment(const QProcessEnvironment& saved) {
    const QProcessEnvironment now = QProcessEnvironment::systemEnvironment();
    for (const QString& name : now.keys()) {
        if (!saved.contains(name)) {
            qunsetenv(name.toLocal8Bit().constData());
        }
    }
    for (const QString& name : saved.keys()) {
        const QString value = saved.value(name);
        if (!now.contains(name) || now.value(name) != value) {
            qputenv(name.toLocal8Bit().constData(), value.toLocal8Bit());
        }
    }
}

// Gives every case what a process of its own would give it: an empty app home, the
// environment the test main set up, the wall clock at its start, the default device, and the
// singletons the program registered resets for as new.
class CaseIsolation final : public ::testing::EmptyTestEventListener {
public:
    explicit CaseIsolation(QString root)
        : root_(std::move(root))
        , environment_(QProcessEnvironment::systemEnvironment()) {}

    void OnTestStart(const ::testing::TestInfo&) override {
        home_ = std::make_unique<QTemporaryDir>(root_ + QStringLiteral("/case-XXXXXX"));
        qputenv("ZOZURU_HOME", home_->path().toUtf8());
        platform::UserDefaults::resetStandard();
        // The wall clock starts each case where a new process's does. The clock itself stays:
        // singletons (the animation engine) keep callbacks scheduled on it, and a case must
        // leave none of its own behind.
        manualClock()->setWallTime(platform::ManualClock().now());
        platform::DeviceProfile::resetCurrent();
        runCaseSetups();
    }

    void OnTestEnd(const ::testing::TestInfo&) override {
        // Work the case left on the global queues ends in the case: run on into the next one,
        // it would find the singletons reset under it and new ones in another home. Its answers
        // to the main thread are delivered meanwhile (to objects that are gone, mostly).
        if (!waitUntil(platform::DispatchQueue::globalQueuesIdle, kWorkEndWaitMs)) {
            ADD_FAILURE() << "work of the case still runs on a global queue";
        }
        // Objects the case let go of with deleteLater() go now, while their home still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        runProcessResets();
        platform::DeviceProfile::resetCurrent();
        // Reading a server date makes Shanghai the default zone for the rest of the process;
        // each case starts with the system's again.
        platform::DateFormatter::setDefaultTimeZone(QTimeZone());
        home_.reset();
        restoreEnvironment(environment_);
    }

private:
    const QString root_;
    const QProcessEnvironment environment_;
    std::unique_ptr<QTemporaryDir> home_;
};

// Gives the program desktop folders of its own under `root`: a home, the XDG folders and a
// temporary folder. Whatever the program and the processes it starts (the web engine's, store
// servers, desktop tools) keep there (the engine's certificate database, caches, runtime files,
// local sockets) is then never shared with the programs that run beside it. Nor does it reach
// the desktop's session bus, the system bus or a display.
void isolateProgram(const QString& root) {
    const struct {
        const char* variable;
        const char* folder;
    } places[] = {
        {"HOME", "home"},
        {"XDG_CONFIG_HOME", "home/.config"},
        {"XDG_CACHE_HOME", "home/.cache"},
        {"XDG_DATA_HOME", "home/.local/share"},
        {"XDG_STATE_HOME", "home/.local/state"},
        {"XDG_RUNTIME_DIR", "runtime"},
        {"TMPDIR", "tmp"},
    };
    const QDir base(root);
    for (const auto& place : places) {
        const QString path = base.filePath(QString::fromLatin1(place.folder));
        QDir().mkpath(path);
        qputenv(place.variable, QFile::encodeName(path));
    }
    // The runtime folder is the user's alone, as the desktop makes it.
    QFile::setPermissions(base.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    for (const char* variable : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY"}) {
        qunsetenv(variable);
    }
    // Nor the machine's system bus, where the Wi-Fi page would announce itself to the network
    // (under one name for every program) and the battery would be read: nothing answers there.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS",
            "unix:path=" + QFile::encodeName(base.filePath(QStringLiteral("runtime/no-bus"))));
}

} // namespace

platform::ManualClock& testClock() {
    return *manualClock();
}

bool fontsRequired() {
    for (const char* name : {"CI", "ZOZURU_REQUIRE_FONTS"}) {
        const QByteArray value = qgetenv(name);
        if (!value.isEmpty() && value != "0") {
            return true;
        }
    }
    return false;
}

} // namespace testsupport

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/zozuru-test-XXXXXX"));
    if (!root.isValid()) {
        return 2;
    }
    testsupport::isolateProgram(root.path());
    qputenv("ZOZURU_HOME", root.path().toUtf8());
    // Tests never reach a desktop keyring or a real display.
    qputenv("ZOZURU_KEYCHAIN", "file");

    QApplication app(argc, argv);
    testsupport::manualClock() = std::make_shared<platform::ManualClock>();
    platform::Clock::install(testsupport::manualClock());

    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(
        new testsupport::CaseIsolation(root.path()));
    const int result = RUN_ALL_TESTS();
    platform::Clock::install(nullptr);
    return result;
}
