#include "tests/support/TestEnvironment.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

namespace {
std::shared_ptr<platform::ManualClock>& manualClock() {
    static std::shared_ptr<platform::ManualClock> clock;
    return clock;
}
}  // namespace

platform::ManualClock& testClock() { return *manualClock(); }

void processEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

}  // namespace testsupport

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/zozuru-test-XXXXXX"));
    if (!home.isValid()) {
        return 2;
    }
    qputenv("ZOZURU_HOME", home.path().toUtf8());
    // Tests never reach a desktop keyring or a real display.
    qputenv("ZOZURU_KEYCHAIN", "file");

    QApplication app(argc, argv);
    testsupport::manualClock() = std::make_shared<platform::ManualClock>();
    platform::Clock::install(testsupport::manualClock());

    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    platform::Clock::install(nullptr);
    return result;
}
