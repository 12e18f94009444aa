/*
 * Carries one operation from pending to finished and passes the news on. A queue claims it with
 * attachToQueue() and later calls run(), which goes through main(), finish() and the queue's own
 * leaving step before waiters wake. Changes that may let something start travel through
 * tellQueue() and tellDependents(), which copy what they need under the mutex and call out after
 * releasing it. An operation owns its dependencies but knows its dependents weakly.
 */
#include "platform/core/Operation.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace platform {

namespace {

Operation*& currentOperation() {
    thread_local Operation* operation = nullptr;
    return operation;
}

class CurrentOperationScope {
public:
    explicit CurrentOperationScope(Operation* operation)
        : saved_(currentOperation()) {
        currentOperation() = operation;
    }
    // Puts back the earlier pointer rather than nullptr, so an operation run inside another one's
    // main() leaves the outer one current afterwards.
    ~CurrentOperationScope() { currentOperation() = saved_; }
    CurrentOperationScope(const CurrentOperationScope&) = delete;
    CurrentOperationScope& operator=(const CurrentOperationScope&) = delete;

private:
    Operation* const saved_;
};

class BlockOperation final : public Operation {
public:
    explicit BlockOperation(std::function<void()> fn)
        : fn_(std::move(fn)) {}

protected:
    void main() override {
        if (fn_) {
            fn_();
        }
        fn_ = nullptr; // its captures go as soon as it has run
    }

private:
    std::function<void()> fn_;
};

} // namespace

// One mutex per operation; code never holds two of them (nor its own while calling out), so
// operations that depend on each other across queues cannot lock each other up.
struct Operation::Private {
    // Moves forward only; an operation cancelled before its start goes from Pending straight to
    // Finished.
    enum class Phase { Pending, Executing, Finished };

    mutable std::mutex mutex;
    mutable std::condition_variable finished;
    Phase phase = Phase::Pending;
    bool settled = false; // finished and done with its completion block and its queue
    bool cancelled = false;
    bool queued = false;
    QueuePriority priority = QueuePriority::Normal;
    QualityOfService qos = QualityOfService::Default;
    QString name;
    std::function<void()> completion;
    std::function<void()> queueChanged;
    std::vector<std::shared_ptr<Operation>> dependencies;
    // Weak, because a dependent already holds this operation strongly and two strong links would
    // keep both alive.
    std::vector<std::weak_ptr<Operation>> dependents;
};

std::shared_ptr<Operation> Operation::fromBlock(std::function<void()> fn) {
    return std::make_shared<BlockOperation>(std::move(fn));
}

Operation::Operation()
    : d_(std::make_unique<Private>()) {}

Operation::~Operation() = default;

void Operation::main() {}

void Operation::cancel() {
    {
        const std::lock_guard lock(d_->mutex);
        if (d_->cancelled || d_->phase == Private::Phase::Finished) {
            return;
        }
        // Just a flag for a running main(). For a pending operation the queue can now finish it
        // without running it, and its dependents stop waiting for it, so both are told.
        d_->cancelled = true;
    }
    tellQueue();
    tellDependents();
}

bool Operation::isCancelled() const {
    const std::lock_guard lock(d_->mutex);
    return d_->cancelled;
}

bool Operation::isReady() const {
    std::vector<std::shared_ptr<Operation>> dependencies;
    {
        const std::lock_guard lock(d_->mutex);
        if (d_->phase != Private::Phase::Pending) {
            return false;
        }
        // Cancelled work need not wait for its dependencies, since main() will not run.
        if (d_->cancelled) {
            return true;
        }
        // Copied, because releasesDependents() locks each dependency's own mutex and two are not
        // held at once.
        dependencies = d_->dependencies;
    }
    return std::all_of(dependencies.begin(), dependencies.end(),
                       [](const auto& op) { return op->releasesDependents(); });
}

bool Operation::isExecuting() const {
    const std::lock_guard lock(d_->mutex);
    return d_->phase == Private::Phase::Executing;
}

bool Operation::isFinished() const {
    const std::lock_guard lock(d_->mutex);
    return d_->phase == Private::Phase::Finished;
}

void Operation::addDependency(const std::shared_ptr<Operation>& op) {
    if (!op || op.get() == this) {
        return;
    }
    {
        const std::lock_guard lock(d_->mutex);
        if (std::find(d_->dependencies.begin(), d_->dependencies.end(), op) !=
            d_->dependencies.end()) {
            return;
        }
        d_->dependencies.push_back(op);
    }
    const std::lock_guard lock(op->d_->mutex);
    op->d_->dependents.push_back(weak_from_this());
}

void Operation::removeDependency(const std::shared_ptr<Operation>& op) {
    if (!op) {
        return;
    }
    {
        const std::lock_guard lock(d_->mutex);
        std::erase(d_->dependencies, op);
    }
    {
        const std::lock_guard lock(op->d_->mutex);
        std::erase_if(op->d_->dependents, [this](const std::weak_ptr<Operation>& weak) {
            const auto dependent = weak.lock();
            return !dependent || dependent.get() == this;
        });
    }
    // The removed dependency may have been the last one holding this operation back.
    tellQueue();
}

std::vector<std::shared_ptr<Operation>> Operation::dependencies() const {
    const std::lock_guard lock(d_->mutex);
    return d_->dependencies;
}

void Operation::cleanDependencies() {
    // dependencies() returns a copy, so the list can shrink during the loop. Removal comes first,
    // so cancelling op no longer reports back to this operation.
    for (const std::shared_ptr<Operation>& op : dependencies()) {
        removeDependency(op);
        op->cancel();
    }
}

Operation::QueuePriority Operation::queuePriority() const {
    const std::lock_guard lock(d_->mutex);
    return d_->priority;
}

void Operation::setQueuePriority(QueuePriority priority) {
    const std::lock_guard lock(d_->mutex);
    d_->priority = priority;
}

Operation::QualityOfService Operation::qualityOfService() const {
    const std::lock_guard lock(d_->mutex);
    return d_->qos;
}

void Operation::setQualityOfService(QualityOfService qos) {
    const std::lock_guard lock(d_->mutex);
    d_->qos = qos;
}

QString Operation::name() const {
    const std::lock_guard lock(d_->mutex);
    return d_->name;
}

void Operation::setName(const QString& name) {
    const std::lock_guard lock(d_->mutex);
    d_->name = name;
}

void Operation::setCompletionBlock(std::function<void()> fn) {
    const std::lock_guard lock(d_->mutex);
    d_->completion = std::move(fn);
}

bool Operation::waitUntilFinished(qint64 timeoutMs) const {
    std::unique_lock lock(d_->mutex);
    // Waits for settled, not for the Finished phase, which is set before the completion block
    // runs. A timeout of 0 just reports the present state.
    const auto finished = [this] { return d_->settled; };
    if (timeoutMs < 0) {
        d_->finished.wait(lock, finished);
        return true;
    }
    return d_->finished.wait_for(lock, std::chrono::milliseconds(timeoutMs), finished);
}

Operation* Operation::current() {
    return currentOperation();
}

bool Operation::isCurrentCancelled() {
    const Operation* operation = currentOperation();
    return operation && operation->isCancelled();
}

bool Operation::attachToQueue(std::function<void()> changed) {
    const std::lock_guard lock(d_->mutex);
    // queued is not cleared again, so an operation can enter a queue once in its life, even after
    // it has finished.
    if (d_->queued) {
        return false;
    }
    d_->queued = true;
    d_->queueChanged = std::move(changed);
    return true;
}

void Operation::run(const std::function<void()>& leaveQueue) {
    bool execute = false;
    {
        const std::lock_guard lock(d_->mutex);
        if (d_->phase != Private::Phase::Pending) {
            return;
        }
        // Read under the same lock that sets Executing, so a cancel() comes either before this and
        // main() is skipped, or after it and main() has to notice by asking.
        execute = !d_->cancelled;
        if (execute) {
            d_->phase = Private::Phase::Executing;
        }
    }
    if (execute) {
        const CurrentOperationScope scope(this);
        main();
    }
    finish();
    // Leaving comes before settled, so a thread woken from waitUntilFinished() finds the operation
    // already out of the queue.
    if (leaveQueue) {
        leaveQueue();
    }
    {
        const std::lock_guard lock(d_->mutex);
        d_->settled = true;
    }
    d_->finished.notify_all();
}

void Operation::finish() {
    std::function<void()> completion;
    {
        const std::lock_guard lock(d_->mutex);
        d_->phase = Private::Phase::Finished;
        // Taken out so that it runs once and its captures are released when this function returns.
        completion = std::exchange(d_->completion, nullptr);
        d_->queueChanged = nullptr;
    }
    if (completion) {
        completion();
    }
    tellDependents();
}

bool Operation::releasesDependents() const {
    const std::lock_guard lock(d_->mutex);
    // An operation cancelled while executing holds its dependents until main() returns; one
    // cancelled while pending lets them go at once.
    return d_->phase == Private::Phase::Finished ||
           (d_->cancelled && d_->phase == Private::Phase::Pending);
}

void Operation::tellQueue() const {
    std::function<void()> changed;
    {
        const std::lock_guard lock(d_->mutex);
        changed = d_->queueChanged;
    }
    // Called without the mutex because the queue's answer is to call isCancelled() and isReady(),
    // which lock it again.
    if (changed) {
        changed();
    }
}

void Operation::tellDependents() const {
    std::vector<std::weak_ptr<Operation>> dependents;
    {
        const std::lock_guard lock(d_->mutex);
        dependents = d_->dependents;
    }
    for (const auto& weak : dependents) {
        if (const auto dependent = weak.lock()) {
            dependent->tellQueue();
        }
    }
}

} // namespace platform
