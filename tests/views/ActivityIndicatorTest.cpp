/*
 * Builds an indicator in three styles and compares frame size and colour, then follows one wheel
 * from its hidden, stopped state through its steps and back. Time moves by EventInjector::advance,
 * so the expected steps are exact.
 */
#include "platform/views/ActivityIndicator.h"

#include "platform/views/EventInjector.h"

#include <gtest/gtest.h>

namespace activityindicatortest {

namespace {

using platform::ActivityIndicator;
using platform::EventInjector;

TEST(ActivityIndicatorTest, StylesHaveTheirSizeAndColour) {
    const struct {
        ActivityIndicator::Style style;
        QSizeF size;
        QColor color;
    } cases[] = {
        {ActivityIndicator::Style::WhiteLarge, QSizeF(37, 37), QColor(Qt::white)},
        {ActivityIndicator::Style::White, QSizeF(20, 20), QColor(Qt::white)},
        {ActivityIndicator::Style::Gray, QSizeF(20, 20), QColor(120, 120, 128)},
    };
    for (const auto& c : cases) {
        ActivityIndicator wheel(c.style);
        EXPECT_EQ(wheel.frame().size(), c.size);
        EXPECT_EQ(wheel.color(), c.color);
    }
    ActivityIndicator tinted(ActivityIndicator::Style::Gray);
    tinted.setColor(QColor(1, 2, 3));
    EXPECT_EQ(tinted.color(), QColor(1, 2, 3));
}

TEST(ActivityIndicatorTest, HiddenWhileStoppedAndStepsWhileAnimating) {
    ActivityIndicator wheel(ActivityIndicator::Style::Gray);
    EXPECT_TRUE(wheel.isHidden());
    wheel.startAnimating();
    EXPECT_TRUE(wheel.isAnimating());
    EXPECT_FALSE(wheel.isHidden());
    EXPECT_EQ(wheel.currentStep(), 0);
    // One spoke per twelfth of a second.
    const std::pair<qint64, int> steps[] = {{90, 1}, {250, 4}, {1000, 4}};
    // The advances add up. 90 ms is 1.08 twelfths, so step 1; 340 ms is 4.08, so step 4; 1340 ms
    // is 16.08, which wraps at twelve to step 4 again.
    for (const auto& [advance, step] : steps) {
        EventInjector::advance(advance);
        EXPECT_EQ(wheel.currentStep(), step);
    }
    wheel.stopAnimating();
    EXPECT_FALSE(wheel.isAnimating());
    EXPECT_TRUE(wheel.isHidden());
    EXPECT_EQ(wheel.currentStep(), 0);

    // Clearing the flag on a wheel already stopped must show it at once, without another start or
    // stop.
    wheel.setHidesWhenStopped(false);
    EXPECT_FALSE(wheel.isHidden());
}

} // namespace

} // namespace activityindicatortest
