#pragma once
// Tracks a set of blocks or tasks and tells when all of them are done: notify() queues a block
// for that moment, wait() blocks a worker thread until then.

#include "platform/core/DispatchQueue.h"

#include <memory>

namespace platform {

class DispatchGroup {
public:
    DispatchGroup();
    ~DispatchGroup();
    DispatchGroup(const DispatchGroup&) = delete;
    DispatchGroup& operator=(const DispatchGroup&) = delete;

    // Runs fn on queue as a member of the group (enter() now, leave() after fn).
    void async(const std::shared_ptr<DispatchQueue>& queue, DispatchQueue::Block fn);
    void enter();
    // A leave() without a matching enter() is logged and ignored.
    void leave();
    // Queues fn on queue once, when the group next has nothing in it; at once when it is empty.
    // Pending blocks and notifications keep the group's state alive after the group is gone.
    void notify(std::shared_ptr<DispatchQueue> queue, DispatchQueue::Block fn);
    // Blocks the calling thread until the group is empty or timeoutMs of real time have
    // passed (negative: no limit). True when empty. For worker threads: the main thread must
    // not wait on work that needs it.
    bool wait(qint64 timeoutMs = -1) const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace platform
