/*
 * Drives the shared reachability object through a table of overrides and then lifts the override.
 * Each step compares the status, the two answers derived from it, and the signals heard: one for a
 * change, none when the same state is set again. The system's own state is read first, because the
 * first and last expectations depend on it.
 */
#include "platform/net/Reachability.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <vector>

namespace reachabilitytest {

using platform::Reachability;
using Status = Reachability::Status;

TEST(Reachability, OverrideSetsTheStateAndSignalsEachChange) {
    Reachability& reachability = Reachability::shared();
    const Status system = reachability.status();
    std::vector<Status> heard;
    QObject::connect(&reachability, &Reachability::statusChanged,
                     [&](Status s) { heard.push_back(s); });

    struct Step {
        Status set;
        bool reachable;
        bool viaWiFi;
        bool signalled;
    };
    // The first row signals only if the system was not already NotReachable; each later row
    // follows from the one before it.
    const Step steps[] = {
        {Status::NotReachable, false, false, system != Status::NotReachable},
        {Status::NotReachable, false, false, false},
        {Status::ReachableViaWWAN, true, false, true},
        {Status::ReachableViaWiFi, true, true, true},
        {Status::ReachableViaWiFi, true, true, false},
        {Status::NotReachable, false, false, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(int(step.set));
        heard.clear();
        reachability.setOverride(step.set);
        EXPECT_EQ(reachability.status(), step.set);
        EXPECT_EQ(reachability.isReachable(), step.reachable);
        EXPECT_EQ(reachability.isReachableViaWiFi(), step.viaWiFi);
        EXPECT_EQ(heard, step.signalled ? std::vector<Status>{step.set} : std::vector<Status>{});
    }

    heard.clear();
    reachability.setOverride(std::nullopt);
    EXPECT_EQ(reachability.status(), system);
    // The table ends on NotReachable, so lifting the override is a change only when the system's
    // state is another one.
    EXPECT_EQ(heard.size(), system == Status::NotReachable ? 0u : 1u);
}

} // namespace reachabilitytest
