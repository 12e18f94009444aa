#include "tests/support/TestIsolation.h"

#include <vector>

namespace testsupport {

namespace {
std::vector<std::function<void()>>& resets() {
    static std::vector<std::function<void()>> registered;
    return registered;
}
} // namespace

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
