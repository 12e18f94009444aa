#pragma once
// A unit of work for an OperationQueue: a subclass's main() or a block, with cancellation,
// dependencies, a priority among the queue's waiting operations, a quality of service and a
// completion block. Always held by std::shared_ptr (create subclasses with make_shared).
//
// Cancelling never interrupts main(): long work asks isCancelled() (or, without a handle,
// Operation::isCurrentCancelled()) and returns early. An operation cancelled before it starts
// never runs main() but still finishes when its queue reaches it.

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class Operation : public std::enable_shared_from_this<Operation> {
public:
    // Among the queue's ready operations, higher priorities start first; FIFO among equals.
    enum class QueuePriority { VeryLow = -8, Low = -4, Normal = 0, High = 4, VeryHigh = 8 };
    // Chooses the pool of threads the operation runs on; Default takes the queue's.
    enum class QualityOfService { UserInteractive, UserInitiated, Default, Utility, Background };

    static std::shared_ptr<Operation> fromBlock(std::function<void()> fn);

    Operation();
    virtual ~Operation();
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

    // Marks the operation cancelled; no effect once it has finished. Safe from any thread.
    void cancel();
    bool isCancelled() const;
    // Not started yet, and every dependency has finished or been cancelled before it started.
    bool isReady() const;
    bool isExecuting() const;
    bool isFinished() const;

    // This operation starts only after op has finished, or has been cancelled without starting.
    // Add dependencies before the operation is queued; cycles never start.
    void addDependency(const std::shared_ptr<Operation>& op);
    void removeDependency(const std::shared_ptr<Operation>& op);
    std::vector<std::shared_ptr<Operation>> dependencies() const;
    // Removes every dependency, cancelling each operation it removes.
    void cleanDependencies();

    QueuePriority queuePriority() const;
    void setQueuePriority(QueuePriority priority);
    QualityOfService qualityOfService() const;
    void setQualityOfService(QualityOfService qos);
    QString name() const;
    void setName(const QString& name);
    // Runs once, right after the operation finished (cancelled or not), on the worker thread
    // that finished it, before dependents are told.
    void setCompletionBlock(std::function<void()> fn);

    // Blocks the calling thread until the operation has finished, its completion block has
    // run and it has left its queue, or until timeoutMs of real time have passed (negative:
    // no limit). True when finished. Never from the main thread on work that needs it.
    bool waitUntilFinished(qint64 timeoutMs = -1) const;

    // The operation whose main() runs on the calling thread, or nullptr. Valid during main().
    static Operation* current();
    // Whether that operation has been cancelled; false outside operations.
    static bool isCurrentCancelled();

protected:
    // The work; the default does nothing.
    virtual void main();

private:
    friend class OperationQueue;

    // Called by the queue that takes the operation: false when it is already in a queue.
    // `changed` is called whenever the operation may have become ready or been cancelled.
    bool attachToQueue(std::function<void()> changed);
    // Runs main() unless cancelled, finishes, calls leaveQueue, then wakes the waiters.
    // Called once, by the queue.
    void run(const std::function<void()>& leaveQueue);
    void finish();
    // True when dependents of this operation may start.
    bool releasesDependents() const;
    void tellQueue() const;
    void tellDependents() const;

    struct Private;
    const std::unique_ptr<Private> d_;
};

} // namespace platform
