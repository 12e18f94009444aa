#pragma once
// The one source of time: wall time, monotonic time and callbacks scheduled after a delay.
// The app runs on the system clock; tests install a ManualClock and advance it, which fires
// due callbacks in order of due time, then of scheduling.

#include <QtCore/QDateTime>
#include <QtCore/QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace platform {

class Clock {
public:
    using Callback = std::function<void()>;
    using TimerId = std::uint64_t;

    virtual ~Clock() = default;

    // Wall time, in UTC.
    virtual QDateTime now() const = 0;
    virtual qint64 currentMSecsSinceEpoch() const = 0;
    // Monotonic time in nanoseconds, for measuring intervals; unrelated to wall time.
    virtual qint64 monotonicNanos() const = 0;

    // Seconds since 1970 with a fraction, as the app stores dates.
    double timeIntervalSince1970() const { return currentMSecsSinceEpoch() / 1000.0; }

    // Runs `fn` once after `delayMs` (0 or less: at the next turn) on the thread of `context`,
    // or on the main thread when there is none. A context that is destroyed first cancels it.
    // Safe to call from any thread. Returns an id for cancel(); ids are never 0.
    virtual TimerId schedule(qint64 delayMs, Callback fn, QObject* context = nullptr) = 0;
    // Cancels a scheduled callback that has not started; unknown ids are ignored.
    virtual void cancel(TimerId id) = 0;

    // The clock in use. Defaults to the system clock.
    static Clock& current();
    // Replaces the clock in use (tests); pass nullptr to go back to the system clock.
    // Callbacks scheduled on the previous clock stay with it.
    static void install(std::shared_ptr<Clock> clock);
};

// Wall time from the system; callbacks through Qt timers on the context's thread.
class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    qint64 currentMSecsSinceEpoch() const override;
    qint64 monotonicNanos() const override;
    TimerId schedule(qint64 delayMs, Callback fn, QObject* context = nullptr) override;
    void cancel(TimerId id) override;

private:
    struct Entry;
    std::mutex mutex_;
    std::map<TimerId, std::shared_ptr<Entry>> entries_;
    TimerId nextId_ = 1;
};

// A clock that moves only when told. Starts at 2026-01-01 00:00:00 UTC.
class ManualClock final : public Clock {
public:
    ManualClock();
    explicit ManualClock(const QDateTime& start);

    QDateTime now() const override;
    qint64 currentMSecsSinceEpoch() const override;
    qint64 monotonicNanos() const override;
    TimerId schedule(qint64 delayMs, Callback fn, QObject* context = nullptr) override;
    void cancel(TimerId id) override;

    // Moves time forward by `ms`, firing every callback that falls due on the way, each at its
    // own due time (now() inside a callback reads its due time). Callbacks scheduled by a
    // callback fire in the same call when they fall due within it. Callbacks whose context
    // lives on another thread are posted to that thread at their due time.
    void advance(qint64 ms);
    // Fires what is due now without moving time (zero-delay callbacks).
    void runDue() { advance(0); }
    // Sets the wall time without firing anything (a user changing the device's clock).
    void setWallTime(const QDateTime& wall);
    // Number of callbacks waiting.
    int pendingCount() const;

private:
    struct Entry {
        Callback fn;
        QPointer<QObject> context;
        bool hasContext = false;
    };
    mutable std::mutex mutex_;
    qint64 wallOffsetMs_;  // wall time = wallOffsetMs_ + elapsed
    qint64 elapsedNs_ = 0;
    // Keyed by (due time in ns, sequence): the order callbacks fire in.
    std::map<std::pair<qint64, TimerId>, Entry> queue_;
    std::map<TimerId, std::pair<qint64, TimerId>> byId_;
    TimerId nextId_ = 1;
};

}  // namespace platform
