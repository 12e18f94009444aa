/*
 * Checks a group that counts outstanding work and queues its notifications once the count reaches
 * zero. Blocks sent through the group are counted automatically, while enter and leave adjust the
 * count by hand. Notifications land on a chosen queue, so those for the main queue need the event
 * loop to run before a test can see them.
 */
#include "platform/core/DispatchGroup.h"

#include "tests/support/TestEnvironment.h"
#include "tests/support/WarningCatcher.h"

#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace dispatchgrouptest {

using platform::DispatchGroup;
using platform::DispatchQueue;
using testsupport::WarningCatcher;

TEST(DispatchGroup, NotifyRunsOnceAfterEveryBlockOfTheGroup) {
    DispatchGroup group;
    std::atomic<int> done{0};
    for (int i = 0; i < 40; ++i) {
        group.async(DispatchQueue::global(), [&] { ++done; });
    }
    // Plain integers are enough because the notification runs on the main thread, which also reads
    // them.
    int notified = 0;
    int doneWhenNotified = -1;
    group.notify(DispatchQueue::main(), [&] {
        ++notified;
        doneWhenNotified = done.load();
    });
    EXPECT_TRUE(testsupport::waitUntil([&] { return notified > 0; }));
    // Gives a wrong second notification the chance to run before the count is checked.
    testsupport::processEvents();
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(doneWhenNotified, 40);
}

TEST(DispatchGroup, NotifyOnAnEmptyGroupIsQueuedAtOnce) {
    DispatchGroup group;
    bool notified = false;
    group.notify(DispatchQueue::main(), [&] { notified = true; });
    EXPECT_FALSE(notified); // queued, not run inline
    testsupport::processEvents();
    EXPECT_TRUE(notified);
}

// The first leave takes the count from two to one and must queue nothing. The second empties the
// group and queues both notifications, in the order they were added, ahead of the next sync.
TEST(DispatchGroup, EnterAndLeaveHoldTheNotificationBack) {
    DispatchGroup group;
    const auto queue = DispatchQueue::createSerial(QStringLiteral("test.group"));
    std::vector<QString> events; // touched on the serial queue only
    group.enter();
    group.enter();
    group.notify(queue, [&] { events.emplace_back("first"); });
    group.notify(queue, [&] { events.emplace_back("second"); });
    group.leave();
    // A notification queued too early would already stand before this entry, because sync waits
    // for earlier blocks.
    queue->sync([&] { events.emplace_back("one left"); });
    group.leave();
    queue->sync([&] { events.emplace_back("all left"); });
    // A later round notifies again; earlier notifications do not repeat.
    group.enter();
    group.notify(queue, [&] { events.emplace_back("third"); });
    group.leave();
    // Flushes the last notification, so the list is complete and no longer in use when it is read
    // here.
    queue->sync([] {});
    EXPECT_EQ(events, (std::vector<QString>{"one left", "first", "second", "all left", "third"}));
}

// A timeout of 0 only asks: true for an empty group, false while something is outstanding.
TEST(DispatchGroup, WaitReturnsWhenTheGroupEmptiesOrTheTimeoutEnds) {
    DispatchGroup group;
    EXPECT_TRUE(group.wait(0));
    group.enter();
    EXPECT_FALSE(group.wait(0));
    std::thread worker([&] { group.leave(); });
    // True whether the worker leaves before or during the wait.
    EXPECT_TRUE(group.wait(5000));
    worker.join();
    EXPECT_TRUE(group.wait());
}

TEST(DispatchGroup, WaitOnAWorkerForBlocksOnOtherQueues) {
    DispatchGroup group;
    std::atomic<int> done{0};
    const auto serial = DispatchQueue::createSerial(QStringLiteral("test.wait"));
    for (int i = 0; i < 10; ++i) {
        group.async(DispatchQueue::global(DispatchQueue::Priority::Low), [&] { ++done; });
        group.async(serial, [&] { ++done; });
    }
    std::atomic<bool> waited{false};
    // The main thread is stuck in join() and runs no events meanwhile, so the 10 + 10 blocks must
    // finish without its help.
    std::thread worker([&] { waited = group.wait(5000); });
    worker.join();
    EXPECT_TRUE(waited.load());
    EXPECT_EQ(done.load(), 20);
}

TEST(DispatchGroup, UnbalancedLeaveIsLoggedAndDoesNotGoNegative) {
    // Has to exist before the extra leave, so that the warning is caught.
    const WarningCatcher warnings;
    DispatchGroup group;
    group.leave();
    ASSERT_EQ(WarningCatcher::messages().size(), 1);
    EXPECT_TRUE(WarningCatcher::messages().front().contains(QStringLiteral("leave")));

    // Had the count gone to -1, this enter would leave the group empty and notify at once.
    group.enter();
    bool notified = false;
    group.notify(DispatchQueue::main(), [&] { notified = true; });
    testsupport::processEvents();
    EXPECT_FALSE(notified);
    group.leave();
    testsupport::processEvents();
    EXPECT_TRUE(notified);
}

TEST(DispatchGroup, PendingNotificationOutlivesTheGroup) {
    bool notified = false;
    {
        DispatchGroup group;
        group.enter();
        // No events run inside this scope, so the block is still queued when the group object is
        // destroyed. Its count and the notification must therefore live on without the object.
        group.async(DispatchQueue::main(), [] {});
        group.notify(DispatchQueue::main(), [&] { notified = true; });
        group.leave();
    }
    EXPECT_TRUE(testsupport::waitUntil([&] { return notified; }));
}

} // namespace dispatchgrouptest
