#pragma once
// What the tests of the shell's navigation share: a key window over a root controller, time
// moved on the test clock until animations and deferred deletions have run, and plain pages.

#include "tests/support/TestEnvironment.h"

#include "platform/views/EventInjector.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"

#include <memory>

namespace shelltest {

// Runs what is due now and after `ms` of the test clock, twice, so completions that start
// further animations also end.
inline void settle(qint64 ms = 1000) {
    for (int round = 0; round < 2; ++round) {
        testsupport::processEvents();
        platform::EventInjector::advance(ms);
    }
    testsupport::processEvents();
}

// Moves the test clock by `ms` and runs what fell due.
inline void advance(qint64 ms) {
    platform::EventInjector::advance(ms);
    testsupport::processEvents();
}

// A key window showing `root`.
inline std::unique_ptr<platform::Window> showWindow(platform::ViewController* root) {
    auto window = std::make_unique<platform::Window>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    settle();
    return window;
}

// A page with a title, nothing else.
inline platform::ViewController* page(const char* title) {
    auto* controller = new platform::ViewController;
    controller->setTitle(QString::fromUtf8(title));
    return controller;
}

} // namespace shelltest
