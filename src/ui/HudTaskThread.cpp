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
    state->waiting_ = true;
    // The timer fires on the thread that drives the clock and only releases this one; the
    // waiting flag drops at that very moment, so a driver of the clock knows the task moves on.
    platform::Clock::current().schedule((micros + 500) / 1000, [wake, state] {
        state->waiting_ = false;
        wake->set_value();
    });
    woken.wait();
}
