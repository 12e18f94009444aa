#pragma once
// What every test gets: an offscreen QApplication, the manual clock installed as the platform
// clock (its wall time back at the start for each case), and for each case a fresh temporary
// app home (ZOZURU_HOME); see TestIsolation.h for the process-wide state put back between
// cases.

#include "platform/core/Clock.h"

#include <gtest/gtest.h>

#include <functional>

namespace testsupport {

// The manual clock the test main installed.
platform::ManualClock& testClock();

// Processes pending Qt events (queued calls, socket events) once.
void processEvents();

// Processes events until `done` answers true or `timeoutMs` of real time have passed
// (a guard for I/O on loopback, never a way of waiting on app time). `done` is asked again
// after each pass over the events waiting, so a state that lasts one turn of the event loop
// is seen; with none waiting the wait sleeps until one comes, or a few milliseconds. True when
// done.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// True where the machine must have the fonts the app relies on (setup installs them): when
// CI or ZOZURU_REQUIRE_FONTS is set to anything but "" or "0". scripts/test sets it.
bool fontsRequired();

} // namespace testsupport

// Skips a case that needs a font this machine lacks, or fails it where fonts are required.
#define ZOZURU_SKIP_WITHOUT_FONT(reason)                                                           \
    if (testsupport::fontsRequired()) {                                                            \
        FAIL() << "a required font is missing: " << (reason);                                      \
    }                                                                                              \
    GTEST_SKIP() << (reason)
