/*
 * Pins down when operations start, in what order, and how they end. Queues with a width of one,
 * suspended queues and semaphores hold work still while a test arranges priorities, dependencies
 * or cancellations; then the work is let go and a log shows what ran. A cancelled operation that
 * has not started still finishes, which releases those depending on it and lets waits return.
 * Blocks capture locals of the test by reference, so work has to be drained before those locals go
 * away.
 */
#include "platform/core/OperationQueue.h"

#include "platform/core/DispatchQueue.h"

#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

namespace operationqueuetest {

using platform::DispatchQueue;
using platform::Operation;
using platform::OperationQueue;
using namespace std::chrono_literals;

namespace {

// Upper bound for the waits inside blocks, so that a failure ends in a wrong result and not in a
// test that hangs.
constexpr auto kGuard = 5s;

// Records the order operations ran in.
class RunLog {
public:
    // The returned block locks because operations may run on different threads. It refers to this
    // log by pointer, so the log must stay alive until the block has run.
    std::function<void()> entry(const QString& name) {
        return [this, name] {
            const std::lock_guard lock(mutex_);
            names_.push_back(name);
        };
    }
    std::vector<QString> names() const {
        const std::lock_guard lock(mutex_);
        return names_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<QString> names_;
};

// A serial queue whose first operation runs until released.
class BusyQueue {
public:
    // Waits until the first operation is really executing. With a width of one, whatever is added
    // after construction is then certain to be waiting, which the insertion tests rely on.
    BusyQueue() {
        queue.setMaxConcurrentOperationCount(1);
        running = queue.addOperationWithBlock([this] {
            started_.release();
            proceed_.try_acquire_for(kGuard);
        });
        EXPECT_TRUE(started_.try_acquire_for(kGuard));
    }
    // Lets the blocked operation go before the queue is destroyed, which would otherwise have to
    // wait for it until the guard expires.
    ~BusyQueue() { release(); }
    BusyQueue(const BusyQueue&) = delete;
    BusyQueue& operator=(const BusyQueue&) = delete;

    // Called by the test and again by the destructor. The flag limits it to one release, as a
    // binary semaphore must not be raised above one.
    void release() {
        if (!released_) {
            released_ = true;
            proceed_.release();
        }
    }

    OperationQueue queue;
    std::shared_ptr<Operation> running;

private:
    std::binary_semaphore started_{0};
    std::binary_semaphore proceed_{0};
    bool released_ = false;
};

} // namespace

TEST(OperationQueue, NeverRunsMoreThanItsWidth) {
    for (const int width : {1, 2}) {
        SCOPED_TRACE(width);
        constexpr int kOperations = 12;
        OperationQueue queue(QStringLiteral("width"));
        queue.setMaxConcurrentOperationCount(width);
        std::mutex mutex;
        std::condition_variable changed;
        int inside = 0;
        int started = 0;
        int peak = 0;
        std::vector<std::shared_ptr<Operation>> ops;
        for (int i = 0; i < kOperations; ++i) {
            // The first of two operations at width 2 enters with inside at 1 and sleeps until the
            // second raises it to 2. The test on started frees the last operation, which may find
            // no partner left to wait for.
            ops.push_back(Operation::fromBlock([&] {
                std::unique_lock lock(mutex);
                ++started;
                peak = std::max(peak, ++inside);
                changed.notify_all();
                // Stay until the queue is as full as it may be, so that an excess would show.
                changed.wait_for(lock, kGuard,
                                 [&] { return inside >= width || started == kOperations; });
                --inside;
            }));
        }
        // Waiting here is required and not just convenient: the blocks use the mutex, the
        // condition and the counters of this loop pass.
        queue.addOperations(ops, true);
        // Equality checks both sides: the limit was not exceeded, and the queue did run as many at
        // once as it was allowed to.
        EXPECT_EQ(peak, width);
        EXPECT_EQ(started, kOperations);
        EXPECT_EQ(queue.operationCount(), 0);
    }
}

TEST(OperationQueue, DefaultWidthIsTheThreadCount) {
    OperationQueue queue;
    EXPECT_EQ(queue.maxConcurrentOperationCount(),
              OperationQueue::kDefaultMaxConcurrentOperationCount);
    queue.setMaxConcurrentOperationCount(3);
    EXPECT_EQ(queue.maxConcurrentOperationCount(), 3);
    // Zero does not mean "run nothing"; it reads back as the default width.
    queue.setMaxConcurrentOperationCount(0);
    EXPECT_EQ(queue.maxConcurrentOperationCount(),
              OperationQueue::kDefaultMaxConcurrentOperationCount);

    std::atomic<int> inside{0}, peak{0};
    for (int i = 0; i < 64; ++i) {
        queue.addOperationWithBlock([&] {
            const int now = ++inside;
            int seen = peak.load();
            // Raises peak to now unless another thread has already stored something higher. A
            // failed exchange reloads seen, so the condition is tested again with the current
            // value.
            while (now > seen && !peak.compare_exchange_weak(seen, now)) {
            }
            --inside;
        });
    }
    queue.waitUntilAllOperationsAreFinished();
    // An upper bound only, since these short operations may finish before the pool is ever full.
    EXPECT_LE(peak.load(), std::max(1, QThread::idealThreadCount()));
}

TEST(OperationQueue, HigherPriorityStartsFirstAndEqualsKeepTheirOrder) {
    using P = Operation::QueuePriority;
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    // Suspended while adding, so that "a" can't start merely because it arrived first. With a
    // width of one, the order of starting is also the order in the log.
    queue.setSuspended(true);
    RunLog log;
    const std::vector<std::pair<QString, P>> added{
        {"a", P::Normal}, {"b", P::Low},     {"c", P::VeryHigh}, {"d", P::High},
        {"e", P::Normal}, {"f", P::VeryLow}, {"g", P::VeryHigh},
    };
    for (const auto& [name, priority] : added) {
        auto op = Operation::fromBlock(log.entry(name));
        op->setQueuePriority(priority);
        queue.addOperation(op);
    }
    queue.setSuspended(false);
    queue.waitUntilAllOperationsAreFinished();
    // The priorities give c and g, then d, then a and e, then b, then f. Within a pair, the one
    // added first leads.
    EXPECT_EQ(log.names(), (std::vector<QString>{"c", "g", "d", "a", "e", "b", "f"}));
}

TEST(OperationQueue, DependenciesOrderWorkAcrossQueues) {
    OperationQueue first, second;
    RunLog log;
    const auto load = Operation::fromBlock(log.entry("load"));
    const auto parse = Operation::fromBlock(log.entry("parse"));
    const auto layout = Operation::fromBlock(log.entry("layout"));
    const auto render = Operation::fromBlock(log.entry("render"));
    parse->addDependency(load);
    layout->addDependency(parse);
    render->addDependency(layout);
    render->addDependency(parse);
    second.setSuspended(true);
    // Both queues receive their operations in the reverse of the order needed, so only the
    // dependencies can put them right.
    first.addOperations({render, layout}, false);
    second.addOperations({parse, load}, false);
    // The first queue is not suspended, yet keeps both: layout waits for parse, which sits in the
    // suspended second queue.
    EXPECT_EQ(first.operationCount(), 2);
    second.setSuspended(false);
    first.waitUntilAllOperationsAreFinished();
    second.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(log.names(), (std::vector<QString>{"load", "parse", "layout", "render"}));
}

TEST(OperationQueue, ADependentOfACancelledOperationStillRuns) {
    OperationQueue queue;
    queue.setSuspended(true);
    RunLog log;
    const auto dropped = Operation::fromBlock(log.entry("dropped"));
    const auto after = Operation::fromBlock(log.entry("after"));
    after->addDependency(dropped);
    queue.addOperations({dropped, after}, false);
    // Cancelling finishes the operation without running its block. A dependency asks only that the
    // other has finished, so "after" becomes free to run.
    dropped->cancel();
    queue.setSuspended(false);
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(log.names(), std::vector<QString>{"after"});
    EXPECT_TRUE(dropped->isFinished());
}

TEST(OperationQueue, CancellingOneSkipsOnlyIt) {
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    queue.setSuspended(true);
    RunLog log;
    std::vector<std::shared_ptr<Operation>> ops;
    for (const char* name : {"one", "two", "three"}) {
        ops.push_back(Operation::fromBlock(log.entry(name)));
    }
    std::atomic<bool> completed{false};
    ops[1]->setCompletionBlock([&] { completed = true; });
    queue.addOperations(ops, false);
    ops[1]->cancel();
    ASSERT_TRUE(ops[1]->waitUntilFinished(5000)); // finishes although the queue is suspended
    EXPECT_FALSE(queue.contains(ops[1]));
    // The completion block runs for a cancelled operation as well, so it can't be taken as a sign
    // that the work was done.
    EXPECT_TRUE(completed.load());
    EXPECT_EQ(queue.operationCount(), 2);
    queue.setSuspended(false);
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(log.names(), (std::vector<QString>{"one", "three"}));
    EXPECT_TRUE(ops[1]->isFinished());
}

TEST(OperationQueue, CancellingAllEmptiesTheQueueWithoutRunningAnything) {
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    std::binary_semaphore started{0}, proceed{0};
    std::atomic<bool> runningSawCancel{false};
    queue.addOperationWithBlock([&] {
        started.release();
        // Holds the block until cancelAllOperations has been called, so that the flag read next
        // reflects it.
        proceed.try_acquire_for(kGuard);
        runningSawCancel = Operation::isCurrentCancelled();
    });
    ASSERT_TRUE(started.try_acquire_for(kGuard));
    std::atomic<int> ran{0};
    for (int i = 0; i < 10; ++i) {
        queue.addOperationWithBlock([&] { ++ran; });
    }
    // One executing and ten waiting behind it.
    EXPECT_EQ(queue.operationCount(), 11);
    // An executing operation is not interrupted, only marked. Its block has to ask
    // isCurrentCancelled itself if it wants to stop early.
    queue.cancelAllOperations();
    const auto ops = queue.operations();
    EXPECT_TRUE(
        std::all_of(ops.begin(), ops.end(), [](const auto& op) { return op->isCancelled(); }));
    proceed.release();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(queue.operationCount(), 0);
    EXPECT_TRUE(queue.operations().empty());
    EXPECT_EQ(ran.load(), 0);
    EXPECT_TRUE(runningSawCancel.load());
}

TEST(OperationQueue, ASuspendedQueueStartsNothingUntilResumed) {
    OperationQueue queue(QStringLiteral("pages"));
    EXPECT_EQ(queue.name(), QStringLiteral("pages"));
    queue.setName(QStringLiteral("pages.2"));
    EXPECT_EQ(queue.name(), QStringLiteral("pages.2"));
    queue.setSuspended(true);
    EXPECT_TRUE(queue.isSuspended());
    std::atomic<bool> ran{false};
    const auto op = queue.addOperationWithBlock([&] { ran = true; });
    // A round trip through the pool the operation would use: had it been started, it would
    // be executing or done by now.
    DispatchQueue::global()->sync([] {});
    EXPECT_TRUE(queue.contains(op));
    EXPECT_EQ(queue.operations(), std::vector<std::shared_ptr<Operation>>{op});
    EXPECT_FALSE(op->isExecuting());
    EXPECT_FALSE(ran.load());
    queue.setSuspended(false);
    EXPECT_TRUE(op->waitUntilFinished(5000));
    EXPECT_TRUE(ran.load());
}

TEST(OperationQueue, SuspendingLetsRunningWorkFinishAndHoldsTheRest) {
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    std::binary_semaphore started{0}, proceed{0};
    RunLog log;
    const auto running = queue.addOperationWithBlock([&] {
        started.release();
        proceed.try_acquire_for(kGuard);
        log.entry("running")();
    });
    ASSERT_TRUE(started.try_acquire_for(kGuard));
    const auto waiting = queue.addOperationWithBlock(log.entry("waiting"));
    // Suspending comes after the first block has started, so it holds back just the second. The
    // count of one below is that waiting operation.
    queue.setSuspended(true);
    proceed.release();
    EXPECT_TRUE(running->waitUntilFinished(5000));
    EXPECT_EQ(queue.operationCount(), 1);
    EXPECT_FALSE(waiting->isFinished());
    queue.setSuspended(false);
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(log.names(), (std::vector<QString>{"running", "waiting"}));
}

TEST(OperationQueue, AddOperationsCanWaitForThem) {
    OperationQueue queue;
    std::atomic<int> ran{0};
    std::vector<std::shared_ptr<Operation>> ops;
    for (int i = 0; i < 8; ++i) {
        ops.push_back(Operation::fromBlock([&] { ++ran; }));
    }
    queue.addOperations(ops, true);
    EXPECT_EQ(ran.load(), 8);
    EXPECT_TRUE(
        std::all_of(ops.begin(), ops.end(), [](const auto& op) { return op->isFinished(); }));
}

TEST(OperationQueue, QualityOfServiceChoosesThePool) {
    using Q = Operation::QualityOfService;
    using P = DispatchQueue::Priority;
    struct Case {
        Q queueQos;
        Q operationQos;
        P pool;
    };
    // The operation's own quality of service wins unless it is Default, in which case the queue's
    // applies: Utility with Default gives the Low pool, while Utility with UserInteractive gives
    // High.
    const std::vector<Case> cases{
        {Q::Default, Q::Default, P::Default},       {Q::UserInitiated, Q::Default, P::High},
        {Q::Utility, Q::Default, P::Low},           {Q::Utility, Q::UserInteractive, P::High},
        {Q::Default, Q::Background, P::Background},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.operationQos));
        OperationQueue queue;
        queue.setQualityOfService(c.queueQos);
        EXPECT_EQ(queue.qualityOfService(), c.queueQos);
        std::atomic<bool> onPool{false};
        // Asked from inside the block, as only there the current thread belongs to the pool being
        // tested.
        const auto op =
            Operation::fromBlock([&] { onPool = DispatchQueue::global(c.pool)->isCurrent(); });
        op->setQualityOfService(c.operationQos);
        queue.addOperations({op}, true);
        EXPECT_TRUE(onPool.load());
    }
}

TEST(OperationQueue, DestroyingCancelsWaitingWorkAndWaitsForRunningWork) {
    // Declared outside the queue's scope because blocks use them while the queue is being
    // destroyed.
    std::binary_semaphore started{0}, waitingCancelled{0};
    std::atomic<bool> runningReturned{false};
    std::atomic<bool> waitingRan{false};
    std::shared_ptr<Operation> waiting;
    {
        OperationQueue queue;
        queue.setMaxConcurrentOperationCount(1);
        queue.addOperationWithBlock([&] {
            started.release();
            // Returns once the queue's destruction has cancelled the waiting operation.
            waitingCancelled.try_acquire_for(kGuard);
            runningReturned = true;
        });
        waiting = Operation::fromBlock([&] { waitingRan = true; });
        // Runs when the destructor cancels the waiting operation, and so unblocks the executing
        // one. If the destructor waited for running work before cancelling the rest, the block
        // would sit until its guard expired.
        waiting->setCompletionBlock([&] { waitingCancelled.release(); });
        queue.addOperation(waiting);
        // The first operation must have started before the scope ends, or it would be cancelled as
        // waiting work too.
        ASSERT_TRUE(started.try_acquire_for(kGuard));
    }
    // Read directly after the scope without further waiting, which holds only if the destructor
    // stayed until the block had returned.
    EXPECT_TRUE(runningReturned.load());
    EXPECT_TRUE(waiting->isFinished());
    EXPECT_TRUE(waiting->isCancelled());
    EXPECT_FALSE(waitingRan.load());
}

TEST(OperationInsert, TheNewestInsertedRunsFirstAndTheOneItDisplacedIsCancelled) {
    BusyQueue busy;
    RunLog log;
    const auto a = Operation::fromBlock(log.entry("A"));
    const auto b = Operation::fromBlock(log.entry("B"));
    const auto c = Operation::fromBlock(log.entry("C"));
    // Inserting B makes A depend on B. Inserting C then clears A's dependencies, which cancels B,
    // and makes A depend on C. That leaves C and A to run, in this order.
    busy.queue.insertOperation(a);
    busy.queue.insertOperation(b);
    busy.queue.insertOperation(c);

    EXPECT_TRUE(b->isCancelled()) << "A waited behind B, so B's place went to C";
    EXPECT_FALSE(a->isCancelled());
    EXPECT_FALSE(c->isCancelled());
    EXPECT_EQ(a->dependencies(), std::vector<std::shared_ptr<Operation>>{c});
    EXPECT_FALSE(busy.running->isCancelled());
    EXPECT_TRUE(busy.running->dependencies().empty()) << "the executing one is left alone";
    // Raised by the insertion, as the test set no priority on C.
    EXPECT_EQ(c->queuePriority(), Operation::QueuePriority::VeryHigh);

    busy.release();
    busy.queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(log.names(), (std::vector<QString>{"C", "A"}));
    EXPECT_TRUE(b->isFinished());
}

TEST(OperationInsert, AnInsertedOperationGoesBeforeWorkOfAnyPriority) {
    BusyQueue busy;
    RunLog log;
    const auto urgent = Operation::fromBlock(log.entry("urgent"));
    urgent->setQueuePriority(Operation::QueuePriority::VeryHigh);
    busy.queue.addOperation(urgent);
    busy.queue.addOperation(Operation::fromBlock(log.entry("plain")));
    // Priority alone would not be enough: "urgent" is VeryHigh as well and was added earlier, so
    // it would win the tie. The waiting operations are held behind the inserted one by dependency.
    busy.queue.insertOperation(Operation::fromBlock(log.entry("inserted")));
    busy.release();
    busy.queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(log.names(), (std::vector<QString>{"inserted", "urgent", "plain"}));
}

TEST(OperationInsert, TheQueueKeepsItsSuspendedState) {
    // Tries both states, since an insertion has to leave the queue as it found it: a running one
    // must not stay stopped, nor a suspended one be resumed.
    for (const bool suspended : {false, true}) {
        SCOPED_TRACE(suspended);
        OperationQueue queue;
        queue.setSuspended(suspended);
        RunLog log;
        const auto op = Operation::fromBlock(log.entry("inserted"));
        queue.insertOperation(op);
        EXPECT_EQ(queue.isSuspended(), suspended);
        queue.setSuspended(false);
        EXPECT_TRUE(op->waitUntilFinished(5000));
        EXPECT_EQ(log.names(), std::vector<QString>{"inserted"});
    }
}

TEST(OperationCleanDependencies, RemovesAndCancelsEveryDependency) {
    OperationQueue other;
    // Keeps both dependencies from starting, so that they are still waiting when they are
    // cancelled.
    other.setSuspended(true);
    RunLog log;
    const auto first = Operation::fromBlock(log.entry("first"));
    const auto second = Operation::fromBlock(log.entry("second"));
    const auto waiting = Operation::fromBlock(log.entry("waiting"));
    waiting->addDependency(first);
    waiting->addDependency(second);
    other.addOperations({first, second}, false);

    // Cancels the dependencies as well as dropping the links, which affects anything else that was
    // counting on their work. The operation itself is not cancelled and is ready at once.
    waiting->cleanDependencies();
    EXPECT_TRUE(waiting->dependencies().empty());
    EXPECT_TRUE(first->isCancelled());
    EXPECT_TRUE(second->isCancelled());
    EXPECT_TRUE(waiting->isReady());
    EXPECT_FALSE(waiting->isCancelled());

    const auto alone = Operation::fromBlock(log.entry("alone"));
    // With no dependencies there is nothing to cancel, and the operation is left as it was.
    alone->cleanDependencies();
    EXPECT_TRUE(alone->dependencies().empty());
    EXPECT_FALSE(alone->isCancelled());

    // Resumed so that the two would have the chance to run; the empty log then shows that
    // cancellation kept them out, not the suspension.
    other.setSuspended(false);
    other.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(log.names().empty()) << "the cancelled dependencies never ran";
}

} // namespace operationqueuetest
