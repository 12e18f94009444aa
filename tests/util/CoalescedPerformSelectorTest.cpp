/*
 * Drives delayed calls on the test clock: repeating a request before its delay runs out restarts
 * the wait, and a single call follows the last one. Requests with another target or argument wait
 * separately. The delay is given in seconds, whereas advance takes milliseconds.
 */
#include "src/util/CoalescedPerformSelector.h"

#include "tests/support/TestEnvironment.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace coalescedperformselectortest {

TEST(CoalescedPerformSelector, ABurstEndsInOneCallAfterTheLast) {
    QObject target;
    QStringList calls;
    // Holds calls by reference, so the list has to outlive any request still pending.
    const auto record = [&calls](const QVariant& argument) { calls.append(argument.toString()); };
    auto& clock = testsupport::testClock();
    for (int i = 0; i < 3; ++i) {
        CoalescedPerformSelector::coalescedPerformSelector(&target, QStringLiteral("reload"),
                                                           QStringLiteral("a"), 0.5, record);
        // 400 ms is short of the 0.5 s delay. The last request is made at 800 ms and due at 1300
        // ms, so nothing has run at 1200 ms and the final 100 ms bring the call.
        clock.advance(400);
    }
    EXPECT_TRUE(calls.isEmpty());
    clock.advance(100);
    EXPECT_EQ(calls, QStringList{QStringLiteral("a")});
}

TEST(CoalescedPerformSelector, OtherArgumentsAndTargetsAreSeparate) {
    auto target = std::make_unique<QObject>();
    QObject other;
    QStringList calls;
    const auto record = [&calls](const QVariant& argument) { calls.append(argument.toString()); };
    CoalescedPerformSelector::coalescedPerformSelector(target.get(), QStringLiteral("reload"),
                                                       QStringLiteral("a"), 1, record);
    CoalescedPerformSelector::coalescedPerformSelector(target.get(), QStringLiteral("reload"),
                                                       QStringLiteral("b"), 1, record);
    CoalescedPerformSelector::coalescedPerformSelector(&other, QStringLiteral("reload"),
                                                       QStringLiteral("a"), 1, record);
    testsupport::testClock().advance(1000);
    // All three calls fall due at the same moment; sorting keeps the check independent of their
    // order.
    calls.sort();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("b")}));

    // A target that goes away takes its pending call with it.
    calls.clear();
    CoalescedPerformSelector::coalescedPerformSelector(target.get(), QStringLiteral("reload"),
                                                       QStringLiteral("a"), 1, record);
    target.reset();
    testsupport::testClock().advance(1000);
    EXPECT_TRUE(calls.isEmpty());
}

} // namespace coalescedperformselectortest
