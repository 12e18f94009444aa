/*
 * Keeps a member count under one mutex. The leave() that brings it to zero wakes the threads in
 * wait() and sends the stored notifications to their queues. Queued blocks hold the shared state,
 * not the group, so enter() and leave() work on the same count whichever thread runs them.
 */
#include "platform/core/DispatchGroup.h"

#include <QtCore/QtGlobal>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

struct DispatchGroup::State {
    struct Notification {
        std::shared_ptr<DispatchQueue> queue;
        DispatchQueue::Block fn;
    };

    void enter() {
        const std::lock_guard lock(mutex);
        ++count;
    }

    void leave() {
        std::vector<Notification> due;
        {
            const std::lock_guard lock(mutex);
            if (count == 0) {
                qWarning("DispatchGroup: leave() without a matching enter() is ignored");
                return;
            }
            if (--count > 0) {
                return;
            }
            // Swapped out under the lock that saw zero, so each notification is sent once, with no
            // queue called while the mutex is held.
            due.swap(notifications);
        }
        emptied.notify_all();
        for (Notification& notification : due) {
            notification.queue->async(std::move(notification.fn));
        }
    }

    mutable std::mutex mutex;
    mutable std::condition_variable emptied;
    int count = 0;
    std::vector<Notification> notifications;
};

DispatchGroup::DispatchGroup()
    : state_(std::make_shared<State>()) {}

DispatchGroup::~DispatchGroup() = default;

void DispatchGroup::async(const std::shared_ptr<DispatchQueue>& queue, DispatchQueue::Block fn) {
    // Counted before queueing, so a wait() right after async() cannot find the group empty.
    state_->enter();
    queue->async([state = state_, fn = std::move(fn)] {
        fn();
        state->leave();
    });
}

void DispatchGroup::enter() {
    state_->enter();
}

void DispatchGroup::leave() {
    state_->leave();
}

void DispatchGroup::notify(std::shared_ptr<DispatchQueue> queue, DispatchQueue::Block fn) {
    {
        // Check and push share one lock: a last leave() between them would strand the notification
        // until the group empties again.
        const std::lock_guard lock(state_->mutex);
        if (state_->count > 0) {
            state_->notifications.push_back(State::Notification{std::move(queue), std::move(fn)});
            return;
        }
    }
    queue->async(std::move(fn));
}

bool DispatchGroup::wait(qint64 timeoutMs) const {
    std::unique_lock lock(state_->mutex);
    const auto empty = [this] { return state_->count == 0; };
    if (timeoutMs < 0) {
        state_->emptied.wait(lock, empty);
        return true;
    }
    return state_->emptied.wait_for(lock, std::chrono::milliseconds(timeoutMs), empty);
}

} // namespace platform
