/*
 * Moves a test clock by hand and checks when Timer fires, down to the millisecond. A test
 * schedules timers, calls advance(), then compares a log of name@ms entries or a call count with
 * what it expects. Two tests run the callback on a real QThread and wait for it in real time. The
 * handles stay in locals while firings are expected, because dropping the last one invalidates the
 * timer.
 */
#include "platform/core/Timer.h"
#include "platform/core/RunLoop.h"

#include "tests/support/TestEnvironment.h"

#include <QtCore/QObject>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <semaphore>
#include <vector>

namespace timertest {

using platform::Timer;
using namespace std::chrono_literals;

namespace {

qint64 clockMs() {
    return testsupport::testClock().monotonicNanos() / 1'000'000;
}

void advance(qint64 ms) {
    testsupport::testClock().advance(ms);
}

// A timer that logs "<name>@<ms>" for each firing, in clock time since its start.
std::shared_ptr<Timer> logging(std::vector<QString>& log, const QString& name, qint64 intervalMs,
                               bool repeats) {
    // The start is captured at scheduling, so labels count from there. The log is held by
    // reference and has to outlive the timer.
    return Timer::scheduled(intervalMs, repeats, [&log, name, start = clockMs()](Timer&) {
        log.push_back(name + QLatin1Char('@') + QString::number(clockMs() - start));
    });
}

// The same in the default run-loop mode only.
std::shared_ptr<Timer> loggingInDefaultMode(std::vector<QString>& log, const QString& name,
                                            qint64 intervalMs, bool repeats) {
    return Timer::scheduled(
        intervalMs, repeats,
        [&log, name, start = clockMs()](Timer&) {
            log.push_back(name + QLatin1Char('@') + QString::number(clockMs() - start));
        },
        nullptr, platform::RunLoopMode::Default);
}

// Marks the main run loop as tracking (a list dragged) while it lives.
class Tracking {
public:
    // The address identifies the source, so two live objects count separately and ending one
    // leaves the other's claim in place.
    Tracking() { platform::RunLoop::main().setTracking(this, true); }
    // After an explicit end() this clears the source a second time, so setTracking must accept a
    // repeated false.
    ~Tracking() { end(); }
    void end() { platform::RunLoop::main().setTracking(this, false); }
};

} // namespace

TEST(Timer, FiresInClockOrderWithoutDrift) {
    std::vector<QString> log;
    const auto a = logging(log, "a", 30, true);
    const auto b = logging(log, "b", 50, false);
    const auto c = logging(log, "c", 40, true);
    // One advance has to interleave the firings by due time: a at 30, 60, 90 and 120, c at 40, 80
    // and 120, b at 50.
    advance(120);
    // At 120 both repeat; c's firing was scheduled first (at 80, a's at 90).
    EXPECT_EQ(log, (std::vector<QString>{"a@30", "c@40", "b@50", "a@60", "c@80", "a@90", "c@120",
                                         "a@120"}));
    EXPECT_TRUE(a->isValid());
    EXPECT_FALSE(b->isValid());
    EXPECT_EQ(a->timeInterval(), 30);
    EXPECT_TRUE(a->repeats());
    EXPECT_FALSE(b->repeats());
}

TEST(Timer, RepeatingKeepsTheRhythmOverLongAdvances) {
    std::vector<QString> log;
    const auto timer = logging(log, "t", 100, true);
    // The steps end at 35, 365 and 400, yet firings stay on multiples of 100.
    advance(35);
    advance(330);
    advance(35);
    EXPECT_EQ(log, (std::vector<QString>{"t@100", "t@200", "t@300", "t@400"}));
    EXPECT_EQ(timer->fireDate(), testsupport::testClock().now().addMSecs(100));
}

TEST(Timer, MovingTheFireDate) {
    struct Case {
        const char* name;
        bool repeats;
        // The moved date becomes the new origin of the rhythm: fireAfter(150) at 20 gives 170, 270
        // and 370.
        std::function<void(Timer&)> move; // applied at 20 ms
        std::vector<QString> expected;    // within 400 ms
    };
    const std::vector<Case> cases{
        {"later, repeating", true, [](Timer& t) { t.fireAfter(150); }, {"t@170", "t@270", "t@370"}},
        {"earlier, repeating",
         true,
         [](Timer& t) { t.fireAfter(10); },
         {"t@30", "t@130", "t@230", "t@330"}},
        {"by date, one-shot",
         false,
         [](Timer& t) { t.setFireDate(testsupport::testClock().now().addMSecs(200)); },
         {"t@220"}},
        {"into the past fires at once",
         false,
         [](Timer& t) { t.setFireDate(testsupport::testClock().now().addSecs(-5)); },
         {"t@20"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QString> log;
        const auto timer = logging(log, "t", 100, c.repeats);
        advance(20);
        c.move(*timer);
        advance(380);
        EXPECT_EQ(log, c.expected);
        timer->invalidate();
    }
}

TEST(Timer, FireRunsNowAndKeepsARepeatingSchedule) {
    std::vector<QString> log;
    const auto repeating = logging(log, "r", 100, true);
    const auto oneShot = logging(log, "o", 100, false);
    advance(40);
    // The firings at 40 are extra for the repeating timer, whose next slot stays at 100 and does
    // not shift to 140.
    repeating->fire();
    oneShot->fire();
    EXPECT_FALSE(oneShot->isValid()); // its one firing is spent
    advance(160);
    EXPECT_EQ(log, (std::vector<QString>{"r@40", "o@40", "r@100", "r@200"}));
}

TEST(Timer, InvalidatingInsideTheCallbackStopsIt) {
    int calls = 0;
    const auto timer = Timer::scheduled(10, true, [&](Timer& self) {
        if (++calls == 3) {
            self.invalidate();
        }
    });
    advance(1000);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(timer->isValid());
    EXPECT_FALSE(timer->fireDate().isValid());
    // An invalid timer cannot be revived: fire() runs nothing and fireAfter() schedules nothing.
    timer->fire();
    timer->fireAfter(5);
    advance(100);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(testsupport::testClock().pendingCount(), 0);
}

TEST(Timer, MovingInsideTheCallbackWins) {
    std::vector<qint64> firedAt;
    const qint64 start = clockMs();
    const auto timer = Timer::scheduled(100, true, [&](Timer& self) {
        firedAt.push_back(clockMs() - start);
        // Rescheduling must not overwrite a date set by the callback: the second firing comes at
        // 110 instead of 200, and the rhythm goes on to 210.
        if (firedAt.size() == 1) {
            self.fireAfter(10);
        }
    });
    advance(250);
    EXPECT_EQ(firedAt, (std::vector<qint64>{100, 110, 210}));
}

TEST(Timer, DestroyingTheLastHandleInvalidatesIt) {
    int calls = 0;
    auto timer = Timer::scheduled(10, true, [&](Timer&) { ++calls; });
    advance(10);
    timer.reset();
    advance(100);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(testsupport::testClock().pendingCount(), 0);
}

TEST(Timer, ReleasingTheLastHandleInsideTheCallbackIsSafe) {
    int calls = 0;
    // Declared ahead of the assignment because the callback resets this very handle. The timer has
    // to survive until its callback returns, though its last outside owner is gone.
    std::shared_ptr<Timer> timer;
    timer = Timer::scheduled(10, true, [&](Timer&) {
        ++calls;
        timer.reset();
    });
    advance(100);
    EXPECT_EQ(calls, 1);
}

TEST(Timer, RunsOnTheContextsThreadAndDiesWithTheContext) {
    QThread thread;
    thread.start();
    auto context = std::make_unique<QObject>();
    context->moveToThread(&thread);
    std::promise<QThread*> firedOn;
    const auto timer = Timer::scheduled(
        10, false, [&](Timer&) { firedOn.set_value(QThread::currentThread()); }, context.get());
    advance(10);
    auto future = firedOn.get_future();
    // Real time, not test-clock time; the limit turns a callback that never arrives into a failure
    // instead of an endless get().
    ASSERT_EQ(future.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(future.get(), &thread);

    const auto repeating = Timer::scheduled(
        10, true, [](Timer&) {}, context.get());
    EXPECT_TRUE(repeating->isValid());
    thread.quit();
    // The context may not be deleted from here while its thread runs, so the join comes first. The
    // handle is still held afterwards, so the context's end alone has to invalidate the timer.
    thread.wait();
    context.reset();
    EXPECT_FALSE(repeating->isValid());
}

TEST(Timer, ALateRepeatingTimerSkipsTheSlotsItMissed) {
    // The callback runs on a thread that is busy when the firing arrives; by the time it
    // runs, the next slots have passed and the timer resumes at the first one ahead.
    QThread thread;
    thread.start();
    auto context = std::make_unique<QObject>();
    context->moveToThread(&thread);
    std::binary_semaphore unblock{0};
    // Blocks the worker's event loop before the firing at 100 is queued behind it; the time limit
    // frees the worker even if no release comes.
    QMetaObject::invokeMethod(
        context.get(), [&] { unblock.try_acquire_for(5s); }, Qt::QueuedConnection);
    std::atomic<int> calls{0};
    std::binary_semaphore fired{0};
    const auto timer = Timer::scheduled(
        100, true,
        [&](Timer&) {
            ++calls;
            fired.release();
        },
        context.get());
    advance(350); // the 100 ms firing waits behind the busy thread
    unblock.release();
    ASSERT_TRUE(fired.try_acquire_for(5s));
    // At 350 the slots 200 and 300 are gone and the next is 400. The callback may still be running
    // here, so the date has to move before it starts.
    EXPECT_EQ(timer->fireDate(), testsupport::testClock().now().addMSecs(50));
    advance(50);
    ASSERT_TRUE(fired.try_acquire_for(5s));
    EXPECT_EQ(calls.load(), 2);
    // Stopped and joined before the semaphores and counter that the callback uses by reference go
    // away.
    timer->invalidate();
    thread.quit();
    thread.wait();
}

TEST(Timer, ADefaultModeTimerHoldsItsFiringsWhileTheRunLoopTracks) {
    std::vector<QString> log;
    const auto held = loggingInDefaultMode(log, "d", 100, true);
    const auto common = logging(log, "c", 100, true);
    advance(150);
    {
        Tracking drag;
        advance(300); // d's firings at 200, 300 and 400 wait; c's do not
        EXPECT_EQ(log, (std::vector<QString>{"d@100", "c@100", "c@200", "c@300", "c@400"}));
        Tracking glide; // a second source: the loop tracks until both end
        drag.end();
        advance(10);
        EXPECT_EQ(log.size(), 5u);
    }
    // The held firings come as one at the next turn; the rhythm stays on the hundreds.
    advance(0);
    // From 460 to 510, across the slot at 500. Had the held firing at 460 restarted the rhythm, d
    // would be due at 560 and missing from the log.
    advance(50);
    EXPECT_EQ(log, (std::vector<QString>{"d@100", "c@100", "c@200", "c@300", "c@400", "d@460",
                                         "d@500", "c@500"}));
    EXPECT_FALSE(platform::RunLoop::main().isTracking());
}

TEST(Timer, AHeldOneShotFiresOnceAfterTrackingAndAnEndedTimerNotAtAll) {
    std::vector<QString> log;
    const auto oneShot = loggingInDefaultMode(log, "once", 50, false);
    auto stopped = loggingInDefaultMode(log, "stopped", 50, true);
    const auto regular = loggingInDefaultMode(log, "regular", 100, true);
    {
        Tracking drag;
        advance(60);
        EXPECT_TRUE(oneShot->isValid()); // still waiting to fire
        // Its firing is already due but not delivered; invalidating drops it for good.
        stopped->invalidate();
    }
    // The one-shot fires at the next turn after tracking ended; the other keeps its own time.
    advance(40);
    EXPECT_EQ(log, (std::vector<QString>{"once@60", "regular@100"}));
    EXPECT_FALSE(oneShot->isValid());
    advance(100);
    EXPECT_EQ(log.back(), QStringLiteral("regular@200"));
    EXPECT_EQ(log.size(), 3u);
}

} // namespace timertest
