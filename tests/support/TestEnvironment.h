#pragma once
// What every test process gets: an offscreen QApplication, a fresh temporary app home
// (ZOZURU_HOME) and the manual clock installed as the platform clock.

#include "platform/core/Clock.h"

#include <functional>

namespace testsupport {

// The manual clock the test main installed.
platform::ManualClock& testClock();

// Processes pending Qt events (queued calls, socket events) once.
void processEvents();

// Processes events until `done` answers true or `timeoutMs` of real time have passed
// (a guard for I/O on loopback, never a way of waiting on app time). True when done.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000);

}  // namespace testsupport
