/*
 * Supplies time and delayed callbacks through one replaceable clock. SystemClock hands callbacks
 * to Qt timers on the target's thread and keeps a map for cancelling them, while ManualClock holds
 * them in an ordered queue that advance() drains. In both, a mutex guards the maps and is released
 * before a callback runs, so a callback may itself schedule and cancel.
 */
#include "platform/core/Clock.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#include <algorithm>
#include <atomic>

namespace platform {

namespace {

// Held in a function so that it exists at first use, even from another file's static initialiser.
std::mutex& installMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<Clock>& installed() {
    static std::shared_ptr<Clock> clock;
    return clock;
}

SystemClock& systemClock() {
    static SystemClock clock;
    return clock;
}

// Runs fn on the thread of `target` (now, when that is this thread).
void runOnThreadOf(QObject* target, std::function<void()> fn) {
    if (target->thread() == QThread::currentThread()) {
        fn();
    } else {
        // Qt drops the queued call when the target is destroyed before delivery.
        QMetaObject::invokeMethod(target, std::move(fn), Qt::QueuedConnection);
    }
}

}  // namespace

Clock& Clock::current() {
    std::lock_guard lock(installMutex());
    if (auto& clock = installed()) {
        // The reference holds no share in the clock, so it is good only while a shared_ptr to that
        // clock remains.
        return *clock;
    }
    return systemClock();
}

void Clock::install(std::shared_ptr<Clock> clock) {
    std::lock_guard lock(installMutex());
    installed() = std::move(clock);
}

// ---- SystemClock

struct SystemClock::Entry {
    // Atomic because the timer's lambda reads it after letting go of the mutex.
    std::atomic<bool> cancelled{false};
    Callback fn;
};

QDateTime SystemClock::now() const { return QDateTime::currentDateTimeUtc(); }

qint64 SystemClock::currentMSecsSinceEpoch() const { return QDateTime::currentMSecsSinceEpoch(); }

qint64 SystemClock::monotonicNanos() const {
    // Starts at the first call, so readings have meaning only as differences.
    static QElapsedTimer origin = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return origin.nsecsElapsed();
}

Clock::TimerId SystemClock::schedule(qint64 delayMs, Callback fn, QObject* context) {
    auto entry = std::make_shared<Entry>();
    entry->fn = std::move(fn);
    TimerId id;
    {
        // Registered before the timer starts; a timer on another thread could otherwise fire first
        // and leave its entry behind.
        std::lock_guard lock(mutex_);
        id = nextId_++;
        entries_[id] = entry;
    }
    QObject* target = context ? context : QCoreApplication::instance();
    if (!target) {
        return id;  // no event loop to run it on
    }
    // singleShot takes an int here: negative delays become 0, and those above INT32_MAX ms, about
    // 24.8 days, are cut to that.
    const int ms = static_cast<int>(std::clamp<qint64>(delayMs, 0, INT32_MAX));
    auto fire = [this, id, entry] {
        {
            std::lock_guard lock(mutex_);
            entries_.erase(id);
        }
        if (!entry->cancelled.load()) {
            entry->fn();
        }
    };
    // Qt timers must be started on the thread that runs them.
    runOnThreadOf(target, [target, ms, fire = std::move(fire)]() mutable {
        QTimer::singleShot(ms, Qt::PreciseTimer, target, std::move(fire));
    });
    return id;
}

void SystemClock::cancel(TimerId id) {
    std::lock_guard lock(mutex_);
    if (auto it = entries_.find(id); it != entries_.end()) {
        // The Qt timer still goes off; its own share of the entry lets it see this flag and skip
        // the callback.
        it->second->cancelled = true;
        entries_.erase(it);
    }
}

// ---- ManualClock

namespace {
const QDateTime kManualStart(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
}

ManualClock::ManualClock() : ManualClock(kManualStart) {}

ManualClock::ManualClock(const QDateTime& start) : wallOffsetMs_(start.toMSecsSinceEpoch()) {}

QDateTime ManualClock::now() const {
    return QDateTime::fromMSecsSinceEpoch(currentMSecsSinceEpoch(), Qt::UTC);
}

qint64 ManualClock::currentMSecsSinceEpoch() const {
    std::lock_guard lock(mutex_);
    return wallOffsetMs_ + elapsedNs_ / 1'000'000;
}

qint64 ManualClock::monotonicNanos() const {
    std::lock_guard lock(mutex_);
    return elapsedNs_;
}

Clock::TimerId ManualClock::schedule(qint64 delayMs, Callback fn, QObject* context) {
    std::lock_guard lock(mutex_);
    const TimerId id = nextId_++;
    // The due time counts from elapsed time, so setWallTime() does not move it: with 2 ms elapsed,
    // a delay of 3 ms is due at 5,000,000 ns. The growing id breaks ties.
    const auto key = std::make_pair(elapsedNs_ + std::max<qint64>(delayMs, 0) * 1'000'000, id);
    // The QPointer is null both without a context and after the context has died; the flag tells
    // the two apart, and advance() drops the callback in the second case.
    queue_.emplace(key, Entry{std::move(fn), QPointer<QObject>(context), context != nullptr});
    byId_.emplace(id, key);
    return id;
}

void ManualClock::cancel(TimerId id) {
    std::lock_guard lock(mutex_);
    if (auto it = byId_.find(id); it != byId_.end()) {
        // byId_ supplies the queue key for the id, and both maps lose the callback together.
        queue_.erase(it->second);
        byId_.erase(it);
    }
}

void ManualClock::advance(qint64 ms) {
    qint64 target;
    {
        std::lock_guard lock(mutex_);
        target = elapsedNs_ + std::max<qint64>(ms, 0) * 1'000'000;
    }
    // Looks at the front of the queue afresh each turn, since a callback may have added to it.
    // From 0, advance(10) with a callback due at 4 ms that schedules another 3 ms later fires at 4
    // and 7, then stops at 10.
    for (;;) {
        Entry entry;
        {
            std::lock_guard lock(mutex_);
            auto it = queue_.begin();
            if (it == queue_.end() || it->first.first > target) {
                elapsedNs_ = target;
                return;
            }
            elapsedNs_ = std::max(elapsedNs_, it->first.first);
            byId_.erase(it->first.second);
            entry = std::move(it->second);
            queue_.erase(it);
        }
        if (entry.hasContext) {
            if (QObject* context = entry.context.data()) {
                runOnThreadOf(context, std::move(entry.fn));
            }
        } else {
            entry.fn();
        }
    }
}

void ManualClock::setWallTime(const QDateTime& wall) {
    std::lock_guard lock(mutex_);
    // Chooses the offset that makes now() read the given time: with 5,000 ms elapsed it is that
    // time less 5,000.
    wallOffsetMs_ = wall.toMSecsSinceEpoch() - elapsedNs_ / 1'000'000;
}

int ManualClock::pendingCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(queue_.size());
}

}  // namespace platform
