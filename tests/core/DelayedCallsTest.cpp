/*
 * Checks delayed calls that are filed under a target object and a string key. Time comes from the
 * test clock, so calls fall due when a test advances it and not by real waiting. Calls for an
 * object on the test's own thread have run by the time the advance returns, while calls for an
 * object on another thread are posted to that thread's event loop and need a real-time wait.
 * Cancelling, or destroying the target, must take effect up to the moment a call starts.
 */
#include "platform/core/DelayedCalls.h"

#include "tests/support/TestEnvironment.h"

#include <QtCore/QObject>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <semaphore>
#include <vector>

namespace delayedcallstest {

using platform::DelayedCalls;
using namespace std::chrono_literals;

namespace {

// Limits real waiting on other threads, which the test clock does not control, so a broken test
// fails instead of hanging.
constexpr auto kGuard = 5s;

// A thread with its own event loop and an object living on it.
class TargetThread {
public:
    // The object is created on the constructing thread, and Qt only lets an object be pushed away
    // from the thread it currently lives on, so the move has to be made from here.
    TargetThread() {
        thread_.start();
        object_->moveToThread(&thread_);
    }
    // The loop must have ended before the members go: destroying a QThread that still runs aborts
    // the process. After the wait it is also fine to delete the object from this thread.
    ~TargetThread() {
        thread_.quit();
        thread_.wait();
    }
    QObject* object() const { return object_.get(); }
    QThread* thread() { return &thread_; }

    // Runs fn on the thread, in line with the calls posted there.
    void post(std::function<void()> fn) {
        // A queued call returns at once and takes its place behind events already posted to the
        // object, which lets a test decide what runs before what.
        QMetaObject::invokeMethod(object_.get(), std::move(fn), Qt::QueuedConnection);
    }

private:
    QThread thread_;
    std::unique_ptr<QObject> object_ = std::make_unique<QObject>();
};

} // namespace

// The boundary is exact: nothing at 299 ms, one run at 300. The later advance shows that the call
// does not repeat.
TEST(DelayedCalls, RunsWhenTheClockReachesTheDelay) {
    auto& clock = testsupport::testClock();
    QObject target;
    int ran = 0;
    DelayedCalls::perform(&target, QStringLiteral("reload"), 300, [&] { ++ran; });
    EXPECT_EQ(DelayedCalls::pendingCount(&target), 1);
    clock.advance(299);
    EXPECT_EQ(ran, 0);
    clock.advance(1);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(DelayedCalls::pendingCount(&target), 0);
    clock.advance(1000);
    EXPECT_EQ(ran, 1);
}

// Two calls may share a key: performing the second does not replace the first, and cancelling the
// key removes both. The same key on another target stays untouched.
TEST(DelayedCalls, CancelsPerTargetAndPerKey) {
    const QString a = QStringLiteral("a");
    const QString b = QStringLiteral("b");
    struct Case {
        const char* name;
        std::function<void(const QObject* first)> cancel;
        std::vector<QString> expected; // calls that still run, in order
    };
    const std::vector<Case> cases{
        {"nothing cancelled",
         [](const QObject*) {},
         {"first a 1", "first b", "first a 2", "second a"}},
        {"one key of one target",
         [&](const QObject* first) { DelayedCalls::cancel(first, a); },
         {"first b", "second a"}},
        {"unknown key",
         [](const QObject* first) { DelayedCalls::cancel(first, "c"); },
         {"first a 1", "first b", "first a 2", "second a"}},
        {"all of one target",
         [](const QObject* first) { DelayedCalls::cancelAll(first); },
         {"second a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QObject first, second;
        std::vector<QString> ran;
        const auto perform = [&](QObject* target, const QString& key, qint64 delay,
                                 const char* label) {
            // The label is captured by value because the call runs after this helper has returned;
            // the list outlives the calls and can be captured by reference.
            DelayedCalls::perform(target, key, delay, [&ran, label] { ran.emplace_back(label); });
        };
        perform(&first, a, 10, "first a 1");
        perform(&first, b, 20, "first b");
        perform(&first, a, 30, "first a 2");
        perform(&second, a, 40, "second a");
        c.cancel(&first);
        testsupport::testClock().advance(100);
        EXPECT_EQ(ran, c.expected);
        EXPECT_EQ(DelayedCalls::pendingCount(&first), 0);
        EXPECT_EQ(testsupport::testClock().pendingCount(), 0);
    }
}

// Cancelling and performing from inside a running call must not upset the walk over pending calls.
// The tick at 100 cancels the call due at 150, which would have added -1, and schedules the ticks
// at 200 and 300.
TEST(DelayedCalls, ACallMayCancelAnotherOfItsTargetAndPerformAgain) {
    auto& clock = testsupport::testClock();
    QObject target;
    const qint64 start = clock.monotonicNanos();
    std::vector<qint64> ranAt;
    // Declared as std::function and not auto, because the lambda has to name itself to schedule
    // its next run.
    std::function<void()> tick = [&] {
        ranAt.push_back((clock.monotonicNanos() - start) / 1'000'000);
        DelayedCalls::cancel(&target, QStringLiteral("other"));
        if (ranAt.size() < 3) {
            DelayedCalls::perform(&target, QStringLiteral("tick"), 100, tick);
        }
    };
    DelayedCalls::perform(&target, QStringLiteral("tick"), 100, tick);
    DelayedCalls::perform(&target, QStringLiteral("other"), 150, [&] { ranAt.push_back(-1); });
    // One large advance also runs calls added along the way, and the clock reads each one's due
    // time while it runs; otherwise the ticks would not be 100 ms apart.
    clock.advance(1000);
    EXPECT_EQ(ranAt, (std::vector<qint64>{100, 200, 300}));
}

TEST(DelayedCalls, DestroyingTheTargetCancelsItsCalls) {
    auto target = std::make_unique<QObject>();
    const QObject* raw = target.get();
    int ran = 0;
    DelayedCalls::perform(target.get(), QStringLiteral("a"), 10, [&] { ++ran; });
    DelayedCalls::perform(target.get(), QStringLiteral("b"), 20, [&] { ++ran; });
    target.reset();
    // The pointer dangles by now and serves only as a lookup key.
    EXPECT_EQ(DelayedCalls::pendingCount(raw), 0);
    // Checked before the clock moves, so the entries were removed by the destruction and did not
    // simply fire.
    EXPECT_EQ(testsupport::testClock().pendingCount(), 0);
    testsupport::testClock().advance(100);
    EXPECT_EQ(ran, 0);
}

TEST(DelayedCalls, RunsOnTheTargetsThread) {
    TargetThread target;
    std::promise<QThread*> ranOn;
    DelayedCalls::perform(target.object(), QStringLiteral("a"), 10,
                          [&] { ranOn.set_value(QThread::currentThread()); });
    testsupport::testClock().advance(10);
    auto future = ranOn.get_future();
    // Stops the test on a timeout, since get() would then block without a limit.
    ASSERT_EQ(future.wait_for(kGuard), std::future_status::ready);
    EXPECT_EQ(future.get(), target.thread());
}

// The call is already due and queued when it is cancelled, so removing its timer is not enough:
// the cancellation must be noticed again just before the call would run.
TEST(DelayedCalls, ACancelledCallAlreadyPostedToTheTargetsThreadDoesNotRun) {
    TargetThread target;
    std::binary_semaphore unblock{0};
    target.post([&] { unblock.try_acquire_for(kGuard); }); // holds the target's loop
    std::atomic<bool> ran{false};
    DelayedCalls::perform(target.object(), QStringLiteral("a"), 10, [&] { ran = true; });
    testsupport::testClock().advance(10); // posts the call behind the blocker
    DelayedCalls::cancel(target.object(), QStringLiteral("a"));
    unblock.release();
    std::promise<void> drained;
    // This is queued behind the cancelled call, so once it runs the call has had its turn and the
    // flag can be trusted.
    target.post([&] { drained.set_value(); });
    ASSERT_EQ(drained.get_future().wait_for(kGuard), std::future_status::ready);
    EXPECT_FALSE(ran.load());
}

} // namespace delayedcallstest
