#include "src/ui/HudTaskThread.h"

#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"

#include <future>
#include <thread>

namespace {

// The state of the task the current thread runs; none on other threads.
thread_local HudTaskThread* currentTask = nullptr;

} // namespace

std::shared_ptr<const HudTaskThread> HudTaskThread::start(Task task,
                                                          std::function<void()> finished) {
    auto state = std::make_shared<HudTaskThread>();
    std::thread([state, task = std::move(task), finished = std::move(finished)] {
        currentTask = state.get();
        if (task) {
            task();
        }
        currentTask = nullptr;
        // The end is posted before the task counts as finished, so whoever sees it finished
        // finds the hand-over already queued.
        platform::DispatchQueue::main()->async(finished);
        state->running_ = false;
    }).detach();
    return state;
}

void HudTaskThread::sleepMicroseconds(qint64 micros) {
    HudTaskThread* state = currentTask;
    if (!state) {
        return;
    }
    auto wake = std::make_shared<std::promise<void>>();
    std::future<void> woken = wake->get_future();
    auto fired = std::make_shared<bool>(false);
    {
        // The task counts as waiting only once its timer is set: a driver of the clock that
        // saw the flag earlier could move the clock on before the timer was, and the task
        // would fall a step behind. The timer fires on the thread that drives the clock and
        // only releases this one; the flag drops at that very moment, so the driver knows the
        // task moves on.
        const std::lock_guard<std::recursive_mutex> lock(state->waitMutex_);
        platform::Clock::current().schedule((micros + 500) / 1000, [wake, state, fired] {
            const std::lock_guard<std::recursive_mutex> lock(state->waitMutex_);
            *fired = true;
            state->waiting_ = false;
            wake->set_value();
        });
        if (!*fired) {
            state->waiting_ = true;
        }
    }
    woken.wait();
}
