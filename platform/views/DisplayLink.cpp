/*
 * Keeps a frame callback going by chaining timers: scheduleNext() books one frame, and fire()
 * books the following one before it calls out. Starting, unpausing and changing the rate all reset
 * the base time and frame count, so due times are reckoned anew from that moment. valid_ goes
 * false once and stays so, while running_ and paused_ decide whether a fired timer leads to a
 * callback.
 */
#include "platform/views/DisplayLink.h"

#include <algorithm>

namespace platform {

namespace {
constexpr int kScreenFps = 60;
}

DisplayLink::DisplayLink(Callback callback, QObject* parent)
    : QObject(parent)
    , callback_(std::move(callback)) {}

DisplayLink::~DisplayLink() {
    invalidate();
}

void DisplayLink::start() {
    if (!valid_ || running_) {
        return;
    }
    running_ = true;
    baseNs_ = Clock::current().monotonicNanos();
    frame_ = 0;
    scheduleNext();
}

void DisplayLink::invalidate() {
    valid_ = false;
    running_ = false;
    if (timer_ != 0) {
        Clock::current().cancel(timer_);
        timer_ = 0;
    }
    callback_ = nullptr;
}

void DisplayLink::setPaused(bool paused) {
    if (paused == paused_) {
        return;
    }
    paused_ = paused;
    if (!running_) {
        return;
    }
    if (paused_) {
        if (timer_ != 0) {
            Clock::current().cancel(timer_);
            timer_ = 0;
        }
    } else {
        baseNs_ = Clock::current().monotonicNanos();
        frame_ = 0;
        scheduleNext();
    }
}

void DisplayLink::setPreferredFramesPerSecond(int fps) {
    preferredFps_ = std::max(0, fps);
    if (running_ && !paused_) {
        if (timer_ != 0) {
            Clock::current().cancel(timer_);
            timer_ = 0;
        }
        baseNs_ = Clock::current().monotonicNanos();
        frame_ = 0;
        scheduleNext();
    }
}

int DisplayLink::frameInterval() const {
    return std::max(1, kScreenFps / effectiveFps());
}

void DisplayLink::setFrameInterval(int interval) {
    // An interval of 2 asks for 60 / 2 = 30 frames a second; 0 or below counts as 1.
    setPreferredFramesPerSecond(kScreenFps / std::max(1, interval));
}

int DisplayLink::effectiveFps() const {
    return preferredFps_ <= 0 ? kScreenFps : std::min(preferredFps_, kScreenFps);
}

double DisplayLink::duration() const {
    return 1.0 / effectiveFps();
}

double DisplayLink::targetTimestamp() const {
    return timestamp_ > 0 ? timestamp_ + duration() : 0;
}

void DisplayLink::scheduleNext() {
    // Frames fall on exact multiples of the frame time from the start, so rounding to whole
    // milliseconds never drifts.
    ++frame_;
    // At 60 a second the first three frames are due at 16.67, 33.33 and 50 ms. With timers on time
    // the delays round up to 17, 17 and 16 ms, so no frame comes before it is due; an overdue one
    // gets delay 0.
    const qint64 dueNs = baseNs_ + frame_ * 1'000'000'000LL / effectiveFps();
    const qint64 now = Clock::current().monotonicNanos();
    const qint64 delayMs = std::max<qint64>(0, (dueNs - now + 999'999) / 1'000'000);
    timer_ = Clock::current().schedule(
        delayMs, [this] { fire(); }, this);
}

void DisplayLink::fire() {
    timer_ = 0;
    if (!running_ || paused_ || !valid_) {
        return;
    }
    timestamp_ = Clock::current().monotonicNanos() / 1e9;
    // Booked before the callback, so timer_ already holds the next frame and an invalidate() or
    // pause inside the callback can cancel it.
    scheduleNext();
    if (callback_) {
        // The callback may invalidate or delete the link; copy it first.
        const Callback callback = callback_;
        callback(*this);
    }
}

} // namespace platform
