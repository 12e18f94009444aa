/*
 * Checks the manual clock that other tests drive by hand, and the system clock that runs in real
 * time. The manual clock is one object shared by all cases, so they compare differences from a
 * starting value, and callbacks that capture local variables have to fire or be cancelled before
 * the case ends. Time on it moves when a case calls advance(), which fires what has fallen due on
 * the way.
 */
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <vector>

namespace clocktest {

using testsupport::testClock;

TEST(ManualClock, FiresDueCallbacksInDueThenSchedulingOrder) {
    std::vector<int> fired;
    std::vector<qint64> firedAt;
    const qint64 start = testClock().currentMSecsSinceEpoch();
    auto record = [&](int n) {
        // Copies `n`, because the parameter is gone by the time the callback fires. The two
        // vectors are taken by reference and outlive the callbacks.
        return [&, n] {
            fired.push_back(n);
            firedAt.push_back(testClock().currentMSecsSinceEpoch() - start);
        };
    };
    testClock().schedule(300, record(3));
    testClock().schedule(100, record(1));
    testClock().schedule(100, record(2));
    // Due at 200, within the first advance of 250, so it would show up as 99 if cancelling had no
    // effect.
    const auto cancelled = testClock().schedule(200, record(99));
    testClock().cancel(cancelled);
    testClock().advance(250);
    EXPECT_EQ(fired, (std::vector<int>{1, 2}));
    // Brings the clock to exactly 300: a callback is due when its time is reached, not just when
    // it has passed.
    testClock().advance(50);
    EXPECT_EQ(fired, (std::vector<int>{1, 2, 3}));
    // During a callback the clock shows that callback's due time. The first two see 100, although
    // the advance went on to 250.
    EXPECT_EQ(firedAt, (std::vector<qint64>{100, 100, 300}));
    EXPECT_EQ(testClock().pendingCount(), 0);
}

TEST(ManualClock, CallbacksScheduledWhileFiringRunWhenDueInTheSameAdvance) {
    std::vector<int> fired;
    testClock().schedule(10, [&] {
        fired.push_back(1);
        // Scheduled while the clock stands at 10, so it is due at 20 and still falls within the
        // advance to 100. The next one is due at 510 and stays pending.
        testClock().schedule(10, [&] { fired.push_back(2); });
        testClock().schedule(500, [&] { fired.push_back(3); });
    });
    testClock().advance(100);
    EXPECT_EQ(fired, (std::vector<int>{1, 2}));
    EXPECT_EQ(testClock().pendingCount(), 1);
    // The last one captures this case's locals: it fires here, not in a later case.
    testClock().advance(500);
    EXPECT_EQ(fired, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(testClock().pendingCount(), 0);
}

TEST(ManualClock, ADestroyedContextCancelsItsCallback) {
    bool fired = false;
    {
        // Destroyed at the end of this block, before the 10 ms are over.
        QObject context;
        testClock().schedule(
            10, [&] { fired = true; }, &context);
    }
    testClock().advance(20);
    EXPECT_FALSE(fired);
}

TEST(ManualClock, WallAndMonotonicTimeMoveTogether) {
    const qint64 wall = testClock().currentMSecsSinceEpoch();
    const qint64 mono = testClock().monotonicNanos();
    testClock().advance(1500);
    EXPECT_EQ(testClock().currentMSecsSinceEpoch() - wall, 1500);
    // 1500 ms are 1.5 billion nanoseconds.
    EXPECT_EQ(testClock().monotonicNanos() - mono, 1'500'000'000);
    // Moves the wall time alone: the monotonic reading below is still 1.5 seconds after its start.
    testClock().setWallTime(QDateTime(QDate(2030, 5, 1), QTime(8, 0), Qt::UTC));
    EXPECT_EQ(testClock().now(), QDateTime(QDate(2030, 5, 1), QTime(8, 0), Qt::UTC));
    EXPECT_EQ(testClock().monotonicNanos() - mono, 1'500'000'000);
}

TEST(SystemClock, RunsOnTheContextThreadAfterTheDelay) {
    platform::SystemClock system;
    bool fired = false;
    bool cancelledFired = false;
    // Declared after the flags and so destroyed before them, which keeps a late callback from
    // writing to a flag that has gone.
    QObject context;
    system.schedule(
        5, [&] { fired = true; }, &context);
    // Due before the 5 ms callback, so by the time that one has fired this one would normally have
    // run too, had it not been cancelled. The extra processEvents() below gives it one more chance
    // to show up.
    system.cancel(system.schedule(
        1, [&] { cancelledFired = true; }, &context));
    EXPECT_TRUE(testsupport::waitUntil([&] { return fired; }));
    testsupport::processEvents();
    EXPECT_FALSE(cancelledFired);
}

} // namespace clocktest
