/*
 * Feeds time-stamped samples to a velocity tracker and checks the speed it reports at a given
 * moment, with plain numbers in a table and with points in a separate test.
 */
#include "platform/views/VelocityTracker.h"

#include <QtCore/QPointF>

#include <gtest/gtest.h>

#include <vector>

namespace velocitytrackertest {

namespace {

using platform::VelocityTracker;

struct Sample {
    double time;
    double value;
};

struct Case {
    const char* name;
    std::vector<Sample> samples;
    double now;
    double expected;
};

TEST(VelocityTrackerTest, MeasuresOverTheLastWindowOfSamples) {
    const Case cases[] = {
        {"no samples", {}, 0, 0},
        {"one sample", {{1.0, 5}}, 1.0, 0},
        {"two samples", {{1.0, 0}, {1.05, 10}}, 1.05, 200},
        // The oldest kept sample is the last one more than the window before the newest.
        {"old samples drop", {{0.0, 0}, {0.5, 100}, {0.54, 108}, {0.58, 116}}, 0.58, 200},
        {"newest too old", {{1.0, 0}, {1.05, 10}}, 1.2, 0},
        {"same time", {{1.0, 0}, {1.0, 10}}, 1.0, 0},
    };
    for (const Case& c : cases) {
        VelocityTracker<double> tracker;
        for (const Sample& s : c.samples) {
            tracker.add(s.time, s.value);
        }
        // Division by times such as 0.05 is not exact in floating point, hence the tolerance; for
        // "two samples" the change of 10 over 0.05 gives 200.
        EXPECT_NEAR(tracker.velocity(c.now), c.expected, 1e-6) << c.name;
    }
}

TEST(VelocityTrackerTest, ShiftingKeepsTheSpeedAndClearForgets) {
    VelocityTracker<QPointF> tracker;
    tracker.add(1.0, QPointF(0, 0));
    tracker.add(1.05, QPointF(5, 10));
    // Both stored points move by the same offset, so their differences of 5 and 10 over 0.05 still
    // give 100 and 200.
    tracker.shift(QPointF(100, -40));
    const QPointF velocity = tracker.velocity(1.05);
    EXPECT_NEAR(velocity.x(), 100, 1e-6);
    EXPECT_NEAR(velocity.y(), 200, 1e-6);
    tracker.clear();
    EXPECT_EQ(tracker.velocity(1.05), QPointF());
}

} // namespace

} // namespace velocitytrackertest
