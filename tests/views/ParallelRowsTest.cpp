/*
 * Exercises the splitting of a run of rows into bands whose callbacks may run on several threads
 * at once. One parameterised test counts how often each row is handed out; the other blocks the
 * shared high-priority queue, then calls from a block on that same queue. The counters touched by
 * the callbacks are therefore atomic, and the totals are read only once forEachBand has returned.
 */
#include "platform/views/ParallelRows.h"

#include "platform/core/DispatchQueue.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

#include <atomic>
#include <mutex>
#include <set>
#include <vector>

namespace parallelrowstest {

namespace {

using platform::DispatchQueue;
using platform::ParallelRows;

struct BandCase {
    int rows;
    int bandRows;
};

class ParallelRowsTest : public ::testing::TestWithParam<BandCase> {};

TEST_P(ParallelRowsTest, EveryRowIsDrawnOnceInBandsOfTheGivenHeight) {
    const BandCase c = GetParam();
    std::vector<std::atomic<int>> drawn(size_t(std::max(0, c.rows)));
    std::atomic<int> calls{0};
    std::atomic<bool> tooTall{false};
    ParallelRows::forEachBand(c.rows, c.bandRows, [&](int first, int last) {
        ++calls;
        // Both ends of a band are inclusive, hence the + 1. A height below 1 counts as 1, so 40
        // rows with a height of 0 must arrive one row at a time.
        if (last - first + 1 > std::max(1, c.bandRows) && c.rows > c.bandRows) {
            tooTall = true;
        }
        for (int y = first; y <= last; ++y) {
            ++drawn[size_t(y)];
        }
    });
    for (int y = 0; y < c.rows; ++y) {
        ASSERT_EQ(drawn[size_t(y)].load(), 1) << "row " << y;
    }
    EXPECT_FALSE(tooTall);
    EXPECT_EQ(calls.load() > 0, c.rows > 0);
}

INSTANTIATE_TEST_SUITE_P(Bands, ParallelRowsTest,
                         ::testing::Values(BandCase{0, 16}, BandCase{1, 16}, BandCase{7, 16},
                                           BandCase{16, 16}, BandCase{17, 16}, BandCase{1536, 16},
                                           BandCase{100, 1}, BandCase{40, 0}, BandCase{-3, 8}));

TEST(ParallelRowsBusyTest, FinishesWhileTheWorkersAreBusyAndFromOneOfThem) {
    // Every worker of the queue held up: the calling thread draws every band itself.
    const std::shared_ptr<DispatchQueue> queue =
        DispatchQueue::global(DispatchQueue::Priority::High);
    std::atomic<bool> release{false};
    std::atomic<int> finished{0};
    const int workers = std::max(2, QThread::idealThreadCount());
    for (int i = 0; i < workers; ++i) {
        queue->async([&] {
            while (!release) {
                QThread::msleep(1);
            }
            ++finished;
        });
    }
    std::atomic<int> rows{0};
    // This must return while release is still false, so a call that waited for a held-up worker
    // would hang here.
    ParallelRows::forEachBand(64, 4, [&](int first, int last) { rows += last - first + 1; });
    EXPECT_EQ(rows.load(), 64);
    release = true;
    // The blocks refer to locals of this test, so it may not go on to its end before each has
    // counted itself finished.
    while (finished < workers) {
        QThread::msleep(1);
    }

    // Called from a block of the same queue, it does not wait on itself.
    std::atomic<int> inner{0};
    queue->sync([&] {
        ParallelRows::forEachBand(64, 4, [&](int first, int last) { inner += last - first + 1; });
    });
    EXPECT_EQ(inner.load(), 64);
}

} // namespace

} // namespace parallelrowstest
