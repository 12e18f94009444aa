#pragma once
// Runs Operations on worker threads, at most maxConcurrentOperationCount at a time, ready
// operations of higher priority first and FIFO among equals. Workers come from the global
// dispatch pool that matches each operation's quality of service.
//
// Destroying the queue cancels the operations that have not started and waits until the
// running ones have returned; so never destroy it on the main thread while its operations
// sync onto the main queue.

#include "platform/core/Operation.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class OperationQueue {
public:
    // The thread count of the machine.
    static constexpr int kDefaultMaxConcurrentOperationCount = -1;

    explicit OperationQueue(const QString& name = {});
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    QString name() const;
    void setName(const QString& name);
    // 1 makes the queue serial; 0 or less means kDefaultMaxConcurrentOperationCount.
    void setMaxConcurrentOperationCount(int count);
    int maxConcurrentOperationCount() const;
    // For operations whose own quality of service is Default.
    void setQualityOfService(Operation::QualityOfService qos);
    Operation::QualityOfService qualityOfService() const;

    // Takes op unless it already is in a queue (logged and ignored).
    void addOperation(std::shared_ptr<Operation> op);
    std::shared_ptr<Operation> addOperationWithBlock(std::function<void()> fn);
    // Adds them together (so priorities order the whole batch), then optionally blocks until
    // each of them has finished.
    void addOperations(const std::vector<std::shared_ptr<Operation>>& ops, bool waitUntilFinished);

    // Makes `op` run before everything that waits in the queue: every waiting operation drops
    // (and cancels) its dependencies and comes to depend on `op`, which is added with the very
    // high priority. The queue is held suspended meanwhile.
    void insertOperation(const std::shared_ptr<Operation>& op);
    // Cancels every operation in the queue; those not started finish without running.
    void cancelAllOperations();
    // The operations not finished yet, in the order they were added.
    std::vector<std::shared_ptr<Operation>> operations() const;
    int operationCount() const;
    bool contains(const std::shared_ptr<Operation>& op) const;
    // Blocks the calling thread (real time) until the queue is empty.
    void waitUntilAllOperationsAreFinished() const;

    // A suspended queue starts no operation; cancelled ones still finish.
    void setSuspended(bool suspended);
    bool isSuspended() const;

private:
    class Core;
    std::shared_ptr<Core> core_;
};

} // namespace platform
