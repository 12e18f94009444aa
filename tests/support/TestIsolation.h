#pragma once
// Keeps the cases of one test program apart when they run in one process: before each case
// the test main gives it a fresh app home and the clock's starting wall time, and after it
// puts the environment and the process-wide state back as a new process has them, through
// the resets registered here.

#include <functional>

namespace testsupport {

// Registers a reset the test main runs after every case (in the order of registration), for
// a singleton the cases change. Call it from a namespace-scope initializer of the test
// program: `const bool registered = testsupport::addProcessReset([] { ... });`.
bool addProcessReset(std::function<void()> reset);

// Runs the registered resets (the test main's listener calls it).
void runProcessResets();

// Registers a set-up the test main runs before every case, once the case's app home is in
// place, for a singleton that keeps a path under the home.
bool addCaseSetup(std::function<void()> setup);

// Runs the registered set-ups (the test main's listener calls it).
void runCaseSetups();

} // namespace testsupport
