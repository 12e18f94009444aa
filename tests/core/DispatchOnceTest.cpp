/*
 * Checks that a block runs a single time although many threads ask for it at once, and that its
 * result is visible to each caller on return.
 */
#include "platform/core/DispatchOnce.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

namespace dispatchoncetest {

using platform::DispatchOnce;

TEST(DispatchOnce, RunsOnceUnderConcurrentFirstUseAndEveryCallerSeesTheResult) {
    constexpr int kThreads = 16;
    DispatchOnce once;
    std::atomic<int> runs{0};
    int value = 0; // written by the one run, read by every caller after run() returns
    std::vector<int> seen(kThreads, -1);
    // Releases the threads together, so that they really compete for the first run.
    std::barrier start(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            once.run([&] {
                ++runs;
                value = 42;
            });
            seen[i] = value;
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(seen, std::vector<int>(kThreads, 42));
    // A later call on the finished object must skip its block.
    once.run([&] { ++runs; });
    EXPECT_EQ(runs.load(), 1);
}

} // namespace dispatchoncetest
