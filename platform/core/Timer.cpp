/*
 * Runs a callback once or at a steady rhythm by asking Clock for one delayed call at a time.
 * scheduled() and the methods that move the firing go through armLocked(), the clock answers
 * through onClock(), and a firing that falls due while the run loop tracks is parked until
 * firePending(). One mutex guards the changing state, and callbacks run after it is released, so
 * they may call back into the timer.
 */
#include "platform/core/Timer.h"

#include "platform/core/Clock.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

#include <algorithm>
#include <mutex>
#include <utility>

namespace platform {

namespace {
constexpr qint64 kNanosPerMs = 1'000'000;
}

struct Timer::Private {
    mutable std::mutex mutex;
    const qint64 intervalMs;
    const bool repeats;
    const QPointer<QObject> context;
    // Tells a timer made without a context from one whose context was destroyed: `context` is null
    // in both cases, but only the second is invalid.
    const bool hasContext;
    const RunLoopMode mode;
    // Shared so that a firing keeps the callback alive while invalidate() drops it.
    std::shared_ptr<const Callback> fn;
    bool valid = true;
    qint64 dueNanos = 0; // monotonic time of the next firing
    Clock::TimerId clockId = 0;
    // Bumped whenever the firing moves, so a clock callback already on its way is ignored.
    quint64 generation = 0;
    // A firing fell due while the run loop tracked and waits for its end.
    bool pending = false;

    bool isValidLocked() const { return valid && (!hasContext || context); }

    // The caller holds the mutex, as for every method whose name ends in Locked.
    void disarmLocked() {
        if (clockId != 0) {
            Clock::current().cancel(clockId);
            clockId = 0;
        }
        ++generation;
    }
};

std::shared_ptr<Timer> Timer::scheduled(qint64 intervalMs, bool repeats, Callback fn,
                                        QObject* context, RunLoopMode mode) {
    // A repeating interval of 0 would make onClock() divide by zero when it skips slots, so it
    // becomes 1; a negative one-shot delay becomes 0.
    const qint64 interval = std::max<qint64>(intervalMs, repeats ? 1 : 0);
    auto d = std::unique_ptr<Private>(new Private{{},
                                                  interval,
                                                  repeats,
                                                  QPointer<QObject>(context),
                                                  context != nullptr,
                                                  mode,
                                                  std::make_shared<const Callback>(std::move(fn))});
    std::shared_ptr<Timer> timer(new Timer(std::move(d)));
    const std::lock_guard lock(timer->d_->mutex);
    // Armed here and not in the constructor, because weak_from_this() is empty until a shared_ptr
    // owns the timer.
    timer->armLocked(Clock::current().monotonicNanos() + interval * kNanosPerMs);
    return timer;
}

Timer::Timer(std::unique_ptr<Private> d)
    : d_(std::move(d)) {}

Timer::~Timer() {
    const std::lock_guard lock(d_->mutex);
    d_->disarmLocked();
}

void Timer::invalidate() {
    // Declared ahead of the lock because locals are destroyed in reverse order.
    std::shared_ptr<const Callback> released;
    const std::lock_guard lock(d_->mutex);
    // Tests `valid` alone: a timer whose context is gone already counts as invalid, yet its
    // callback still has to be released.
    if (!d_->valid) {
        return;
    }
    d_->valid = false;
    d_->disarmLocked();
    released = std::move(d_->fn); // the callback's captures go when the lock is released
}

bool Timer::isValid() const {
    const std::lock_guard lock(d_->mutex);
    return d_->isValidLocked();
}

void Timer::setFireDate(const QDateTime& date) {
    const std::lock_guard lock(d_->mutex);
    if (!d_->isValidLocked()) {
        return;
    }
    const Clock& clock = Clock::current();
    // The date becomes a monotonic deadline here, so later changes of the wall clock do not move
    // the firing. A past date gives a negative delay, which armLocked() turns into 0.
    const qint64 delayMs = date.toMSecsSinceEpoch() - clock.currentMSecsSinceEpoch();
    armLocked(clock.monotonicNanos() + delayMs * kNanosPerMs);
}

void Timer::fireAfter(qint64 delayMs) {
    const std::lock_guard lock(d_->mutex);
    if (!d_->isValidLocked()) {
        return;
    }
    armLocked(Clock::current().monotonicNanos() + delayMs * kNanosPerMs);
}

QDateTime Timer::fireDate() const {
    const std::lock_guard lock(d_->mutex);
    if (!d_->isValidLocked()) {
        return {};
    }
    const Clock& clock = Clock::current();
    const qint64 aheadMs = (d_->dueNanos - clock.monotonicNanos()) / kNanosPerMs;
    return QDateTime::fromMSecsSinceEpoch(clock.currentMSecsSinceEpoch() + aheadMs, Qt::UTC);
}

void Timer::fire() {
    std::shared_ptr<const Callback> fn;
    {
        const std::lock_guard lock(d_->mutex);
        if (!d_->isValidLocked()) {
            return;
        }
        fn = d_->fn;
        // A one-shot timer is spent before its callback runs, so isValid() is already false inside
        // it; the local `fn` keeps the callback alive.
        if (!d_->repeats) {
            d_->valid = false;
            d_->disarmLocked();
            d_->fn.reset();
        }
    }
    (*fn)(*this);
}

qint64 Timer::timeInterval() const {
    return d_->intervalMs;
}

bool Timer::repeats() const {
    return d_->repeats;
}

RunLoopMode Timer::mode() const {
    return d_->mode;
}

void Timer::armLocked(qint64 dueNanos) {
    d_->disarmLocked();
    d_->dueNanos = dueNanos;
    Clock& clock = Clock::current();
    // With 1,200,000 ns to go, the delay below becomes 2 ms.
    const qint64 aheadNanos = std::max<qint64>(dueNanos - clock.monotonicNanos(), 0);
    // Rounded up: a timer never fires before its time.
    const qint64 delayMs = (aheadNanos + kNanosPerMs - 1) / kNanosPerMs;
    QObject* context = d_->hasContext ? d_->context.data() : QCoreApplication::instance();
    // The weak handle keeps a scheduled call from prolonging the timer's life.
    d_->clockId = clock.schedule(
        delayMs,
        [weak = weak_from_this(), generation = d_->generation] {
            if (const auto timer = weak.lock()) {
                timer->onClock(generation);
            }
        },
        context);
}

void Timer::onClock(quint64 generation) {
    std::shared_ptr<const Callback> fn;
    {
        const std::lock_guard lock(d_->mutex);
        if (!d_->isValidLocked() || generation != d_->generation) {
            return;
        }
        d_->clockId = 0;
        const bool hold = d_->mode == RunLoopMode::Default && RunLoop::main().isTracking();
        if (!hold) {
            d_->pending = false; // this firing stands for a held one
        }
        fn = d_->fn;
        if (d_->repeats) {
            // Scheduled before the callback runs, so the callback may move or stop it.
            const qint64 intervalNanos = d_->intervalMs * kNanosPerMs;
            const qint64 now = Clock::current().monotonicNanos();
            // Counts from the due time, not from now, so lateness does not add up. In ms: due
            // 1000, interval 100, now 1350 gives 1100, then adds (250 / 100 + 1) * 100 = 300, so
            // the next slot is 1400.
            qint64 next = d_->dueNanos + intervalNanos;
            if (next < now) {
                next += ((now - next) / intervalNanos + 1) * intervalNanos;
            }
            armLocked(next);
        } else if (!hold) {
            d_->valid = false;
            d_->fn.reset();
        }
        if (hold) {
            fn.reset();
            // The first held firing registers with the run loop; later ones find `pending` set and
            // merge into it.
            if (!std::exchange(d_->pending, true)) {
                RunLoop::main().afterTracking([weak = weak_from_this()] {
                    if (const auto timer = weak.lock()) {
                        timer->firePending();
                    }
                });
            }
        }
    }
    if (fn) {
        (*fn)(*this);
    }
}

void Timer::firePending() {
    std::shared_ptr<const Callback> fn;
    {
        const std::lock_guard lock(d_->mutex);
        // An ordinary firing may have cleared `pending` since, or the timer may have been
        // invalidated; then nothing is owed.
        if (!std::exchange(d_->pending, false) || !d_->isValidLocked()) {
            return;
        }
        fn = d_->fn;
        if (!d_->repeats) {
            d_->valid = false;
            d_->disarmLocked();
            d_->fn.reset();
        }
    }
    (*fn)(*this);
}

} // namespace platform
