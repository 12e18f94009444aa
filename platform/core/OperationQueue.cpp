/*
 * Decides which queued operations start and hands them to the global dispatch queues. Core::pump()
 * makes that choice after operations are added, cancelled or finished and after the width or the
 * suspension changes. A chosen operation goes through dispatch() to a worker, runs there, and
 * comes back through finished(), which drops it from the list and pumps again. The list and the
 * counters share one mutex; it may be held while an operation's own mutex is taken, but not the
 * other way round.
 */
#include "platform/core/OperationQueue.h"

#include "platform/core/DispatchQueue.h"

#include <QtCore/QThread>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace platform {

namespace {

DispatchQueue::Priority poolFor(Operation::QualityOfService qos) {
    switch (qos) {
    case Operation::QualityOfService::UserInteractive:
    case Operation::QualityOfService::UserInitiated:
        return DispatchQueue::Priority::High;
    case Operation::QualityOfService::Default:
        return DispatchQueue::Priority::Default;
    case Operation::QualityOfService::Utility:
        return DispatchQueue::Priority::Low;
    case Operation::QualityOfService::Background:
        return DispatchQueue::Priority::Background;
    }
    return DispatchQueue::Priority::Default;
}

} // namespace

// The queue's state, shared with the blocks that run its operations so that a finishing
// operation never reaches a queue that is gone.
class OperationQueue::Core : public std::enable_shared_from_this<Core> {
public:
    explicit Core(QString name)
        : name_(std::move(name)) {}

    void add(const std::vector<std::shared_ptr<Operation>>& ops) {
        // Each operation keeps this callback while the queue keeps the operation, so a strong
        // pointer would tie them in a cycle.
        const std::weak_ptr<Core> weak = weak_from_this();
        const auto changed = [weak] {
            if (const auto core = weak.lock()) {
                core->pump();
            }
        };
        {
            const std::lock_guard lock(mutex_);
            for (const auto& op : ops) {
                if (!op) {
                    continue;
                }
                if (!op->attachToQueue(changed)) {
                    qWarning("OperationQueue \"%s\": an operation that already is in a queue "
                             "is not added",
                             qUtf8Printable(name_));
                    continue;
                }
                entries_.push_back(Entry{op, false});
            }
        }
        pump();
    }

    // Finishes cancelled operations that have not started and starts ready ones up to the
    // width, highest priority first, FIFO among equals.
    void pump() {
        std::vector<std::shared_ptr<Operation>> cancelled;
        std::vector<std::shared_ptr<Operation>> started;
        {
            const std::lock_guard lock(mutex_);
            // Done before the width and suspension are looked at, so cancelled operations finish
            // even in a full or suspended queue. Marking them started keeps a later pump from
            // handing them out again.
            for (Entry& entry : entries_) {
                if (!entry.started && entry.op->isCancelled()) {
                    entry.started = true;
                    cancelled.push_back(entry.op);
                }
            }
            const int width = widthLocked();
            // With a width of 2, one operation running and two ready, one more starts, running_
            // becomes 2 and the loop ends; the other waits for a later pump.
            while (!suspended_ && cancelling_ == 0 && running_ < width) {
                Entry* best = nullptr;
                for (Entry& entry : entries_) {
                    if (entry.started || !entry.op->isReady()) {
                        continue;
                    }
                    // Strictly greater, so the earliest added wins among equals: of Normal, High,
                    // High the second entry is taken.
                    if (!best || entry.op->queuePriority() > best->op->queuePriority()) {
                        best = &entry;
                    }
                }
                if (!best) {
                    break;
                }
                best->started = true;
                ++running_;
                started.push_back(best->op);
            }
        }
        // Cancelled ones take no slot: they only finish and tell their dependents.
        for (const auto& op : cancelled) {
            // Comes after the mutex is released, since dispatch() may lock it again through qos().
            dispatch(op, false);
        }
        for (const auto& op : started) {
            dispatch(op, true);
        }
    }

    // Nothing starts while the operations are being cancelled, so that one finishing in the
    // meantime cannot make room for another that is about to be cancelled.
    void cancelAll() {
        {
            const std::lock_guard lock(mutex_);
            // A count rather than a flag, so that when two calls overlap the first to end does not
            // lift the hold for the other.
            ++cancelling_;
        }
        for (const auto& op : operations()) {
            // Each cancel() can pump through the queue callback, which needs the mutex, so the
            // loop goes over a copy. Those pumps hand out cancelled operations but start no
            // others.
            op->cancel();
        }
        {
            const std::lock_guard lock(mutex_);
            --cancelling_;
        }
        pump();
    }

    std::vector<std::shared_ptr<Operation>> operations() const {
        const std::lock_guard lock(mutex_);
        std::vector<std::shared_ptr<Operation>> ops;
        ops.reserve(entries_.size());
        for (const Entry& entry : entries_) {
            ops.push_back(entry.op);
        }
        return ops;
    }

    int count() const {
        const std::lock_guard lock(mutex_);
        return static_cast<int>(entries_.size());
    }

    bool contains(const Operation* op) const {
        const std::lock_guard lock(mutex_);
        return containsLocked(op);
    }

    // Waits until the queue is empty, but for the operation running on the calling thread
    // when that is one of ours.
    void waitUntilEmpty() const {
        std::unique_lock lock(mutex_);
        // An operation waiting on its own queue would otherwise wait for itself. It is content
        // with 1 entry left, its own; other threads wait for 0.
        const std::size_t own = containsLocked(Operation::current()) ? 1 : 0;
        idle_.wait(lock, [this, own] { return entries_.size() <= own; });
    }

    QString name() const {
        const std::lock_guard lock(mutex_);
        return name_;
    }
    void setName(const QString& name) {
        const std::lock_guard lock(mutex_);
        name_ = name;
    }
    int maxCount() const {
        const std::lock_guard lock(mutex_);
        return maxCount_;
    }
    void setMaxCount(int count) {
        {
            const std::lock_guard lock(mutex_);
            // Zero and negative counts restore the default. Lowering the limit stops no running
            // operation; new ones start once running_ falls below it.
            maxCount_ = count > 0 ? count : kDefaultMaxConcurrentOperationCount;
        }
        pump();
    }
    Operation::QualityOfService qos() const {
        const std::lock_guard lock(mutex_);
        return qos_;
    }
    void setQos(Operation::QualityOfService qos) {
        const std::lock_guard lock(mutex_);
        // No pump is needed, as this makes nothing ready. It affects operations of Default quality
        // dispatched from now on.
        qos_ = qos;
    }
    bool suspended() const {
        const std::lock_guard lock(mutex_);
        return suspended_;
    }
    void setSuspended(bool suspended) {
        {
            const std::lock_guard lock(mutex_);
            suspended_ = suspended;
        }
        pump();
    }

private:
    struct Entry {
        std::shared_ptr<Operation> op;
        bool started; // handed to a worker (to run, or to finish as cancelled)
    };

    int widthLocked() const {
        // A limit that is not positive means as many as Qt's ideal thread count, but at least 1,
        // since a width of 0 would start nothing.
        return maxCount_ > 0 ? maxCount_ : std::max(1, QThread::idealThreadCount());
    }

    bool containsLocked(const Operation* op) const {
        return op && std::any_of(entries_.begin(), entries_.end(),
                                 [op](const Entry& entry) { return entry.op.get() == op; });
    }

    void dispatch(const std::shared_ptr<Operation>& op, bool takesSlot) {
        Operation::QualityOfService qos = op->qualityOfService();
        // The operation's own choice wins. One left at Default in a Utility queue goes to the Low
        // pool; if both are Default it goes to the Default pool.
        if (qos == Operation::QualityOfService::Default) {
            qos = this->qos();
        }
        // The block owns the Core, so the Core can outlive the OperationQueue until the operation
        // has left.
        DispatchQueue::global(poolFor(qos))->async([self = shared_from_this(), op, takesSlot] {
            op->run([&] { self->finished(op.get(), takesSlot); });
        });
    }

    void finished(const Operation* op, bool tookSlot) {
        {
            const std::lock_guard lock(mutex_);
            std::erase_if(entries_, [op](const Entry& entry) { return entry.op.get() == op; });
            // Cancelled operations were not counted in running_, so they must not be taken off it.
            if (tookSlot) {
                --running_;
            }
        }
        idle_.notify_all();
        // finish() told the dependents while this slot was still taken, so with a width of 1 their
        // pump could start nothing. This one sees the free slot.
        pump();
    }

    mutable std::mutex mutex_;
    mutable std::condition_variable idle_;
    QString name_;
    std::vector<Entry> entries_; // in the order they were added
    int running_ = 0;
    int maxCount_ = kDefaultMaxConcurrentOperationCount;
    Operation::QualityOfService qos_ = Operation::QualityOfService::Default;
    bool suspended_ = false;
    int cancelling_ = 0; // cancelAll() calls under way
};

OperationQueue::OperationQueue(const QString& name)
    : core_(std::make_shared<Core>(name)) {}

OperationQueue::~OperationQueue() {
    // Cancelling only asks a running main() to stop, so the wait below can last as long as that
    // work does.
    core_->cancelAll();
    core_->waitUntilEmpty();
}

QString OperationQueue::name() const {
    return core_->name();
}

void OperationQueue::setName(const QString& name) {
    core_->setName(name);
}

void OperationQueue::setMaxConcurrentOperationCount(int count) {
    core_->setMaxCount(count);
}

int OperationQueue::maxConcurrentOperationCount() const {
    return core_->maxCount();
}

void OperationQueue::setQualityOfService(Operation::QualityOfService qos) {
    core_->setQos(qos);
}

Operation::QualityOfService OperationQueue::qualityOfService() const {
    return core_->qos();
}

void OperationQueue::addOperation(std::shared_ptr<Operation> op) {
    core_->add({std::move(op)});
}

std::shared_ptr<Operation> OperationQueue::addOperationWithBlock(std::function<void()> fn) {
    auto op = Operation::fromBlock(std::move(fn));
    core_->add({op});
    return op;
}

void OperationQueue::addOperations(const std::vector<std::shared_ptr<Operation>>& ops,
                                   bool waitUntilFinished) {
    core_->add(ops);
    if (waitUntilFinished) {
        // Null entries are skipped here as in add(). An operation that add() refused because
        // another queue has it is waited for all the same.
        for (const auto& op : ops) {
            if (op) {
                op->waitUntilFinished();
            }
        }
    }
}

void OperationQueue::insertOperation(const std::shared_ptr<Operation>& op) {
    const bool wasSuspended = isSuspended();
    // Keeps waiting operations from starting while their dependencies are being rewritten.
    setSuspended(true);
    for (const std::shared_ptr<Operation>& waiting : operations()) {
        if (waiting->isExecuting() || waiting == op) {
            continue;
        }
        // This also cancels the operations it drops, so one that another was waiting for is
        // cancelled here.
        waiting->cleanDependencies();
        waiting->addDependency(op);
    }
    op->setQueuePriority(Operation::QueuePriority::VeryHigh);
    addOperation(op);
    // Pumps as it restores the caller's setting. If the queue was not suspended, op comes ahead of
    // the waiting ones, which now depend on it.
    setSuspended(wasSuspended);
}

void OperationQueue::cancelAllOperations() {
    core_->cancelAll();
}

std::vector<std::shared_ptr<Operation>> OperationQueue::operations() const {
    return core_->operations();
}

int OperationQueue::operationCount() const {
    return core_->count();
}

bool OperationQueue::contains(const std::shared_ptr<Operation>& op) const {
    return core_->contains(op.get());
}

void OperationQueue::waitUntilAllOperationsAreFinished() const {
    core_->waitUntilEmpty();
}

void OperationQueue::setSuspended(bool suspended) {
    core_->setSuspended(suspended);
}

bool OperationQueue::isSuspended() const {
    return core_->suspended();
}

} // namespace platform
