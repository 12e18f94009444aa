#include "epub/layout/KXTableColumnMeasures.h"

#include <gtest/gtest.h>

#include <numeric>

TEST(KXTableColumnMeasures, WidthsShareTheFrameByWhatTheColumnsAsk) {
    struct Case {
        const char* what;
        std::vector<double> minimum;
        std::vector<double> maximum;
        double width;
        std::vector<double> expected;
    };
    // With an inset of 0: all lines fit (stretched by their size), only the words fit (the
    // room above the words shared by what each still asks), not even the words fit (scaled).
    const Case cases[] = {
        {"lines fit", {10, 10}, {20, 60}, 160, {40, 120}},
        {"words fit", {10, 20}, {30, 120}, 90, {10 + 20 * 0.5, 20 + 100 * 0.5}},
        {"words too wide", {60, 140}, {60, 140}, 100, {30, 70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const KXTableColumnMeasures measures(c.minimum, c.maximum);
        const std::vector<double> widths = measures.widths(int(c.expected.size()), c.width, 0);
        ASSERT_EQ(widths.size(), c.expected.size());
        for (size_t i = 0; i < widths.size(); ++i) {
            EXPECT_NEAR(widths[i], c.expected[i], 1e-9) << i;
        }
        EXPECT_NEAR(std::accumulate(widths.begin(), widths.end(), 0.0), c.width, 1e-9);
    }
    const KXTableColumnMeasures two({10, 10}, {20, 20});
    EXPECT_TRUE(two.widths(3, 100, 0).empty()) << "a column nobody measured";
    EXPECT_TRUE(two.widths(2, 0, 0).empty());
    const std::vector<double> inset = two.widths(2, 100, 5);
    EXPECT_NEAR(inset[0], 50, 1e-9) << "the inset counts in each column";
}
