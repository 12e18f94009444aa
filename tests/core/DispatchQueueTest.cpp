/*
 * Checks queues of blocks: serial ones with a worker of their own, shared concurrent ones by
 * priority, and the main queue, which runs on the Qt event loop. Async blocks go to the queue's
 * threads, while a sync onto a serial or concurrent queue runs on the calling thread once its turn
 * comes. That is why a thread can be inside several queues at once, and why a sync that would wait
 * for itself has to abort the process. Tests of the main queue must keep the event loop running,
 * and delays follow the test clock.
 */
#include "platform/core/DispatchQueue.h"

#include "tests/support/TestEnvironment.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <semaphore>
#include <set>
#include <thread>
#include <vector>

namespace dispatchqueuetest {

using platform::DispatchQueue;
using namespace std::chrono_literals;

namespace {

// A bound on real-time waits for worker threads; only reached when something is broken.
constexpr auto kGuard = 5s;

// The main thread is the one the application object lives on, so a QCoreApplication must exist.
bool onMainThread() {
    return QThread::currentThread() == qApp->thread();
}

} // namespace

// The blocks count how many are inside at once and note their thread and number. A serial queue
// must give a peak of 1, a single worker that is not the main thread, and numbers in the order
// they were queued.
TEST(DispatchQueue, SerialRunsBlocksInFifoOrderOneAtATimeOnItsWorker) {
    const auto queue = DispatchQueue::createSerial(QStringLiteral("test.fifo"));
    constexpr int kBlocks = 300;
    std::vector<int> order; // written only by blocks of the queue
    std::atomic<int> inside{0};
    std::atomic<int> peak{0};
    std::atomic<bool> anyOnMain{false};
    // Needs no lock, because the blocks run one at a time and the final sync comes before the
    // reads.
    std::set<std::thread::id> threads;
    for (int i = 0; i < kBlocks; ++i) {
        queue->async([&, i] {
            const int now = ++inside;
            peak = std::max(peak.load(), now);
            anyOnMain = anyOnMain || onMainThread();
            threads.insert(std::this_thread::get_id());
            order.push_back(i);
            --inside;
        });
    }
    // sync() runs after everything queued before it.
    queue->sync([] {});

    ASSERT_EQ(order.size(), static_cast<std::size_t>(kBlocks));
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_EQ(peak.load(), 1);
    EXPECT_FALSE(anyOnMain.load());
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_EQ(queue->label(), QStringLiteral("test.fifo"));
    EXPECT_TRUE(queue->isSerial());
}

TEST(DispatchQueue, SyncWaitsForEarlierBlocksAndRunsOnTheCaller) {
    const auto queue = DispatchQueue::createSerial(QStringLiteral("test.sync"));
    std::binary_semaphore release{0};
    // The recorded blocks run on different threads, the worker and the caller of sync, so the list
    // has a lock of its own.
    std::mutex mutex;
    std::vector<QString> events;
    const auto record = [&](const QString& event) {
        const std::lock_guard lock(mutex);
        events.push_back(event);
    };
    queue->async([&] {
        // Holds the queue until the other thread releases it. The permit is kept if the release
        // comes first, so either order works.
        release.try_acquire_for(kGuard);
        record(QStringLiteral("earlier"));
    });
    // The release comes from a third thread because the main thread is about to block in sync.
    std::thread releaser([&] { release.release(); });
    bool syncOnMain = false;
    queue->sync([&] {
        syncOnMain = onMainThread();
        record(QStringLiteral("sync"));
    });
    releaser.join();
    queue->async([&] { record(QStringLiteral("later")); });
    queue->sync([] {});

    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("earlier"), QStringLiteral("sync"),
                                            QStringLiteral("later")}));
    EXPECT_TRUE(syncOnMain);
}

// Being current follows the calling thread through nested syncs: inside the second queue's block
// the thread still holds the first, so both report true. A worker of the shared pool holds neither
// the serial queue nor the main one.
TEST(DispatchQueue, IsCurrentInsideItsBlocksAndThroughSync) {
    const auto first = DispatchQueue::createSerial(QStringLiteral("test.first"));
    const auto second = DispatchQueue::createSerial(QStringLiteral("test.second"));
    const auto global = DispatchQueue::global();
    EXPECT_FALSE(first->isCurrent());
    EXPECT_TRUE(DispatchQueue::main()->isCurrent());

    struct Seen {
        bool first = false, second = false, global = false, main = false;
    };
    Seen inFirst, inSecond, inGlobal;
    first->sync([&] {
        // The last field is filled with false and not checked for these two; only the pool's block
        // records the main queue.
        inFirst = {first->isCurrent(), second->isCurrent(), global->isCurrent(), false};
        second->sync([&] {
            inSecond = {first->isCurrent(), second->isCurrent(), global->isCurrent(), false};
        });
    });
    std::promise<Seen> fromWorker;
    global->async([&] {
        fromWorker.set_value(
            {first->isCurrent(), false, global->isCurrent(), DispatchQueue::main()->isCurrent()});
    });
    auto future = fromWorker.get_future();
    ASSERT_EQ(future.wait_for(kGuard), std::future_status::ready);
    inGlobal = future.get();

    EXPECT_TRUE(inFirst.first);
    EXPECT_FALSE(inFirst.second);
    EXPECT_TRUE(inSecond.first);
    EXPECT_TRUE(inSecond.second);
    EXPECT_FALSE(inSecond.global);
    EXPECT_TRUE(inGlobal.global);
    EXPECT_FALSE(inGlobal.first);
    EXPECT_FALSE(inGlobal.main);
    EXPECT_FALSE(second->isCurrent());
}

// The block must run on the main thread while the worker stays blocked; the returned flag is still
// false inside the block, which shows that sync has not come back early.
TEST(DispatchQueue, MainSyncFromAWorkerRunsOnTheMainThreadAndWaits) {
    std::atomic<bool> ranOnMain{false};
    std::atomic<bool> returned{false};
    std::atomic<bool> ranBeforeReturn{false};
    std::thread worker([&] {
        DispatchQueue::main()->sync([&] {
            ranOnMain = onMainThread() && DispatchQueue::main()->isCurrent();
            ranBeforeReturn = !returned.load();
        });
        returned = true;
    });
    // This wait has to come before join(): the worker's block needs the main event loop, and
    // joining first would leave both threads waiting for each other.
    EXPECT_TRUE(testsupport::waitUntil([&] { return returned.load(); }));
    worker.join();
    EXPECT_TRUE(ranOnMain.load());
    EXPECT_TRUE(ranBeforeReturn.load());
}

// Queueing the block and waiting would never end here, because the waiting thread is the one that
// has to run it.
TEST(DispatchQueue, MainSyncFromTheMainThreadRunsInline) {
    bool ran = false;
    DispatchQueue::main()->sync([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(DispatchQueue, MainAsyncRunsInOrderOnTheEventLoop) {
    std::vector<int> order;
    std::thread worker([&] {
        for (int i = 0; i < 5; ++i) {
            DispatchQueue::main()->async([&order, i] {
                EXPECT_TRUE(onMainThread());
                order.push_back(i);
            });
        }
    });
    worker.join();
    // All five blocks are queued by now, but the main thread has not returned to its event loop,
    // so none may have run.
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(testsupport::waitUntil([&] { return order.size() == 5; }));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(DispatchQueue, SerialBlockMaySyncBackOntoTheMainQueueWhileMainWaits) {
    // A serial block may sync onto the main queue while the main thread runs its loop; and
    // the main thread's own sync onto a serial queue runs the block on the main thread, so
    // that block may sync onto the main queue as well.
    const auto queue = DispatchQueue::createSerial(QStringLiteral("test.back"));
    std::atomic<bool> mainBlockRan{false};
    std::promise<void> done;
    queue->async([&] {
        DispatchQueue::main()->sync([&] { mainBlockRan = true; });
        done.set_value();
    });
    auto future = done.get_future();
    // Polls with a zero wait, because blocking on the future would keep the main thread from
    // running the block that the worker waits for.
    EXPECT_TRUE(
        testsupport::waitUntil([&] { return future.wait_for(0s) == std::future_status::ready; }));
    bool inner = false;
    // The outer block runs on the main thread, so the inner sync runs inline and the serial queue
    // still counts as current inside it.
    queue->sync([&] { DispatchQueue::main()->sync([&] { inner = queue->isCurrent(); }); });
    EXPECT_TRUE(mainBlockRan.load());
    EXPECT_TRUE(inner);
}

TEST(DispatchQueue, GlobalQueueRunsBlocksConcurrently) {
    // Two blocks that each wait for the other can only both succeed side by side.
    std::binary_semaphore aArrived{0}, bArrived{0};
    std::promise<bool> aSawB, bSawA;
    const auto queue = DispatchQueue::global(DispatchQueue::Priority::High);
    // Each block announces itself before it waits, so neither order of starting can block the
    // pair. Run one after the other, the first would time out and report false.
    queue->async([&] {
        aArrived.release();
        aSawB.set_value(bArrived.try_acquire_for(kGuard));
    });
    queue->async([&] {
        bArrived.release();
        bSawA.set_value(aArrived.try_acquire_for(kGuard));
    });
    // Blocking the main thread is fine here because neither block needs it.
    EXPECT_TRUE(aSawB.get_future().get());
    EXPECT_TRUE(bSawA.get_future().get());
    EXPECT_FALSE(queue->isSerial());

    bool inlineOnMain = false;
    // A concurrent queue has no turn to wait for, so sync runs the block on the caller and marks
    // the queue as current there.
    queue->sync([&] { inlineOnMain = onMainThread() && queue->isCurrent(); });
    EXPECT_TRUE(inlineOnMain);
}

// Handles are compared by identity: asking twice for a priority gives the same queue, different
// priorities give different ones, and no argument means the default priority.
TEST(DispatchQueue, GlobalQueuesAreOnePerPriority) {
    using P = DispatchQueue::Priority;
    const std::vector<P> priorities{P::High, P::Default, P::Low, P::Background};
    for (const P a : priorities) {
        EXPECT_EQ(DispatchQueue::global(a), DispatchQueue::global(a));
        for (const P b : priorities) {
            if (a != b) {
                EXPECT_NE(DispatchQueue::global(a), DispatchQueue::global(b));
            }
        }
    }
    EXPECT_EQ(DispatchQueue::global(), DispatchQueue::global(P::Default));
}

// Work started from a pool block goes to helpers of the same priority, while callers outside the
// pools get the high one.
TEST(DispatchQueue, HelpersRunOnThePoolOfTheBlockThatAsksForThem) {
    using P = DispatchQueue::Priority;
    // Outside the global pools: the main thread and a serial queue's worker.
    EXPECT_EQ(DispatchQueue::helpers(), DispatchQueue::global(P::High));
    const auto serial = DispatchQueue::createSerial(QStringLiteral("test.helpers"));
    std::promise<std::shared_ptr<DispatchQueue>> fromSerial;
    auto serialAnswer = fromSerial.get_future();
    serial->async([&fromSerial] { fromSerial.set_value(DispatchQueue::helpers()); });
    ASSERT_EQ(serialAnswer.wait_for(kGuard), std::future_status::ready);
    EXPECT_EQ(serialAnswer.get(), DispatchQueue::global(P::High));
    for (const P priority : {P::High, P::Default, P::Low, P::Background}) {
        std::promise<std::pair<std::shared_ptr<DispatchQueue>, std::shared_ptr<DispatchQueue>>>
            asked;
        auto answer = asked.get_future();
        DispatchQueue::global(priority)->async([&asked] {
            const auto first = DispatchQueue::helpers();
            // A block run inline through sync() keeps the pool of the thread it runs on.
            std::shared_ptr<DispatchQueue> nested;
            // A sync onto the high queue runs on the thread already in use, so a low block still
            // gets the low pool. In the round for the high priority both answers coincide, so the
            // other rounds carry this check.
            DispatchQueue::global(P::High)->sync([&] { nested = DispatchQueue::helpers(); });
            asked.set_value({first, nested});
        });
        ASSERT_EQ(answer.wait_for(kGuard), std::future_status::ready);
        const auto [first, nested] = answer.get();
        EXPECT_EQ(first, DispatchQueue::global(priority));
        EXPECT_EQ(nested, DispatchQueue::global(priority));
    }
    EXPECT_EQ(DispatchQueue::helpers(), DispatchQueue::global(P::High));
}

// The delays are registered in reverse order and must run by due time. The advances reach 39, 99
// and 100: nothing runs at first, then the 40 ms block, then the 100 ms one.
TEST(DispatchQueue, AfterRunsOnTheMainQueueWhenTheClockReachesTheDelay) {
    auto& clock = testsupport::testClock();
    const qint64 start = clock.monotonicNanos();
    std::vector<qint64> ranAt;
    const auto record = [&] { ranAt.push_back((clock.monotonicNanos() - start) / 1'000'000); };
    DispatchQueue::after(100, DispatchQueue::main(), record);
    DispatchQueue::after(40, DispatchQueue::main(), record);
    clock.advance(39);
    EXPECT_TRUE(ranAt.empty());
    clock.advance(60);
    // The block saw 40 although the advance went on to 99, so the clock stops at each due time on
    // its way.
    EXPECT_EQ(ranAt, (std::vector<qint64>{40}));
    clock.advance(1);
    EXPECT_EQ(ranAt, (std::vector<qint64>{40, 100}));
}

// The handle is moved into the delayed call, so nothing else in the test keeps the queue. It must
// survive 50 ms of test time and then run the block.
TEST(DispatchQueue, AfterRunsOnASerialQueueAndKeepsItAlive) {
    auto& clock = testsupport::testClock();
    auto queue = DispatchQueue::createSerial(QStringLiteral("test.after"));
    const auto* raw = queue.get();
    std::promise<bool> ran;
    // The raw pointer is used only inside the queue's own block, while the queue still exists.
    DispatchQueue::after(50, std::move(queue), [&] { ran.set_value(raw->isCurrent()); });
    auto future = ran.get_future();
    clock.advance(49);
    // The test clock stands at 49 of 50 ms, so a zero wait must time out.
    EXPECT_EQ(future.wait_for(0s), std::future_status::timeout);
    clock.advance(1);
    // The block runs on the queue's worker, so reaching the due time is followed by a real but
    // limited wait.
    ASSERT_EQ(future.wait_for(kGuard), std::future_status::ready);
    EXPECT_TRUE(future.get());
}

// Dropping the last handle from outside must wait until the queue is empty, not discard blocks;
// otherwise the count could be below 20 when it is read.
TEST(DispatchQueue, DestroyingASerialQueueFinishesItsPendingBlocks) {
    auto queue = DispatchQueue::createSerial(QStringLiteral("test.drain"));
    std::binary_semaphore destroying{0};
    std::atomic<int> ran{0};
    // Keeps the 20 blocks queued behind it until the release. That has to come before the reset,
    // which waits for this block too.
    queue->async([&] { destroying.try_acquire_for(kGuard); });
    for (int i = 0; i < 20; ++i) {
        queue->async([&] { ++ran; });
    }
    destroying.release();
    queue.reset();
    EXPECT_EQ(ran.load(), 20);
}

// Here the last handle goes away on the queue's own worker, which cannot wait for itself to
// finish. The blocks behind it must run all the same.
TEST(DispatchQueue, ASerialQueueReleasedInsideItsOwnBlockStillDrains) {
    auto queue = DispatchQueue::createSerial(QStringLiteral("test.self"));
    std::binary_semaphore go{0};
    std::promise<void> tailRan;
    queue->async([&] { go.try_acquire_for(kGuard); });
    // The lambda is mutable because it clears its own captured handle.
    queue->async([self = queue]() mutable { self.reset(); });
    queue->async([&] { tailRan.set_value(); });
    queue.reset(); // the second block now holds the last handle
    // Released only after the outer handle is gone, so the queue really is let go inside the
    // block.
    go.release();
    EXPECT_EQ(tailRan.get_future().wait_for(kGuard), std::future_status::ready);
}

// Every sync below would wait for itself; the process must stop with the queue's label.
TEST(DispatchQueueDeathTest, SyncOntoTheSerialQueueThatIsRunningAborts) {
    // This style starts the test program afresh for the child process and does not only fork it,
    // which matters when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern is matched against the child's error output, so the abort message has to name
    // the queue.
    EXPECT_DEATH(
        {
            const auto queue = DispatchQueue::createSerial(QStringLiteral("db.direct"));
            queue->sync([&] { queue->sync([] {}); });
        },
        "db\\.direct");
    // Here the worker itself makes the fatal sync. The last sync keeps the child's main thread in
    // place until the block has had its turn.
    EXPECT_DEATH(
        {
            const auto queue = DispatchQueue::createSerial(QStringLiteral("db.async"));
            queue->async([&] { queue->sync([] {}); });
            queue->sync([] {});
        },
        "db\\.async");
}

TEST(DispatchQueueDeathTest, SyncBackThroughAnotherQueueAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The innermost queue is not the one in conflict: the thread took the outer queue two levels
    // up, so the check has to look at every queue it holds.
    EXPECT_DEATH(
        {
            const auto outer = DispatchQueue::createSerial(QStringLiteral("db.outer"));
            const auto inner = DispatchQueue::createSerial(QStringLiteral("db.inner"));
            outer->sync([&] { inner->sync([&] { outer->sync([] {}); }); });
        },
        "db\\.outer");
}

// Neither thread syncs onto a queue it holds. The worker waits for the main thread while the main
// thread waits for the worker's queue, and only both waits together form the cycle.
TEST(DispatchQueueDeathTest, WaitingOnAQueueWhoseBlockWaitsForTheMainThreadAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Which side starts waiting last depends on timing, so the message may name either the serial
    // queue or the main one.
    EXPECT_DEATH(
        {
            const auto queue = DispatchQueue::createSerial(QStringLiteral("db.cycle"));
            queue->async([] { DispatchQueue::main()->sync([] {}); });
            queue->sync([] {});
        },
        "db\\.cycle|\"main\"");
}

} // namespace dispatchqueuetest
