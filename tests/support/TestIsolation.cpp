/*
 * Keeps two lists of callbacks, which the run functions call in order of registration and leave in
 * place for the next case.
 */
#include "tests/support/TestIsolation.h"

#include <vector>

namespace testsupport {

namespace {
// Built on first use, so another source file's static initializer can register whatever the
// initialization order.
std::vector<std::function<void()>>& resets() {
    static std::vector<std::function<void()>> registered;
    return registered;
}
std::vector<std::function<void()>>& setups() {
    static std::vector<std::function<void()>> registered;
    return registered;
}
} // namespace

bool addCaseSetup(std::function<void()> setup) {
    setups().push_back(std::move(setup));
    return true;
}

void runCaseSetups() {
    for (const auto& setup : setups()) {
        setup();
    }
}

bool addProcessReset(std::function<void()> reset) {
    resets().push_back(std::move(reset));
    return true;
}

void runProcessResets() {
    for (const auto& reset : resets()) {
        reset();
    }
}

} // namespace testsupport
