// The event pumps of TestEnvironment.h, in a file of their own so that programs without the
// test main (the gateway benchmark) can use them too.

#include "tests/support/TestEnvironment.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QTimer>

namespace testsupport {

namespace {
// How long a wait sleeps at most without an event: some conditions change on other threads
// (a counter, a file) without posting anything to this one.
constexpr int kLookIntervalMs = 5;
} // namespace

void processEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    QTimer wake;
    if (QAbstractEventDispatcher::instance() != nullptr) {
        wake.start(kLookIntervalMs);
    }
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        // One pass over the events waiting (sleeping until one comes), then `done` again: a
        // state that lasts a single turn of the event loop is seen, and an idle wait leaves
        // the processor to the servers and engines it waits for.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace testsupport
