#pragma once
// What the store's benchmarks share: running the event loop until a condition holds, and the
// nearest-rank percentile of their timings.

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace benchsupport {

// One turn of the event loop, with the deletions it posted.
inline void runEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs events until `done` or `timeoutMs`; false on time-out.
template <class Done>
bool runUntil(Done done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        runEvents();
    }
    return true;
}

// Runs events for `ms` milliseconds, for work handed to other threads to settle.
inline void runFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        runEvents();
    }
}

// With ZOZURU_BENCH_FRAMES set, each timed frame is written to the standard error as
// "frame <label> <offset> <ms>", for finding which frames are slow.
inline void logFrame(const char* label, double offset, double ms) {
    static const bool wanted = std::getenv("ZOZURU_BENCH_FRAMES") != nullptr;
    if (wanted) {
        std::fprintf(stderr, "frame %s %.0f %.3f\n", label, offset, ms);
    }
}

// The value at share `p` (0–1) of the sorted values, by nearest rank; 0 without values.
inline double percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto at = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[at];
}

} // namespace benchsupport
