#pragma once
// The thread a HUD's task runs on: one new thread per task, whose end is handed to the main
// thread. A task waits through sleep(), which sets a one-shot timer of the platform clock and
// blocks the thread until it fires, so a task keeps the clock's time (tests move it by
// advancing the clock).

#include <QtCore/QtGlobal>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class HudTaskThread {
public:
    using Task = std::function<void()>;

    // Runs `task` on a new thread; `finished` then runs on the main thread (posted, the thread
    // does not wait for it). The answer tells how the task is doing.
    static std::shared_ptr<const HudTaskThread> start(Task task, std::function<void()> finished);

    // Inside a task: blocks the calling thread for `micros` microseconds of clock time (whole
    // milliseconds, the clock's grain). Elsewhere it returns at once.
    static void sleepMicroseconds(qint64 micros);

    // True until the task has returned and its end was handed to the main thread.
    bool isRunning() const { return running_; }
    // True while the task is blocked in sleepMicroseconds() and its timer has not fired.
    bool isWaiting() const { return waiting_; }

private:
    std::atomic<bool> running_{true};
    std::atomic<bool> waiting_{false};
    // Orders the waiting flag with the timer that ends the wait.
    std::recursive_mutex waitMutex_;
};
