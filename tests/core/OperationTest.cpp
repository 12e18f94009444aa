/*
 * Runs operations on real OperationQueue threads and checks their states, cancelling,
 * dependencies, stored properties and the rule that an operation joins one queue. The tests steer
 * the work with semaphores, promises and futures instead of sleeps, so a state is checked while
 * the block or main is known to be parked at a certain point. Timed waits turn a lost signal into
 * a failed check.
 */
#include "platform/core/Operation.h"
#include "platform/core/OperationQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <semaphore>

namespace operationtest {

using platform::Operation;
using platform::OperationQueue;
using namespace std::chrono_literals;

namespace {

// Bounds a single wait on a semaphore or future, so that a signal that never comes is reported
// after five seconds.
constexpr auto kGuard = 5s;

// Works in steps until cancelled, as long work is meant to; each step waits for a go.
class SteppingOperation final : public Operation {
public:
    // The semaphores start empty: started says main has been entered, step gives one go, stepped
    // reports that the go was counted. A test takes stepped before giving the next go, since a
    // binary semaphore holds one permit at most.
    std::binary_semaphore started{0};
    std::binary_semaphore step{0};
    std::binary_semaphore stepped{0};
    std::atomic<int> steps{0};
    std::atomic<bool> sawCancel{false};

protected:
    void main() override {
        started.release();
        // Without a go the loop ends after kGuard, so main returns even if a test gives up early
        // and never releases step again.
        while (step.try_acquire_for(kGuard)) {
            // Checked after the go and before counting, so a go that follows a cancel adds no
            // step.
            if (isCancelled()) {
                sawCancel = true;
                return;
            }
            ++steps;
            stepped.release();
        }
    }
};

} // namespace

TEST(Operation, BlockOperationGoesFromReadyThroughExecutingToFinished) {
    OperationQueue queue;
    std::promise<void> release;
    auto released = release.get_future().share();
    std::atomic<bool> executingInside{false};
    std::atomic<bool> currentInside{false};
    // Declared before it is assigned because the block refers to op itself; the capture is by
    // reference, and op is set before the queue can run the block.
    std::shared_ptr<Operation> op;
    op = Operation::fromBlock([&] {
        released.wait();
        executingInside = op->isExecuting() && !op->isReady() && !op->isFinished();
        currentInside = Operation::current() == op.get();
    });
    // The completion block has its own promise and is waited for separately, so nothing here
    // relies on it having run when waitUntilFinished returns.
    std::promise<bool> finishedInCompletion;
    op->setCompletionBlock([&] { finishedInCompletion.set_value(op->isFinished()); });
    EXPECT_TRUE(op->isReady());
    EXPECT_FALSE(op->isExecuting());
    EXPECT_FALSE(op->isFinished());
    EXPECT_EQ(Operation::current(), nullptr);

    queue.addOperation(op);
    release.set_value();
    EXPECT_TRUE(op->waitUntilFinished(5000));
    EXPECT_TRUE(executingInside.load());
    EXPECT_TRUE(currentInside.load());
    auto completion = finishedInCompletion.get_future();
    ASSERT_EQ(completion.wait_for(kGuard), std::future_status::ready);
    EXPECT_TRUE(completion.get());
    EXPECT_FALSE(op->isExecuting());
    EXPECT_FALSE(op->isReady());
    EXPECT_FALSE(op->isCancelled());
}

TEST(Operation, CancelledBeforeStartingNeverRunsButFinishes) {
    OperationQueue queue;
    std::atomic<bool> ran{false};
    auto op = Operation::fromBlock([&] { ran = true; });
    std::promise<void> completed;
    op->setCompletionBlock([&] { completed.set_value(); });
    op->cancel();
    EXPECT_TRUE(op->isCancelled());
    EXPECT_TRUE(op->isReady());
    // The cancelled operation is queued like any other; it must still end as finished and call its
    // completion block, with just its work skipped.
    queue.addOperation(op);
    EXPECT_TRUE(op->waitUntilFinished(5000));
    EXPECT_EQ(completed.get_future().wait_for(kGuard), std::future_status::ready);
    EXPECT_FALSE(ran.load());
}

TEST(Operation, CancellingARunningOperationIsSeenByItsMain) {
    OperationQueue queue;
    auto op = std::make_shared<SteppingOperation>();
    queue.addOperation(op);
    ASSERT_TRUE(op->started.try_acquire_for(kGuard));
    op->step.release();
    ASSERT_TRUE(op->stepped.try_acquire_for(kGuard));
    op->cancel();
    EXPECT_TRUE(op->isExecuting()); // cancelling does not interrupt
    // Without this second go main would stay parked until the guard ran out and leave with
    // sawCancel still false.
    op->step.release();
    EXPECT_TRUE(op->waitUntilFinished(5000));
    EXPECT_TRUE(op->sawCancel.load());
    // The first go is counted before the cancel; the second meets isCancelled and returns, hence
    // exactly one step.
    EXPECT_EQ(op->steps.load(), 1);
    op->cancel(); // no effect once finished
    EXPECT_TRUE(op->isFinished());
}

TEST(Operation, IsCurrentCancelledAnswersForTheOperationOnTheCallingThread) {
    EXPECT_FALSE(Operation::isCurrentCancelled());
    OperationQueue queue;
    // started tells the test that the block has taken its first reading; cancelled holds back the
    // second reading until op->cancel() has been called.
    std::binary_semaphore started{0}, cancelled{0};
    std::promise<std::pair<bool, bool>> seen;
    const auto op = Operation::fromBlock([&] {
        const bool before = Operation::isCurrentCancelled();
        started.release();
        cancelled.try_acquire_for(kGuard);
        seen.set_value({before, Operation::isCurrentCancelled()});
    });
    // Queued after op is cancelled but not cancelled itself, so an answer shared between
    // operations would show up here.
    const auto other = Operation::fromBlock([&] { EXPECT_FALSE(Operation::isCurrentCancelled()); });
    queue.addOperation(op);
    ASSERT_TRUE(started.try_acquire_for(kGuard));
    op->cancel();
    queue.addOperation(other);
    cancelled.release();
    queue.waitUntilAllOperationsAreFinished();
    auto future = seen.get_future();
    // No waiting is needed: the queue is drained, so the block has already set the value.
    ASSERT_EQ(future.wait_for(0s), std::future_status::ready);
    EXPECT_EQ(future.get(), std::make_pair(false, true));
}

TEST(Operation, DependenciesHoldAnOperationUntilTheyFinishOrAreCancelled) {
    const auto first = Operation::fromBlock([] {});
    const auto second = Operation::fromBlock([] {});
    const auto dependent = Operation::fromBlock([] {});
    dependent->addDependency(first);
    dependent->addDependency(second);
    dependent->addDependency(second);    // once is enough
    dependent->addDependency(dependent); // ignored
    EXPECT_EQ(dependent->dependencies().size(), 2u);
    EXPECT_FALSE(dependent->isReady());

    second->cancel(); // never started: it will not run, so it no longer holds anyone
    // first is still unfinished, and one such dependency is enough to hold.
    EXPECT_FALSE(dependent->isReady());
    OperationQueue queue;
    queue.addOperation(first);
    EXPECT_TRUE(first->waitUntilFinished(5000));
    EXPECT_TRUE(dependent->isReady());

    dependent->removeDependency(first);
    // The cancelled dependency stopped holding but stays on the list until it is removed.
    EXPECT_EQ(dependent->dependencies(), std::vector<std::shared_ptr<Operation>>{second});
}

TEST(Operation, ACancelledRunningDependencyHoldsUntilItReturns) {
    OperationQueue queue;
    auto running = std::make_shared<SteppingOperation>();
    const auto dependent = Operation::fromBlock([] {});
    dependent->addDependency(running);
    queue.addOperation(running);
    ASSERT_TRUE(running->started.try_acquire_for(kGuard));
    running->cancel();
    // main is parked waiting for its step, so the cancelled operation is still executing. Had it
    // been cancelled before starting, it would have let go at once.
    EXPECT_FALSE(dependent->isReady());
    running->step.release();
    EXPECT_TRUE(running->waitUntilFinished(5000));
    EXPECT_TRUE(dependent->isReady());
}

TEST(Operation, PropertiesKeepTheirValues) {
    const auto op = Operation::fromBlock([] {});
    EXPECT_EQ(op->queuePriority(), Operation::QueuePriority::Normal);
    EXPECT_EQ(op->qualityOfService(), Operation::QualityOfService::Default);
    op->setQueuePriority(Operation::QueuePriority::VeryHigh);
    op->setQualityOfService(Operation::QualityOfService::Utility);
    op->setName(QStringLiteral("paginate"));
    EXPECT_EQ(op->queuePriority(), Operation::QueuePriority::VeryHigh);
    EXPECT_EQ(op->qualityOfService(), Operation::QualityOfService::Utility);
    EXPECT_EQ(op->name(), QStringLiteral("paginate"));
    // The operation was never queued, so a zero timeout has to report it as unfinished.
    EXPECT_FALSE(op->waitUntilFinished(0));
}

TEST(Operation, AnOperationJoinsOnlyOneQueue) {
    OperationQueue first, second;
    // Suspended so that op cannot run and finish before the checks below.
    first.setSuspended(true);
    const auto op = Operation::fromBlock([] {});
    first.addOperation(op);
    // The second add must leave both queues as they were, with op in first and nothing in second.
    second.addOperation(op);
    EXPECT_TRUE(first.contains(op));
    EXPECT_FALSE(second.contains(op));
    EXPECT_EQ(second.operationCount(), 0);
}

} // namespace operationtest
