#pragma once
// The main run loop's mode. While the user drags or a list glides the loop runs in the
// tracking mode, and timers scheduled for the default mode only hold their firings: a firing
// that falls due then comes once, at the next turn after tracking ends. Any number of sources
// (scroll views) may track at once; the loop tracks while one of them does. Main thread only.

#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace platform {

enum class RunLoopMode {
    // Fires in every mode, tracking included.
    Common,
    // Fires only while nothing tracks.
    Default,
};

class RunLoop {
public:
    static RunLoop& main();

    // Whether some source tracks now.
    bool isTracking() const { return !trackingSources_.empty(); }
    // A source starts (true) or stops (false) tracking; repeats change nothing.
    void setTracking(const void* source, bool tracking);

    // Runs `fn` at the next turn after tracking ends (at once when nothing tracks).
    void afterTracking(std::function<void()> fn);

private:
    void flushDeferred();

    std::set<const void*> trackingSources_;
    std::vector<std::function<void()>> deferred_;
};

} // namespace platform
