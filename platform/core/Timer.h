#pragma once
// A one-shot or repeating timer on the platform clock. The callback runs on the thread of the
// context object (the main thread when there is none). A repeating timer keeps its rhythm: it
// fires at start + n * interval, skipping the slots it was too late for. The timer lives as
// long as a handle to it does: destroying the last one invalidates it. A timer of the default
// run-loop mode holds its firings while the main run loop tracks (a list dragged or gliding):
// the firings that fell due meanwhile come as one when tracking ends, and a repeating timer's
// rhythm stays where it was.

#include "platform/core/RunLoop.h"

#include <QtCore/QDateTime>
#include <QtCore/QtGlobal>

#include <functional>
#include <memory>

class QObject;

namespace platform {

class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Callback = std::function<void(Timer&)>;

    // Starts a timer that first fires intervalMs from now. A repeating interval is at least
    // 1 ms. Destroying the context invalidates the timer.
    static std::shared_ptr<Timer> scheduled(qint64 intervalMs, bool repeats, Callback fn,
                                            QObject* context = nullptr,
                                            RunLoopMode mode = RunLoopMode::Common);

    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Stops it for good and releases the callback; safe inside the callback.
    void invalidate();
    bool isValid() const;

    // Moves the next firing; a repeating timer keeps its interval from there. A date in the
    // past fires at the next turn. No effect on an invalid timer.
    void setFireDate(const QDateTime& date);
    void fireAfter(qint64 delayMs);
    // The next firing in wall time; invalid when the timer is.
    QDateTime fireDate() const;

    // Runs the callback now. A repeating timer keeps its schedule; a one-shot timer is spent.
    void fire();

    qint64 timeInterval() const;
    bool repeats() const;
    RunLoopMode mode() const;

private:
    struct Private;
    explicit Timer(std::unique_ptr<Private> d);

    void armLocked(qint64 dueNanos);
    void onClock(quint64 generation);
    // The firing held while the run loop tracked.
    void firePending();

    const std::unique_ptr<Private> d_;
};

} // namespace platform
