#include "platform/core/RunLoop.h"

#include "platform/core/Clock.h"

#include <QtCore/QCoreApplication>

#include <utility>

namespace platform {

RunLoop& RunLoop::main() {
    static RunLoop loop;
    return loop;
}

void RunLoop::setTracking(const void* source, bool tracking) {
    const bool before = isTracking();
    if (tracking) {
        trackingSources_.insert(source);
    } else {
        trackingSources_.erase(source);
    }
    if (before && !isTracking() && !deferred_.empty()) {
        // At the next turn, as the loop would: the one that stopped tracking finishes first.
        Clock::current().schedule(
            0, [this] { flushDeferred(); }, QCoreApplication::instance());
    }
}

void RunLoop::afterTracking(std::function<void()> fn) {
    if (!isTracking()) {
        fn();
        return;
    }
    deferred_.push_back(std::move(fn));
}

void RunLoop::flushDeferred() {
    if (isTracking()) {
        return; // tracking began again meanwhile; they wait for its end
    }
    std::vector<std::function<void()>> due = std::exchange(deferred_, {});
    for (auto& fn : due) {
        fn();
    }
}

} // namespace platform
